// The MOR controller's two misuse records (maximum angle, emergency release button): read and clear.
#pragma once

#include "MorServices.h"

#include <optional>

namespace sim {

namespace mor {
inline constexpr std::uint8_t kClearMisuse = 0x3B;
inline constexpr std::uint8_t kMisuse1Id = 7;
inline constexpr std::uint8_t kMisuse2Id = 8;
} // namespace mor

// The answer to a read of local id 7 or 8; nothing for any other local id. body: service id and data.
std::optional<MorAnswer> AnswerMisuseRead(const ControllerData& data, const Bytes& body);

// 02 3B 01: both records become zero.
MorAnswer ClearMisuse(ControllerData& data, const Bytes& body);

} // namespace sim
