/*
 * Checks the conversion helpers against tables of exact results: the six-coefficient rational
 * conversion in both directions, fixed-point text formatting, reading one decimal field from a
 * semicolon list, and turning the raw bytes of a numbered type into text and a value. The row
 * comments read the coefficients a to f as (a p² + b p + c) / (d p² + e p + f). Each loop traces
 * its row, so a failure names the input. The last test runs the formatter and the list reader
 * under a decimal-comma locale, then restores the locale before checking.
 */
#include "Conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ToRawCase {
    RationalConversion k;
    double physical;
    int raw;
};

const RationalConversion kTimesTen{0, 10, 0, 0, 0, 1};

// Halves round away from zero, 2.5 to 3 and -2.5 to -3. 0.49999999999999994, just below one half,
// still gives 0. A zero denominator leaves the value only rounded, 7.4 to 7. Results past the int
// range clamp to INT_MIN or INT_MAX, and NaN stores 0.
const ToRawCase kToRawCases[] = {
    {kTimesTen, 2.35, 24},
    {kTimesTen, -2.35, -24},
    {{0, 1, 0, 0, 0, 1}, 2.5, 3},
    {{0, 1, 0, 0, 0, 1}, -2.5, -3},
    {{0, 1, 0, 0, 0, 1}, 0.49999, 0},
    {{0, 1, 0, 0, 0, 1}, 0.49999999999999994, 0},
    {{0, 2, 100, 0, 0, 4}, 10, 30}, // (2p + 100) / 4
    {{1, 0, 0, 0, 0, 1}, 12, 144},  // p^2
    {{0, 1, 0, 0, 1, 0}, 5, 1},     // p / p
    {{0, 1, 0, 0, 0, 0}, 7.4, 7},   // zero denominator: unconverted
    {{0, 1, 0, 0, 1, -2}, 2, 2},    // denominator p - 2 is zero at 2
    {kTimesTen, 1e12, INT_MAX},     // saturates
    {kTimesTen, -1e12, INT_MIN},
    {kTimesTen, 214748364.7, INT_MAX},
    {kTimesTen, kNaN, 0},
};

TEST(Conversion, PhysicalToRaw) {
    for (const ToRawCase& c : kToRawCases) {
        SCOPED_TRACE(c.physical);
        // 12345 is preset because no row expects it, so a call that stores nothing fails the
        // check. Every row, including NaN and zero denominators, must still return true.
        int raw = 12345;
        EXPECT_TRUE(PhysicalToRaw(c.k.a, c.k.b, c.k.c, c.k.d, c.k.e, c.k.f, &raw, c.physical));
        EXPECT_EQ(raw, c.raw);
    }
}

struct ToPhysicalCase {
    RationalConversion k;
    double raw;
    double physical;
};

// The rows expect the inverse p = (f r - c) / (b - e r), so (2p + 100) / 4 = 30 gives (120 - 100)
// / 2 = 10. The raw value comes back unchanged when a or d is nonzero or when b - e r is zero. A
// quotient beyond the double range clamps to DBL_MAX.
const ToPhysicalCase kToPhysicalCases[] = {
    {kTimesTen, 235, 23.5},
    {kTimesTen, -4294967295.0, -429496729.5},
    {{0, 2, 100, 0, 0, 4}, 30, 10},     // inverse of (2p + 100) / 4
    {{0.001f, 10, 0, 0, 0, 1}, 77, 77}, // second degree: unconverted
    {{0, 10, 0, 0.5f, 0, 1}, 77, 77},
    {{0, 10, 0, 0, 0.5f, 1}, 20, 20},                    // e*r - b = 0: unconverted
    {{0, 0, 5, 0, 0, 1}, 0, 0},                          // b = e = 0: unconverted
    {{0, -1e-38f, 3e38f, 0, 0, -3e38f}, 1e300, DBL_MAX}, // saturates
};

TEST(Conversion, RawToPhysical) {
    for (const ToPhysicalCase& c : kToPhysicalCases) {
        SCOPED_TRACE(c.raw);
        // -1 is preset because no row expects it, so an unwritten output is caught.
        double physical = -1;
        EXPECT_TRUE(RawToPhysical(c.k.a, c.k.b, c.k.c, c.k.d, c.k.e, c.k.f, &physical, c.raw));
        EXPECT_DOUBLE_EQ(physical, c.physical);
    }
}

// Raw to physical and back must return every raw value. The rounding in PhysicalToRaw has to
// absorb the error left by the division.
TEST(Conversion, FirstDegreeConversionsRoundTrip) {
    const RationalConversion conversions[] = {kTimesTen, {0, 2, 100, 0, 0, 4}, {0, 0.5f, -20, 0, 0, 1}};
    for (const RationalConversion& k : conversions) {
        for (int raw : {-30000, -1, 0, 1, 255, 65535}) {
            double physical = 0;
            int back = 0;
            RawToPhysical(k.a, k.b, k.c, k.d, k.e, k.f, &physical, raw);
            PhysicalToRaw(k.a, k.b, k.c, k.d, k.e, k.f, &back, physical);
            EXPECT_EQ(back, raw) << physical;
        }
    }
}

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

// Exact halves round away from zero (2.5 to 3, 0.125 to 0.13). 9.95 is stored just below the half
// and gives 9.9. Tiny negatives keep their sign ("-0.00"), while -0.0 prints "0.0". Negative
// decimals act as zero, and 20 decimals show the stored binary value of 0.1.
const FixedCase kFixedCases[] = {
    {12.25, 1, "12.3"},
    {0.05, 2, "0.05"},
    {0.5, 2, "0.50"},
    {12.3, 0, "12"},
    {-3.7, 0, "-4"},
    {0.4, 0, "0"},
    {1234.5, 1, "1234.5"},
    {2.5, 0, "3"},
    {-2.5, 0, "-3"},
    {0.5, 0, "1"},
    {-0.004, 2, "-0.00"},
    {-0.001, 2, "-0.00"},
    {0, 0, "0"},
    {0, 3, "0.000"},
    {-0.0, 1, "0.0"},
    {999.996, 2, "1000.00"},
    {9.95, 1, "9.9"}, // 9.9499999999999993 to 17 digits
    {0.005, 2, "0.01"},
    {0.0004, 2, "0.00"},
    {0.00004, 3, "0.000"},
    {0.125, 2, "0.13"},
    {65535, 0, "65535"},
    {-4294967295.0, 1, "-4294967295.0"},
    {1e20, 0, "100000000000000000000"},
    {1.5, -2, "2"},
    {0.1, 20, "0.10000000000000001000"},
    {kNaN, 2, "nan"},
    {kInf, 2, "inf"},
    {-kInf, 2, "-inf"},
};

TEST(Conversion, FormatFixed) {
    for (const FixedCase& c : kFixedCases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
}

// -DBL_MAX has 309 integer digits, which are 17 significant digits followed by 292 zeros. With the
// sign and ".00" that makes 313 characters, so the text must use no exponent and cut nothing.
TEST(Conversion, FormatFixedOfTheLargestValueIsWhole) {
    std::string text = FormatFixed(-DBL_MAX, 2);
    EXPECT_EQ(text.size(), 1 + 309 + 3);
    EXPECT_EQ(text.substr(0, 18), "-17976931348623157");
    EXPECT_EQ(text.substr(18), std::string(292, '0') + ".00");
}

struct ItemCase {
    const char* list;
    int index;
    BYTE decimals;
    int dstSize;
    const char* item; // nullptr: missing
};

// The field is cut, not rounded, after `decimals` digits past the point: 1.2345 with 2 gives 1.23.
// Empty fields, fields past the last ';' and negative indexes are missing. An unterminated last
// field counts only when it reaches its decimals, so 7.25 counts but 7.2 and the 2 of "1;2" do
// not. The item plus a terminator must fit dstSize.
const ItemCase kItemCases[] = {
    {"1.2345;20.5;300;", 0, 2, 32, "1.23"},
    {"1.2345;20.5;300;", 1, 0, 32, "20"},
    {"1.2345;20.5;300;", 1, 3, 32, "20.5"},
    {"1.2345;20.5;300;", 2, 1, 32, "300"},
    {"1.2345;20.5;300;", 3, 1, 32, nullptr},
    {"1;2", 1, 0, 32, nullptr},
    {"1;2", 0, 0, 32, "1"},
    {"5.25;", 0, 0, 32, "5"},
    {"5.25;", 0, 1, 32, "5.2"},
    {"5.25;", 0, 4, 32, "5.25"},
    {"1;;3;", 1, 0, 32, nullptr},
    {"1;;3;", 2, 0, 32, "3"},
    {"7.25", 0, 2, 32, "7.25"}, // cut by its decimals before the missing ';'
    {"7.2", 0, 2, 32, nullptr},
    {".5;", 0, 0, 32, ""},
    {"-0.75;", 0, 1, 32, "-0.7"},
    {"", 0, 0, 32, nullptr},
    {"1;2;", -1, 0, 32, nullptr},
    {"1234;", 0, 0, 5, "1234"},
    {"12345;", 0, 0, 5, nullptr},
    {"123.456789;", 0, 2, 7, "123.45"},
    {"123.456789;", 0, 3, 7, nullptr},
};

TEST(Conversion, GetListItem) {
    for (const ItemCase& c : kItemCases) {
        SCOPED_TRACE(std::string(c.list) + " field " + std::to_string(c.index) + " decimals " +
                     std::to_string(c.decimals));
        std::optional<std::string> item = GetListItem(c.list, c.index, c.decimals, c.dstSize);
        if (c.item == nullptr) {
            // The streamed message runs only on failure, which means an item came back, so the
            // dereference shows it.
            EXPECT_FALSE(item.has_value()) << *item;
        } else {
            EXPECT_EQ(item, std::optional<std::string>(c.item));
        }
    }
}

// With the default size of 32, a 31-character field plus its terminator fits and 32 characters do
// not.
TEST(Conversion, GetListItemKeepsTheDefaultBufferOf32) {
    EXPECT_TRUE(GetListItem(std::string(31, '1') + ";", 0, 0));
    EXPECT_FALSE(GetListItem(std::string(32, '1') + ";", 0, 0));
}

struct RawValueCase {
    BYTE type;
    std::vector<BYTE> bytes;
    RationalConversion k;
    int decimals;
    const char* text;
    double value;
};

const RationalConversion kIdentity{0, 1, 0, 0, 0, 1};

// The rows show type 1 as an unsigned byte, 2 as a signed byte, 3 as signed little-endian 16-bit,
// 4 as unsigned 16-bit, 5 as signed 32-bit and 6 as unsigned 32-bit. Types 0, 7 and 13 take a null
// buffer and convert a raw 0. With c = 5, type 13 therefore gives -5.
const RawValueCase kRawValueCases[] = {
    {1, {0xFF}, kIdentity, 0, "255", 255},
    {2, {0xFF}, kIdentity, 0, "-1", -1},
    {2, {0x7F}, kIdentity, 0, "127", 127},
    {3, {0x00, 0x80}, kIdentity, 0, "-32768", -32768},
    {3, {0x34, 0x12}, kIdentity, 0, "4660", 0x1234},
    {4, {0x00, 0x80}, kIdentity, 0, "32768", 32768},
    {5, {0x80, 0x00, 0x00, 0x00}, kIdentity, 0, "128", 128},
    {5, {0xFF, 0xFF, 0xFF, 0xFF}, kIdentity, 0, "-1", -1},
    {6, {0xFF, 0xFF, 0xFF, 0xFF}, kIdentity, 0, "4294967295", 4294967295.0},
    {4, {0xEB, 0x00}, kTimesTen, 2, "23.50", 23.5},
    {0, {}, kIdentity, 1, "0.0", 0},
    {7, {}, kTimesTen, 1, "0.0", 0},
    {13, {}, {0, 1, 5, 0, 0, 1}, 0, "-5", -5},
};

TEST(Conversion, FormatRawValue) {
    for (const RawValueCase& c : kRawValueCases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        std::string text;
        double value = 99;
        // Types without a reading get no buffer at all: any read would fail here.
        const BYTE* raw = c.bytes.empty() ? nullptr : c.bytes.data();
        EXPECT_TRUE(FormatRawValue(c.type, raw, &text, c.k, c.decimals, &value));
        EXPECT_EQ(text, c.text);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// Numbers are read and written the same way under a locale with a decimal comma.
TEST(Conversion, ResultsIgnoreTheLocale) {
    // The locale name is copied into a string because the next setlocale call may overwrite the
    // returned text. Both calls run before the restore, so they see the decimal comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";

    const std::string fixed = FormatFixed(1234.5, 2);
    const std::optional<std::string> item = GetListItem("12.75;", 0, 1);

    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(fixed, "1234.50");
    EXPECT_EQ(item, std::optional<std::string>("12.7"));
}

} // namespace
