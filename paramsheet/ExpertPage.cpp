/*
 * Describes the Expert tab entirely as one constant PageTable. The table holds the dialog's
 * controls and their places, which parameter key each edit, check box or curve point feeds, and
 * the order in which the keys are stored. It also holds the label and unit texts, the tooltips,
 * the value checks and the lines the page adds to the printout. CExpertPage has no code of its own
 * and passes this table to CParamPage, so any change to the tab is a change to the table. An edit
 * id named in fields must match the same id wherever it appears in checks, units and report.
 */
#include "ExpertPage.h"

namespace {

// Text ids passed as the unit column of report lines, one for speed values and one for angle
// values.
constexpr UINT kKmh = 12504;
constexpr UINT kDegrees = 12506;

// Field 142 is a curve whose X points are the edits 1800 and 1801 and whose Y points are 1802 and
// 1803, with no Z edits. Units 1798 and 1799 and the report's two CurveRow lines pick its axes 0
// and 1. Key 1000 holds one check box as bit 0x0002, while key 1020 holds two boxes as bits 0x0001
// and 0x0002 of the same value. storeOrder differs from the fields' order: the numbers 7, 85, 86
// and 143 come first, then string 83, curve 142 and the two flag words.
const PageTable& ExpertPageTable() {
    // Built once on first call and shared by every CExpertPage through the returned reference. The
    // designated initializers have to follow PageTable's member order. The four curve-point checks
    // carry no order entries, so each point is tested only against its own limits. The report
    // prints the version text of 1539 without a unit and 143 with kParameterUnit. It prints the
    // three flags in the order 1536, 1537, 1535, while the page lists them as 1535, 1536, 1537.
    static const PageTable table{
        .templateId = 194,
        .titleText = 10291,
        .controls =
            {
                {1510, ControlKind::Label, {7, 8, 146, 8}, "{7} Maximum speed to test outputs:"},
                {1511, ControlKind::Edit, {160, 5, 30, 14}, "", 5},
                {1581, ControlKind::Label, {193, 8, 30, 8}, "km/h"},
                {1531, ControlKind::Label, {7, 24, 146, 8}, "{85} Substitude value for bending angle:"},
                {1532, ControlKind::Edit, {160, 21, 30, 14}, "", 4},
                {1583, ControlKind::Label, {193, 24, 35, 8}, "Grad"},
                {1533, ControlKind::Label, {7, 40, 146, 8}, "{86} Substitude value for steering angle:"},
                {1534, ControlKind::Edit, {160, 37, 30, 14}, "", 4},
                {1584, ControlKind::Label, {193, 40, 35, 8}, "Grad"},
                {1538, ControlKind::Label, {8, 56, 145, 8}, "{83} MOR software version:"},
                {1539, ControlKind::Edit, {160, 53, 80, 14}, "", 8},
                {1794, ControlKind::GroupBox, {7, 79, 351, 86}, "Detection of angle gradient"},
                {1795,
                 ControlKind::Label,
                 {17, 94, 204, 8},
                 "{142} Angle hysteresis for detection of bending angle gradient:"},
                {1796, ControlKind::Label, {109, 111, 40, 8}, "Speed:"},
                {1800, ControlKind::Edit, {160, 108, 30, 14}},
                {1801, ControlKind::Edit, {197, 108, 30, 14}},
                {1798, ControlKind::Label, {231, 111, 25, 8}, "km/h"},
                {1797, ControlKind::Label, {109, 127, 40, 8}, "Angle:"},
                {1802, ControlKind::Edit, {160, 124, 30, 14}},
                {1803, ControlKind::Edit, {197, 124, 30, 14}},
                {1799, ControlKind::Label, {231, 127, 30, 8}, "Grad"},
                {1512,
                 ControlKind::Label,
                 {17, 148, 173, 8},
                 "{143}Time for forced sync. of bending angle reference:"},
                {1513, ControlKind::Edit, {197, 145, 30, 14}},
                {1582, ControlKind::Label, {231, 148, 30, 8}, "km/h"},
                {1535, ControlKind::CheckBox, {197, 172, 144, 10}, "{1002} Activate diagnosis"},
                {1536, ControlKind::CheckBox, {8, 172, 149, 10}, "{1021} Inverting function lamp"},
                {1537, ControlKind::CheckBox, {8, 186, 150, 10}, "{1022} Inverting pressure warning lamp"},
            },
        .fields =
            {
                {FieldKind::Number, 7, 1511},
                {FieldKind::String, 83, 1539},
                {FieldKind::Number, 85, 1532},
                {FieldKind::Number, 86, 1534},
                {.kind = FieldKind::Curve, .key = 142, .points = {{{1800, 1801}, {1802, 1803}, {}}}},
                {FieldKind::Number, 143, 1513},
                {FieldKind::Flag, 1000, 0, {{1535, 0x0002, 1002, 11802}}},
                {FieldKind::Flag, 1020, 0, {{1536, 0x0001, 1021, 11821}, {1537, 0x0002, 1022, 11822}}},
            },
        .storeOrder = {7, 85, 86, 143, 83, 142, 1000, 1020},
        .texts = {{1510, 11606},
                  {1538, 11682},
                  {1531, 11684},
                  {1533, 11685},
                  {1795, 11741},
                  {1796, 10296},
                  {1797, 10298},
                  {1512, 11742},
                  {1794, 10714}},
        .units = {{1581, {7}}, {1583, {85}}, {1584, {86}}, {1798, {142, 0}}, {1799, {142, 1}}, {1582, {143}}},
        .labelTable = {{1510, 11606},
                       {1531, 11684},
                       {1533, 11685},
                       {1538, 11682},
                       {1795, 11741},
                       {1796, 10296},
                       {1797, 10298},
                       {1512, 11742},
                       {1581, 0, {7}},
                       {1583, 0, {85}},
                       {1584, 0, {86}},
                       {1798, 0, {142, 0}},
                       {1799, 0, {142, 1}},
                       {1582, 0, {143}},
                       {1794, 10714}},
        .labelTools = {{1510, {{7}}},
                       {1531, {{85}}},
                       {1533, {{86}}},
                       {1512, {{143}}},
                       {1795, {{142, 0}, {142, 1}}},
                       {1796, {{142, 0}}},
                       {1797, {{142, 1}}}},
        .editTips = true,
        // The points of 142 may fall; 1511 is checked only by ValidateAll.
        .checks = {{1511, false}, {1532}, {1534}, {1513}, {1800}, {1801}, {1802}, {1803}},
        .report =
            {
                {LineKind::Value, 11606, 1511, kKmh},
                {LineKind::Value, 11684, 1532, kDegrees},
                {LineKind::Value, 11685, 1534, kDegrees},
                {LineKind::Value, 11682, 1539},
                {LineKind::Break},
                {LineKind::Title, 10714},
                {LineKind::Title, 11741},
                {LineKind::CurveRow, 10296, 0, kKmh, 142, 0},
                {LineKind::CurveRow, 10298, 0, kDegrees, 142, 1},
                {LineKind::Break},
                {LineKind::Value, 11742, 1513, kParameterUnit},
                {LineKind::Flag, 11821, 1536},
                {LineKind::Flag, 11822, 1537},
                {LineKind::Flag, 11802, 1535},
            },
        .reportBreaks = 3,
    };
    return table;
}

} // namespace

// The table handed over is the function-local static, so it stays alive until program exit
// whatever the base does with the reference.
CExpertPage::CExpertPage() : CParamPage(ExpertPageTable()) {}
