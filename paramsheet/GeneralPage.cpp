#include "GeneralPage.h"

#include "Globals.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "WindowHandle.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {

// Control ids and the key used by the handlers below; they repeat entries of the table, so
// renumbering a control or key there needs the same change here.
constexpr int kJointTypeCombo = 1304;
constexpr int kPressureSwitch1 = 1331;
constexpr int kPressureSwitch2 = 1332;
constexpr int kPressureSensor = 1333;
constexpr int kJointTypeKey = 13;
// Written to g_JointType when the combo text matches none of kJointTypes, for example when nothing
// is selected.
constexpr BYTE kNoJointType = 0xFF;

// Text ids passed as units to report lines: kPercent on the five percentage edits, kBar on edit
// 1362 only.
constexpr UINT kPercent = 12507;
constexpr UINT kBar = 12511;

// Shared by combo 1304 and OnJointTypeChanged, which matches these texts exactly, so changing a
// text here changes both what is shown and what is found.
const std::vector<ComboItem> kJointTypes{
    {"TRM240/QD260", 0}, {"PLWD3.1/7.4", 1}, {"PLW12.8", 2}, {"PLW14.6", 3}};

const PageTable& GeneralPageTable() {
    // The flag field with key 1000 has no control of its own; its three entries tie boxes 1331,
    // 1332 and 1333 to masks 0x0400, 0x0800 and 0x1000, so all three pressure boxes share one
    // stored value. storeOrder puts the number keys first, then key 11, the combo keys 13 and 40,
    // and the flag key last.
    static const PageTable table{
        .templateId = 181,
        .titleText = 10300,
        .controls =
            {
                {1304, ControlKind::ComboList, {125, 14, 75, 45}, "", 0, kJointTypes},
                {1307,
                 ControlKind::ComboList,
                 {125, 46, 75, 45},
                 "",
                 0,
                 {{"No", 0}, {"digital", 1}, {"analog", 2}, {"DKV/DKR", 3}, {"CAN", 4}}},
                {1403, ControlKind::DigitsEdit, {213, 70, 30, 14}, "", 3},
                {1404, ControlKind::DigitsEdit, {213, 86, 30, 14}, "", 3},
                {1363, ControlKind::DigitsEdit, {214, 102, 30, 14}, "", 3},
                {1361, ControlKind::DigitsEdit, {213, 118, 30, 14}, "", 3},
                {1344, ControlKind::DigitsEdit, {214, 134, 30, 14}, "", 3},
                {1360, ControlKind::Edit, {214, 150, 30, 14}, "", 3},
                {1362, ControlKind::Edit, {214, 166, 30, 14}, "", 2},
                // A sorted list.
                {1138,
                 ControlKind::ComboEdit,
                 {178, 182, 65, 40},
                 "",
                 0,
                 {{"async.", 0}, {"async. high", 2}, {"sync.", 1}}},
                {1331, ControlKind::CheckBox, {253, 14, 98, 10}, "Pressure switch 1"},
                {1332, ControlKind::CheckBox, {253, 28, 98, 10}, "Pressure switch 2"},
                {1333, ControlKind::CheckBox, {253, 41, 98, 10}, "Pressure sensor"},
                {1303, ControlKind::Label, {7, 16, 110, 8}, "Type of articulation system:"},
                {1305, ControlKind::Label, {7, 48, 110, 8}, "Throttle reduction interface:"},
                {1324, ControlKind::Label, {8, 73, 200, 8}, "Throttle reduction step 1:"},
                {1325, ControlKind::Label, {8, 89, 200, 8}, "Throttle reduction step 2:"},
                {1334, ControlKind::Label, {8, 105, 200, 8}, "Substitude value for EGAS:"},
                {1328, ControlKind::Label, {8, 121, 200, 8}, "Nominal pressure in error mode:"},
                {1326, ControlKind::Label, {8, 136, 200, 8}, "Pressure difference to activate ramp:"},
                {1329, ControlKind::Label, {8, 153, 200, 8}, "Factor for maximum pressure (100 bar = 1.0)"},
                {1330, ControlKind::Label, {8, 169, 200, 8}, "Minimal pressure for diagnosis"},
                {1603, ControlKind::Label, {8, 184, 125, 8}, "DKR / DKV mode:"},
                {1598, ControlKind::Label, {247, 73, 30, 8}, "%"},
                {1599, ControlKind::Label, {247, 89, 30, 8}, "%"},
                {1604, ControlKind::Label, {248, 105, 30, 8}, "%"},
                {1600, ControlKind::Label, {247, 121, 30, 8}, "%"},
                {1601, ControlKind::Label, {248, 137, 30, 8}, "%"},
                {1602, ControlKind::Label, {248, 169, 30, 8}, "bar"},
            },
        .fields =
            {
                {FieldKind::Combo, 13, 1304},
                {FieldKind::Combo, 40, 1307},
                {FieldKind::Number, 41, 1403},
                {FieldKind::Number, 42, 1404},
                {FieldKind::Number, 45, 1344},
                {.kind = FieldKind::Number, .key = 11, .control = 1363, .disableWhenLocked = true},
                {FieldKind::Number, 51, 1361},
                {FieldKind::Number, 53, 1360},
                {.kind = FieldKind::Combo, .key = 58, .control = 1138, .comboRangeChecked = true},
                {FieldKind::Number, 140, 1362},
                {FieldKind::Flag,
                 1000,
                 0,
                 {{1331, 0x0400, 1011, 11811}, {1332, 0x0800, 1012, 11812}, {1333, 0x1000, 1013, 11813}}},
            },
        .storeOrder = {41, 42, 45, 51, 53, 58, 140, 11, 13, 40, 1000},
        .texts = {{1303, 11612},
                  {1305, 11639},
                  {1324, 11640},
                  {1325, 11641},
                  {1334, 11610},
                  {1328, 11650},
                  {1326, 11644},
                  {1329, 11652},
                  {1330, 11739},
                  {1603, 11657}},
        .units = {{1598, {41}}, {1599, {41}}, {1604, {41}}, {1600, {41}}, {1601, {41}}, {1602, {140}}},
        .labelTable = {{1303, 11612},
                       {1305, 11639},
                       {1324, 11640},
                       {1325, 11641},
                       {1328, 11650},
                       {1326, 11644},
                       {1329, 11652},
                       {1330, 11739},
                       {1603, 11657},
                       {1334, 11610},
                       {1598, 0, {41}},
                       {1599, 0, {42}},
                       {1600, 0, {45}},
                       {1601, 0, {51}},
                       {1602, 0, {140}},
                       {1604, 0, {11}}},
        .labelTools = {{1324, {{41}}},
                       {1325, {{42}}},
                       {1326, {{45}}},
                       {1328, {{51}}},
                       {1329, {{53}}},
                       {1330, {{140}}},
                       {1334, {{11}}}},
        .editTips = false,
        .checks = {{1403}, {1404}, {1344}, {1361}, {1360}, {1362}, {1363}},
        .report =
            {
                {LineKind::Value, 11612, 1304},
                {LineKind::Value, 11639, 1307},
                {LineKind::Value, 11640, 1403, kPercent},
                {LineKind::Value, 11641, 1404, kPercent},
                {LineKind::Value, 11650, 1361, kPercent},
                {LineKind::Value, 11610, 1363, kPercent},
                {LineKind::Value, 11644, 1344, kPercent},
                {LineKind::Value, 11652, 1360},
                {LineKind::Value, 11739, 1362, kBar},
                {LineKind::Value, 11657, 1138},
                {LineKind::Flag, 11811, 1331},
                {LineKind::Flag, 11812, 1332},
                {LineKind::Flag, 11813, 1333},
            },
    };
    return table;
}

} // namespace

// All controls and field bindings come from the table; this class adds only the handlers below.
CGeneralPage::CGeneralPage() : CParamPage(GeneralPageTable()) {}

// The page loads only once there is a parameter set (or texts to edit).
BOOL CGeneralPage::CanLoad() {
    // m_bValuesLoaded keeps a page that already holds values loadable even when AreParametersRead
    // reports false.
    return g_ParamDatabase.AreParametersRead() || g_LanguageEditMode || m_bValuesLoaded;
}

// Only key 13 is handled. Without a window the global is left alone. The database value is cut to
// int and then to BYTE, so a stored 2.0 sets g_JointType to 2.
void CGeneralPage::OnFieldRead(const PageField& field) {
    if (field.key == kJointTypeKey && HasWindow()) {
        g_JointType = static_cast<BYTE>(static_cast<int>(ValueCopy(kJointTypeKey)->Val_Data));
    }
}

// The pressure inputs exclude each other from the start.
void CGeneralPage::OnLoaded() {
    // Outside language edit mode, each box is run through OnBoxClicked once so the enabled states
    // match the loaded checks. The switch calls settle the sensor box first; the sensor call then
    // settles both switches, so a loaded sensor check disables both.
    if (g_LanguageEditMode) {
        return;
    }
    OnBoxClicked(kPressureSwitch1);
    OnBoxClicked(kPressureSwitch2);
    OnBoxClicked(kPressureSensor);
}

// A read has ended before the page could load: it loads now.
void CGeneralPage::OnReloadUnloaded() {
    // Posted rather than called, so the load runs from the message queue after the current handler
    // has returned.
    PostMessage(Handle(), WM_PAGE_LOAD, 0, 0);
}

void CGeneralPage::OnComboSelected(int combo) {
    // Other combos need no extra handling here.
    if (combo == kJointTypeCombo) {
        OnJointTypeChanged();
    }
}

// The chosen model goes into g_JointType at once; parameter 13 changes only when stored.
void CGeneralPage::OnJointTypeChanged() {
    // The lookup goes by text, not by index, so it does not depend on the combo's order. Picking
    // "PLW12.8" sets 2; text that matches no entry leaves kNoJointType.
    const QString text = Combo(kJointTypeCombo)->currentText();
    g_JointType = kNoJointType;
    for (const ComboItem& item : kJointTypes) {
        if (text == QString::fromUtf8(item.text)) {
            g_JointType = static_cast<BYTE>(item.value);
        }
    }
}

// The three click handlers differ only in the box id they pass to TakeBoxClick.
void CGeneralPage::OnPressureSwitch1Clicked() {
    TakeBoxClick(kPressureSwitch1);
}
void CGeneralPage::OnPressureSwitch2Clicked() {
    TakeBoxClick(kPressureSwitch2);
}
void CGeneralPage::OnPressureSensorClicked() {
    TakeBoxClick(kPressureSensor);
}

// A pressure switch disables the sensor; the sensor disables both switches.
void CGeneralPage::OnBoxClicked(int box) {
    // Both switch states are read before the branch, because the switch branch needs the other
    // switch as well as the clicked one.
    const BOOL switch1 = IsBoxChecked(kPressureSwitch1);
    const BOOL switch2 = IsBoxChecked(kPressureSwitch2);
    if (box == kPressureSensor) {
        // Checking the sensor disables both switches; unchecking it enables them again, whatever
        // their checks are.
        const bool enable = !IsBoxChecked(kPressureSensor);
        Box(kPressureSwitch1)->setEnabled(enable);
        Box(kPressureSwitch2)->setEnabled(enable);
        return;
    }
    // Any id other than the sensor and switch 1 is taken as switch 2. Checking a switch disables
    // the sensor. Unchecking one enables the sensor again only if the other switch is unchecked
    // too. Example: with both checked, unchecking switch 2 leaves switch1 TRUE, so the sensor
    // stays disabled.
    const BOOL own = box == kPressureSwitch1 ? switch1 : switch2;
    if (own) {
        Box(kPressureSensor)->setEnabled(false);
    } else if (!switch1 && !switch2) {
        Box(kPressureSensor)->setEnabled(true);
    }
}
