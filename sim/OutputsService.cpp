/*
 * Implements IO control for both families on the shared OutputsState. For MOR, a six-byte command
 * switches one output kind on or off or asks for its state; at most one MOR output is on at a
 * time. A speed above the limit in the current values stops an output from being switched on and
 * turns off an output that is on when it is asked for. For KELM, codes 9 to 14 read one current
 * value derived from the offline values, and codes 1 to 8 switch a single output by a value byte.
 */
#include "OutputsService.h"

#include "Profile.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kAnswer = kIoControl + profile::kAnswerOffset;

// MOR command: service, kind, mode, cycle, duty, analog.
constexpr std::size_t kMorCommandSize = 6;
// Indices into the body: kind 1, mode 2, cycle 3, duty 4, analog 5.
enum MorByte { kKind = 1, kMode, kCycle, kDuty, kAnalog };
enum MorMode : std::uint8_t { kOff = 0, kOn = 1, kQuery = 2 };
constexpr std::uint8_t kLastMorKind = 10;

// KELM request: bytes 4 and 5 of the frame.
constexpr std::size_t kCodeByte = 4;
constexpr std::size_t kValueByte = 5;
constexpr std::uint8_t kLastKelmCode = 8;
constexpr std::size_t kKelmDataBytes = 6;
enum TransactionId : std::uint8_t { kBending = 9, kSteering = 10, kSpeed = 13, kInputs = 14 };
// Where the online answers take their values from: the offline line's positions.
enum OfflinePosition { kOfflineBending = 2, kOfflineSteering = 3, kOfflineSpeed = 4 };

// Current values, the data bytes after the local id: speed in km/h x 2.
constexpr std::size_t kSpeedIndex = 6;
constexpr std::uint8_t kOutputSpeedLimitRaw = 60; // 30 km/h

// A MOR controller switches no output while the bus is faster than this.
bool TooFast(const ControllerData& data) {
    // The raw byte is twice the speed, so 61 or more means above 30 km/h; at() throws when the
    // current values hold fewer than seven bytes.
    return data.currentValues.at(kSpeedIndex) > kOutputSpeedLimitRaw;
}

MorAnswer MorState(std::uint8_t kind, bool on) {
    return {{MorFrame({kAnswer, kind, static_cast<std::uint8_t>(on ? 1 : 0)})}, false};
}

std::uint8_t SignedByte(std::int16_t value) {
    // Clamped to -128..127 and then stored as a two's complement byte: -200 becomes 0x80.
    return static_cast<std::uint8_t>(std::clamp<int>(value, INT8_MIN, INT8_MAX));
}

Bytes KelmCurrentValue(const ControllerData& data, std::uint8_t id) {
    // Six bytes of filler with the id first; bending and steering go to byte 3, while speed and
    // inputs go to byte 1.
    Bytes payload(kKelmDataBytes, profile::kFiller);
    payload[0] = id;
    const auto& values = data.offlineValues;
    switch (id) {
    case kBending:
        payload[3] = SignedByte(values[kOfflineBending]);
        break;
    case kSteering:
        payload[3] = SignedByte(values[kOfflineSteering]);
        break;
    case kSpeed:
        // Speed is clamped to a byte: 300 gives 255, and -5 gives 0.
        payload[1] = static_cast<std::uint8_t>(std::clamp<int>(values[kOfflineSpeed], 0, UINT8_MAX));
        break;
    case kInputs:
        payload[1] = data.outputs.kelmInputs;
        break;
    default:
        break;
    }
    return payload;
}

} // namespace

MorAnswer AnswerMorIoControl(ControllerData& data, const Bytes& body) {
    if (body.size() != kMorCommandSize) {
        return {{MorNegativeAnswer(kIoControl)}, false};
    }
    OutputsState& outputs = data.outputs;
    const std::uint8_t kind = body[kKind];
    const bool known = kind >= 1 && kind <= kLastMorKind;
    switch (body[kMode]) {
    case kOn:
        // An unknown kind, or a speed above the limit, leaves no output on, which also switches
        // off whatever was on. Cycle, duty and analog are stored in every case, and the answer
        // reports 1 only if this kind is now on.
        outputs.morKind = known && !TooFast(data) ? kind : 0;
        outputs.morCycle = body[kCycle];
        outputs.morDuty = body[kDuty];
        outputs.morAnalog = body[kAnalog];
        return MorState(kind, known && outputs.morKind == kind);
    case kOff:
        // Off clears the output only when this kind is the one on, but it always answers that the
        // kind is off.
        if (outputs.morKind == kind) {
            outputs.morKind = 0;
        }
        return MorState(kind, false);
    case kQuery:
        // A query while the speed is too high switches the output off, so the answer reports 0.
        if (outputs.morKind == kind && TooFast(data)) {
            outputs.morKind = 0;
        }
        return MorState(kind, known && outputs.morKind == kind);
    default:
        return {{MorNegativeAnswer(kIoControl)}, false};
    }
}

KelmAnswer AnswerKelmIoControl(ControllerData& data, const Bytes& frame) {
    const std::uint8_t first = frame[kCodeByte];
    // Codes 11 and 12 fall inside the read range but carry no value, so their answer is the id
    // followed by filler.
    if (first >= kBending && first <= kInputs) {
        return {KelmFrame(kAnswer, KelmCurrentValue(data, first))};
    }
    if (first < 1 || first > kLastKelmCode) {
        return {KelmNegativeAnswer(kIoControl)};
    }
    OutputsState& outputs = data.outputs;
    const std::uint8_t value = frame[kValueByte];
    // A nonzero value switches this code on and replaces any other. Zero switches off only the
    // code that is on, and the answer echoes the code and the value either way.
    if (value != 0) {
        outputs.kelmCode = first;
        outputs.kelmValue = value;
    } else if (outputs.kelmCode == first) {
        outputs.kelmCode = 0;
        outputs.kelmValue = 0;
    }
    return {KelmFrame(kAnswer, {first, value})};
}

} // namespace sim
