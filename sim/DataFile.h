// The controller's starting memory: MOR parameter blocks and the KELM parameter image, from a text file.
//
//   # comment
//   block 1          a MOR parameter block with its number; hex bytes follow on any number of lines
//   0A 00 7F ...
//   image            the KELM parameter image (130 bytes)
//   01 02 ...
#pragma once

#include "Frames.h"

#include <cstdint>
#include <map>
#include <string>

namespace sim {

struct ControllerMemory {
    std::map<std::uint16_t, Bytes> blocks;
    Bytes kelmImage;
};

struct DataFileResult {
    bool ok = false;
    ControllerMemory memory;
    std::string error; // with the line number
};

DataFileResult ParseDataFile(const std::string& text);
DataFileResult LoadDataFile(const std::string& path);

} // namespace sim
