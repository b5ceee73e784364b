#pragma once
// The controllers' current values as they arrive over the link, and the KELM offline line: decoded
// into plain numbers and the texts the current-values windows show.
#include "WinTypes.h"

#include <array>
#include <string>

// MOR: the answer to the current-values request as collected (format byte, 0x61, local id 1, values).
inline constexpr int kMorCurrentValuesSize = 23;
// The switches of bytes 16 and 17 in bit order: 8 of byte 16, then the low 4 of byte 17.
inline constexpr int kMorSwitchCount = 12;
inline constexpr double kKmhToMph = 0.621371192237334;
// Shown for the steering angle and the angle difference when no steering sensor is fitted.
inline constexpr char kNoSteeringSensorText[] = "0";

struct MorCurrentValues {
    double bendingAngle = 0;
    double steeringAngle = 0;
    double angleDifference = 0;
    double pressure1 = 0;
    double pressure2 = 0;
    bool pressure2Fitted = false;
    double speedKmh = 0;
    double operatingHours = 0;
    double batteryVolts = 0;
    int throttleReduction = 0;
    int damping = 0;
    std::array<bool, kMorSwitchCount> switches{};
    bool errorActive = false;
};

MorCurrentValues DecodeMorCurrentValues(const BYTE answer[kMorCurrentValuesSize]);
// Hydraulic pressure 1 and 2 (bytes 7-8 and 20-21), shared with the set-outputs window.
double MorPressure(BYTE high, BYTE low);
bool MorPressureFitted(BYTE high, BYTE low);
// Byte 16 bit 1.
bool MorPressureSwitch2(const BYTE answer[kMorCurrentValuesSize]);

// Two decimals, as every current value but the damping is shown.
std::string TwoDecimals(double value);

// KELM online: one value per IO-control exchange, named by the transaction id of its request.
inline constexpr BYTE kFirstTransactionId = 9;
inline constexpr BYTE kLastTransactionId = 14;
inline constexpr BYTE kBendingAngleId = 9;
inline constexpr BYTE kSteeringAngleId = 10;
inline constexpr BYTE kSpeedId = 13;
inline constexpr BYTE kInputsId = 14;
inline constexpr int kKelmIoDataSize = 6;
// The answer frame as collected: header, service, six data bytes, sum.
inline constexpr int kKelmAnswerFrameSize = 11;

std::array<BYTE, kKelmIoDataSize> KelmCurrentValueRequest(BYTE transactionId);
// 9, 10, ..., 14, 9, ...
BYTE NextTransactionId(BYTE transactionId);
bool IsTransactionId(BYTE id);
// Byte 4 of the answer frame echoes the id.
BYTE AnswerTransactionId(const BYTE frame[kKelmAnswerFrameSize]);
// Ids 9 and 10: byte 7 as a signed byte, in degrees.
int KelmAngle(const BYTE frame[kKelmAnswerFrameSize]);
// Id 13: byte 5, km/h.
int KelmSpeed(const BYTE frame[kKelmAnswerFrameSize]);
// Id 14: byte 5, one bit per input.
BYTE KelmInputs(const BYTE frame[kKelmAnswerFrameSize]);

// Positions of the values in a KELM offline line.
enum OfflinePosition {
    kOfflineErrorCode = 0,
    kOfflineDamping,
    kOfflineBendingAngle,
    kOfflineSteeringAngle,
    kOfflineSpeed,
    kOfflineAngleGradient,
    kOfflineAngleDifference,
    kOfflineThrottleReduction,
};

// The error indicator's text for a code other than 0: "<base> (<code>)", the code taken as unsigned.
std::string ErrorIndicatorText(const std::string& base, short code);
