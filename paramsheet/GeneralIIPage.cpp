/*
 * Describes the General II tab as one constant PageTable. It covers the straight-up function's
 * five values 46 to 50 in a group box, the speed pulse count 3, the driving-cycle speed limit 17
 * and one switch. The switch is stored as bit 0x4000 of key 1000, the key whose bit 0x0002 the
 * Expert tab sets. CGeneralIIPage has no code of its own and hands the table to CParamPage, so
 * edit ids named in fields, checks and report must agree.
 */
#include "GeneralIIPage.h"

namespace {

// Every edit is checked on its own, with no order between values, and storeOrder is empty. The
// report prints 1602 without a unit and gives both time values, 49 and 50, the unit text 12503.
// Each parameter label gets a tooltip for its one key; the group box and the unit labels get none.
const PageTable& GeneralIIPageTable() {
    // Built once on first call and shared by all instances. The designated initializers must keep
    // PageTable's member order, and any member left out, such as reportBreaks here, takes its
    // default.
    static const PageTable table{
        .templateId = 195,
        .titleText = 10301,
        .controls =
            {
                {1308, ControlKind::GroupBox, {6, 8, 352, 67}, "Straight up function"},
                {1309, ControlKind::Label, {12, 25, 90, 8}, "{46} Angle velocity below:"},
                {1310, ControlKind::Edit, {111, 23, 30, 14}, "", 4},
                {1318, ControlKind::Label, {145, 25, 35, 8}, "Grad/s"},
                {1311, ControlKind::Label, {12, 41, 90, 8}, "{47} Bending angle below:"},
                {1312, ControlKind::Edit, {111, 39, 30, 14}, "", 4},
                {1319, ControlKind::Label, {145, 41, 35, 8}, "Grad"},
                {1313, ControlKind::Label, {202, 25, 90, 8}, "{48} Speed over:"},
                {1314, ControlKind::DigitsEdit, {294, 23, 30, 14}, "", 5},
                {1322, ControlKind::Label, {328, 25, 21, 8}, "km/h"},
                {1315, ControlKind::Label, {202, 41, 90, 8}, "{49} Time of activation:"},
                {1316, ControlKind::Edit, {294, 39, 30, 14}, "", 5},
                {1323, ControlKind::Label, {328, 41, 21, 8}, "s"},
                {1317, ControlKind::Label, {168, 57, 125, 8}, "{50} Break between two cycles:"},
                {1320, ControlKind::Edit, {294, 55, 30, 14}, "", 5},
                {1321, ControlKind::Label, {328, 58, 21, 8}, "s"},
                {1601, ControlKind::Label, {6, 98, 160, 8}, "{3} Number of speed pulses:"},
                {1602, ControlKind::DigitsEdit, {169, 95, 30, 14}, "", 5},
                {1603,
                 ControlKind::Label,
                 {6, 114, 160, 8},
                 "{17} Speed limit for detection of driving cycle:"},
                {1604, ControlKind::DigitsEdit, {169, 111, 30, 14}, "", 5},
                {1679, ControlKind::Label, {204, 114, 35, 8}, "km/h"},
                {1667,
                 ControlKind::CheckBox,
                 {6, 138, 160, 10},
                 "{1015} Relate speed signal with high phase"},
            },
        .fields =
            {
                {FieldKind::Number, 3, 1602},
                {FieldKind::Number, 17, 1604},
                {FieldKind::Number, 46, 1310},
                {FieldKind::Number, 47, 1312},
                {FieldKind::Number, 48, 1314},
                {FieldKind::Number, 49, 1316},
                {FieldKind::Number, 50, 1320},
                {FieldKind::Flag, 1000, 0, {{1667, 0x4000, 1015, 11815}}},
            },
        .storeOrder = {},
        .texts = {{1308, 10302},
                  {1601, 11602},
                  {1603, 11616},
                  {1309, 11645},
                  {1311, 11646},
                  {1313, 11647},
                  {1315, 11648},
                  {1317, 11649}},
        // 1321 beside parameter 50 shows the unit of 49, 1679 beside 17 the unit of 48.
        .units = {{1318, {46}}, {1319, {47}}, {1322, {48}}, {1323, {49}}, {1321, {49}}, {1679, {48}}},
        .labelTable = {{1309, 11645},
                       {1311, 11646},
                       {1313, 11647},
                       {1315, 11648},
                       {1317, 11649},
                       {1601, 11602},
                       {1603, 11616},
                       {1318, 0, {46}},
                       {1319, 0, {47}},
                       {1322, 0, {48}},
                       {1323, 0, {49}},
                       {1321, 0, {50}},
                       {1679, 0, {17}},
                       {1308, 10302}},
        .labelTools = {{1601, {{3}}},
                       {1603, {{17}}},
                       {1309, {{46}}},
                       {1311, {{47}}},
                       {1313, {{48}}},
                       {1315, {{49}}},
                       {1317, {{50}}}},
        .editTips = true,
        .checks = {{1602}, {1604}, {1310}, {1312}, {1314}, {1316}, {1320}},
        .report =
            {
                {LineKind::Value, 11645, 1310, 12509},
                {LineKind::Value, 11646, 1312, 12506},
                {LineKind::Value, 11647, 1314, 12504},
                {LineKind::Value, 11648, 1316, 12503},
                {LineKind::Value, 11649, 1320, 12503},
                {LineKind::Value, 11602, 1602},
                {LineKind::Value, 11616, 1604, 12504},
                {LineKind::Flag, 11815, 1667},
            },
    };
    return table;
}

} // namespace

// The table is a function-local static, so the reference handed to the base stays valid until
// program exit.
CGeneralIIPage::CGeneralIIPage() : CParamPage(GeneralIIPageTable()) {}
