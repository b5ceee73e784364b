// The value rules: typed numbers, range and order checks with the untouched rule, shown point texts
// and what fits the wire.
#include "ValueRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// With decimals at 0 any point is refused ("1.5"), but with decimals above 0 extra digits are
// rounded to that many places, so "1.04" gives 1.0, "1.05" gives 1.1 and "44.96" gives 45. A minus
// is read only when signAllowed is set. Blanks may surround the number but not split sign from
// digits ("- 5"). Exponents, hex, commas, doubled signs and "nan" are refused in every mode.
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
        // The text is streamed in quotes so a failing case shows its exact input, blanks included.
        EXPECT_EQ(ReadTypedNumber(c.text, c.decimals, c.signAllowed), c.value) << '"' << c.text << '"';
    }
}

// The one reading of a number in a file or a point list: what it cannot read exactly it refuses.
TEST(ValueRules, NumberTextsAreReadWholeOrNotAtAll) {
    // Unlike ReadTypedNumber there is no decimals or sign switch here, and exponents are read
    // ("1e3" is 1000). Anything that is not a finite number is refused: trailing letters, a lone
    // sign, infinities, and "1e999", which overflows a double.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"-55.0", -55}, {"+55", 55}, {" 12\t", 12}, {"1e3", 1000}, {".5", 0.5},   {"5.", 5},
        {"+-55.0", {}}, {"-+5", {}}, {"--5", {}},   {"- 5", {}},   {"12abc", {}}, {"0x10", {}},
        {"", {}},       {" ", {}},   {"+", {}},     {"nan", {}},   {"-inf", {}},  {"1e999", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadNumberText(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(ReadPointText("-55.0"), -55);
    // The length limit is on the text, not the value: 31 ones are read as the number they spell,
    // and one character more is refused whatever it would be worth.
    EXPECT_EQ(ReadPointText(std::string(31, '1')), 1111111111111111111111111111111.0);
    EXPECT_EQ(ReadPointText(std::string(32, '1')), std::nullopt) << "longer than a point packs";
}

// Raw value = 10 x physical, one unsigned byte on the line: 25.5 is the largest value it carries.
FactorRec Tenth() {
    FactorRec tenth;
    tenth.b = 10;
    tenth.f = 1;
    return tenth;
}

// Both bounds are allowed. When a wire type is set, the value must also fit it. In tenths on one
// unsigned byte, 25.5 is raw 255 and passes, while 25.6 is raw 256 and fails although it lies
// inside [0, 60]. With zero wire bytes only the database limits count, so 60 passes.
TEST(ValueRules, LimitsAreInclusiveAndTheWireTypeIsPartOfThem) {
    const struct {
        double value;
        ValueLimits limits;
        bool allowed;
    } cases[] = {
        {0, {0, 100}, true},
        {100, {0, 100}, true},
        {101, {0, 100}, false},
        {-1, {0, 100}, false},
        {-1, {-60, 60}, true},
        {0, {1, 6}, false},
        {2.55, {0, 2.55}, true},
        {2.56, {0, 2.55}, false},
        {25.5, {0, 60, Tenth(), {1, false}}, true},
        {25.6, {0, 60, Tenth(), {1, false}}, false},
        {60, {0, 60, Tenth(), {0, false}}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueAllowed(c.value, c.limits), c.allowed)
            << c.value << " in [" << c.limits.minimum << ", " << c.limits.maximum << "]";
        // WithinLimits checks only the two bounds. It agrees with ValueAllowed except where a wire
        // type has bytes, which are all cases inside their bounds, so there it must hold even for
        // 25.6.
        EXPECT_EQ(WithinLimits(c.value, c.limits.minimum, c.limits.maximum),
                  c.allowed || c.limits.wire.bytes != 0);
    }
}

// The limits a range text shows: the database's, or the wire type's where that is the narrower, as
// values with the field's decimals that the checks allow.
TEST(ValueRules, EffectiveLimitsAreTheNarrowerOfDatabaseAndWire) {
    // The wire bounds are raw bounds turned into physical values. A signed word in tenths spans
    // raw -32768..32767, which is -3276.8..3276.7. A database minimum of -20 on an unsigned byte
    // is raised to 0. Without a wire number the database limits stay as they are.
    const FactorRec identity{.b = 1, .f = 1};
    const struct {
        const char* what;
        ValueLimits limits;
        int decimals;
        double minimum, maximum;
    } cases[] = {
        {"byte, database wider", {0, 1000, identity, {1, false}}, 0, 0, 255},
        {"byte, database narrower", {5, 100, identity, {1, false}}, 0, 5, 100},
        {"byte below zero", {-20, 100, identity, {1, false}}, 0, 0, 100},
        {"signed byte, wider both ways", {-500, 500, identity, {1, true}}, 0, -128, 127},
        {"signed byte, narrower", {-60, 60, identity, {1, true}}, 0, -60, 60},
        {"word, wider", {-10, 70000, identity, {2, false}}, 0, 0, 65535},
        {"signed word in tenths", {-1e6, 1e6, Tenth(), {2, true}}, 1, -3276.8, 3276.7},
        {"byte in tenths", {0, 1000, Tenth(), {1, false}}, 1, 0, 25.5},
        {"byte in tenths shown whole", {0, 1000, Tenth(), {1, false}}, 0, 0, 25},
        {"no number on the wire", {0, 1000, identity, {0, false}}, 0, 0, 1000},
    };
    for (const auto& c : cases) {
        const ValueLimits effective = EffectiveLimits(c.limits, c.decimals);
        EXPECT_EQ(effective.minimum, c.minimum) << c.what;
        EXPECT_EQ(effective.maximum, c.maximum) << c.what;
        // Each shown bound must pass the check against the original limits. This is why 25.5 shown
        // whole becomes 25 rather than 26.
        EXPECT_TRUE(ValueAllowed(effective.minimum, c.limits)) << c.what;
        EXPECT_TRUE(ValueAllowed(effective.maximum, c.limits)) << c.what;
    }
}

// Untouched fields skip the range, wire and order checks, so an untouched 80 passes. A typed field
// needs a value that lies within its limits and fits the wire: 30 is raw 300, beyond a byte. An
// order fails when either side was typed and the relation is false, yet an untouched 50 < 50
// passes. An order is not checked against a side that is empty, outside its limits or off the
// wire. A locked field typed earlier is still checked.
TEST(ValueRules, RangeAndOrderApplyOnlyOnceAValueWasTyped) {
    const ValueLimits limits{0, 60, Tenth(), {1, false}};
    // Every entry shares limits [0, 60] in tenths on one unsigned byte, so the wire allows at most
    // 25.5.
    const auto entry = [&](std::optional<double> value, bool touched, bool editable) {
        return FieldEntry{value, touched, editable, limits};
    };
    const FieldEntry untouched50 = entry(50, false, true);
    const FieldEntry typed20 = entry(20, true, true);
    const FieldEntry typedEmpty = entry(std::nullopt, true, true);
    const FieldEntry typedOutside = entry(99, true, true);
    const FieldEntry typedOffTheWire = entry(30, true, true); // within the limits, no byte holds it
    const struct {
        const char* what;
        FieldEntry field;
        std::vector<OrderEntry> orders;
        bool passes;
    } cases[] = {
        {"untouched above the limit", entry(80, false, true), {}, true},
        {"typed within", typed20, {}, true},
        {"typed above the limit", typedOutside, {}, false},
        {"typed within the limits but not on the wire", typedOffTheWire, {}, false},
        {"typed empty", typedEmpty, {}, false},
        {"untouched equal pair", untouched50, {{Relation::Less, untouched50}}, true},
        {"typed breaks the order", typed20, {{Relation::Less, entry(20, false, true)}}, false},
        {"the other typed breaks it", untouched50, {{Relation::Less, typed20}}, false},
        {"order kept", typed20, {{Relation::Less, untouched50}}, true},
        {"each relation", typed20, {{Relation::LessEqual, typed20}, {Relation::GreaterEqual, typed20}}, true},
        {"greater", typed20, {{Relation::Greater, typed20}}, false},
        {"the other is empty", typed20, {{Relation::Less, typedEmpty}}, true},
        {"the other is outside its limits", typed20, {{Relation::Greater, typedOutside}}, true},
        {"the other is off the wire", typed20, {{Relation::Greater, typedOffTheWire}}, true},
        {"a locked empty point", entry(std::nullopt, false, false), {}, true},
        {"a locked field typed before it was locked", entry(99, true, false), {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldPasses(c.field, c.orders), c.passes) << c.what;
    }
}

// The entry at index is taken from a ';'-terminated list and rounded to decimals, with halves
// going away from zero (-0.25 gives -0.3). An empty entry, an entry without its closing ';' ("1;2"
// at 1) or an index past the end gives no text.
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
    // Free numbers round the same way: 12.3 shown whole is "12", and 0.05 at one place is "0.1".
    EXPECT_EQ(ShownNumberText(12.3, 0), "12");
    EXPECT_EQ(ShownNumberText(0.05, 1), "0.1");
}

// All cases are in tenths. An unsigned byte holds 0..25.5 (-0.1 fails), a signed byte -12.8..12.7,
// and an unsigned word up to 6553.5 (raw 65535). A type with zero bytes never fits.
TEST(ValueRules, WhatFitsTheWireIsWhatThePackerWrites) {
    const FactorRec tenth = Tenth();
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
    // The same type id gives four bytes in general but zero bytes in the image, so such values
    // never fit there.
    EXPECT_EQ(FamilyWireType(kTypeSigned32, false).bytes, 4);
    EXPECT_EQ(FamilyWireType(kTypeSigned32, true).bytes, 0) << "the KELM image carries no 32-bit numbers";
    // Point limits of [0, 0] do not stop 6553.5 from fitting, so PointFitsWire checks only the
    // wire and the text.
    const ValueLimits point{0, 0, tenth, kPointWireType};
    EXPECT_TRUE(PointFitsWire("6553.5", point));
    EXPECT_FALSE(PointFitsWire("6553.6", point));
    EXPECT_FALSE(PointFitsWire(std::string(32, '1'), {0, 0, FactorRec{.f = 1}, kPointWireType}))
        << "a field longer than 31 characters";
}

} // namespace
