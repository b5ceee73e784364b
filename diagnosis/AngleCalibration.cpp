/*
 * Pure calculations for the angle calibration. They decode the angle answers of both families,
 * convert raw values to volts and wrap bending values onto a 4096 scale whose straight point is
 * 2048. They also collect extremes and check that a calibration's span, widened by a margin of k,
 * stays within the sensor's 0 to 5 V. The only state is the Extremes the caller keeps and passes
 * to Collect.
 */
#include "AngleCalibration.h"

#include "Conversion.h"
#include "ParamConversion.h"

#include <charconv>

namespace {

constexpr BYTE kKelmAngleAnswerId = 0x71;
constexpr int kFixedDecimals = 6;
constexpr std::size_t kFirstCurvePoint = 6;

WORD BigEndianWord(const BYTE* bytes) {
    // High byte first: the bytes 0x01 and 0x02 give 0x0102, which is 258.
    return static_cast<WORD>(bytes[0] << 8 | bytes[1]);
}

RangeCheck CheckRange(double lower, double upper) {
    // The bounds themselves fail: a lower of exactly 0 or an upper of exactly 5 counts as outside.
    if (lower <= 0) {
        return RangeCheck::BelowLower;
    }
    if (upper >= kSensorTopVolts) {
        return RangeCheck::AboveUpper;
    }
    return RangeCheck::Inside;
}

std::string FixedText(double value) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kFixedDecimals);
    return std::string(text, result.ptr);
}

} // namespace

AngleReading DecodeMorAngles(const std::array<BYTE, kAngleAnswerSize>& answer) {
    // Bending sits at bytes 3 and 4, steering at bytes 5 and 6, and the display mode at byte 7.
    return {BigEndianWord(&answer[3]), BigEndianWord(&answer[5]), answer[7]};
}

std::optional<AngleReading> DecodeKelmAngles(const std::array<BYTE, kAngleAnswerSize>& answer) {
    if (answer[3] != kKelmAngleAnswerId) {
        return std::nullopt;
    }
    return AngleReading{BigEndianWord(&answer[4]), BigEndianWord(&answer[6]), 0};
}

double SensorVolts(int raw) {
    double volts = 0;
    RawToPhysical(0, static_cast<float>(kDigitsPerVolt), 0, 0, 0, 1, &volts, raw);
    return volts;
}

short BendingOffset(int straightRaw) {
    // A straight raw value of 2000 gives an offset of 48, so 2000 wraps to 2048.
    return static_cast<short>(kBendingCentre - straightRaw);
}

int WrapBending(int raw, short offset) {
    // % keeps the sign of the dividend, so a negative remainder is moved up: raw 10 with offset
    // -100 gives -90, then 4006; raw 4090 with offset 48 gives 4138 % 4096 = 42.
    const int moved = (raw + offset) % kBendingCircle;
    return moved < 0 ? moved + kBendingCircle : moved;
}

ExtremesChange Collect(Extremes& extremes, int value, std::optional<double> level) {
    ExtremesChange change;
    if (value < extremes.minimum) {
        extremes.minimum = value;
        change.minimum = true;
        // An end counts as reached only on a sample that sets a new extreme beyond the level; a
        // value equal to the current extreme changes nothing.
        if (level && *level < kLowEndReached) {
            extremes.lowReached = true;
        }
    }
    if (value > extremes.maximum) {
        extremes.maximum = value;
        change.maximum = true;
        if (level && *level > kHighEndReached) {
            extremes.highReached = true;
        }
    }
    return change;
}

bool HasSpan(const Extremes& extremes, int straight) {
    // A straight value of 2048 needs a minimum of 2002 or less and a maximum of 2094 or more.
    return extremes.minimum <= straight - kMinimumBendDigits &&
           straight + kMinimumBendDigits <= extremes.maximum;
}

CalibrationPoints ConvertPoints(int minimum, int centre, int maximum, const FactorRec& factors) {
    return {FactorRawToPhysical(factors, minimum), FactorRawToPhysical(factors, centre),
            FactorRawToPhysical(factors, maximum)};
}

RangeCheck CheckBendingRange(const CalibrationPoints& points, short offset, double k) {
    // Points 300 and 700 with offset 0 and k 10.8 give a span of 2.20 V and a margin of 0.22 V;
    // the range is 1.43 to 4.07 V, which is inside.
    const double margin = ((points.maximum - points.minimum) / kDigitsPerVolt) * k / kMarginDivisor;
    return CheckRange((points.minimum - offset) / kDigitsPerVolt - margin,
                      (points.maximum - offset) / kDigitsPerVolt + margin);
}

RangeCheck CheckSteeringRange(const CalibrationPoints& points, double k) {
    // The margin works on the points as given, without a conversion to volts: points 1 and 4 with
    // k 10.8 give a margin of 0.3 and a range of 0.7 to 4.3.
    const double margin = (points.maximum - points.minimum) * k / kMarginDivisor;
    return CheckRange(points.minimum - margin, points.maximum + margin);
}

std::string CalibrationList(const CalibrationPoints& points) {
    // Points 1, 2.5 and 4 give "1.000000;2.500000;4.000000;".
    return FixedText(points.minimum) + ";" + FixedText(points.centre) + ";" + FixedText(points.maximum) + ";";
}

std::array<WORD, 3> CurveBlockPoints(const BYTE* answer) {
    std::array<WORD, 3> points{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const BYTE* at = answer + kFirstCurvePoint + 2 * i;
        // Low byte first, unlike the angle answers: bytes 6 and 7 form the first point, 8 and 9
        // the second, and 10 and 11 the third.
        points[i] = static_cast<WORD>(at[0] | at[1] << 8);
    }
    return points;
}
