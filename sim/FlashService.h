// How the MOR controller answers the flash services: download request, transfer data, the segment
// check routine, transfer exit, and the memory structure and memory reads of the read-back.
#pragma once

#include "MorServices.h"

namespace sim {

namespace flash {
inline constexpr std::uint8_t kRequestDownload = 0x34;
inline constexpr std::uint8_t kTransferData = 0x36;
inline constexpr std::uint8_t kStartRoutine = 0x31;
inline constexpr std::uint8_t kTransferExit = 0x37;
inline constexpr std::uint8_t kMemoryStructureId = 5;
inline constexpr std::uint8_t kReadMemoryId = 6;
} // namespace flash

// body: service id and data of a request telegram (not empty). The flash services and the
// read-local-id requests of the read-back (memory structure, memory), which the boot block answers.
bool IsFlashRequest(const Bytes& body);
MorAnswer AnswerFlashRequest(ControllerData& data, const Bytes& body);

} // namespace sim
