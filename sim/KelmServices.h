// How the KELM controller answers each request frame.
#pragma once

#include "ControllerState.h"

#include <array>
#include <string>

namespace sim {

namespace kelm {
inline constexpr std::uint8_t kVersion = 0x1A;
inline constexpr std::uint8_t kStop = 0x20;
inline constexpr std::uint8_t kReadImage = 0x23;
inline constexpr std::uint8_t kWriteImage = 0x3D;
inline constexpr std::uint8_t kTesterPresent = 0x3E;
} // namespace kelm

struct KelmAnswer {
    Bytes frame; // empty: no answer
    bool endsSession = false;
};

// The answer to a complete 11-byte frame with a correct checksum addressed to the controller.
KelmAnswer AnswerKelmRequest(ControllerData& data, const Bytes& frame);

Bytes KelmNegativeAnswer(std::uint8_t service);

// One line of the offline stream: eight numbers, each right-aligned in four characters, then CR.
std::string OfflineLine(const std::array<std::int16_t, 8>& values);

} // namespace sim
