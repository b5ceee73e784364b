// The wire forms of numbers: widths and signs by data type, both byte orders, and the range check
// that refuses a value instead of wrapping it.
#include "ParamConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Each row gives a data type code, its width in the MOR and KELM wire forms, and its sign. A width
// of 0 means the type has no number on the line, and then the sign is not checked. For example,
// type 5 is four signed bytes for MOR but has no bytes for KELM.
TEST(WireTypes, WidthAndSignByDataType) {
    const struct {
        BYTE type;
        int morBytes;
        int kelmBytes;
        bool isSigned;
    } cases[] = {{1, 1, 1, false},  {2, 1, 1, true},   {3, 2, 2, true},   {4, 2, 2, false},
                 {5, 4, 0, true},   {6, 4, 0, false},  {16, 1, 1, false}, {17, 2, 2, false},
                 {18, 4, 0, false}, {10, 0, 0, false}, {13, 0, 0, false}, {15, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(MorWireType(c.type).bytes, c.morBytes);
        EXPECT_EQ(KelmWireType(c.type).bytes, c.kelmBytes);
        if (c.morBytes > 0) {
            EXPECT_EQ(MorWireType(c.type).isSigned, c.isSigned);
        }
    }
}

// Each width and sign is checked at both ends and one step past them, so a value one beyond a
// limit is refused rather than wrapped. For example, 256 does not fit one unsigned byte, and -129
// does not fit one signed byte.
TEST(WireTypes, RangeOfEachWidthAndSign) {
    const struct {
        WireType type;
        std::int64_t low, high;
    } cases[] = {{{1, false}, 0, 255},        {{1, true}, -128, 127},
                 {{2, false}, 0, 65535},      {{2, true}, -32768, 32767},
                 {{4, false}, 0, 4294967295}, {{4, true}, -2147483648, 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.high);
        EXPECT_TRUE(FitsWireType(c.low, c.type));
        EXPECT_TRUE(FitsWireType(c.high, c.type));
        EXPECT_FALSE(FitsWireType(c.low - 1, c.type));
        EXPECT_FALSE(FitsWireType(c.high + 1, c.type));
    }
    // A default WireType has no width, so not even 0 fits it.
    EXPECT_FALSE(FitsWireType(0, WireType{})) << "no number on the line";
}

// Each row gives the little-endian bytes, and the big-endian form must be the same bytes reversed.
// For example, 300 = 0x012C is written 2C 01, and -2 in two signed bytes is 0xFFFE, written FE FF.
TEST(WireTypes, BothByteOrdersRoundTripWithSign) {
    const struct {
        WireType type;
        std::int64_t raw;
        std::vector<BYTE> little;
    } cases[] = {{{1, true}, -2, {0xFE}},
                 {{2, true}, -2, {0xFE, 0xFF}},
                 {{2, false}, 300, {0x2C, 0x01}},
                 {{4, false}, 4294967295, {0xFF, 0xFF, 0xFF, 0xFF}},
                 {{4, true}, 100000, {0xA0, 0x86, 0x01, 0x00}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        std::vector<BYTE> bytes(c.little.size());
        WriteWireNumber(bytes.data(), c.raw, c.type, false);
        EXPECT_EQ(bytes, c.little);
        EXPECT_EQ(ReadWireNumber(bytes.data(), c.type, false), c.raw);
        WriteWireNumber(bytes.data(), c.raw, c.type, true);
        EXPECT_EQ(std::vector<BYTE>(bytes.rbegin(), bytes.rend()), c.little);
        EXPECT_EQ(ReadWireNumber(bytes.data(), c.type, true), c.raw);
    }
}

TEST(FactorConversion, RoundsToTheShownDecimals) {
    FactorRec tenth;
    tenth.b = 10;
    tenth.f = 1;
    // With b = 10 and f = 1, 0.25 scales to 2.5 and rounds away from zero to 3. In the same way,
    // -0.25 becomes -3, and raw 1234 reads back as 123.4.
    EXPECT_EQ(FactorPhysicalToRaw(tenth, 0.25), 3);
    EXPECT_EQ(FactorPhysicalToRaw(tenth, -0.25), -3);
    EXPECT_DOUBLE_EQ(FactorRawToPhysical(tenth, 1234), 123.4);
}

// ReadBackText keeps the requested decimals only when that text packs back to the same raw value;
// otherwise it adds digits. Raw 1234 in tenths with 0 decimals would show 123, which packs to
// 1230, so 123.4 is kept. Raw 125 in hundredths with 1 decimal would show 1.3, which packs to 130,
// so 1.25 is kept.
TEST(FactorConversion, ReadValuesTakeTheShownDecimalsOnlyWhenTheyPackBackToTheSameRaw) {
    FactorRec tenth;
    tenth.b = 10;
    tenth.f = 1;
    FactorRec hundredth;
    hundredth.b = 100;
    hundredth.f = 1;
    const struct {
        const FactorRec& factors;
        std::int64_t raw;
        int decimals;
        const char* text;
    } cases[] = {
        {tenth, 1234, 0, "123.4"},       // a controller's 123.4 stays 123.4 with no decimals shown
        {tenth, 1230, 0, "123"},
        {tenth, 1234, 1, "123.4"},
        {hundredth, 125, 1, "1.25"},
        {hundredth, 12345, 1, "123.45"},
        {hundredth, 65535, 1, "655.35"},
        {hundredth, -32768, 1, "-327.68"},
        {hundredth, 0, 1, "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadBackText(c.factors, c.raw, c.decimals), c.text);
    }
}

} // namespace
