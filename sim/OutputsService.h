// The IO-control service (0x30) of both families: outputs switched, refused and asked for, and the
// KELM current values fetched one at a time by transaction id.
#pragma once

#include "ControllerState.h"
#include "KelmServices.h"
#include "MorServices.h"

namespace sim {

inline constexpr std::uint8_t kIoControl = 0x30;

// body: the service id and its data, without format byte and checksum.
MorAnswer AnswerMorIoControl(ControllerData& data, const Bytes& body);
// frame: the whole 11-byte request.
KelmAnswer AnswerKelmIoControl(ControllerData& data, const Bytes& frame);

} // namespace sim
