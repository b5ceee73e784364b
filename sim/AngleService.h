// The angle sensors' raw values, as both controller families report them for the angle calibration.
#pragma once

#include "KelmServices.h"
#include "MorServices.h"

#include <optional>

namespace sim {

namespace mor {
inline constexpr std::uint8_t kAngleDataId = 2;
} // namespace mor

namespace kelm {
inline constexpr std::uint8_t kReadAngles = 0x31;
} // namespace kelm

// MOR: the answer to a read of local id 2; nothing for any other local id. body: service id and data.
std::optional<MorAnswer> AnswerMorAngleRead(const ControllerData& data, const Bytes& body);

// KELM: the answer to the angle read 0x31.
KelmAnswer AnswerKelmAngleRead(const ControllerData& data);

} // namespace sim
