/*
 * Builds the output-test commands for MOR and Kelm controllers from the checked boxes and the
 * output kept on by the previous command. The output chosen is the last checked one in a fixed
 * test order. The command either switches that output on with its parameters or, when nothing is
 * checked, switches off the kept output. The returned kept value is meant to be passed into the
 * next call.
 */
#include "OutputPayloads.h"

namespace {

// The order in which the boxes are tested; a later checked one wins.
constexpr BYTE kMorTestOrder[] = {
    kInterlock, kDkr,         kStopLamp,         kEgasAnalog,        kEgas1,
    kEgas2,     kWarningLamp, kEmergencyDamping, kProportionalValve, kWarningBuzzer};
constexpr BYTE kKelmTestOrder[] = {
    kKelmInterlock,        kKelmDkr,          kKelmEgasAnalog, kKelmEgasSwitched,
    kKelmEmergencyDamping, kKelmFunctionLamp, kKelmDamping,    kKelmWarningBuzzer};

// Kelm bytes that are never set stay 0xFF. With nothing checked and nothing kept, both bytes stay
// 0xFF and kept is returned unchanged.
constexpr BYTE kUnused = 0xFF;

enum MorByte { kKindByte = 0, kModeByte, kCycleByte, kDutyByte, kAnalogByte };
enum KelmByte { kCodeByte = 0, kValueByte };

template <std::size_t N, std::size_t M>
std::optional<BYTE> CheckedOutput(const std::array<bool, N>& checked, const BYTE (&order)[M]) {
    std::optional<BYTE> found;
    for (const BYTE kind : order) {
        // Kind codes start at 1, so kind k reads checked[k - 1]. Later entries in the order
        // overwrite earlier ones, so when several boxes are checked the last one in the order
        // wins.
        if (checked[kind - 1U]) {
            found = kind;
        }
    }
    return found;
}

BYTE Byte(int value) {
    return static_cast<BYTE>(value);
}

} // namespace

bool IsMorAnalogKind(BYTE kind) {
    return kind == kEgasAnalog || kind == kDkr || kind == kProportionalValve;
}

bool IsMorOutputKind(BYTE kind) {
    return kind >= kWarningLamp && kind <= kEmergencyDamping;
}

OutputGroup MorOutputGroup(std::optional<BYTE> checkedKind) {
    if (!checkedKind) {
        return OutputGroup::None;
    }
    return IsMorAnalogKind(*checkedKind) ? OutputGroup::Analog : OutputGroup::Timing;
}

MorOutputCommand BuildMorOutputCommand(const MorOutputChoice& choice, KeptOutput kept) {
    MorOutputCommand command;
    auto& bytes = command.bytes;
    // Integer division drops any remainder below one kCycleUnit, and Byte keeps only the low 8
    // bits.
    bytes[kCycleByte] = Byte(choice.cycleMs / kCycleUnit);
    bytes[kDutyByte] = Byte(choice.dutyPercent);
    const std::optional<BYTE> checked = CheckedOutput(choice.checked, kMorTestOrder);
    int keptDuty = choice.dutyPercent;
    if (checked) {
        bytes[kKindByte] = *checked;
        // Analog kinds send the level percent in the duty byte and set the analog flag byte to 1.
        // The kept duty then records the level rather than the duty.
        if (IsMorAnalogKind(*checked)) {
            bytes[kDutyByte] = Byte(choice.levelPercent);
            bytes[kAnalogByte] = 1;
            keptDuty = choice.levelPercent;
        } else if (*checked == kEmergencyDamping) {
            // Emergency damping sends the duty as kPercent minus the chosen duty.
            bytes[kDutyByte] = Byte(kPercent - choice.dutyPercent);
        }
    }
    // The on branch also runs when nothing is checked and nothing is kept. In both cases kept
    // records the kind and cycle bytes as built, plus the duty chosen above.
    if (checked || kept.kind == kNoOutput) {
        bytes[kModeByte] = kModeOn;
        command.kept = {bytes[kKindByte], bytes[kCycleByte], Byte(keptDuty)};
    } else {
        // Nothing is checked, so the output kept on last time is switched off. Its kind is cleared
        // from kept, so the next call without a check takes the on branch.
        bytes[kKindByte] = kept.kind;
        bytes[kModeByte] = kModeOff;
        command.kept = kept;
        command.kept.kind = kNoOutput;
    }
    return command;
}

std::array<BYTE, kMorCommandSize> MorOutputStateQuery(BYTE kind) {
    // A query carries the kind and the query mode, with the other three bytes zero.
    return {kind, kModeQuery, 0, 0, 0};
}

MorOutputReply DecodeMorOutputReply(const BYTE reply[kMorReplySize]) {
    // Reply byte 2 gives the first field, and a non-zero byte 3 gives true.
    return {reply[2], reply[3] != 0};
}

OutputGroup KelmOutputGroup(std::optional<BYTE> checkedCode) {
    // DKR and analog EGAS count as analog, damping has its own group, and every other code,
    // including no check, gives None.
    if (checkedCode == kKelmDkr || checkedCode == kKelmEgasAnalog) {
        return OutputGroup::Analog;
    }
    return checkedCode == kKelmDamping ? OutputGroup::Damping : OutputGroup::None;
}

KelmOutputCommand BuildKelmOutputCommand(const KelmOutputChoice& choice, KeptOutput kept) {
    KelmOutputCommand command;
    command.bytes.fill(kUnused);
    command.kept = kept;
    auto& bytes = command.bytes;
    const std::optional<BYTE> checked = CheckedOutput(choice.checked, kKelmTestOrder);
    if (checked) {
        bytes[kCodeByte] = *checked;
        bytes[kValueByte] = kModeOn;
        if (KelmOutputGroup(checked) == OutputGroup::Analog) {
            bytes[kValueByte] = Byte(choice.analogPercent);
            // The analog percent is kept in the duty slot, and the damping percent below is kept
            // in the cycle slot.
            command.kept.duty = bytes[kValueByte];
        } else if (*checked == kKelmDamping) {
            bytes[kValueByte] = Byte(choice.dampingPercent);
            command.kept.cycle = bytes[kValueByte];
        }
        command.kept.kind = *checked;
    } else if (kept.kind != kNoOutput) {
        // Nothing is checked, so the kept Kelm output is switched off and its kind cleared,
        // exactly as on the MOR side.
        bytes[kCodeByte] = kept.kind;
        bytes[kValueByte] = kModeOff;
        command.kept.kind = kNoOutput;
    }
    return command;
}
