// The value rules: typed numbers, range and order checks with the untouched rule, shown point texts
// and what fits the wire.
#include "ValueRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ValueRules, TypedNumbersTakeOneFormEverywhere) {
    const struct {
        const char* text;
        int decimals;
        bool signAllowed;
        std::optional<double> value;
    } cases[] = {
        {"5", 0, false, 5},       {"+5", 0, false, 5},        {" 7\t", 0, false, 7},   {"-5", 0, true, -5},
        {"-5", 0, false, {}},     {"1.5", 0, true, {}},       {"1.04", 1, false, 1.0}, {"1.05", 1, false, 1.1},
        {".5", 1, false, 0.5},    {"5.", 1, false, 5},        {"44.96", 1, false, 45}, {"", 1, false, {}},
        {"-", 1, true, {}},       {"+-5", 1, true, {}},       {"1.2.3", 2, false, {}}, {"1e2", 2, false, {}},
        {"0x10", 0, false, {}},   {"1,5", 1, false, {}},      {"nan", 1, false, {}},   {"- 5", 0, true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadTypedNumber(c.text, c.decimals, c.signAllowed), c.value) << '"' << c.text << '"';
    }
}

TEST(ValueRules, RangeAndOrderApplyOnlyOnceAValueWasTyped) {
    const FieldEntry untouched50{50, false, true};
    const FieldEntry typed50{50, true, true};
    const FieldEntry typed30{30, true, true};
    const FieldEntry typedEmpty{std::nullopt, true, true};
    const FieldEntry typedOutside{99, true, true};
    const FieldEntry lockedEmpty{std::nullopt, false, false};
    const FieldEntry lockedTyped{99, true, false};
    const struct {
        const char* what;
        FieldEntry field;
        std::vector<OrderEntry> orders;
        bool passes;
    } cases[] = {
        {"untouched above the limit", {80, false, true}, {}, true},
        {"typed within", typed50, {}, true},
        {"typed above the limit", typedOutside, {}, false},
        {"typed empty", typedEmpty, {}, false},
        {"untouched equal pair", untouched50, {{Relation::Less, untouched50}}, true},
        {"typed breaks the order", typed50, {{Relation::Less, untouched50}}, false},
        {"the other typed breaks it", untouched50, {{Relation::Less, typed30}}, false},
        {"order kept", typed30, {{Relation::Less, untouched50}}, true},
        {"each relation", typed50, {{Relation::LessEqual, untouched50}, {Relation::GreaterEqual, typed50}}, true},
        {"greater", typed50, {{Relation::Greater, typed50}}, false},
        {"the other fails its own check", typed50, {{Relation::Less, typedEmpty}}, true},
        {"a locked empty point", lockedEmpty, {}, true},
        {"a locked field typed before it was locked", lockedTyped, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldPasses(c.field, 0, 60, c.orders), c.passes) << c.what;
    }
}

TEST(ValueRules, PointsShowRoundedAsNumbersDo) {
    const struct {
        const char* list;
        int index;
        int decimals;
        std::optional<std::string> text;
    } cases[] = {
        {"0.48;4.49;", 0, 1, "0.5"}, {"0.48;4.49;", 1, 1, "4.5"}, {"5.7;30;", 0, 0, "6"}, {"5.7;30;", 1, 2, "30.00"},
        {"-0.25;", 0, 1, "-0.3"},    {"1;;3;", 1, 1, {}},         {"1;2", 1, 0, {}},     {"1;", 3, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownPointText(c.list, c.index, c.decimals), c.text) << c.list << " [" << c.index << "]";
    }
    EXPECT_EQ(ShownNumberText(12.3, 0), "12");
    EXPECT_EQ(ShownNumberText(0.05, 1), "0.1");
}

TEST(ValueRules, WhatFitsTheWireIsWhatThePackerWrites) {
    FactorRec tenth;
    tenth.b = 10;
    tenth.f = 1;
    const struct {
        double physical;
        WireType type;
        bool fits;
    } cases[] = {
        {25.5, {1, false}, true},   {25.6, {1, false}, false}, {-0.1, {1, false}, false}, {-12.8, {1, true}, true},
        {-12.9, {1, true}, false},  {6553.5, {2, false}, true}, {6553.6, {2, false}, false}, {0, {0, false}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueFitsWire(c.physical, tenth, c.type), c.fits) << c.physical;
    }
    EXPECT_EQ(FamilyWireType(kTypeSigned32, false).bytes, 4);
    EXPECT_EQ(FamilyWireType(kTypeSigned32, true).bytes, 0) << "the KELM image carries no 32-bit numbers";
    EXPECT_TRUE(PointFitsWire("6553.5", tenth));
    EXPECT_FALSE(PointFitsWire("6553.6", tenth));
    EXPECT_FALSE(PointFitsWire(std::string(32, '1'), FactorRec{.f = 1})) << "a field longer than 31 characters";
}

} // namespace
