// How both controllers answer the reading and clearing of their error memory.
#pragma once

#include "KelmServices.h"
#include "MorServices.h"

namespace sim {

namespace mor {
inline constexpr std::uint8_t kClearErrorMemory = 0x14;
inline constexpr std::uint8_t kErrorMemoryId = 4;
} // namespace mor

namespace kelm {
inline constexpr std::uint8_t kReadErrorBlock = 0x13;
inline constexpr std::uint8_t kClearErrorBlock = 0x14;
} // namespace kelm

// 21 04: one record a frame, the first at once, each further one for the next tester present; an
// empty memory answers one all-zero long record.
MorAnswer ReadMorErrorMemory(const ControllerData& data);
MorAnswer ClearMorErrorMemory(ControllerData& data);

// Frame i = 0..87: i and the block's bytes 5i..5i+4 (past the block: filler).
KelmAnswer ReadKelmErrorBlock(const ControllerData& data, std::uint8_t index);
KelmAnswer ClearKelmErrorBlock(ControllerData& data);

} // namespace sim
