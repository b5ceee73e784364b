// The conversions and number texts the parameter data writes into its lists and value texts.
#include "ParamConversion.h"
#include "ParamRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatFixed, RoundsHalvesAwayFromZeroWithExactDecimals) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{12.25, 1, "12.3"},      {0.05, 2, "0.05"},    {0.5, 2, "0.50"},
                 {12.3, 0, "12"},         {-3.7, 0, "-4"},      {0.4, 0, "0"},
                 {1234.5, 1, "1234.5"},   {-0.004, 2, "-0.00"}, {0, 0, "0"},
                 {999.996, 2, "1000.00"}, {2.5, 0, "3"},        {-2.5, 0, "-3"},
                 {0.125, 2, "0.13"},      {7, -1, "7"}};
    for (const auto& c : cases) {
        EXPECT_EQ(paramconv::FormatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    }
}

TEST(RationalConversion, RoundTripOfFirstDegreeAndRawForSecondDegree) {
    FactorRec tenth;
    tenth.b = 10;
    tenth.f = 1;
    int raw = 0;
    ASSERT_TRUE(paramconv::PhysicalToRaw(tenth, &raw, 0.25));
    EXPECT_EQ(raw, 3);
    ASSERT_TRUE(paramconv::PhysicalToRaw(tenth, &raw, -0.25));
    EXPECT_EQ(raw, -3);
    double physical = 0;
    ASSERT_TRUE(paramconv::RawToPhysical(tenth, &physical, 1234));
    EXPECT_DOUBLE_EQ(physical, 123.4);
    FactorRec square = tenth;
    square.a = 0.001f;
    ASSERT_TRUE(paramconv::RawToPhysical(square, &physical, 77));
    EXPECT_EQ(physical, 77);
    FactorRec none;
    EXPECT_FALSE(paramconv::PhysicalToRaw(none, &raw, 1)) << "divisor 0";
    EXPECT_FALSE(paramconv::RawToPhysical(none, &physical, 1)) << "no finite inverse";
}

TEST(ParseNumber, ReadsTheLeadingNumberLikeAtof) {
    EXPECT_EQ(paramconv::ParseNumber("  1.5;2"), 1.5);
    EXPECT_EQ(paramconv::ParseNumber("+2"), 2);
    EXPECT_EQ(paramconv::ParseNumber("-0.25x"), -0.25);
    EXPECT_EQ(paramconv::ParseNumber("abc"), 0);
    EXPECT_EQ(paramconv::ParseNumber(""), 0);
}

} // namespace
