/*
 * Builds the damping III table by hand from the pieces MakeDampingParts makes for a single speed
 * group, so three plain numeric parameters, 4300, 4301 and 163, can be added below it. Each list
 * of the table is the group's part joined with the extra entries, keeping the group's entries
 * first. The page's check methods reach these edits by id through CheckField.
 */
#include "SOD3Page.h"

#include "DampingGroups.h"

namespace {

// Unit string ids used by the report lines added below.
constexpr UINT kKmh = 12504;
constexpr UINT kPercent = 12507;
constexpr UINT kDegreesPerSecond = 12509;

// A single curve with key 72. The box height of 60 ends at y 64, and the release-ramp box starts 6
// units lower, at 70.
const DampingGroup kSpeedGroup{
    1503,
    10326,
    "Damping component of speed",
    {7, 4, 351, 60},
    {1504, 0x0008, 11847, "{1103} Speed function forward active"},
    {1510, 0x0800, 11852, "{1111} Speed function backward active"},
    {{72,
      1505,
      11671,
      "Base function:",
      {{1506, 1507}, {3, 3}, false, 1659, "km/h", kKmh},
      {{1508, 1509}, {3, 3}, false, 1660, "%", kPercent}}},
};

const PageTable& SOD3PageTable() {
    // parts must be declared before table: both are function-local statics, and table's
    // initializer reads parts, which is built on the first call just before it.
    static const DampingParts parts = MakeDampingParts({kSpeedGroup});
    // The nested Joined calls keep the label table in the order curve labels, text labels, unit
    // labels, group boxes, slotting the new labels into each group. The hold-on valve row at y 130
    // lies below the release-ramp box, which spans y 70 to 120. No enable rule is added here, so
    // only the speed group's rules apply. The report continues after a break with a titled block
    // for the two angle velocities and the hold-on speed.
    static const PageTable table{
        .templateId = 193,
        .titleText = 10321,
        .controls = Joined(
            parts.controls,
            {
                {1769, ControlKind::GroupBox, {7, 70, 351, 50}, "Angle veloctiy for release ramp function"},
                {1768, ControlKind::Label, {16, 86, 140, 8}, "{4300} Angle veloctiy forward:"},
                {1773, ControlKind::Edit, {160, 84, 30, 13}, "", 4},
                {1771, ControlKind::Label, {194, 86, 40, 8}, "Grad/s"},
                {1770, ControlKind::Label, {16, 102, 140, 8}, "{4301} Angle velocity backward:"},
                {1774, ControlKind::Edit, {160, 100, 30, 13}, "", 4},
                {1772, ControlKind::Label, {194, 102, 40, 8}, "Grad/s"},
                {1776,
                 ControlKind::Label,
                 {16, 132, 140, 8},
                 "{163} Min. velocity for hold on valve activation:"},
                {1775, ControlKind::Edit, {160, 130, 30, 13}, "", 4},
                {1777, ControlKind::Label, {194, 132, 40, 8}, "km/h"},
            }),
        .fields = Joined(parts.fields, {{FieldKind::Number, 4300, 1773},
                                        {FieldKind::Number, 4301, 1774},
                                        {FieldKind::Number, 163, 1775}}),
        .storeOrder = {},
        .texts = Joined(parts.texts, {{1769, 10713}, {1768, 11982}, {1770, 11983}, {1776, 11762}}),
        // Both angle velocities show the unit of the forward one.
        .units = Joined(parts.units, {{1771, {4300}}, {1772, {4300}}, {1777, {163}}}),
        .labelTable =
            Joined(Joined(Joined(Joined(parts.curveLabels, {{1768, 11982}, {1770, 11983}, {1776, 11762}}),
                                 parts.unitLabels),
                          {{1771, 0, {4300}}, {1772, 0, {4301}}, {1777, 0, {163}}}),
                   Joined(parts.groupBoxes, {{1769, 10713}})),
        .labelTools = Joined(parts.tools, {{1768, {{4300}}}, {1770, {{4301}}}, {1776, {{163}}}}),
        .editTips = true,
        .checks = Joined(parts.checks, {{1773}, {1774}, {1775}}),
        .enableRules = parts.enableRules,
        .report = Joined(parts.report, {{LineKind::Break},
                                        {LineKind::Title, 10713},
                                        {LineKind::Value, 11982, 1773, kDegreesPerSecond},
                                        {LineKind::Value, 11983, 1774, kDegreesPerSecond},
                                        {LineKind::Value, 11762, 1775, kParameterUnit}}),
        .reportBreaks = 4,
    };
    return table;
}

} // namespace

// Every CSOD3Page is constructed from the same static table.
CSOD3Page::CSOD3Page() : CParamPage(SOD3PageTable()) {}
