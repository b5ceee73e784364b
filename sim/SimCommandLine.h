// The kelmsim command line.
#pragma once

#include "Simulator.h"

#include <string>
#include <vector>

namespace sim {

struct CommandLine {
    bool ok = false;
    SimOptions options;
    std::string error;
};

// Arguments without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

inline constexpr char kUsage[] =
    "usage: kelmsim --family mor|kelm [--link PATH] [--baud N] [--fast] [--latency MS]\n"
    "               [--fault NAME[=ARG]]... [--log FILE] [--data FILE] [--address N]\n"
    "               [--key-bytes HH,HH] [--sync-delay MS] [--strict-timing]\n";

} // namespace sim
