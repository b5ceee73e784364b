#pragma once
// The simulator's starting memory as its data file holds it, read here on its own.
#include "WinTypes.h"

#include <map>
#include <vector>

struct SimulatorMemory {
    std::map<int, std::vector<BYTE>> blocks;
    std::vector<BYTE> image;
};

SimulatorMemory ReadSimulatorData();

// The collected answers of a 27-frame KELM read of image (frame i at offset 11 i).
std::vector<BYTE> KelmReadFrames(const std::vector<BYTE>& image);
