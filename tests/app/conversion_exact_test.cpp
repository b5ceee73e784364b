// The unsaturated physical-to-raw conversion and the locale-free number reader.
#include "Conversion.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// 2.35 times ten lands at 23.5 and must round away from zero to 24. 10^13 comes back whole instead
// of being capped at 32 bits. NaN, and products beyond the integer range in either direction, give
// a result that tests false.
TEST(PhysicalToRawExact, RoundsLikePhysicalToRawWithoutSaturating) {
    const RationalConversion times10{0, 10, 0, 0, 0, 1};
    EXPECT_EQ(PhysicalToRawExact(times10, 2.35), 24);
    EXPECT_EQ(PhysicalToRawExact(times10, -2.35), -24);
    EXPECT_EQ(PhysicalToRawExact(times10, 1e12), 10000000000000LL) << "beyond 32 bits";
    EXPECT_EQ(PhysicalToRawExact({0, 1, 0, 0, 0, 0}, 7.4), 7) << "zero denominator: unconverted";
    EXPECT_FALSE(PhysicalToRawExact(times10, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(PhysicalToRawExact(times10, 1e300));
    EXPECT_FALSE(PhysicalToRawExact(times10, -1e300));
}

// Leading spaces and one sign are taken, and reading stops at the first character that cannot
// continue the number. A doubled sign or no digits give 0, and a bare fraction such as .5 is read.
TEST(ParseNumber, ReadsTheLeadingNumberLikeAtof) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"  1.5;2", 1.5}, {"+2", 2},  {"-0.25x", -0.25}, {"abc", 0},        {"", 0},
                 {"+-5", 0},       {"--5", 0}, {".5", 0.5},       {"12.000000}", 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
    }
}

} // namespace
