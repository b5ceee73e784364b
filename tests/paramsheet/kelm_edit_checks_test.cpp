// What the KELM edit dialogs decide: typed values, range refusals, bit flags and choice lists.
#include "KelmEditChecks.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

NumValueRec Record(double value, double min, double max) {
    NumValueRec record;
    record.Val_Data = value;
    record.Val_Min = min;
    record.Val_Max = max;
    return record;
}

TEST(KelmEditValue, TypedTextIsReadAsA16BitNumber) {
    const std::pair<const char*, WORD> cases[] = {
        {"50", 50}, {"70000", 4464}, {"-1", 65535},    {"12abc", 12}, {"abc", 0}, {"", 0},
        {"  7", 7}, {"+5", 5},       {"65535", 65535}, {"65536", 0},  {"-", 0},   {"00042", 42},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseEditValue(text), value) << '"' << text << '"';
    }
}

TEST(KelmEditValue, RefusalsOfTheRangeCheck) {
    struct Case {
        const char* typed;
        double min;
        double max;
        BOOL accepted;
    };
    const Case cases[] = {
        {"0", 0, 100, TRUE},      {"100", 0, 100, TRUE}, {"101", 0, 100, FALSE},
        {"70000", 0, 100, FALSE}, // 4464 after the reduction
        {"-1", 0, 100, FALSE},    // 65535
        {"-1", 0, 65535, TRUE},   {"0", 1, 6, FALSE},    {"abc", 1, 6, FALSE},
        {"2", 0, 2.55, TRUE},     {"3", 0, 2.55, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWithinRange(ParseEditValue(c.typed), Record(0, c.min, c.max)), c.accepted)
            << c.typed << " in [" << c.min << ", " << c.max << "]";
    }
}

TEST(KelmEditValue, ValueAndRangeShowAsWholeNumbers) {
    EXPECT_EQ(WholeValue(12.7), 12);
    EXPECT_EQ(WholeValue(-12.7), -12);
    EXPECT_EQ(WholeValue(1e12), INT_MAX);
    EXPECT_EQ(RangeText(Record(12.7, 0, 100)), "[0 ... 100]");
    EXPECT_EQ(RangeText(Record(1, 0, 2.55)), "[0 ... 2]");
    EXPECT_EQ(RangeText(Record(0, -60, 60)), "[-60 ... 60]");
}

TEST(KelmEditBits, BoxesShowTheLowByteAndGiveItBack) {
    const std::vector<bool> checked = BitsOf(0x41);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, false, false, false, false, true, false}));
    EXPECT_EQ(ValueOfBits(checked), 65);
    EXPECT_EQ(ValueOfBits(BitsOf(0x1FF)), 0xFF);
    EXPECT_EQ(kKelmBitFlags[2].controlId, 1779);
    EXPECT_EQ(kKelmBitFlags[7].textId, 13421u);
}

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

TEST(KelmEditChoice, Key40OffersTheHighPressureSwitchFromVersion245) {
    EXPECT_EQ(ChoiceLayoutOf(40, 244).entries.size(), 4u);
    const ChoiceLayout layout = ChoiceLayoutOf(40, 245);
    ASSERT_EQ(layout.entries.size(), 5u);
    EXPECT_EQ(layout.entries[4].textId, 13445u);
    EXPECT_EQ(PreselectChoice(layout, 4).high, 4);
}

} // namespace
