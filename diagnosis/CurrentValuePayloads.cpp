/*
 * Decodes the MOR current-values answer into scaled numbers and twelve switch flags, builds and
 * reads the one-value KELM IO-control frames keyed by a cycling transaction id, and formats texts
 * for display. The functions keep no state and read fixed byte offsets, so each buffer must hold
 * at least the size its parameter declares.
 */
#include "CurrentValuePayloads.h"

#include "Conversion.h"

#include <cstdint>

namespace {

constexpr double kAngleScale = 2;
constexpr double kPressureScale = 2;
constexpr double kSpeedScale = 2;
constexpr double kCounterScale = 12;
constexpr double kBatteryOffset = 13.75;
constexpr double kBatteryScale = 34.37;
constexpr int kDampingScale = 2;
constexpr BYTE kErrorActiveBit = 0x10;
constexpr BYTE kLowSwitchesMask = 0x0F;
constexpr BYTE kNotFitted = 0xFF;
constexpr BYTE kPressureSwitch2Bit = 0x02;
constexpr int kSwitchesPerByte = 8;

// Offsets in the MOR answer.
enum MorOffset {
    kBending = 3,
    kSteering = 5,
    kPressure1 = 7,
    kSpeed = 9,
    kCounter = 10,
    kBattery = 13,
    kThrottle = 15,
    kSwitchesLow = 16,
    kSwitchesHigh = 17,
    kDamping = 18,
    kDifference = 19,
    kPressure2 = 20,
};

// Offsets in a KELM answer frame.
constexpr int kIdByte = 4;
constexpr int kSpeedByte = 5;
constexpr int kAngleByte = 7;
constexpr BYTE kUnused = 0xFF;

// Big-endian pair taken as two's complement: bytes 0xFF 0xF6 give -10, which the angle scale turns
// into -5.0 degrees.
int Signed16(const BYTE* bytes) {
    return static_cast<std::int16_t>(bytes[0] << 8 | bytes[1]);
}

unsigned Unsigned16(const BYTE* bytes) {
    return static_cast<unsigned>(bytes[0] << 8 | bytes[1]);
}

unsigned Unsigned24(const BYTE* bytes) {
    return static_cast<unsigned>(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
}

} // namespace

double MorPressure(BYTE high, BYTE low) {
    const BYTE bytes[] = {high, low};
    return Unsigned16(bytes) / kPressureScale;
}

// Only the pair 0xFF 0xFF counts as not fitted; any other pair, 0xFF 0x00 included, is taken as a
// reading.
bool MorPressureFitted(BYTE high, BYTE low) {
    return !(high == kNotFitted && low == kNotFitted);
}

bool MorPressureSwitch2(const BYTE answer[kMorCurrentValuesSize]) {
    return (answer[kSwitchesLow] & kPressureSwitch2Bit) != 0;
}

MorCurrentValues DecodeMorCurrentValues(const BYTE answer[kMorCurrentValuesSize]) {
    MorCurrentValues values;
    values.bendingAngle = Signed16(answer + kBending) / kAngleScale;
    values.steeringAngle = Signed16(answer + kSteering) / kAngleScale;
    values.angleDifference = static_cast<signed char>(answer[kDifference]) / kAngleScale;
    values.pressure1 = MorPressure(answer[kPressure1], answer[kPressure1 + 1]);
    values.pressure2 = MorPressure(answer[kPressure2], answer[kPressure2 + 1]);
    values.pressure2Fitted = MorPressureFitted(answer[kPressure2], answer[kPressure2 + 1]);
    values.speedKmh = answer[kSpeed] / kSpeedScale;
    values.operatingHours = Unsigned24(answer + kCounter) / kCounterScale;
    // Example: a raw 400 gives (400 + 13.75) / 34.37, about 12.04.
    values.batteryVolts = (Unsigned16(answer + kBattery) + kBatteryOffset) / kBatteryScale;
    values.throttleReduction = answer[kThrottle];
    // Integer division, because the scale is an int: a raw 7 shows as damping 3, the half dropped.
    values.damping = answer[kDamping] / kDampingScale;
    // Shift binds before the OR, so byte 16 fills bits 0-7 and the low nibble of byte 17 bits
    // 8-11; bytes 0x05 and 0x13 give 0x305, setting switches 0, 2, 8 and 9, while bit 4 of 0x13
    // marks the error active.
    const unsigned switches = answer[kSwitchesLow] | (answer[kSwitchesHigh] & kLowSwitchesMask)
                                                         << kSwitchesPerByte;
    for (int bit = 0; bit < kMorSwitchCount; ++bit) {
        values.switches[static_cast<std::size_t>(bit)] = (switches >> bit & 1U) != 0;
    }
    values.errorActive = (answer[kSwitchesHigh] & kErrorActiveBit) != 0;
    return values;
}

std::string TwoDecimals(double value) {
    return FormatFixed(value, 2);
}

std::array<BYTE, kKelmIoDataSize> KelmCurrentValueRequest(BYTE transactionId) {
    // The id fills the first data byte and the other five are sent as 0xFF.
    return {transactionId, kUnused, kUnused, kUnused, kUnused, kUnused};
}

BYTE NextTransactionId(BYTE transactionId) {
    // Any id at or above 14 wraps to 9; an id below 9 is merely incremented, so 0 would become 1,
    // not 9.
    return transactionId >= kLastTransactionId ? kFirstTransactionId : static_cast<BYTE>(transactionId + 1);
}

bool IsTransactionId(BYTE id) {
    return id >= kFirstTransactionId && id <= kLastTransactionId;
}

BYTE AnswerTransactionId(const BYTE frame[kKelmAnswerFrameSize]) {
    return frame[kIdByte];
}

int KelmAngle(const BYTE frame[kKelmAnswerFrameSize]) {
    return static_cast<signed char>(frame[kAngleByte]);
}

int KelmSpeed(const BYTE frame[kKelmAnswerFrameSize]) {
    return frame[kSpeedByte];
}

BYTE KelmInputs(const BYTE frame[kKelmAnswerFrameSize]) {
    // Same byte as the speed; the transaction id decides which meaning applies.
    return frame[kSpeedByte];
}

std::string ErrorIndicatorText(const std::string& base, short code) {
    // The cast shows negative codes as their 16-bit unsigned value: -1 appears as 65535.
    return base + " (" + std::to_string(static_cast<unsigned short>(code)) + ")";
}
