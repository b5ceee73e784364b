// How the MOR controller answers each request telegram.
#pragma once

#include "ControllerState.h"

#include <vector>

namespace sim {

namespace mor {
inline constexpr std::uint8_t kTesterPresent = 0x3E;
inline constexpr std::uint8_t kReadLocalId = 0x21;
inline constexpr std::uint8_t kStop = 0x82;
inline constexpr std::uint8_t kReadBlock = 0xA0;
inline constexpr std::uint8_t kWriteBlock = 0xA1;
inline constexpr std::uint8_t kParameterMode = 0xA2;
inline constexpr std::uint8_t kCurrentValuesId = 1;
inline constexpr std::uint8_t kVersionId = 3;
inline constexpr std::uint8_t kHardwareId = 9;
} // namespace mor

struct MorAnswer {
    std::vector<Bytes> frames; // the first goes at once, each further one answers the next tester present
    bool endsSession = false;
};

// The answer to a complete request telegram with a correct checksum (service refusals included).
MorAnswer AnswerMorRequest(ControllerData& data, const Bytes& telegram);

Bytes MorNegativeAnswer(std::uint8_t service);

} // namespace sim
