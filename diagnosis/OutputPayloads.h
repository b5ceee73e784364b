#pragma once
// The output commands of both controller families and the MOR reply, as plain data: what the
// set-outputs windows send for the output the user checked, and what they keep between openings.
#include "WinTypes.h"

#include <array>
#include <optional>

inline constexpr BYTE kNoOutput = 0xFF;

// The output that stays on when a set-outputs window closes (g_OutputKind, g_OutputCycle,
// g_OutputDuty).
struct KeptOutput {
    BYTE kind = kNoOutput;
    BYTE cycle = 0;
    BYTE duty = 0;
    bool operator==(const KeptOutput&) const = default;
};

// MOR output kinds, the first byte of the IO-control command.
enum MorOutputKind : BYTE {
    kWarningLamp = 1,
    kStopLamp = 2,
    kWarningBuzzer = 3,
    kEgas1 = 4,
    kEgas2 = 5,
    kInterlock = 6,
    kEgasAnalog = 7,
    kDkr = 8,
    kProportionalValve = 9,
    kEmergencyDamping = 10,
};
inline constexpr int kMorOutputCount = 10;
inline constexpr int kMorCommandSize = 5;
inline constexpr int kMorReplySize = 4;
inline constexpr int kCycleUnit = 10; // ms a step of the command's cycle byte
inline constexpr int kPercent = 100;

enum MorOutputMode : BYTE { kModeOff = 0, kModeOn = 1, kModeQuery = 2 };

// Which controls a checked output enables.
enum class OutputGroup { None, Timing, Analog, Damping };

bool IsMorAnalogKind(BYTE kind);
OutputGroup MorOutputGroup(std::optional<BYTE> checkedKind);

// The boxes as the user left them (index kind - 1) and the positions of the up-down controls.
struct MorOutputChoice {
    std::array<bool, kMorOutputCount> checked{};
    int cycleMs = 0;
    int dutyPercent = 0;
    int levelPercent = 0;
};

struct MorOutputCommand {
    std::array<BYTE, kMorCommandSize> bytes{};
    KeptOutput kept;
};

// The command for the checked output (on), or to switch the kept one off when none is checked.
MorOutputCommand BuildMorOutputCommand(const MorOutputChoice& choice, KeptOutput kept);
std::array<BYTE, kMorCommandSize> MorOutputStateQuery(BYTE kind);

struct MorOutputReply {
    BYTE kind = 0;
    bool on = false;
};
MorOutputReply DecodeMorOutputReply(const BYTE reply[kMorReplySize]);
bool IsMorOutputKind(BYTE kind);

// KELM output codes, the first data byte of the IO-control frame.
enum KelmOutputCode : BYTE {
    kKelmDamping = 1,
    kKelmFunctionLamp = 2,
    kKelmWarningBuzzer = 3,
    kKelmEgasSwitched = 4,
    kKelmEmergencyDamping = 5,
    kKelmInterlock = 6,
    kKelmDkr = 7,
    kKelmEgasAnalog = 8,
};
inline constexpr int kKelmOutputCount = 8;
inline constexpr int kKelmCommandSize = 6;

OutputGroup KelmOutputGroup(std::optional<BYTE> checkedCode);

struct KelmOutputChoice {
    std::array<bool, kKelmOutputCount> checked{};
    int analogPercent = 0;
    int dampingPercent = 0;
};

struct KelmOutputCommand {
    std::array<BYTE, kKelmCommandSize> bytes{};
    KeptOutput kept;
};

KelmOutputCommand BuildKelmOutputCommand(const KelmOutputChoice& choice, KeptOutput kept);
