// The kelmsim command line.
#pragma once

#include "Simulator.h"

#include <cstdint>
#include <optional>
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

// A line on kelmsim's standard input, "angles BENDING STEERING [MODE]": the angle sensors' raw values
// and the MOR display mode (1: bending in digits; default 0).
struct AngleCommand {
    std::uint16_t bending = 0;
    std::uint16_t steering = 0;
    std::uint8_t displayMode = 0;
};
std::optional<AngleCommand> ParseAngleCommand(const std::string& line);

inline constexpr char kUsage[] =
    "usage: kelmsim --family mor|kelm [--link PATH] [--baud N] [--fast] [--latency MS]\n"
    "               [--fault NAME[=ARG]]... [--log FILE] [--data FILE] [--address N]\n"
    "               [--key-bytes HH,HH] [--sync-delay MS] [--strict-timing]\n"
    "standard input: angles BENDING STEERING [MODE]   sets the angle sensors' raw values\n";

} // namespace sim
