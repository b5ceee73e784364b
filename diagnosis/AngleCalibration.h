#pragma once
// The arithmetic of the angle-sensor calibration, apart from any window: the angle answers of both
// families, the collection of the extreme raw values, the range check with its safety margin and the
// stored calibration as the dialogs show it.
#include "ParamRecords.h"
#include "WinTypes.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

inline constexpr double kDigitsPerVolt = 181.86;
inline constexpr int kBendingCentre = 2048; // the straight position on the bending scale
inline constexpr int kBendingCircle = 4096; // a 12-bit sensor continues on the other side
inline constexpr double kSensorTopVolts = 5.0;
inline constexpr double kLowEndReached = 1.0;  // volts (MOR) or digits (KELM)
inline constexpr double kHighEndReached = 4.0; // volts (MOR) or digits (KELM)
inline constexpr double kMarginDivisor = 108.0;
// How far each side must be bent from straight before a calibration may be stored: a quarter volt
// (46 digits at 181.86 digits per volt), a sixth of the 1.5 V from straight (2.5 V) to where the
// store prompt comes (below 1.0 V and above 4.0 V), and far beyond the few digits a resting
// sensor jitters.
inline constexpr int kMinimumBendDigits = 46;
inline constexpr int kAngleAnswerSize = 18;
inline constexpr BYTE kDigitsDisplayMode = 1;

// One angle answer: the raw sensor values and, MOR only, the display mode of the bending values.
struct AngleReading {
    WORD bending = 0;
    WORD steering = 0;
    BYTE displayMode = 0;
};

// MOR answer to 03 21 02 02: format byte, 0x61, local id, bending, steering (big-endian), display mode.
AngleReading DecodeMorAngles(const std::array<BYTE, kAngleAnswerSize>& answer);
// KELM frame 87 F1 1C 71, bending and steering big-endian at bytes 4 and 6; nothing when the frame is
// not the angle answer (a refusal).
std::optional<AngleReading> DecodeKelmAngles(const std::array<BYTE, kAngleAnswerSize>& answer);

// Voltage of a raw sensor value.
double SensorVolts(int raw);

// 2048 minus the straight raw value, as 16 bits.
short BendingOffset(int straightRaw);
// A raw bending value on the scale whose straight position is 2048.
int WrapBending(int raw, short offset);

// The lowest and highest value seen since the start, and whether the sensor's ends were reached.
struct Extremes {
    int minimum = 0;
    int maximum = 0;
    bool lowReached = false;
    bool highReached = false;
};

struct ExtremesChange {
    bool minimum = false;
    bool maximum = false;
};

// Takes a new value; level (volts or digits) decides whether a new minimum or maximum reached the
// sensor's end; without a level no end counts as reached.
ExtremesChange Collect(Extremes& extremes, int value, std::optional<double> level);

// The sensor has been seen bent to both sides of its straight value, each by at least
// kMinimumBendDigits: a calibration with a span.
bool HasSpan(const Extremes& extremes, int straight);

// Minimum, centre and maximum of a calibration, as physical values of the curve's first axis.
struct CalibrationPoints {
    double minimum = 0;
    double centre = 0;
    double maximum = 0;
};

CalibrationPoints ConvertPoints(int minimum, int centre, int maximum, const FactorRec& factors);

enum class RangeCheck { Inside, BelowLower, AboveUpper };

// The bending range in volts of the sensor (points less the offset), widened by the margin of k, must
// lie within 0 and 5 V.
RangeCheck CheckBendingRange(const CalibrationPoints& points, short offset, double k);
// The steering points, widened by the margin of k, must lie within 0 and 5.
RangeCheck CheckSteeringRange(const CalibrationPoints& points, double k);

// The point list of a calibration: "%f;%f;%f;".
std::string CalibrationList(const CalibrationPoints& points);

// The three points of a curve block answer (16-bit little-endian at bytes 6, 8 and 10).
std::array<WORD, 3> CurveBlockPoints(const BYTE* answer);
