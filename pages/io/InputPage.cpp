/*
 * Describes the Inputs tab as a static PageTable for CParamPage. The tab holds seven numbers in
 * two groups and one check box bound to bit 0x0001 of key 1000. Labels take their texts from text
 * ids and unit labels take the units of their field keys. The report lists the box first, then the
 * numbers in screen order.
 */
#include "InputPage.h"

namespace {

// These unit texts serve only the report lines. The unit labels beside the edits follow their keys
// through units.
constexpr UINT kSeconds = 12503;
constexpr UINT kKmh = 12504;
constexpr UINT kPercent = 12507;
// Id given to the top group box, which has no entry in texts or labelTable.
constexpr int kNoId = -1;

// The range texts of these numbers end with " )".
PageField SpacedNumber(int key, int edit) {
    // Used for keys 8, 29, 30, 31, 36 and 52. Key 84 is a plain Number field, so its range text
    // keeps the usual end.
    return {.kind = FieldKind::Number, .key = key, .control = edit, .spacedRangeEnd = true};
}

// Built once on first use and shared. Fields are listed by key, not by position: key 36 stands
// second on screen but fifth here. Label 1390 has no braced number, although its edit 1384 holds
// key 52.
const PageTable& InputPageTable() {
    // The flag entry binds bit 0x0001 of key 1000 to box 1391, with change key 1001 and caption
    // 11801. Change key and caption are both derived from the bit index, the same pattern as on
    // the lamps page.
    static const PageTable table{
        .templateId = 186,
        .titleText = 10276,
        .controls =
            {
                {kNoId, ControlKind::GroupBox, {7, 7, 351, 64}},
                {1391, ControlKind::CheckBox, {15, 18, 200, 10}, "Reverse input high active"},
                {1385, ControlKind::Label, {15, 35, 200, 8}, "{8} Maximum speed to accept reverse gear:"},
                {1547, ControlKind::Edit, {220, 32, 30, 14}, "", 4},
                {1539, ControlKind::Label, {254, 35, 40, 8}, "km/h"},
                {1389,
                 ControlKind::Label,
                 {15, 51, 200, 8},
                 "{36} Speed limit for increasing throttle reduction:"},
                {1383, ControlKind::Edit, {220, 48, 30, 14}, "", 3},
                {1543, ControlKind::Label, {254, 51, 40, 8}, "km/h"},
                {1742, ControlKind::GroupBox, {7, 78, 351, 98}, "Emergency release"},
                {1386, ControlKind::Label, {15, 93, 200, 8}, "{29} Maximum speed for emergency release:"},
                {1380, ControlKind::Edit, {220, 90, 30, 14}, "", 4},
                {1540, ControlKind::Label, {254, 93, 40, 8}, "km/h"},
                {1387, ControlKind::Label, {15, 109, 200, 8}, "{30} Release forward:"},
                {1381, ControlKind::Edit, {220, 106, 30, 14}, "", 6},
                {1541, ControlKind::Label, {254, 109, 40, 8}, "s"},
                {1388, ControlKind::Label, {15, 125, 200, 8}, "{31} Release reverse:"},
                {1382, ControlKind::Edit, {220, 122, 30, 14}, "", 6},
                {1542, ControlKind::Label, {254, 125, 40, 8}, "s"},
                {1529, ControlKind::Label, {15, 141, 200, 8}, "{84} Delay to release interlock:"},
                {1530, ControlKind::Edit, {220, 138, 30, 14}, "", 6},
                {1582, ControlKind::Label, {254, 141, 40, 8}, "s"},
                {1390, ControlKind::Label, {15, 157, 200, 8}, "Normal pressure in emergency release:"},
                {1384, ControlKind::Edit, {220, 154, 30, 14}, "", 5},
                {1544, ControlKind::Label, {254, 157, 40, 8}, "%"},
            },
        .fields =
            {
                SpacedNumber(8, 1547),
                SpacedNumber(29, 1380),
                SpacedNumber(30, 1381),
                SpacedNumber(31, 1382),
                SpacedNumber(36, 1383),
                SpacedNumber(52, 1384),
                {FieldKind::Number, 84, 1530},
                {FieldKind::Flag, 1000, 0, {{1391, 0x0001, 1001, 11801}}},
            },
        .storeOrder = {},
        .texts = {{1742, 10317},
                  {1385, 11607},
                  {1386, 11628},
                  {1387, 11629},
                  {1388, 11630},
                  {1389, 11635},
                  {1390, 11651},
                  {1529, 11683}},
        .units =
            {{1539, {8}}, {1540, {29}}, {1541, {30}}, {1542, {31}}, {1543, {36}}, {1544, {52}}, {1582, {84}}},
        .labelTable = {{1385, 11607},
                       {1389, 11635},
                       {1390, 11651},
                       {1386, 11628},
                       {1387, 11629},
                       {1388, 11630},
                       {1529, 11683},
                       {1539, 0, {8}},
                       {1543, 0, {36}},
                       {1544, 0, {52}},
                       {1540, 0, {29}},
                       {1541, 0, {30}},
                       {1542, 0, {31}},
                       {1582, 0, {84}},
                       {1742, 10317}},
        .labelTools = {{1385, {{8}}},
                       {1386, {{29}}},
                       {1387, {{30}}},
                       {1388, {{31}}},
                       {1389, {{36}}},
                       {1390, {{52}}},
                       {1529, {{84}}}},
        .editTips = true,
        // Not the order on screen: 36 stands second and is checked fifth.
        .checks = {{1547}, {1380}, {1381}, {1382}, {1383}, {1384}, {1530}},
        .report =
            {
                {LineKind::Flag, 11801, 1391},
                {LineKind::Value, 11607, 1547, kKmh},
                {LineKind::Value, 11635, 1383, kKmh},
                {LineKind::Value, 11628, 1380, kKmh},
                {LineKind::Value, 11629, 1381, kSeconds},
                {LineKind::Value, 11630, 1382, kSeconds},
                {LineKind::Value, 11683, 1530, kSeconds},
                {LineKind::Value, 11651, 1384, kPercent},
            },
    };
    return table;
}

} // namespace

// All of the page's content comes from the shared table.
CInputPage::CInputPage() : CParamPage(InputPageTable()) {}
