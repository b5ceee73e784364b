/*
 * Describes the lamps and buzzer tab as a static PageTable for CParamPage. The tab holds ten
 * timing and speed numbers in three groups and three check boxes that share one Flag field on key
 * 1000. The service brake test box also enables the switch-off speed row through enableRules.
 * Labels, unit labels and tool tips all name the field keys. The report prints the numbers group
 * by group and the three flags last.
 */
#include "LABPage.h"

namespace {

// These check box ids are named because the flag field, the enable rule and the report all refer
// to them.
constexpr int kServiceBrakeTest = 1374;
constexpr int kFlashingAtError = 1376;
constexpr int kSpeedSignalTest = 1377;
// Report units: every number on this page prints in seconds except key 141, which prints in km/h.
constexpr UINT kSeconds = 12503;
constexpr UINT kKmh = 12504;

// Built once on first use and shared. Flag bits map to change keys and captions by bit index:
// 0x0020 is bit 5, giving key 1001 + 5 = 1006 and caption 11801 + 5 = 11806, and 0x8000 is bit 15,
// giving 1016 and 11816. The Inputs tab uses bit 0x0001 of the same key 1000.
const PageTable& LABPageTable() {
    // The enable rule ties box 1374 to label 1861, edit 1862 and unit label 1589 of the switch-off
    // speed. The report follows the groups on screen (buzzers 54, 55, 56, 80; lamp 57, 79, 6; stop
    // lamp 14, 15, then 141). It lists the flags as flashing, speed signal, service brake, which
    // is not their order in the field.
    static const PageTable table{
        .templateId = 184,
        .titleText = 10288,
        .controls =
            {
                {1367, ControlKind::GroupBox, {6, 6, 173, 82}, "Waring buzzers"},
                {1368, ControlKind::Label, {12, 21, 108, 16}, "{54} Activation time in cause of error:"},
                {1379, ControlKind::Edit, {122, 19, 30, 14}, "", 3},
                {1580, ControlKind::Label, {156, 21, 20, 8}, "s"},
                {1369, ControlKind::Label, {12, 37, 108, 8}, "{55} Period time warning angle:"},
                {1380, ControlKind::Edit, {122, 35, 30, 14}, "", 5},
                {1581, ControlKind::Label, {156, 37, 20, 8}, "s"},
                {1370, ControlKind::Label, {12, 53, 108, 8}, "{56} Period time alarm angle:"},
                {1381, ControlKind::Edit, {122, 51, 30, 14}, "", 5},
                {1582, ControlKind::Label, {156, 53, 20, 8}, "s"},
                {1371, ControlKind::Label, {12, 69, 108, 8}, "{80} Check up time at startup:"},
                {1382, ControlKind::Edit, {122, 67, 30, 14}, "", 4},
                {1583, ControlKind::Label, {156, 69, 20, 8}, "s"},
                {1372, ControlKind::GroupBox, {185, 6, 173, 110}, "Warning lamp"},
                {1373, ControlKind::Label, {191, 21, 108, 8}, "{57} Period time warning lamp:"},
                {1383, ControlKind::Edit, {301, 19, 30, 14}, "", 4},
                {1584, ControlKind::Label, {335, 21, 20, 8}, "s"},
                {1375, ControlKind::Label, {191, 37, 108, 8}, "{79} Checking time at startup:"},
                {1335, ControlKind::Edit, {301, 35, 30, 14}, "", 3},
                {1585, ControlKind::Label, {335, 37, 20, 8}, "s"},
                {1378, ControlKind::Label, {191, 53, 108, 8}, "{6} Hold on of warning lamp:"},
                {1336, ControlKind::Edit, {301, 51, 30, 14}, "", 3},
                {1586, ControlKind::Label, {335, 53, 20, 8}, "s"},
                {1376, ControlKind::CheckBox, {191, 73, 160, 10}, "Flashing at error"},
                {1377, ControlKind::CheckBox, {191, 89, 160, 10}, "Speed signal test"},
                {1741, ControlKind::GroupBox, {6, 94, 173, 98}, "Stop lamp"},
                {1384, ControlKind::Label, {12, 109, 108, 8}, "{14} Hold on time of stop lamp:"},
                {1386, ControlKind::Edit, {122, 107, 30, 14}, "", 3},
                {1587, ControlKind::Label, {156, 109, 20, 8}, "s"},
                {1385, ControlKind::Label, {12, 125, 108, 8}, "{15} Check up time of stop lamp:"},
                {1337, ControlKind::Edit, {122, 123, 30, 14}, "", 3},
                {1588, ControlKind::Label, {156, 125, 20, 8}, "s"},
                {1374, ControlKind::CheckBox, {12, 143, 160, 10}, "Service brake test"},
                {1861, ControlKind::Label, {12, 161, 108, 8}, "{141} Switch off over:"},
                {1862, ControlKind::Edit, {122, 159, 30, 14}, "", 4},
                {1589, ControlKind::Label, {156, 161, 20, 8}, "km/h"},
            },
        .fields =
            {
                {FieldKind::Number, 6, 1336},
                {FieldKind::Number, 14, 1386},
                {FieldKind::Number, 15, 1337},
                {FieldKind::Number, 54, 1379},
                {FieldKind::Number, 55, 1380},
                {FieldKind::Number, 56, 1381},
                {FieldKind::Number, 57, 1383},
                {FieldKind::Number, 79, 1335},
                {FieldKind::Number, 80, 1382},
                {FieldKind::Number, 141, 1862},
                {FieldKind::Flag,
                 1000,
                 0,
                 {{kServiceBrakeTest, 0x0020, 1006, 11806},
                  {kFlashingAtError, 0x0040, 1007, 11807},
                  {kSpeedSignalTest, 0x8000, 1016, 11816}}},
            },
        .storeOrder = {},
        .texts = {{1367, 10289},
                  {1372, 10290},
                  {1741, 10316},
                  {1378, 11605},
                  {1384, 11613},
                  {1385, 11614},
                  {1368, 11653},
                  {1369, 11654},
                  {1370, 11655},
                  {1373, 11656},
                  {1375, 11678},
                  {1371, 11679},
                  {1861, 11740}},
        .units = {{1580, {54}},
                  {1581, {55}},
                  {1582, {56}},
                  {1583, {80}},
                  {1584, {57}},
                  {1585, {79}},
                  {1586, {6}},
                  {1587, {14}},
                  {1588, {15}},
                  {1589, {141}}},
        // The label editor edits each unit label's text by its own parameter's unit.
        .labelTable = {{1368, 11653},   {1369, 11654},   {1370, 11655},   {1371, 11679},   {1373, 11656},
                       {1375, 11678},   {1378, 11605},   {1384, 11613},   {1385, 11614},   {1861, 11740},
                       {1580, 0, {54}}, {1581, 0, {55}}, {1582, 0, {56}}, {1583, 0, {80}}, {1584, 0, {57}},
                       {1585, 0, {79}}, {1586, 0, {6}},  {1587, 0, {14}}, {1588, 0, {15}}, {1589, 0, {141}},
                       {1367, 10289},   {1372, 10290},   {1741, 10316}},
        .labelTools = {{1378, {{6}}},
                       {1384, {{14}}},
                       {1385, {{15}}},
                       {1368, {{54}}},
                       {1369, {{55}}},
                       {1370, {{56}}},
                       {1373, {{57}}},
                       {1375, {{79}}},
                       {1371, {{80}}},
                       {1861, {{141}}}},
        .editTips = true,
        // The switch-off speed is checked also while it is disabled.
        .checks = {{1336}, {1386}, {1337}, {1379}, {1380}, {1381}, {1383}, {1335}, {1382}, {1862}},
        .enableRules = {{{kServiceBrakeTest}, {1861, 1862, 1589}}},
        .report =
            {
                {LineKind::Value, 11653, 1379, kSeconds},
                {LineKind::Value, 11654, 1380, kSeconds},
                {LineKind::Value, 11655, 1381, kSeconds},
                {LineKind::Value, 11679, 1382, kSeconds},
                {LineKind::Value, 11656, 1383, kSeconds},
                {LineKind::Value, 11678, 1335, kSeconds},
                {LineKind::Value, 11605, 1336, kSeconds},
                {LineKind::Value, 11613, 1386, kSeconds},
                {LineKind::Value, 11614, 1337, kSeconds},
                {LineKind::Value, 11740, 1862, kKmh},
                {LineKind::Flag, 11807, kFlashingAtError},
                {LineKind::Flag, 11816, kSpeedSignalTest},
                {LineKind::Flag, 11806, kServiceBrakeTest},
            },
    };
    return table;
}

} // namespace

// All of the page's content comes from the shared table.
CLABPage::CLABPage() : CParamPage(LABPageTable()) {}
