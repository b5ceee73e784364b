/*
 * Checks the pure calculations of the angle initialisation without a controller. These cover
 * wrapping raw bending values around the twelve-bit circle, collecting extremes and deciding when
 * an end is reached, and requiring a bend to both sides of the straight position. They also cover
 * range checks with a safety margin, converting and listing calibration points, decoding angle
 * answers of both families, and converting digits to volts. Most tests run a table of cases and
 * print each case's inputs on failure.
 */
#include "AngleCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The expected values follow offset = 2048 − straight and wrapped = (raw + offset) mod 4096. For
// example, 100 − 1852 = −1752, plus 4096 gives 2344, and 4095 + 1593 = 5688, less 4096 gives 1592;
// in every case here the straight position itself lands on 2048.
TEST(AngleCalibration, BendingValuesWrapAroundTheTwelveBitCircle) {
    struct Case {
        int straight;
        int raw;
        short offset;
        int wrapped;
    } const cases[] = {
        {3900, 100, -1852, 2344}, // 296 counts beyond the straight position, not 3800 below it
        {3900, 3900, -1852, 2048}, {455, 455, 1593, 2048}, {455, 91, 1593, 1684},
        {455, 4095, 1593, 1592},   {0, 4095, 2048, 2047},
    };
    for (const Case& c : cases) {
        const short offset = BendingOffset(c.straight);
        EXPECT_EQ(offset, c.offset) << c.straight;
        EXPECT_EQ(WrapBending(c.raw, offset), c.wrapped) << c.straight << " " << c.raw;
    }
}

TEST(AngleCalibration, EndsCountAsReachedOnlyBelowOneAndAboveFour) {
    struct Case {
        int raw;
        bool low;
        bool high;
    } const cases[] = {
        {178, true, false},  // 0.98 V
        {182, false, false}, // 1.00 V
        {727, false, false}, // 4.00 V
        {733, false, true},  // 4.03 V
    };
    for (const Case& c : cases) {
        // Starting with a minimum of raw + 1 and a maximum of raw − 1 makes raw both a new minimum
        // and a new maximum, so both end checks run. At 181.86 digits a volt, 178 is 0.98 V and
        // 182 is just over 1 V, so the low end needs strictly less than 1 V and the high end
        // strictly more than 4 V.
        Extremes extremes{c.raw + 1, c.raw - 1, false, false};
        const ExtremesChange change = Collect(extremes, c.raw, SensorVolts(c.raw));
        EXPECT_TRUE(change.minimum && change.maximum);
        EXPECT_EQ(extremes.lowReached, c.low) << c.raw;
        EXPECT_EQ(extremes.highReached, c.high) << c.raw;
    }
}

TEST(AngleCalibration, CollectKeepsTheExtremesAndWithoutLevelNoEndIsReached) {
    // A minimum of kBendingCircle and a maximum of 0 is the empty start, which any first value
    // replaces. With std::nullopt as the level, no end is marked however far the values go.
    Extremes extremes{kBendingCircle, 0, false, false};
    for (int value : {2048, 100, 3000, 2500}) {
        Collect(extremes, value, std::nullopt);
    }
    EXPECT_EQ(extremes.minimum, 100);
    EXPECT_EQ(extremes.maximum, 3000);
    EXPECT_FALSE(extremes.lowReached || extremes.highReached);
    // 2000 lies between 100 and 3000, so it changes neither extreme, even with a level of 0.5 V,
    // which is under 1 V.
    const ExtremesChange inside = Collect(extremes, 2000, 0.5);
    EXPECT_FALSE(inside.minimum || inside.maximum);
    EXPECT_FALSE(extremes.lowReached) << "a value that is no new minimum reaches no end";
}

TEST(AngleCalibration, ASpanNeedsABendToBothSidesOfTheStraightPosition) {
    struct Case {
        int minimum;
        int maximum;
        bool span;
    } const cases[] = {
        {kBendingCircle, 0, false}, // nothing collected yet
        {2048, 2048, false},        // the sensor did not move
        {1500, 2048, false},        // one side only
        {2048, 2600, false},        // the other side only
        {2047, 2049, false},        // one digit of jitter either side
        {2003, 2093, false},        // 45 digits either side
        {2002, 2093, false},        // 46 digits on one side only
        {2002, 2094, true},         // 46 digits each side
        {400, 3700, true},          // a full bend
    };
    for (const Case& c : cases) {
        // The reached flags are false in every case, so the span rests on minimum and maximum
        // alone, judged against kBendingCentre.
        EXPECT_EQ(HasSpan(Extremes{c.minimum, c.maximum, false, false}, kBendingCentre), c.span)
            << c.minimum << " " << c.maximum;
    }
}

TEST(AngleCalibration, RangeChecksWithTheSafetyMargin) {
    // The bending points are given wrapped. With the offset 1593 for a straight value of 455, 1684
    // lies 91 digits above raw zero (about 0.5 V) and 2412 lies 819 digits above (about 4.5 V).
    // 1593 is raw 0, which counts as below even with no margin, while 1594 and 2502 (raw 909,
    // 4.998 V) pass.
    const short offset = BendingOffset(455);
    struct Case {
        const char* name;
        CalibrationPoints points;
        double k;
        RangeCheck bending;
    } const bendingCases[] = {
        {"0.5 V to 4.5 V", {1684, 2048, 2412}, 5, RangeCheck::Inside},
        {"margin pushes the low end below 0 V", {1598, 2048, 2412}, 5, RangeCheck::BelowLower},
        {"low end exactly at 0 V", {1593, 2048, 2412}, 0, RangeCheck::BelowLower},
        {"high end beyond 5 V with the margin", {1684, 2048, 2490}, 5, RangeCheck::AboveUpper},
        {"without margin just inside", {1594, 2048, 2502}, 0, RangeCheck::Inside},
    };
    for (const auto& c : bendingCases) {
        EXPECT_EQ(CheckBendingRange(c.points, offset, c.k), c.bending) << c.name;
    }
    struct SteeringCase {
        CalibrationPoints points;
        double k;
        RangeCheck expected;
    } const steeringCases[] = {
        {{0.5, 2.5, 4.5}, 5, RangeCheck::Inside},
        {{0.1, 2.5, 4.5}, 5, RangeCheck::BelowLower},
        {{0.5, 2.5, 4.9}, 5, RangeCheck::AboveUpper},
        {{0.0, 2.5, 4.5}, 0, RangeCheck::BelowLower},
    };
    for (const auto& c : steeringCases) {
        EXPECT_EQ(CheckSteeringRange(c.points, c.k), c.expected)
            << c.points.minimum << " " << c.points.maximum;
    }
}

TEST(AngleCalibration, PointsConvertWithTheAxisFactorsAndListWithSixDecimals) {
    FactorRec volts;
    volts.b = 100;
    volts.f = 1;
    // With this factor record, the raw points 60, 250 and 450 become 0.6, 2.5 and 4.5.
    // CalibrationList then writes each point with six decimals and a trailing semicolon, negatives
    // and large values alike.
    const CalibrationPoints points = ConvertPoints(60, 250, 450, volts);
    EXPECT_EQ(CalibrationList(points), "0.600000;2.500000;4.500000;");
    EXPECT_EQ(CalibrationList({-1.5, 0, 2412}), "-1.500000;0.000000;2412.000000;");
}

TEST(AngleCalibration, AnswersOfBothFamilies) {
    const std::array<BYTE, kAngleAnswerSize> mor{0x10, 0x61, 0x02, 0x0F, 0x3C, 0x01, 0xC7, 0x01};
    // The MOR decoder also yields the display mode; the KELM decoder returns an optional, which is
    // empty for a refusal, so its result must be tested before use.
    const AngleReading reading = DecodeMorAngles(mor);
    EXPECT_EQ(reading.bending, 3900);
    EXPECT_EQ(reading.steering, 455);
    EXPECT_EQ(reading.displayMode, kDigitsDisplayMode);

    const std::array<BYTE, kAngleAnswerSize> kelm{0x87, 0xF1, 0x1C, 0x71, 0x07, 0xDA, 0x00, 0x23, 0xFF, 0xFF};
    const auto angles = DecodeKelmAngles(kelm);
    ASSERT_TRUE(angles);
    EXPECT_EQ(angles->bending, 2010);
    EXPECT_EQ(angles->steering, 35);
    const std::array<BYTE, kAngleAnswerSize> refused{0x87, 0xF1, 0x1C, 0x7F, 0x31, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(DecodeKelmAngles(refused)) << "a refusal is no reading";
}

TEST(AngleCalibration, CurveBlockPointsAreLittleEndianFromByteSix) {
    const BYTE answer[] = {0x11, 0xE0, 0x00, 0x3C, 0x03, 0x00, 0x90, 0x01, 0x00, 0x08, 0x74, 0x0E};
    // Each point takes two bytes, low byte first, starting at index six: 0x90, 0x01 gives 0x0190 =
    // 400.
    EXPECT_EQ(CurveBlockPoints(answer), (std::array<WORD, 3>{400, 2048, 3700}));
}

TEST(AngleCalibration, SensorVoltsAre181Point86DigitsAVolt) {
    // 455 / 181.86 ≈ 2.502 and 909 / 181.86 ≈ 4.998; the same factor sets the 1 V and 4 V end
    // thresholds of the extremes test.
    EXPECT_NEAR(SensorVolts(455), 2.502, 0.001);
    EXPECT_NEAR(SensorVolts(909), 4.998, 0.001);
}

} // namespace
