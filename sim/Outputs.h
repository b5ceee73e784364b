// The controllers' outputs as the IO-control service switches them, and the KELM inputs.
#pragma once

#include <cstdint>

namespace sim {

struct OutputsState {
    // MOR: the output that is on (kind 1..10, 0 none), with the cycle, duty and analog bytes of its command.
    std::uint8_t morKind = 0;
    std::uint8_t morCycle = 0;
    std::uint8_t morDuty = 0;
    std::uint8_t morAnalog = 0;
    // KELM: the output that is on (code 1..8, 0 none) and the value of its frame (1 or the level).
    std::uint8_t kelmCode = 0;
    std::uint8_t kelmValue = 0;
    // KELM inputs as the current-values answer for transaction id 14 carries them.
    std::uint8_t kelmInputs = 0;
};

} // namespace sim
