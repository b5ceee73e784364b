// What the KELM edit dialogs decide: typed values, bit flags and choice lists.
#include "KelmEditChecks.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Builds a record with only value, limits and decimals set. Every other field keeps NumValueRec's
// default.
NumValueRec Record(double value, double min, double max, BYTE decimals = 0) {
    NumValueRec record;
    record.Val_Data = value;
    record.Val_Min = min;
    record.Val_Max = max;
    record.Val_Prec = decimals;
    return record;
}

// The record's decimals set the places and its limits set the sign: "-1" is refused for [0, 100]
// but read for [-60, 60]. The maximum is not checked here, so "70000" is read. With two decimals,
// "1.257" becomes 1.26 and "0.005" becomes 0.01, while a whole field refuses "12.7".
TEST(KelmEditValue, TypedTextIsReadAsPagesReadItWithTheKeysDecimals) {
    const NumValueRec whole = Record(0, 0, 100);
    const NumValueRec twoDecimals = Record(0, 0, 2.55, 2);
    const struct {
        const char* text;
        const NumValueRec& record;
        std::optional<double> value;
    } cases[] = {
        {"50", whole, 50},         {"  7 ", whole, 7},           {"+5", whole, 5},
        {"-1", whole, {}},         {"70000", whole, 70000},      {"12.7", whole, {}},
        {"-1", Record(0, -60, 60), -1},
        {"1.5", twoDecimals, 1.5}, {"1.257", twoDecimals, 1.26}, {"0.005", twoDecimals, 0.01},
        {"abc", whole, {}},        {"12abc", whole, {}},         {"", whole, {}},
        {"-", whole, {}},          {"+-5", whole, {}},           {"1e2", whole, {}},
        {"nan", whole, {}},        {"inf", whole, {}},           {"1,5", twoDecimals, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseEditValue(c.text, c.record), c.value) << '"' << c.text << '"';
    }
}

// The limits of a record for a value of dataType with identity factors.
ValueLimits Limits(const NumValueRec& record, BYTE dataType) {
    // Both factors are forced to 1, so the limits match the record's values one to one.
    ValueLimits limits = NumberLimits(record, dataType, true);
    limits.factors.b = 1;
    limits.factors.f = 1;
    return limits;
}

TEST(KelmEditValue, ValueAndRangeShowWithTheKeysDecimals) {
    // The value is shown with the record's decimals, so 3 at one place is "3.0" and 12.7 at none
    // is "13". WholeValue instead cuts toward zero (-12.7 gives -12) and clamps at INT_MAX.
    EXPECT_EQ(EditValueText(Record(1.25, 0, 2.55, 2)), "1.25");
    EXPECT_EQ(RangeText(Record(1.25, 0, 2.55, 2), Limits(Record(1.25, 0, 2.55, 2), kTypeUnsigned8)),
              "[0.00 ... 2.55]");
    EXPECT_EQ(EditValueText(Record(3, 0, 25.5, 1)), "3.0");
    EXPECT_EQ(EditValueText(Record(12.7, 0, 100)), "13");
    EXPECT_EQ(ShownValue(Record(12.7, 0, 100)), 13);
    EXPECT_EQ(RangeText(Record(0, -60, 60), Limits(Record(0, -60, 60), kTypeSigned8)), "[-60 ... 60]");
    EXPECT_EQ(WholeValue(12.7), 12);
    EXPECT_EQ(WholeValue(-12.7), -12);
    EXPECT_EQ(WholeValue(1e12), INT_MAX);
}

// The boxes run low bit first over the low byte only: 0x41 sets boxes 0 and 6 (1 + 64 = 65), and
// 0x1FF loses bit 8, giving 0xFF.
TEST(KelmEditBits, BoxesShowTheLowByteAndGiveItBack) {
    const std::vector<bool> checked = BitsOf(0x41);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, false, false, false, false, true, false}));
    EXPECT_EQ(ValueOfBits(checked), 65);
    EXPECT_EQ(ValueOfBits(BitsOf(0x1FF)), 0xFF);
    EXPECT_EQ(kKelmBitFlags[2].controlId, 1779);
    EXPECT_EQ(kKelmBitFlags[7].textId, 13421u);
}

// In nibble mode, value 0x23 selects high position 2 and low position 3, and a choice of {1, 0}
// packs to 1 × 16 + 0 = 16. Without a low choice there is no value. A high nibble with no matching
// entry selects nothing, while the low side is still shown.
TEST(KelmEditChoice, NibbleModeChoosesByPosition) {
    const ChoiceLayout layout = ChoiceLayoutOf(20, 253);
    ASSERT_TRUE(layout.nibbleMode);
    EXPECT_EQ(layout.label, 13434u);
    EXPECT_EQ(layout.lowLabel, 13433u);
    const ChoiceSelection shown = PreselectChoice(layout, 0x23);
    EXPECT_EQ(shown.high, 2); // "reverse active"
    EXPECT_EQ(shown.low, 3);  // "active both directions"
    EXPECT_EQ(ChosenValue(layout, {1, 0}), WORD{16});
    EXPECT_EQ(ChosenValue(layout, {1, std::nullopt}), std::nullopt);
    // Key 24 has two entries above: a high nibble of 2 selects nothing there.
    const ChoiceLayout key24 = ChoiceLayoutOf(24, 253);
    EXPECT_EQ(PreselectChoice(key24, 0x13).high, 1);
    EXPECT_EQ(PreselectChoice(key24, 0x23).high, std::nullopt);
    EXPECT_EQ(PreselectChoice(key24, 0x23).low, 3);
}

// In a single list, an entry's value is not always its position. Under key 43, value 2 sits at
// position 1 and position 5 gives 6, while under key 86 position 2 gives 2. A value with no entry
// selects nothing, and key 14 has no list at all.
TEST(KelmEditChoice, SingleListChoosesByValue) {
    const ChoiceLayout layout = ChoiceLayoutOf(43, 253);
    ASSERT_FALSE(layout.nibbleMode);
    EXPECT_EQ(layout.label, 13441u);
    ASSERT_EQ(layout.entries.size(), 6u);
    EXPECT_EQ(layout.entries[1].textId, 13448u); // "Analogausgang (EMS3.3)"
    EXPECT_EQ(PreselectChoice(layout, 2).high, 1);
    EXPECT_EQ(PreselectChoice(layout, 0).high, std::nullopt);
    EXPECT_EQ(ChosenValue(layout, {}), std::nullopt);
    EXPECT_EQ(ChosenValue(layout, {5, std::nullopt}), WORD{6});
    EXPECT_EQ(ChosenValue(ChoiceLayoutOf(86, 253), {2, std::nullopt}), WORD{2});
    EXPECT_EQ(ChoiceLayoutOf(93, 253).entries.back().textId, 13446u);
    EXPECT_TRUE(ChoiceLayoutOf(14, 253).entries.empty());
}

// The list of key 40 grows from four to five entries at version 245. The new entry sits at
// position 4 and holds value 4.
TEST(KelmEditChoice, Key40OffersTheHighPressureSwitchFromVersion245) {
    EXPECT_EQ(ChoiceLayoutOf(40, 244).entries.size(), 4u);
    const ChoiceLayout layout = ChoiceLayoutOf(40, 245);
    ASSERT_EQ(layout.entries.size(), 5u);
    EXPECT_EQ(layout.entries[4].textId, 13445u);
    EXPECT_EQ(PreselectChoice(layout, 4).high, 4);
}

} // namespace
