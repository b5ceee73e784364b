// The MOR controller's program flash: its memory areas and the state of a download.
#pragma once

#include "Frames.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace sim {

struct FlashArea {
    std::uint32_t start = 0;
    std::uint32_t end = 0; // first address after the area
    Bytes bytes;           // end - start bytes
};

using FlashBounds = std::vector<std::pair<std::uint32_t, std::uint32_t>>; // start, end

// Areas of the given bounds, each byte holding the low byte of its address x 7 + 3, so that a
// read-back shows where each byte came from.
std::vector<FlashArea> MakeFlashAreas(const FlashBounds& bounds);
std::vector<FlashArea> DefaultFlashAreas();

struct FlashMemory {
    std::vector<FlashArea> areas = DefaultFlashAreas();
    bool downloading = false;      // between the download request and the transfer exit
    std::uint32_t segmentBase = 0; // of the last extended segment address record
    int checksPassed = 0;          // segment checks since the download request
    bool checkFailed = false;
};

} // namespace sim
