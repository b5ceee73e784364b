/*
 * Builds the outputs tab's page table once and hands it to CParamPage. Besides the two plain speed
 * parameters 18 and 19, the table holds two other fields. One is a curve field for parameter 62,
 * whose speed row is edits 1452 and 1454 and whose angle row is 1453 and 1455. The other is a flag
 * field tying checkbox 1920 to bit 0x0100 of parameter 1000. In .units and .labelTools the curve's
 * axis is the second number: 0 for the speeds and 1 for the angles.
 */
#include "OutputPage.h"

namespace {

// kKmh is the unit of the two speed limits and of 62's speed row; kDegrees is the unit of its
// angle row.
constexpr UINT kKmh = 12504;
constexpr UINT kDegrees = 12506;

const PageTable& OutputPageTable() {
    // The two relations state the rise of 62's speeds from each side, 1452 less than 1454 and 1454
    // greater than 1452, so a wrong pair is caught whichever of the two edits is checked. The flag
    // field gives control 0, because its value comes from the checkbox bit, which also has its own
    // Flag report line.
    static const PageTable table{
        .templateId = 190,
        .titleText = 10295,
        .controls =
            {
                {1743, ControlKind::GroupBox, {7, 7, 351, 126}, "Interlock / Parkbrake"},
                {1447,
                 ControlKind::Label,
                 {15, 23, 200, 8},
                 "{18} Speed limit to activate interlock/parkbrake:"},
                {1448, ControlKind::Edit, {220, 20, 30, 14}, "", 4},
                {1591, ControlKind::Label, {254, 23, 40, 8}, "km/h"},
                {1449,
                 ControlKind::Label,
                 {15, 39, 200, 8},
                 "{19} Speed limit to deactivate interlock/parkbrake:"},
                {1450, ControlKind::Edit, {220, 36, 30, 14}, "", 4},
                {1592, ControlKind::Label, {254, 39, 40, 8}, "km/h"},
                {1920, ControlKind::CheckBox, {15, 57, 200, 10}, "Termination impulse for Parkbrake"},
                {1451, ControlKind::Label, {15, 77, 200, 8}, "Collision angle to activate:"},
                {1593, ControlKind::Label, {25, 94, 60, 8}, "Speed:"},
                {1452, ControlKind::Edit, {90, 91, 30, 14}, "", 4},
                {1454, ControlKind::Edit, {125, 91, 30, 14}, "", 4},
                {1588, ControlKind::Label, {159, 94, 40, 8}, "km/h"},
                {1595, ControlKind::Label, {25, 110, 60, 8}, "Angle:"},
                {1453, ControlKind::Edit, {90, 107, 30, 14}, "", 4},
                {1455, ControlKind::Edit, {125, 107, 30, 14}, "", 4},
                {1590, ControlKind::Label, {159, 110, 40, 8}, "Grad"},
            },
        .fields =
            {
                {FieldKind::Number, 18, 1448},
                {FieldKind::Number, 19, 1450},
                {.kind = FieldKind::Curve, .key = 62, .points = {{{1452, 1454}, {1453, 1455}, {}}}},
                {FieldKind::Flag, 1000, 0, {{1920, 0x0100, 1009, 11809}}},
            },
        .storeOrder = {},
        .texts = {{1743, 10319}, {1447, 11617}, {1449, 11618}, {1451, 11661}, {1593, 10296}, {1595, 10298}},
        .units = {{1591, {18}}, {1592, {19}}, {1588, {62, 0}}, {1590, {62, 1}}},
        .labelTable = {{1447, 11617},
                       {1449, 11618},
                       {1451, 11661},
                       {1593, 10296},
                       {1595, 10298},
                       {1591, 0, {18}},
                       {1592, 0, {19}},
                       {1588, 0, {62, 0}},
                       {1590, 0, {62, 1}},
                       {1743, 10319}},
        .labelTools = {{1447, {{18}}},
                       {1449, {{19}}},
                       {1451, {{62, 0}, {62, 1}}},
                       {1593, {{62, 0}}},
                       {1595, {{62, 1}}}},
        .editTips = true,
        // From the bottom of the page upwards; the speeds of 62 must rise, its angles need not.
        .checks = {{1452, true, {{1454, Relation::Less}}},
                   {1454, true, {{1452, Relation::Greater}}},
                   {1453},
                   {1455},
                   {1450},
                   {1448}},
        .report =
            {
                {LineKind::Value, 11617, 1448, kKmh},
                {LineKind::Value, 11618, 1450, kKmh},
                {LineKind::Flag, 11809, 1920},
                {LineKind::Title, 11661},
                {LineKind::CurveRow, 10296, 0, kKmh, 62, 0, " "},
                {LineKind::CurveRow, 10298, 0, kDegrees, 62, 1, " "},
            },
        .reportBreaks = 3,
        .loadCursor = LoadCursor::Ended,
    };
    return table;
}

} // namespace

// The base receives the table; the only addition in the class is BoxesNeedLoad.
COutputPage::COutputPage() : CParamPage(OutputPageTable()) {}
