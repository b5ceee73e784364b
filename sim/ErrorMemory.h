// The error memories of the simulated controllers (sim/README.md, "Error memory").
#pragma once

#include "Frames.h"

#include <cstddef>
#include <vector>

namespace sim {

inline constexpr std::size_t kMorLongErrorRecord = 18;
inline constexpr std::size_t kKelmErrorBlockSize = 432; // 18 kinds x 4 records x 6 bytes

struct ErrorMemory {
    std::vector<Bytes> morRecords; // one record a frame: 18 bytes (long form) or 14 (short form)
    Bytes kelmBlock;               // kKelmErrorBlockSize bytes
};

// Three logged MOR errors and KELM entries of the kinds 3 and 11.
ErrorMemory DefaultErrorMemory();

} // namespace sim
