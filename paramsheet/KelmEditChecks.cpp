/*
 * Holds the window-free rules behind the KELM edit dialogs. Number handling passes the record's
 * data and decimals to the conversion and value-rule helpers. The bit flags map the low byte of a
 * value to eight boxes and back through kKelmBitFlags. Choice lists come from a table keyed by
 * parameter key, and key 40 gains an extra entry on newer controllers. PreselectChoice turns a
 * stored value into list positions, and ChosenValue turns the chosen positions back into a value.
 */
#include "KelmEditChecks.h"

#include "ParamConversion.h"
#include "ValueRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// In nibble mode a value holds two list positions as 16 * high + low.
constexpr int kNibble = 16;

// Common entries.
constexpr UINT kNotActive = 13422;
constexpr UINT kForwardActive = 13423;
constexpr UINT kReverseActive = 13424;
constexpr UINT kBothActive = 13425;
constexpr UINT kActive = 13446;
constexpr UINT kLinearFunction = 13437;
constexpr UINT kKinkDamping = 13438;
constexpr UINT kLowActive = 13459;
constexpr UINT kHighActive = 13460;
constexpr UINT kModesLabel = 13441; // "Modes:"
// Key 40 offers "Hochdruckschalter aktiv" from this controller version on.
constexpr WORD kHighPressureVersion = 245;

// Used for both lists of key 20 and for the low list of keys 24 and 29. Its values equal its
// positions 0 to 3, so positions and values agree in nibble mode.
const std::vector<ChoiceEntry> kDirections = {
    {kNotActive, 0}, {kForwardActive, 1}, {kReverseActive, 2}, {kBothActive, 3}};
const std::vector<ChoiceEntry> kOnOff = {{kNotActive, 0}, {kActive, 1}};

struct KeyChoices {
    int key;
    ChoiceLayout layout;
};

// Searched linearly by key; each key appears once. A key not listed gets an empty layout from
// ChoiceLayoutOf.
const std::vector<KeyChoices>& ChoiceTable() {
    static const std::vector<KeyChoices> table = {
        {20, {13434, kDirections, TRUE, 13433, kDirections}},
        {24, {13436, {{kLinearFunction, 0}, {kKinkDamping, 1}}, TRUE, 13435, kDirections}},
        {29, {13440, {{kLinearFunction, 0}, {kKinkDamping, 1}}, TRUE, 13439, kDirections}},
        {38, {kModesLabel, {{kNotActive, 0}, {13442, 1}, {13443, 2}, {13444, 3}}, FALSE, 0, {}}},
        {40, {kModesLabel, kDirections, FALSE, 0, {}}},
        {43,
         {kModesLabel,
          {{13447, 1}, {13448, 2}, {13449, 3}, {13450, 4}, {13451, 5}, {13452, 6}},
          FALSE,
          0,
          {}}},
        {68, {kModesLabel, {{13453, 0}, {13454, 1}}, FALSE, 0, {}}},
        {79, {kModesLabel, {{kNotActive, 0}, {13455, 1}, {13456, 2}}, FALSE, 0, {}}},
        {80, {kModesLabel, {{13457, 0}, {13458, 1}}, FALSE, 0, {}}},
        {85, {kModesLabel, {{kLowActive, 0}, {kHighActive, 1}}, FALSE, 0, {}}},
        {86, {kModesLabel, {{kNotActive, 0}, {kLowActive, 1}, {kHighActive, 2}}, FALSE, 0, {}}},
        {89, {kModesLabel, {{kNotActive, 0}, {13461, 1}, {13462, 2}}, FALSE, 0, {}}},
        {41, {kModesLabel, kOnOff, FALSE, 0, {}}},
        {70, {kModesLabel, kOnOff, FALSE, 0, {}}},
        {87, {kModesLabel, kOnOff, FALSE, 0, {}}},
        {90, {kModesLabel, kOnOff, FALSE, 0, {}}},
        {91, {kModesLabel, kOnOff, FALSE, 0, {}}},
        {92, {kModesLabel, kOnOff, FALSE, 0, {}}},
        {93, {kModesLabel, kOnOff, FALSE, 0, {}}},
        {94, {kModesLabel, kOnOff, FALSE, 0, {}}},
    };
    return table;
}

// A position past the end gives nothing, so that list stays unselected. For example, low nibble 7
// against the four kDirections entries gives nothing.
std::optional<int> PositionIfPresent(const std::vector<ChoiceEntry>& entries, int position) {
    return position < static_cast<int>(entries.size()) ? std::optional<int>(position) : std::nullopt;
}

} // namespace

// BitsOf and ValueOfBits index this array, so box i in a vector always stands for entry i here,
// bit 0 first.
const BitFlag kKelmBitFlags[8] = {
    {0x01, 1963, 13420}, {0x02, 1964, 13419}, {0x04, 1779, 13418}, {0x08, 1780, 13417},
    {0x10, 1781, 13421}, {0x20, 1782, 13416}, {0x40, 1783, 13415}, {0x80, 1784, 13421},
};

// NaN and infinities give 0. Other values are cut toward zero and clamped to the int range, so
// -2.7 gives -2 and 1e12 gives INT_MAX.
int WholeValue(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(value), double{INT_MIN}, double{INT_MAX}));
}

std::string EditValueText(const NumValueRec& record) {
    return ShownNumberText(record.Val_Data, record.Val_Prec);
}

double ShownValue(const NumValueRec& record) {
    return RoundToShownDecimals(record.Val_Data, record.Val_Prec);
}

// The sign rule rests on Val_Min alone, not on the limits the number dialog checks afterwards.
std::optional<double> ParseEditValue(std::string_view text, const NumValueRec& record) {
    return ReadTypedNumber(text, record.Val_Prec, record.Val_Min < 0);
}

// The bounds shown come from EffectiveLimits at the record's decimals, not from the raw limits
// passed in.
std::string RangeText(const NumValueRec& record, const ValueLimits& limits) {
    const ValueLimits shown = EffectiveLimits(limits, record.Val_Prec);
    return "[" + FormatFixed(shown.minimum, record.Val_Prec) + " ... " +
           FormatFixed(shown.maximum, record.Val_Prec) + "]";
}

// Only the eight masks are tested, so higher bits drop out. For example, 0x105 gives true, false,
// true, then five false.
std::vector<bool> BitsOf(int value) {
    std::vector<bool> checked;
    for (const BitFlag& flag : kKelmBitFlags) {
        checked.push_back((value & flag.value) != 0);
    }
    return checked;
}

// Stops at the shorter of the vector and the table; missing entries count as unchecked and extra
// ones are ignored.
BYTE ValueOfBits(const std::vector<bool>& checked) {
    BYTE value = 0;
    for (std::size_t i = 0; i < checked.size() && i < std::size(kKelmBitFlags); ++i) {
        if (checked[i]) {
            value = static_cast<BYTE>(value | kKelmBitFlags[i].value);
        }
    }
    return value;
}

// The layout is a copy, so the key 40 entry added below never changes the table. Version 245 gets
// five entries, and version 244 gets four.
ChoiceLayout ChoiceLayoutOf(int key, WORD version) {
    const auto& table = ChoiceTable();
    const auto found =
        std::find_if(table.begin(), table.end(), [key](const KeyChoices& c) { return c.key == key; });
    if (found == table.end()) {
        return {};
    }
    ChoiceLayout layout = found->layout;
    if (key == 40 && version >= kHighPressureVersion) {
        layout.entries.push_back({13445, 4});
    }
    return layout;
}

// In nibble mode, value 0x21 gives high position 2 and low position 1. In single-list mode the
// first entry with that value is chosen; key 43 with value 0 finds none, so nothing is
// preselected.
ChoiceSelection PreselectChoice(const ChoiceLayout& layout, int value) {
    if (layout.nibbleMode) {
        return {PositionIfPresent(layout.entries, (value / kNibble) % kNibble),
                PositionIfPresent(layout.lowEntries, value % kNibble)};
    }
    const auto found = std::find_if(layout.entries.begin(), layout.entries.end(),
                                    [value](const ChoiceEntry& e) { return e.value == value; });
    if (found == layout.entries.end()) {
        return {};
    }
    return {static_cast<int>(found - layout.entries.begin()), std::nullopt};
}

// The high list is checked in both modes; the low position matters only in nibble mode. For
// example, positions 2 and 1 give 16 * 2 + 1 = 33.
std::optional<WORD> ChosenValue(const ChoiceLayout& layout, const ChoiceSelection& chosen) {
    const auto valid = [](const std::optional<int>& position, const std::vector<ChoiceEntry>& entries) {
        return position && *position >= 0 && *position < static_cast<int>(entries.size());
    };
    if (!valid(chosen.high, layout.entries)) {
        return std::nullopt;
    }
    if (!layout.nibbleMode) {
        return static_cast<WORD>(layout.entries[static_cast<std::size_t>(*chosen.high)].value);
    }
    if (!valid(chosen.low, layout.lowEntries)) {
        return std::nullopt;
    }
    return static_cast<WORD>(kNibble * *chosen.high + *chosen.low);
}
