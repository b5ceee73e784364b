/*
 * Builds the limits and tolerances tab's page table once and hands it to the CParamPage base,
 * which drives the tab from it. Each of the eleven edit controls is tied to one numeric parameter
 * through .fields, named again in .checks and in one .report line, and its unit label is tied to
 * the same key through .units and .labelTable. Adding a value therefore means adding its controls
 * and an entry with the same ids in each of these lists. The Check methods of the class pass these
 * same edit ids to CheckField.
 */
#include "LimitTolPage.h"

namespace {

// Unit ids given as the last member of a Value report line. One id serves several lines; for
// example, kDegrees is used for 1405, 1409 and 1334.
constexpr UINT kSeconds = 12503;
constexpr UINT kKmh = 12504;
constexpr UINT kVolts = 12505;
constexpr UINT kDegrees = 12506;
constexpr UINT kDegreesPerSecond = 12509;
constexpr UINT kKmhPerSecond = 12510;

// The table is a function-local static, built on the first call and returned as the same object on
// every later call. The reference stays valid for the rest of the run.
const PageTable& LimitTolPageTable() {
    // Designated initializers must keep PageTable's member order. Members left out, such as
    // reportBreaks and loadCursor, which the outputs page sets, keep their defaults. Each row
    // stands 15 units below the one before, and its label's y is 3 more than its edit's. The
    // detection count 1366 is the one DigitsEdit, and its report line names no unit.
    static const PageTable table{
        .templateId = 183,
        .titleText = 10281,
        .controls =
            {
                {1345, ControlKind::Label, {12, 8, 200, 8}, "{12} Allowable tolerance of maximum angle:"},
                {1405, ControlKind::Edit, {215, 5, 30, 13}, "", 4},
                {1553, ControlKind::Label, {249, 8, 35, 8}, "Grad"},
                {1346, ControlKind::Label, {12, 23, 200, 8}, "{16} Allowable tolerance of pressure sensor:"},
                {1406, ControlKind::Edit, {215, 20, 30, 13}, "", 5},
                {1554, ControlKind::Label, {249, 23, 35, 8}, "Volt"},
                {1347, ControlKind::Label, {12, 38, 200, 8}, "{94} Acceleration to check brake signal:"},
                {1407, ControlKind::Edit, {215, 35, 30, 13}, "", 3},
                {1555, ControlKind::Label, {249, 38, 35, 8}, "km/h/s"},
                {1348,
                 ControlKind::Label,
                 {12, 53, 200, 8},
                 "{96} Speed limit for identification of reverse error:"},
                {1408, ControlKind::Edit, {215, 50, 30, 13}, "", 3},
                {1556, ControlKind::Label, {249, 53, 35, 8}, "km/h"},
                {1349, ControlKind::GroupBox, {6, 68, 352, 72}, "Potentiometer mechanical error"},
                {1350, ControlKind::Label, {12, 83, 200, 8}, "{88} Minimum angle for activation:"},
                {1409, ControlKind::Edit, {215, 80, 30, 13}, "", 4},
                {1557, ControlKind::Label, {249, 83, 35, 8}, "Grad"},
                {1351,
                 ControlKind::Label,
                 {12, 98, 200, 8},
                 "{89} Minimum value for bending cycle difference:"},
                {1334, ControlKind::Edit, {215, 95, 30, 13}, "", 4},
                {1558, ControlKind::Label, {249, 98, 35, 8}, "Grad"},
                {1352, ControlKind::Label, {12, 113, 200, 8}, "{90} Testtime for activation:"},
                {1410, ControlKind::Edit, {215, 110, 30, 13}, "", 4},
                {1559, ControlKind::Label, {249, 113, 35, 8}, "s"},
                {1353,
                 ControlKind::Label,
                 {12, 128, 200, 8},
                 "{91} Minimum speed for bending angle difference:"},
                {1411, ControlKind::Edit, {215, 125, 30, 13}, "", 5},
                {1560, ControlKind::Label, {249, 128, 35, 8}, "km/h"},
                {1354, ControlKind::GroupBox, {6, 144, 352, 60}, "Speed signal error"},
                {1356, ControlKind::Label, {12, 159, 200, 8}, "{92} Detect angle velocity over:"},
                {1365, ControlKind::Edit, {215, 156, 30, 13}, "", 4},
                {1562, ControlKind::Label, {249, 159, 35, 8}, "Grad/s"},
                {1357, ControlKind::Label, {12, 174, 200, 8}, "Min. number of detections:"},
                {1366, ControlKind::DigitsEdit, {215, 171, 30, 13}, "", 4},
                {1355, ControlKind::Label, {12, 189, 200, 8}, "{10} Loss of speed pulses:"},
                {1412, ControlKind::Edit, {215, 186, 30, 13}, "", 4},
                {1561, ControlKind::Label, {249, 189, 35, 8}, "km/h"},
            },
        .fields =
            {
                {FieldKind::Number, 10, 1412},
                {FieldKind::Number, 12, 1405},
                {FieldKind::Number, 16, 1406},
                {FieldKind::Number, 88, 1409},
                {FieldKind::Number, 89, 1334},
                {FieldKind::Number, 90, 1410},
                {FieldKind::Number, 91, 1411},
                {FieldKind::Number, 92, 1365},
                {FieldKind::Number, 93, 1366},
                {FieldKind::Number, 94, 1407},
                {FieldKind::Number, 96, 1408},
            },
        .storeOrder = {},
        .texts = {{1349, 10282},
                  {1354, 10283},
                  {1355, 11609},
                  {1345, 11611},
                  {1346, 11615},
                  {1350, 11687},
                  {1351, 11688},
                  {1352, 11689},
                  {1353, 11690},
                  {1356, 11691},
                  {1357, 11692},
                  {1347, 11693},
                  {1348, 11695}},
        .units = {{1561, {10}},
                  {1553, {12}},
                  {1554, {16}},
                  {1557, {88}},
                  {1558, {89}},
                  {1559, {90}},
                  {1560, {91}},
                  {1562, {92}},
                  {1555, {94}},
                  {1556, {96}}},
        .labelTable = {{1345, 11611},   {1346, 11615},   {1347, 11693},   {1348, 11695},   {1350, 11687},
                       {1351, 11688},   {1352, 11689},   {1353, 11690},   {1356, 11691},   {1355, 11609},
                       {1357, 11692},   {1553, 0, {12}}, {1554, 0, {16}}, {1555, 0, {94}}, {1556, 0, {96}},
                       {1557, 0, {88}}, {1558, 0, {89}}, {1559, 0, {90}}, {1560, 0, {91}}, {1562, 0, {92}},
                       {1561, 0, {10}}, {1349, 10282},   {1354, 10283}},
        .labelTools = {{1355, {{10}}},
                       {1345, {{12}}},
                       {1346, {{16}}},
                       {1350, {{88}}},
                       {1351, {{89}}},
                       {1352, {{90}}},
                       {1353, {{91}}},
                       {1356, {{92}}},
                       {1357, {{93}}},
                       {1347, {{94}}},
                       {1348, {{96}}}},
        .editTips = true,
        .checks = {{1412}, {1405}, {1406}, {1409}, {1334}, {1410}, {1411}, {1365}, {1366}, {1407}, {1408}},
        // The loss of speed pulses is a time: its line names seconds, the unit the page shows.
        .report =
            {
                {LineKind::Value, 11611, 1405, kDegrees},
                {LineKind::Value, 11615, 1406, kVolts},
                {LineKind::Value, 11693, 1407, kKmhPerSecond},
                {LineKind::Value, 11695, 1408, kKmh},
                {LineKind::Value, 11687, 1409, kDegrees},
                {LineKind::Value, 11688, 1334, kDegrees},
                {LineKind::Value, 11689, 1410, kSeconds},
                {LineKind::Value, 11690, 1411, kKmh},
                {LineKind::Value, 11691, 1365, kDegreesPerSecond},
                {LineKind::Value, 11609, 1412, kSeconds},
                {LineKind::Value, 11692, 1366},
            },
    };
    return table;
}

} // namespace

// The tab keeps no state of its own; everything it shows, checks and reports comes from the table.
CLimitTolPage::CLimitTolPage() : CParamPage(LimitTolPageTable()) {}
