/*
 * Describes the Initialisation tab as a static PageTable that CParamPage works from. The tab holds
 * three single numbers and two three-point curves, each curve having an x row and a y row of
 * edits. The class adds only its constructor and the check calls in its header, so loading,
 * checking, storing and printing follow the table.
 */
#include "InitPage.h"

namespace {

// These unit texts serve only the report lines. The unit labels beside the edits take their units
// from the field keys through units.
constexpr UINT kVolts = 12505;
constexpr UINT kDegrees = 12506;
constexpr UINT kPercent = 12507;

// Built once on first use and shared. Each label's braced number is the key of the field beside
// it; for example, {81} stands beside edit 1402, which the fields bind to key 81. A curve's points
// list the x row, then the y row, left to right, and leave the third row empty.
const PageTable& InitPageTable() {
    // storeOrder writes the numbers 9, 20 and 81 before the curves 60 and 61, unlike the field
    // order. Label 1725, beside the bending curve's x row, has no text, units or label entry,
    // matching that row's CurveRow with no unit in the report.
    static const PageTable table{
        .templateId = 185,
        .titleText = 10284,
        .controls =
            {
                {1384, ControlKind::Label, {8, 10, 158, 8}, "{9} Factor steering / bending angle:"},
                {1379, ControlKind::Edit, {170, 8, 30, 14}, "", 6},
                {1385, ControlKind::Label, {8, 28, 158, 8}, "{20} Zeropoint for bending angle curve:"},
                {1380, ControlKind::DigitsEdit, {170, 26, 30, 14}, "", 4},
                {1327,
                 ControlKind::Label,
                 {8, 46, 158, 8},
                 "{81} Throttle reduction during initialisation: "},
                {1402, ControlKind::DigitsEdit, {170, 44, 30, 14}, "", 3},
                {1597, ControlKind::Label, {204, 47, 30, 8}, "%"},
                {1718, ControlKind::Label, {8, 72, 158, 8}, "Bending angle curve:"},
                {1719, ControlKind::DigitsEdit, {170, 70, 30, 14}, "", 4},
                {1720, ControlKind::DigitsEdit, {204, 70, 30, 14}, "", 4},
                {1721, ControlKind::DigitsEdit, {238, 70, 30, 14}, "", 4},
                {1725, ControlKind::Label, {272, 73, 30, 8}},
                {1722, ControlKind::Edit, {170, 88, 30, 14}, "", 5},
                {1723, ControlKind::Edit, {204, 88, 30, 14}, "", 5},
                {1724, ControlKind::Edit, {238, 88, 30, 14}, "", 5},
                {1726, ControlKind::Label, {272, 91, 30, 8}, "Grad"},
                {1493, ControlKind::Label, {8, 118, 158, 8}, "Steering angle curve:"},
                {1498, ControlKind::Edit, {170, 116, 30, 14}, "", 6},
                {1499, ControlKind::Edit, {204, 116, 30, 14}, "", 6},
                {1506, ControlKind::Edit, {238, 116, 30, 14}, "", 6},
                {1663, ControlKind::Label, {272, 119, 30, 8}, "V"},
                {1500, ControlKind::Edit, {170, 134, 30, 14}, "", 5},
                {1501, ControlKind::Edit, {204, 134, 30, 14}, "", 5},
                {1507, ControlKind::Edit, {238, 134, 30, 14}, "", 5},
                {1664, ControlKind::Label, {272, 137, 30, 8}, "Grad"},
            },
        .fields =
            {
                {FieldKind::Number, 9, 1379},
                {FieldKind::Number, 20, 1380},
                {.kind = FieldKind::Curve,
                 .key = 60,
                 .points = {{{1719, 1720, 1721}, {1722, 1723, 1724}, {}}}},
                {.kind = FieldKind::Curve,
                 .key = 61,
                 .points = {{{1498, 1499, 1506}, {1500, 1501, 1507}, {}}}},
                {FieldKind::Number, 81, 1402},
            },
        .storeOrder = {9, 20, 81, 60, 61},
        .texts = {{1384, 11608}, {1385, 11619}, {1718, 11659}, {1493, 11660}, {1327, 11680}},
        // The curve rows show their axes' units; the bending-angle curve's x row has none.
        .units = {{1726, {60, 1}}, {1663, {61, 0}}, {1597, {81}}, {1664, {61, 1}}},
        .labelTable = {{1384, 11608},
                       {1385, 11619},
                       {1327, 11680},
                       {1718, 11659},
                       {1493, 11660},
                       {1597, 0, {81}},
                       {1726, 0, {60, 1}},
                       {1663, 0, {61, 0}},
                       {1664, 0, {61, 1}}},
        .labelTools = {{1384, {{9}}},
                       {1385, {{20}}},
                       {1718, {{60, 0}, {60, 1}}},
                       {1493, {{61, 0}, {61, 1}}},
                       {1327, {{81}}}},
        .editTips = true,
        // Plain range checks; the x points may fall and are checked only by ValidateAll.
        .checks = {{1379},
                   {1402},
                   {1380},
                   {1719, false},
                   {1720, false},
                   {1721, false},
                   {1722},
                   {1723},
                   {1724},
                   {1498, false},
                   {1499, false},
                   {1506, false},
                   {1500},
                   {1501},
                   {1507}},
        .report =
            {
                {LineKind::Value, 11608, 1379},
                {LineKind::Value, 11619, 1380},
                {LineKind::Value, 11680, 1402, kPercent},
                {LineKind::Title, 11659},
                {LineKind::CurveRow, 0, 0, 0, 60, 0},
                {LineKind::CurveRow, 0, 0, kDegrees, 60, 1},
                {LineKind::Break},
                {LineKind::Title, 11660},
                {LineKind::CurveRow, 0, 0, kVolts, 61, 0},
                {LineKind::CurveRow, 0, 0, kDegrees, 61, 1},
            },
        .reportBreaks = 4,
        .loadCursor = LoadCursor::Ended,
    };
    return table;
}

} // namespace

// All of the page's content comes from the shared table.
CInitPage::CInitPage() : CParamPage(InitPageTable()) {}
