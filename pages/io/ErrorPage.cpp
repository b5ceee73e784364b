/*
 * Keeps the seven settings of each of the 30 error types in memory and shows one type at a time
 * through a single set of edits and check boxes. The page table is built from the first type's
 * keys, so the base page's limits, decimals and units come from type 0, while ReadErrorTypes fills
 * m_settings for every type. Choosing another type takes the controls into the old type with
 * TakeShownValues before ShowErrorType fills them from the new one. StoreValues then writes each
 * marked type back key by key. Masks are held as doubles and cast to long long whenever their bits
 * are tested or set.
 */
#include "ErrorPage.h"

#include "Conversion.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "TextServer.h"
#include "UiServices.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <bit>
#include <iterator>

namespace {

constexpr int kTypeList = 1138;
// Type t's settings start at key 2110 + 50t. For example, type 2 uses keys 2210 to 2216 and box
// keys 2217 to 2238, so a type's 29 keys (7 settings and 22 boxes) fit within its step of 50.
constexpr int kFirstBase = 2110;
constexpr int kBaseStep = 50;
// Keys B(t) + 7 + n ask whether check box n may be changed.
constexpr int kFirstBoxKey = 7;
// Box n's caption in the field and in the printout is text 11870 + n, so captions follow the order
// of kErrorBoxes, not the screen.
constexpr UINT kFirstBoxCaption = 11870;
constexpr UINT kSeconds = 12503;
constexpr int kNoId = -1;

// These are key offsets of the three masks. They also index kKeys and a type's values, and their
// kKeys entries have no edit.
constexpr int kProtectionMask = 3;
constexpr int kReplaceMask = 4;
constexpr int kHandlingMask = 6;

// The name of each error type, by type.
constexpr UINT kErrorTypeTexts[CErrorPage::kErrorTypes] = {
    11707, 11708, 11709, 11710, 11711, 11712, 11713, 11714, 11715, 11716, 11717, 11718, 11719, 11720, 11721,
    11722, 11723, 11724, 11725, 11726, 11761, 11763, 11764, 11765, 11766, 11767, 11768, 11769, 11770, 11771};

// Key B(t) + offset: a number in an edit (its label and printout unit), or a mask of check boxes.
struct SettingKey {
    // 0 marks a mask, which ShowErrorType and ShownValues handle through the check boxes instead
    // of an edit.
    int edit;
    UINT label;
    // 0 prints no unit, as for the back count start value.
    UINT unit;
};
// Indexed by key offset, so entry k describes key B(t) + k of every type.
constexpr SettingKey kKeys[CErrorPage::kSettingKeys] = {
    {1628, 11863, kSeconds}, // forward filter
    {1344, 11864, kSeconds}, // backward filter
    {1633, 11865, kSeconds}, // filter value for the protection function
    {0, 0, 0},               // protection function mask
    {0, 0, 0},               // replace function mask
    {1345, 11868, 0},        // back count start value
    {0, 0, 0},               // handling mask
};
// The edits' settings in the order of the printout.
constexpr int kPrintedValues[] = {0, 1, 2, 5};

// Check box n: its control and its bit of the mask at key offset `mask`; caption 11870 + n.
struct ErrorBox {
    int control;
    // One of the three mask offsets, used to index a type's values.
    int mask;
    WORD bit;
};
// A box's index n here fixes its change key B(t) + 7 + n and its caption 11870 + n, so new boxes
// belong at the end. The last four (replace and protection bits 0x080 and 0x100) come after the
// handling boxes, although they stand lowest in their columns.
constexpr ErrorBox kErrorBoxes[] = {
    {1604, kReplaceMask, 0x001},    {1605, kReplaceMask, 0x002},    {1606, kReplaceMask, 0x004},
    {1607, kReplaceMask, 0x008},    {1608, kReplaceMask, 0x010},    {1609, kReplaceMask, 0x020},
    {1610, kReplaceMask, 0x040},    {1614, kProtectionMask, 0x001}, {1615, kProtectionMask, 0x002},
    {1616, kProtectionMask, 0x004}, {1617, kProtectionMask, 0x008}, {1618, kProtectionMask, 0x010},
    {1619, kProtectionMask, 0x020}, {1620, kProtectionMask, 0x040}, {1634, kHandlingMask, 0x01},
    {1635, kHandlingMask, 0x02},    {1636, kHandlingMask, 0x04},    {1637, kHandlingMask, 0x08},
    {1611, kReplaceMask, 0x080},    {1612, kReplaceMask, 0x100},    {1621, kProtectionMask, 0x080},
    {1622, kProtectionMask, 0x100},
};
// 22 boxes.
constexpr int kErrorBoxCount = static_cast<int>(std::size(kErrorBoxes));

// The boxes of a mask stand one below the other in the order of their bits.
struct BoxColumn {
    int mask;
    int x;
    int y;
    int width;
    int step;
};
// Row r of a column sits at y + r * step, where r is the index of the box's bit. For example,
// replace bit 0x100 is row 8, at y = 111 + 8 * 10 = 191.
constexpr BoxColumn kBoxColumns[] = {
    {kReplaceMask, 12, 111, 160, 10}, {kProtectionMask, 192, 111, 160, 10}, {kHandlingMask, 193, 6, 166, 14}};

int TypeBase(int type) {
    return kFirstBase + kBaseStep * type;
}

std::string LoadText(UINT id) {
    return g_pTextServer->LoadText(id);
}

// The bits of a mask that the page's boxes show.
long long BoxBits(int mask) {
    // This gives 0x1FF for the replace and protection masks and 0x0F for the handling mask.
    // ShownValues clears only these bits before adding the checked boxes.
    long long bits = 0;
    for (const ErrorBox& box : kErrorBoxes) {
        bits |= box.mask == mask ? box.bit : 0;
    }
    return bits;
}

std::vector<PageControl> Controls() {
    std::vector<PageControl> controls{
        {kNoId, ControlKind::GroupBox, {5, 2, 186, 26}},
        {kTypeList, ControlKind::ComboList, {10, 8, 176, 14}},
        {1626, ControlKind::Label, {8, 37, 136, 8}, "Forward filter"},
        {1628, ControlKind::Edit, {146, 34, 30, 14}, "", 4},
        {1629, ControlKind::Label, {179, 37, 10, 8}, "s"},
        {1627, ControlKind::Label, {8, 53, 136, 8}, "Backward filter"},
        {1344, ControlKind::Edit, {146, 50, 30, 14}, "", 4},
        {1630, ControlKind::Label, {179, 53, 10, 8}, "s"},
        {1631, ControlKind::Label, {8, 69, 136, 8}, "Filter value for protection"},
        {1633, ControlKind::Edit, {146, 66, 30, 14}, "", 4},
        {1638, ControlKind::Label, {179, 69, 10, 8}, "s"},
        {1632, ControlKind::Label, {8, 85, 136, 8}, "Back count start value"},
        {1345, ControlKind::Edit, {146, 82, 30, 14}, "", 4},
        {1603, ControlKind::GroupBox, {5, 100, 175, 106}, "Replace function"},
        {1613, ControlKind::GroupBox, {185, 100, 175, 106}, "Protection function"},
    };
    // Each box gets the column of its mask. All three masks used in kErrorBoxes have a column, so
    // each box is placed once.
    for (const ErrorBox& box : kErrorBoxes) {
        for (const BoxColumn& column : kBoxColumns) {
            if (column.mask == box.mask) {
                // The row comes from the bit's position: 0x001 is row 0 and 0x040 is row 6.
                const int row = std::countr_zero(static_cast<unsigned>(box.bit));
                controls.push_back({box.control,
                                    ControlKind::CheckBox,
                                    {column.x, column.y + row * column.step, column.width, 10},
                                    "Check"});
            }
        }
    }
    return controls;
}

// Binds type 0's key at this offset to its edit. The other types reach the same edit only through
// ShowErrorType and ShownValues.
PageField NumberField(int offset) {
    return {.kind = FieldKind::Number,
            .key = kFirstBase + offset,
            .control = kKeys[offset].edit,
            .pageShows = true};
}

// Collects the boxes of one mask with their controls, bits, change keys and captions. For example,
// MaskField(kHandlingMask) takes boxes 14 to 17, with change keys 2131 to 2134.
PageField MaskField(int offset) {
    PageField field{.kind = FieldKind::Flag, .key = kFirstBase + offset, .pageShows = true};
    for (int n = 0; n < kErrorBoxCount; ++n) {
        if (kErrorBoxes[n].mask == offset) {
            field.bits.push_back({kErrorBoxes[n].control, kErrorBoxes[n].bit, kFirstBase + kFirstBoxKey + n,
                                  kFirstBoxCaption + n});
        }
    }
    return field;
}

// The fields are the first type's: they give the limits, decimals and units of every type.
const PageTable& ErrorPageTable() {
    // Built on first use and shared by every CErrorPage. Its texts, units and label tools name
    // type 0's keys only.
    static const PageTable table{
        .templateId = 196,
        .titleText = 10303,
        .controls = Controls(),
        .fields = {NumberField(0), NumberField(1), NumberField(2), MaskField(kProtectionMask),
                   MaskField(kReplaceMask), NumberField(5), MaskField(kHandlingMask)},
        .storeOrder = {},
        .texts = {{1626, 11863}, {1627, 11864}, {1631, 11865}, {1632, 11868}, {1613, 10330}, {1603, 10331}},
        .units = {{1629, {kFirstBase}}, {1630, {kFirstBase + 1}}, {1638, {kFirstBase + 2}}},
        .labelTable = {{1626, 11863},
                       {1627, 11864},
                       {1631, 11865},
                       {1632, 11868},
                       {1629, 0, {kFirstBase}},
                       {1630, 0, {kFirstBase + 1}},
                       {1638, 0, {kFirstBase + 2}},
                       {1603, 10331},
                       {1613, 10330}},
        .labelTools = {{1626, {{kFirstBase}}},
                       {1627, {{kFirstBase + 1}}},
                       {1631, {{kFirstBase + 2}}},
                       {1632, {{kFirstBase + 5}}}},
        .editTips = true,
        .checks = {{1628}, {1344}, {1633}, {1345}},
    };
    return table;
}

} // namespace

CErrorPage::CErrorPage() : CParamPage(ErrorPageTable()) {}

// The list holds the types in their order, each name ending with "error".
BOOL CErrorPage::OnInitDialog() {
    QComboBox* list = Combo(kTypeList);
    for (int t = 0; t < kErrorTypes; ++t) {
        std::string name = LoadText(kErrorTypeTexts[t]);
        // The test is case-sensitive, so a name holding "Error" still gets " error" appended. The
        // printout uses the names without this suffix.
        if (name.find("error") == std::string::npos) {
            name += " error";
        }
        list->addItem(QString::fromStdString(name));
    }
    // The list is filled and set to the first type before the base dialog setup runs.
    list->setCurrentIndex(0);
    return CParamPage::OnInitDialog();
}

BOOL CErrorPage::ReadErrorTypes() {
    // The busy cursor stays for the whole read, including early returns.
    WaitCursor wait;
    for (int k = 0; k < kSettingKeys; ++k) {
        // A missing first-type record aborts before any setting changes, because its precision
        // serves every type.
        if (!g_ParamDatabase.GetNumValue(kFirstBase + k, &m_reference[k], nullptr)) {
            return FALSE;
        }
    }
    for (int k = 0; k < kSettingKeys; ++k) {
        // Type 0's values come from the reference records instead of a second read.
        m_settings[0].value[k] = m_reference[k].Val_Data;
    }
    for (int t = 1; t < kErrorTypes; ++t) {
        for (int k = 0; k < kSettingKeys; ++k) {
            NumValueRec scratch;
            if (g_ParamDatabase.GetNumValue(TypeBase(t) + k, &scratch, nullptr)) {
                m_settings[t].value[k] = scratch.Val_Data;
            } else {
                // A missing key of a later type shows the message once per key and leaves that
                // value as it was (0 on the first read). Reading goes on and the result stays
                // TRUE.
                ShowTextMessage(kTextParameterMissing);
            }
        }
    }
    return TRUE;
}

BOOL CErrorPage::ReadOwnValues() {
    return ReadErrorTypes();
}

void CErrorPage::OnLoaded() {
    // m_selected is reset before the list is moved. If the move reaches OnComboSelected, the
    // handler finds the same index and returns.
    m_selected = 0;
    Combo(kTypeList)->setCurrentIndex(0);
    ShowErrorType();
}

void CErrorPage::ShowErrorType() {
    const ErrorTypeSettings& settings = m_settings[m_selected];
    for (int k = 0; k < kSettingKeys; ++k) {
        if (QLineEdit* edit = Edit(kKeys[k].edit)) {
            // Every type is formatted with type 0's decimals.
            ShowEditText(kKeys[k].edit, FormatFixed(settings.value[k], m_reference[k].Val_Prec));
            // Read-only follows the selected type's own key, so one type's setting can be locked
            // while another type's is not.
            edit->setReadOnly(!g_ParamDatabase.IsParameterEditable(TypeBase(m_selected) + k));
        }
    }
    for (const ErrorBox& box : kErrorBoxes) {
        // The stored mask is cast to long long and tested against each box's bit.
        SetBox(box.control, (static_cast<long long>(settings.value[box.mask]) & box.bit) != 0);
    }
}

// An untouched edit keeps its value; a mask keeps the bits that have no box.
std::array<double, CErrorPage::kSettingKeys> CErrorPage::ShownValues() const {
    const ErrorTypeSettings& settings = m_settings[m_selected];
    std::array<double, kSettingKeys> shown = settings.value;
    for (int k = 0; k < kSettingKeys; ++k) {
        // Only touched edits are parsed, so an untouched value keeps its full stored precision
        // instead of the rounded text.
        if (kKeys[k].edit != 0 && !IsUntouched(kKeys[k].edit)) {
            shown[k] = EditValue(kKeys[k].edit);
        } else if (kKeys[k].edit == 0) {
            // Example: a stored handling mask 0x35 keeps 0x30 after clearing BoxBits 0x0F. With
            // the boxes for 0x01 and 0x02 checked, the loop below yields 0x33.
            shown[k] = static_cast<double>(static_cast<long long>(settings.value[k]) & ~BoxBits(k));
        }
    }
    for (const ErrorBox& box : kErrorBoxes) {
        if (IsBoxChecked(box.control)) {
            shown[box.mask] = static_cast<double>(static_cast<long long>(shown[box.mask]) | box.bit);
        }
    }
    return shown;
}

BOOL CErrorPage::TakeShownValues() {
    ErrorTypeSettings& settings = m_settings[m_selected];
    const std::array<double, kSettingKeys> shown = ShownValues();
    for (int k = 0; k < kSettingKeys; ++k) {
        const double value = shown[k];
        // The comparison is exact. A changed mark is set here and cleared only by StoreValues or
        // ReloadValues.
        if (value != settings.value[k]) {
            settings.value[k] = value;
            settings.changed[k] = TRUE;
        }
    }
    return TRUE;
}

void CErrorPage::OnComboSelected(int combo) {
    const int selection = Combo(combo)->currentIndex();
    // Ignored until values are loaded, when nothing is selected (-1), or when the shown type is
    // chosen again. The last case also covers the reverting setCurrentIndex below.
    if (!m_bValuesLoaded || selection < 0 || selection == m_selected) {
        return;
    }
    // The shown type's values are checked before another type is shown, as when leaving the page.
    if (!ValidateAll()) {
        // The list goes back to the shown type, and its controls keep what the user typed.
        Combo(combo)->setCurrentIndex(m_selected);
        return;
    }
    // Must run before m_selected changes, since it writes into m_settings[m_selected].
    TakeShownValues();
    m_selected = static_cast<BYTE>(selection);
    ShowErrorType();
}

int CErrorPage::BoxKey(int box) const {
    for (int n = 0; n < kErrorBoxCount; ++n) {
        if (kErrorBoxes[n].control == box) {
            // Example: control 1634 is box 14, so for type 2 its key is 2110 + 100 + 7 + 14 =
            // 2231. A control that is not a box gives 0.
            return TypeBase(m_selected) + kFirstBoxKey + n;
        }
    }
    return 0;
}

// Every type with a changed setting is written whole; a type's marks are cleared once it is.
BOOL CErrorPage::StoreValues() {
    if (!m_bValuesLoaded) {
        // Nothing was read, so nothing is written and storing counts as done.
        return TRUE;
    }
    if (m_bTooltipCreated) {
        // The controls are taken into the selected type only when m_bTooltipCreated is set.
        TakeShownValues();
    }
    for (int t = 0; t < kErrorTypes; ++t) {
        ErrorTypeSettings& settings = m_settings[t];
        if (std::find(settings.changed.begin(), settings.changed.end(), TRUE) != settings.changed.end()) {
            for (int k = 0; k < kSettingKeys; ++k) {
                NumValueRec record;
                // The record is read for its Val_Ref, which SetNumValue needs together with the
                // new value.
                if (!g_ParamDatabase.GetNumValue(TypeBase(t) + k, &record, nullptr)) {
                    ShowTextMessage(kTextParameterMissing);
                    // A failure returns at once. Types before t are written and unmarked, while t
                    // and later types keep their marks, and t may be partly written.
                    return FALSE;
                }
                if (!g_ParamDatabase.SetNumValue(TypeBase(t) + k, record.Val_Ref, settings.value[k], TRUE)) {
                    return FALSE;
                }
            }
        }
        // Also runs for unchanged types, where it changes nothing.
        settings.changed.fill(FALSE);
    }
    return TRUE;
}

// The shown type stays; every type holds the values read afresh, none marked changed.
BOOL CErrorPage::ReloadValues() {
    if (!m_bValuesLoaded) {
        return TRUE;
    }
    if (!CParamPage::ReloadValues()) {
        // On failure the marks and the shown controls stay as they were.
        return FALSE;
    }
    for (ErrorTypeSettings& settings : m_settings) {
        settings.changed.fill(FALSE);
    }
    // The selected type is shown again from the freshly read settings.
    ShowErrorType();
    return TRUE;
}

// All 30 types: once loaded what the controls show (without taking it), else the parameter
// database's values.
BOOL CErrorPage::AppendReport(std::string& text) {
    // Before loading, the database is read into the page's members. FALSE comes only from a
    // missing first-type record.
    if (!m_bValuesLoaded && !ReadErrorTypes()) {
        ShowTextMessage(kTextParameterMissing);
        return FALSE;
    }
    // A copy, so the shown type's controls are printed without being taken or marked.
    std::array<ErrorTypeSettings, kErrorTypes> printed = m_settings;
    if (m_bValuesLoaded) {
        printed[m_selected].value = ShownValues();
    }
    // Indexed by the bit test: 0 prints disabled and 1 prints enabled.
    const std::string flagTexts[2] = {"\t => " + LoadText(kTextDisabled), "\t => " + LoadText(kTextEnabled)};
    std::string block = ReportHeader(Table().titleText) + "\r\n";
    for (int t = 0; t < kErrorTypes; ++t) {
        const ErrorTypeSettings& settings = printed[t];
        block += "\t\t" + LoadText(kErrorTypeTexts[t]) + "\r\n";
        // Only offsets 0, 1, 2 and 5 print as numbers, with type 0's decimals. The masks print as
        // the boxes below.
        for (int k : kPrintedValues) {
            const SettingKey& key = kKeys[k];
            block += LoadText(key.label) + "\t" + FormatFixed(settings.value[k], m_reference[k].Val_Prec);
            block += (key.unit != 0 ? "\t" + LoadText(key.unit) : std::string()) + "\r\n";
        }
        for (int n = 0; n < kErrorBoxCount; ++n) {
            const ErrorBox& box = kErrorBoxes[n];
            const bool set = (static_cast<long long>(settings.value[box.mask]) & box.bit) != 0;
            // Boxes print in kErrorBoxes order with captions 11870 + n. Only the first line gets
            // an extra tab.
            block += LoadText(kFirstBoxCaption + n) + (n == 0 ? "\t" : "") + flagTexts[set] + "\r\n";
        }
        block += "\r\n\r\n";
    }
    text += block + "\r\n\r\n\r\n" + ReportStarLines();
    return TRUE;
}
