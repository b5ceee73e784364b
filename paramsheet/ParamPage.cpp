/*
 * Builds and runs a parameter property page from a PageTable, which lists the page's controls, the
 * parameter fields bound to them, fixed and unit texts, checks, enable rules, store order and
 * report lines. CreateControls makes the widgets. OnInitDialog posts WM_PAGE_LOAD, and OnPageLoad
 * then reads each field from g_ParamDatabase into per-key copies (m_values, m_strings, m_curves),
 * shows them, and records each edit's shown text so that untouched edits can be told from typed
 * ones. Checks run on an edit's focus loss and when the page is left. StoreValues writes back only
 * values that changed, in the table's store order and by store rows. AppendReport builds the
 * page's printout from the controls once loaded, or else from the database.
 */
#include "ParamPage.h"

#include "Conversion.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "LabelEditor.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "TextServer.h"
#include "UiServices.h"
#include "ValueRules.h"
#include "WindowHandle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Width of each star rule in the printout.
constexpr int kStarLine = 76;
// Range numbers in tooltips are cut to at most this many characters.
constexpr int kRangeNumberSize = 31;
// Flag words are stored as their low 16 bits.
constexpr WORD kFlagWordMask = 0xFFFF;
// The largest 32-bit value; typed identifiers are clamped to it.
constexpr unsigned long kLargestIdentifier = 0xFFFFFFFF;

std::string LoadText(UINT id) {
    return g_pTextServer->LoadText(id);
}

// Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
long long Truncated(double value) {
    return static_cast<long long>(value);
}

// Upper-case hexadecimal with a "0x" prefix: 255.0 gives "0xFF". Sixteen characters hold "0x",
// eight digits and the terminator.
std::string IdentifierText(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(Truncated(value)));
    return text;
}

// The text of a number field: an identifier in hexadecimal, else in the parameter's decimals.
std::string NumberText(FieldKind kind, double value, int decimals) {
    return kind == FieldKind::Identifier ? IdentifierText(value) : ShownNumberText(value, decimals);
}

// Axis 0 and 1 pick the first and second lists; any other axis picks the third.
const std::string& AxisList(const CurveRec& curve, int axis) {
    return axis == 0 ? curve.Val_Data_Dim1 : axis == 1 ? curve.Val_Data_Dim2 : curve.Val_Data_Dim3;
}

std::string& AxisList(CurveRec& curve, int axis) {
    return axis == 0 ? curve.Val_Data_Dim1 : axis == 1 ? curve.Val_Data_Dim2 : curve.Val_Data_Dim3;
}

BYTE AxisDecimals(const CurveRec& curve, int axis) {
    return axis == 0 ? curve.Val_PrecX : axis == 1 ? curve.Val_PrecY : curve.Val_PrecZ;
}

int AxisFormat(const CurveRec& curve, int axis) {
    return axis == 0 ? curve.Val_Format_Dim1 : axis == 1 ? curve.Val_Format_Dim2 : curve.Val_Format_Dim3;
}

bool IsEditField(FieldKind kind) {
    return kind == FieldKind::Number || kind == FieldKind::Identifier || kind == FieldKind::String;
}

bool IsCurveField(FieldKind kind) {
    return kind == FieldKind::Curve || kind == FieldKind::Map;
}

// The axis and index of a point edit of a curve field, or false.
bool FindPoint(const PageField& field, int edit, int* axis, int* index) {
    // Axes are searched in order and the first point edit that matches wins.
    for (int a = 0; a < 3; ++a) {
        const auto& points = field.points[a];
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i] == edit) {
                *axis = a;
                *index = static_cast<int>(i);
                return true;
            }
        }
    }
    return false;
}

// An identifier: an optional "0x" and one to eight hexadecimal digits.
bool IsIdentifierText(const QString& text) {
    // The anchors demand that the whole trimmed text matches: "0x1F" and " ff " pass, while "0x"
    // alone or nine digits do not.
    static const QRegularExpression form("\\A(0[xX])?[0-9A-Fa-f]{1,8}\\z");
    return form.match(text.trimmed()).hasMatch();
}

// Other control kinds, combo boxes among them, are left unchanged.
void SetControlText(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    }
}

// Every widget is named after its table id in decimal; Edit, Combo, Box and eventFilter all find
// controls by that name.
QWidget* NewPageControl(QWidget* page, const PageControl& control) {
    const QString text = QString::fromUtf8(control.templateText);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::Label:
    case ControlKind::CentredText: {
        auto* label = new QLabel(text, page);
        label->setWordWrap(true);
        if (control.kind == ControlKind::CentredText) {
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
        widget = label;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, page);
        break;
    case ControlKind::Edit:
    case ControlKind::DigitsEdit: {
        auto* edit = new QLineEdit(page);
        // A limit of 0 leaves the edit without a length limit.
        if (control.maxChars > 0) {
            edit->setMaxLength(control.maxChars);
        }
        if (control.kind == ControlKind::DigitsEdit) {
            // Only digits can be typed; an empty text is allowed.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        }
        widget = edit;
        break;
    }
    case ControlKind::ComboList:
    case ControlKind::ComboEdit: {
        auto* combo = new QComboBox(page);
        combo->setEditable(control.kind == ControlKind::ComboEdit);
        // Text typed into an editable combo never becomes a new item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (const ComboItem& item : control.items) {
            combo->addItem(QString::fromUtf8(item.text));
        }
        // The combo starts with nothing selected; ShowCombo picks the item once the value has been
        // read.
        if (control.kind == ControlKind::ComboEdit) {
            combo->setEditText(QString());
        } else {
            combo->setCurrentIndex(-1);
        }
        widget = combo;
        break;
    }
    case ControlKind::CheckBox:
        widget = new QCheckBox(text, page);
        break;
    case ControlKind::BlackRule: {
        auto* rule = new QFrame(page);
        // The frame fills its background with the palette's window colour, which is set to black
        // here.
        rule->setAutoFillBackground(true);
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, Qt::black);
        rule->setPalette(palette);
        widget = rule;
        break;
    }
    }
    widget->setObjectName(QString::number(control.id));
    PlaceControl(widget, control.rect);
    // Group boxes are lowered so they lie beneath the controls placed over them, and those
    // controls stay clickable.
    if (control.kind == ControlKind::GroupBox) {
        widget->lower();
    }
    return widget;
}

} // namespace

// Two rules of kStarLine stars, each ending in CRLF.
std::string ReportStarLines() {
    const std::string stars(kStarLine, '*');
    return stars + "\r\n" + stars + "\r\n";
}

// Two blank lines, the star rules, then the title indented by three tabs on a line of its own.
std::string ReportHeader(UINT titleText) {
    return "\r\n\r\n" + ReportStarLines() + "\r\n\t\t\t" + LoadText(titleText) + "\r\n";
}

// The title is loaded from the text server; both flags start false, so checks and stores do
// nothing until the page has loaded.
CParamPage::CParamPage(const PageTable& table)
    : CPropertyPage(table.templateId, kPageTemplateSize), m_table(table) {
    m_strTitle = QString::fromStdString(LoadText(table.titleText));
    UseTitle(&m_strTitle);
    m_bTooltipCreated = FALSE;
    m_bValuesLoaded = FALSE;
}

CParamPage::~CParamPage() = default;

// Check boxes report clicks to TakeBoxClick and combos report picks to OnComboSelected, each with
// its table id.
void CParamPage::CreateControls() {
    for (const PageControl& control : m_table.controls) {
        QWidget* widget = NewPageControl(this, control);
        if (control.kind == ControlKind::CheckBox) {
            connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this,
                    [this, id = control.id] { TakeBoxClick(id); });
        }
        if (control.kind == ControlKind::ComboList || control.kind == ControlKind::ComboEdit) {
            connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this,
                    [this, id = control.id] { OnComboSelected(id); });
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && control.maxChars > 0) {
            // Back to the edit's own limit once the user has shortened a longer shown value.
            connect(edit, &QLineEdit::textEdited, this, [edit, limit = control.maxChars] {
                if (edit->text().size() <= limit) {
                    edit->setMaxLength(limit);
                }
            });
        }
    }
    // Edits whose checks run on focus loss get this page as their event filter, so a FocusOut
    // queues CheckField.
    for (const FieldCheck& check : m_table.checks) {
        if (check.onKillFocus) {
            if (QLineEdit* edit = Edit(check.edit)) {
                edit->installEventFilter(this);
            }
        }
    }
}

// ParamPageOnInitDialog: the tooltip, and the load once the page's activation has ended.
BOOL CParamPage::OnInitDialog() {
    // CheckField, ValidateAll and TakeBoxClick need both this flag and m_bValuesLoaded before they
    // act.
    if (!m_bTooltipCreated) {
        m_bTooltipCreated = TRUE;
    }
    if (g_LanguageEditMode && !m_labelEditor) {
        m_labelEditor = new CLabelEditor(this, m_table.titleText, [this] { ApplyTexts(); });
    }
    // OnMessage passes WM_PAGE_LOAD on to OnPageLoad.
    PostMessage(Handle(), WM_PAGE_LOAD, 0, 0);
    return TRUE;
}

BOOL CParamPage::OnKillActive() {
    // When ValidateAll fails the page refuses to be left, and the refused edit has the focus.
    return ValidateAll();
}

void CParamPage::OnMessage(UINT msg, WPARAM, LPARAM) {
    if (msg == WM_PAGE_LOAD) {
        OnPageLoad();
    }
}

// An edit that lost the focus is checked once the focus has moved.
bool CParamPage::eventFilter(QObject* watched, QEvent* event) {
    // The id is read back from the object name NewPageControl gave the edit. m_checking is set
    // while Refuse moves the focus, so that move queues no further check.
    if (event->type() == QEvent::FocusOut && !m_checking) {
        QMetaObject::invokeMethod(
            this, [this, id = watched->objectName().toInt()] { CheckField(id); }, Qt::QueuedConnection);
    }
    // The focus event always goes on to the edit.
    return false;
}

// ---- load and reload

BOOL CParamPage::OnPageLoad() {
    // Texts come after ReadFields because unit texts need the formats read into m_values and
    // m_curves; enable rules need the box states, and range tips need the limits of the read
    // values.
    if (!CanLoad()) {
        return FALSE;
    }
    BeginLoadCursor(m_table.loadCursor);
    if (!ReadFields()) {
        return FALSE;
    }
    EndLoadCursor();
    ApplyTexts();
    if (g_LanguageEditMode && !FillLabelTable()) {
        return FALSE;
    }
    // Ends a wait cursor this page did not begin, when the table says so.
    EndForeignCursor(m_table.loadCursor);
    ApplyEnableRules();
    BuildRangeTips();
    m_bValuesLoaded = TRUE;
    OnLoaded();
    return TRUE;
}

BOOL CParamPage::ReloadValues() {
    // Before the first load nothing is read; only OnReloadUnloaded runs. A reload redoes neither
    // texts nor tips.
    if (!m_bValuesLoaded) {
        OnReloadUnloaded();
        return TRUE;
    }
    BeginLoadCursor(m_table.reloadCursor);
    if (!ReadFields()) {
        return FALSE;
    }
    EndLoadCursor();
    ApplyEnableRules();
    EndForeignCursor(m_table.reloadCursor);
    m_bValuesLoaded = TRUE;
    return TRUE;
}

BOOL CParamPage::ReadFields() {
    for (const PageField& field : m_table.fields) {
        // The first parameter that cannot be read stops the loop; the wait cursor ends before the
        // message so the box does not appear under a busy cursor.
        if (!ReadField(field)) {
            EndLoadCursor();
            ShowTextMessage(kTextParameterMissing);
            return FALSE;
        }
        OnFieldRead(field);
    }
    if (!ReadOwnValues()) {
        EndLoadCursor();
        ShowTextMessage(kTextParameterMissing);
        return FALSE;
    }
    // Locks are set once every value has been read, because the editability of each key comes from
    // the database.
    ApplyEditLocks();
    return TRUE;
}

// Locks the fields the database holds read-only and lifts the locks it set once they are editable
// again; the enable rules run afterwards and still disable where they must.
void CParamPage::ApplyEditLocks() {
    for (const PageField& field : m_table.fields) {
        // Fields the page shows itself are skipped here.
        if (field.pageShows) {
            continue;
        }
        const bool locked = !g_ParamDatabase.IsParameterEditable(field.key);
        std::vector<int> controls;
        if (IsEditField(field.kind) || field.kind == FieldKind::Combo) {
            controls.push_back(field.control);
        } else if (IsCurveField(field.kind)) {
            for (const auto& points : field.points) {
                controls.insert(controls.end(), points.begin(), points.end());
            }
        }
        for (int id : controls) {
            // erase returns how many entries it removed: an editable control this code never
            // locked is skipped, so any disabled state set elsewhere stays; one it locked before
            // is unlocked exactly once.
            if (!locked && m_lockedControls.erase(id) == 0) {
                continue;
            }
            if (locked) {
                m_lockedControls.insert(id);
            }
            if (QComboBox* combo = Combo(id)) {
                combo->setEnabled(!locked);
            } else if (QLineEdit* edit = Edit(id)) {
                // disableWhenLocked disables the edit; otherwise it is only made read-only, so its
                // text can still be selected.
                field.disableWhenLocked ? edit->setEnabled(!locked) : edit->setReadOnly(locked);
            }
        }
    }
}

BOOL CParamPage::ReadField(const PageField& field) {
    // Each kind copies its value into its per-key map. Numbers, identifiers, flags and curves are
    // shown only when the page does not show them itself; combos, switches and strings are shown
    // in every case.
    switch (field.kind) {
    case FieldKind::Number:
    case FieldKind::Identifier: {
        NumValueRec copy;
        if (!g_ParamDatabase.GetNumValue(field.key, &copy, nullptr)) {
            return FALSE;
        }
        m_values[field.key] = copy;
        if (!field.pageShows) {
            ShowEditText(field.control, NumberText(field.kind, copy.Val_Data, copy.Val_Prec));
        }
        return TRUE;
    }
    case FieldKind::Combo:
    case FieldKind::Switch:
    case FieldKind::Flag: {
        NumValueRec copy;
        if (!g_ParamDatabase.GetNumValue(field.key, &copy, nullptr)) {
            return FALSE;
        }
        m_values[field.key] = copy;
        if (field.kind == FieldKind::Combo) {
            ShowCombo(field, copy.Val_Data);
        } else if (field.kind == FieldKind::Switch) {
            SetBox(field.control, Truncated(copy.Val_Data) != 0);
            // The state as read is kept so StoreField and StoreFlag can tell which boxes the user
            // changed.
            m_storedBoxes[field.control] = IsBoxChecked(field.control);
        } else if (!field.pageShows) {
            ShowFlag(field, copy.Val_Data);
        }
        return TRUE;
    }
    case FieldKind::String: {
        std::string text;
        if (!g_ParamDatabase.GetStringValue(field.key, &text)) {
            return FALSE;
        }
        m_strings[field.key] = text;
        ShowEditText(field.control, text);
        return TRUE;
    }
    case FieldKind::Curve:
    case FieldKind::Map: {
        CurveRec curve;
        if (!g_ParamDatabase.GetCurve(field.key, &curve)) {
            return FALSE;
        }
        m_curves[field.key] = curve;
        if (!field.pageShows) {
            ShowCurve(field);
        }
        return TRUE;
    }
    }
    // Any kind the switch does not handle counts as a failed read.
    return FALSE;
}

// The character limit holds for typing: a longer value is shown whole and may not grow.
void CParamPage::ShowEditText(int id, const std::string& text) {
    QLineEdit* edit = Edit(id);
    if (!edit) {
        return;
    }
    const QString shown = QString::fromStdString(text);
    if (const PageControl* control = TableControl(id); control && control->maxChars > 0) {
        // Example: with maxChars 4 and the text "123456" the limit becomes 6; the textEdited
        // handler puts it back to 4 once the text is four characters or fewer.
        edit->setMaxLength(std::max(control->maxChars, static_cast<int>(shown.size())));
    }
    edit->setText(shown);
    // The edit's own text is recorded, and IsUntouched compares the edit against exactly this.
    m_shownTexts[id] = edit->text();
}

// An edit that does not exist, or was never filled by ShowEditText, counts as touched.
BOOL CParamPage::IsUntouched(int id) const {
    const QLineEdit* edit = Edit(id);
    const auto shown = m_shownTexts.find(id);
    return edit && shown != m_shownTexts.end() && edit->text() == shown->second;
}

// The first item that begins with the text of the value; a value without an item shows no selection,
// so that nothing is stored unless the user picks one.
void CParamPage::ShowCombo(const PageField& field, double value) {
    QComboBox* combo = Combo(field.control);
    const PageControl* control = TableControl(field.control);
    if (!combo || !control) {
        return;
    }
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) {
        combo->setEditText(QString());
    }
    for (const ComboItem& item : control->items) {
        // The first table item whose value equals the truncated value is used; its text is
        // searched as a case-insensitive prefix among the combo's texts. When that item has no
        // matching combo text the combo stays empty.
        if (item.value != Truncated(value)) {
            continue;
        }
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(QString::fromUtf8(item.text), Qt::CaseInsensitive)) {
                combo->setCurrentIndex(i);
                return;
            }
        }
        return;
    }
}

void CParamPage::ShowFlag(const PageField& field, double value) {
    // Each box follows its mask: for word 0x0005, masks 0x1 and 0x2 check the first box and clear
    // the second.
    const long long word = Truncated(value);
    for (const FlagBit& bit : field.bits) {
        SetBox(bit.box, (word & bit.mask) != 0);
        m_storedBoxes[bit.box] = IsBoxChecked(bit.box);
    }
}

void CParamPage::ShowCurve(const PageField& field) {
    const CurveRec& curve = m_curves[field.key];
    for (int axis = 0; axis < 3; ++axis) {
        const auto& points = field.points[axis];
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The i-th item of the axis list feeds the i-th point edit; a missing item shows the
            // message once per missing point and leaves the edit empty.
            const auto item = ShownPointText(AxisList(curve, axis), static_cast<int>(i), AxisDecimals(curve, axis));
            if (!item) {
                EndLoadCursor();
                ShowTextMessage(kTextPointMissing);
            }
            ShowEditText(points[i], item.value_or(std::string()));
        }
    }
}

// ---- texts, units, tips

BOOL CParamPage::UnitCode(RangeSource unitOf, BYTE* code) const {
    // A plain value (axis below 0) takes Val_Format from its copy, a curve point takes the format
    // of its axis; a key that has not been read gives FALSE.
    int format = 0;
    if (unitOf.axis < 0) {
        const auto value = m_values.find(unitOf.key);
        if (value == m_values.end()) {
            return FALSE;
        }
        format = value->second.Val_Format;
    } else {
        const auto curve = m_curves.find(unitOf.key);
        if (curve == m_curves.end()) {
            return FALSE;
        }
        format = AxisFormat(curve->second, unitOf.axis);
    }
    return g_ParamDatabase.GetUnitId(format, code);
}

BOOL CParamPage::ApplyTexts() {
    // Three passes: fixed texts, flag bit captions (bits with caption 0 keep theirs), and unit
    // texts found at kUnitTextBase plus the unit code.
    for (const PageText& text : m_table.texts) {
        if (QWidget* control = GetDlgItem(text.control)) {
            SetControlText(control, QString::fromStdString(LoadText(text.text)));
        }
    }
    for (const PageField& field : m_table.fields) {
        for (const FlagBit& bit : field.bits) {
            QWidget* box = GetDlgItem(bit.box);
            if (box && bit.caption != 0) {
                SetControlText(box, QString::fromStdString(LoadText(bit.caption)));
            }
        }
    }
    for (const UnitText& unit : m_table.units) {
        BYTE code = 0;
        // The first unit whose key has not been read stops the pass with a message, so the
        // remaining unit labels keep their old texts.
        if (!UnitCode(unit.unitOf, &code)) {
            ShowTextMessage(kTextParameterMissing);
            return FALSE;
        }
        if (QWidget* control = GetDlgItem(unit.control)) {
            SetControlText(control, QString::fromStdString(LoadText(kUnitTextBase + code)));
        }
    }
    return TRUE;
}

BOOL CParamPage::FillLabelTable() {
    // The table is registered only once for each page.
    if (m_labelTableFilled) {
        return TRUE;
    }
    std::vector<LabelText> labels;
    for (const LabelTableEntry& entry : m_table.labelTable) {
        UINT textId = entry.text;
        // Text 0 means the label shows the unit of a parameter, so its id is derived as in
        // ApplyTexts.
        if (textId == 0) {
            BYTE code = 0;
            if (!UnitCode(entry.unitOf, &code)) {
                ShowTextMessage(kTextParameterMissing);
                return FALSE;
            }
            textId = kUnitTextBase + code;
        }
        if (QWidget* control = GetDlgItem(entry.control)) {
            labels.push_back({control, textId});
        }
    }
    // Labels are registered only after every entry has resolved, so a failure registers none of
    // them. m_labelEditor exists here because this runs only in language-edit mode, where
    // OnInitDialog creates it.
    for (const LabelText& label : labels) {
        m_labelEditor->RegisterLabel(label.control, label.textId);
    }
    m_labelTableFilled = TRUE;
    return TRUE;
}

QString CParamPage::BuildRangeText(RangeSource range) const {
    const PageField* field = FieldOfKey(range.key);
    // Only plain values of fields marked spacedRangeEnd close with " )"; curve axes close with
    // ")".
    const char* end = range.axis < 0 && field && field->spacedRangeEnd ? " )" : ")";
    const auto limits = KeyLimits(range.key, range.axis);
    // A key that has not been read gives an empty tip.
    if (!limits) {
        return {};
    }
    int decimals = 0;
    if (range.axis < 0) {
        // at cannot throw here: KeyLimits succeeded, and it looks up the same map.
        decimals = m_values.at(range.key).Val_Prec;
    } else {
        decimals = AxisDecimals(m_curves.at(range.key), range.axis);
    }
    // Example layout: range text, "(", minimum label and number with suffix, two spaces, maximum
    // label and number with suffix, then the closing bracket; numbers use the value's or axis's
    // decimals.
    const ValueLimits shown = EffectiveLimits(*limits, decimals);
    const std::string text = LoadText(kTextRange) + "(" + LoadText(kTextMinimum) +
                             FormatFixed(shown.minimum, decimals).substr(0, kRangeNumberSize) + range.suffix +
                             "  " + LoadText(kTextMaximum) +
                             FormatFixed(shown.maximum, decimals).substr(0, kRangeNumberSize) + range.suffix +
                             end;
    return QString::fromStdString(text);
}

void CParamPage::BuildRangeTips() {
    for (const LabelTool& tool : m_table.labelTools) {
        // A label tool may cover several ranges; their texts are joined one per line.
        QStringList texts;
        for (const RangeSource& range : tool.ranges) {
            texts << BuildRangeText(range);
        }
        if (QWidget* label = GetDlgItem(tool.label)) {
            m_ToolTip.AddTool(label, texts.join('\n'));
        }
    }
    // With edit tips on, every number and identifier edit and every curve point edit gets its own
    // range as a tip.
    if (m_table.editTips) {
        for (const PageField& field : m_table.fields) {
            if (field.kind == FieldKind::Number || field.kind == FieldKind::Identifier) {
                if (QWidget* edit = GetDlgItem(field.control)) {
                    m_ToolTip.AddTool(edit, BuildRangeText({field.key}));
                }
            }
            for (int axis = 0; IsCurveField(field.kind) && axis < 3; ++axis) {
                for (int id : field.points[axis]) {
                    if (QWidget* edit = GetDlgItem(id)) {
                        m_ToolTip.AddTool(edit, BuildRangeText({field.key, axis}));
                    }
                }
            }
        }
    }
    m_ToolTip.Activate(TRUE);
}

void CParamPage::ApplyEnableRules() {
    for (const EnableRule& rule : m_table.enableRules) {
        // A rule enables its controls when any of its boxes is checked; a rule without boxes
        // disables them.
        bool enable = false;
        for (int box : rule.boxes) {
            enable = enable || IsBoxChecked(box);
        }
        for (int id : rule.controls) {
            if (QWidget* control = GetDlgItem(id)) {
                control->setEnabled(enable);
            }
        }
    }
}

void CParamPage::BeginLoadCursor(LoadCursor cursor) {
    // m_loadCursorShown pairs the begin with one end, so a second EndLoadCursor call, as after a
    // failed ReadFields, ends nothing.
    if (cursor == LoadCursor::Shown && !m_loadCursorShown) {
        m_loadCursorShown = true;
        Ui().BeginWaitCursor();
    }
}

void CParamPage::EndLoadCursor() {
    if (m_loadCursorShown) {
        m_loadCursorShown = false;
        Ui().EndWaitCursor();
    }
}

void CParamPage::EndForeignCursor(LoadCursor cursor) {
    if (cursor == LoadCursor::Ended) {
        Ui().EndWaitCursor();
    }
}

// ---- checks

const PageField* CParamPage::FieldOfControl(int control) const {
    // A control belongs to a field as its main control, one of its point edits, or one of its flag
    // bit boxes; the first field that matches wins.
    for (const PageField& field : m_table.fields) {
        int axis = 0;
        int index = 0;
        if (field.control == control || FindPoint(field, control, &axis, &index)) {
            return &field;
        }
        for (const FlagBit& bit : field.bits) {
            if (bit.box == control) {
                return &field;
            }
        }
    }
    return nullptr;
}

const PageControl* CParamPage::TableControl(int id) const {
    for (const PageControl& control : m_table.controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

// The text of the combo box's item with the value; empty when no item has it.
std::string CParamPage::ComboItemText(int combo, double value) const {
    const PageControl* control = TableControl(combo);
    // An unknown combo id loops over an empty list and gives an empty text.
    for (const ComboItem& item : control ? control->items : std::vector<ComboItem>{}) {
        if (item.value == Truncated(value)) {
            return item.text;
        }
    }
    return {};
}

const PageField* CParamPage::FieldOfKey(int key) const {
    for (const PageField& field : m_table.fields) {
        if (field.key == key) {
            return &field;
        }
    }
    return nullptr;
}

NumValueRec* CParamPage::ValueCopy(int key) {
    const auto value = m_values.find(key);
    return value == m_values.end() ? nullptr : &value->second;
}

CurveRec* CParamPage::CurveCopy(int key) {
    const auto curve = m_curves.find(key);
    return curve == m_curves.end() ? nullptr : &curve->second;
}

QLineEdit* CParamPage::Edit(int id) const {
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

QComboBox* CParamPage::Combo(int id) const {
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

QAbstractButton* CParamPage::Box(int id) const {
    return qobject_cast<QAbstractButton*>(GetDlgItem(id));
}

double CParamPage::EditValue(int id) const {
    const QLineEdit* edit = Edit(id);
    if (!edit) {
        return 0;
    }
    const std::string text = edit->text().toStdString();
    const PageField* field = FieldOfControl(id);
    // strtoul with base 16 also accepts a leading "0x"; text with no digits gives 0.
    if (field && field->kind == FieldKind::Identifier) {
        // A 32-bit number: more digits give the largest one, as a 32-bit strtoul does.
        const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
        return static_cast<double>(std::min<unsigned long>(value, kLargestIdentifier));
    }
    // Other edits are read with their field's decimals; text that ReadTypedNumber rejects counts
    // as 0.
    return ReadTypedNumber(text, EditDecimals(id), true).value_or(0);
}

int CParamPage::EditDecimals(int id) const {
    // Point edits use the decimals of their axis and other edits those of their value; an edit
    // with no field or no copy gets 0.
    const PageField* field = FieldOfControl(id);
    if (!field) {
        return 0;
    }
    int axis = 0;
    int index = 0;
    if (FindPoint(*field, id, &axis, &index)) {
        const auto curve = m_curves.find(field->key);
        return curve == m_curves.end() ? 0 : AxisDecimals(curve->second, axis);
    }
    const auto value = m_values.find(field->key);
    return value == m_values.end() ? 0 : value->second.Val_Prec;
}

bool CParamPage::HoldsNumber(int id) const {
    const QLineEdit* edit = Edit(id);
    const PageField* field = FieldOfControl(id);
    const auto limits = EditLimits(id);
    // An edit whose field was never read has no limits and counts as holding no number.
    if (!edit || !field || !limits) {
        return false;
    }
    if (field->kind == FieldKind::Identifier) {
        return IsIdentifierText(edit->text());
    }
    // A negative sign is allowed only when the limits have a negative minimum.
    return ReadTypedNumber(edit->text().toStdString(), EditDecimals(id), limits->minimum < 0).has_value();
}

std::optional<double> CParamPage::StoredValue(int id) const {
    const PageField* field = FieldOfControl(id);
    if (!field) {
        return std::nullopt;
    }
    int axis = 0;
    int index = 0;
    // A point's stored value is its item in the axis list; an empty or missing item gives nothing.
    if (FindPoint(*field, id, &axis, &index)) {
        const auto curve = m_curves.find(field->key);
        const auto item =
            curve == m_curves.end() ? std::nullopt : RawListItem(AxisList(curve->second, axis), index);
        return item && !item->empty() ? std::optional<double>(ParseNumber(*item)) : std::nullopt;
    }
    const auto value = m_values.find(field->key);
    return value == m_values.end() ? std::nullopt : std::optional<double>(value->second.Val_Data);
}

// An untouched edit holds its stored value; an empty one the user can type into counts as typed, so
// that it must be filled. Nothing for an edit without limits.
std::optional<FieldEntry> CParamPage::Entry(int id) const {
    const QLineEdit* edit = Edit(id);
    const auto limits = EditLimits(id);
    if (!limits) {
        return std::nullopt;
    }
    FieldEntry entry;
    entry.limits = *limits;
    entry.editable = edit && edit->isEnabled() && !edit->isReadOnly();
    // Example: an enabled, editable edit left empty counts as touched even when it was shown
    // empty; its value stays unset because its text is no number.
    entry.touched = !IsUntouched(id) || (entry.editable && edit->text().isEmpty());
    if (!entry.touched) {
        entry.value = StoredValue(id);
    } else if (HoldsNumber(id)) {
        entry.value = EditValue(id);
    }
    return entry;
}

std::string CParamPage::PointText(const std::string& list, int decimals, int index, int edit) const {
    // An untouched point keeps the stored item's exact text instead of a reformatted number.
    if (IsUntouched(edit)) {
        return RawListItem(list, index).value_or(std::string());
    }
    return ShownNumberText(EditValue(edit), decimals);
}

std::optional<ValueLimits> CParamPage::EditLimits(int edit) const {
    const PageField* field = FieldOfControl(edit);
    if (!field) {
        return std::nullopt;
    }
    int axis = 0;
    int index = 0;
    // -1 asks for the limits of the plain value.
    return KeyLimits(field->key, FindPoint(*field, edit, &axis, &index) ? axis : -1);
}

// The wire type is unchecked when the parameter database lacks the factor row (the packer then
// refuses the value itself).
std::optional<ValueLimits> CParamPage::KeyLimits(int key, int axis) const {
    ValueLimits limits;
    if (axis >= 0) {
        const auto curve = m_curves.find(key);
        if (curve == m_curves.end()) {
            return std::nullopt;
        }
        limits = PointLimits(curve->second, axis);
    } else {
        const auto value = m_values.find(key);
        if (value == m_values.end()) {
            return std::nullopt;
        }
        DescriptionRec description;
        // Data type 0 is passed when the parameter has no description.
        const BYTE dataType = g_ParamDatabase.GetDescription(&description, key) ? description.P_DataType : 0;
        limits = NumberLimits(value->second, dataType, false);
    }
    if (!g_ParamDatabase.GetFactors(&limits.factors)) {
        limits.wire = {};
    }
    return limits;
}

BOOL CParamPage::CheckField(int edit) {
    if (!m_bTooltipCreated || !m_bValuesLoaded) {
        return TRUE;
    }
    const auto entry = Entry(edit);
    if (!entry) {
        return TRUE;
    }
    std::vector<OrderEntry> orders;
    // Order rules from every check of this edit are gathered; an other edit without limits is left
    // out of the comparison.
    for (const FieldCheck& check : m_table.checks) {
        if (check.edit != edit) {
            continue;
        }
        for (const OrderRule& rule : check.order) {
            if (const auto other = Entry(rule.other)) {
                orders.push_back({rule.relation, *other});
            }
        }
    }
    if (FieldPasses(*entry, orders)) {
        return TRUE;
    }
    Refuse(edit);
    return FALSE;
}

void CParamPage::Refuse(int id) {
    // The beep comes first; m_checking is set while the focus returns to the edit so that this
    // focus change queues no further check.
    Ui().Beep();
    QLineEdit* edit = Edit(id);
    if (!edit) {
        return;
    }
    m_checking = TRUE;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    m_checking = FALSE;
}

BOOL CParamPage::ValidateAll() {
    if (g_LanguageEditMode) {
        // A pending label edit is committed even when no check will run.
        CommitLabelEdit();
    }
    if (!m_bTooltipCreated || !m_bValuesLoaded) {
        return TRUE;
    }
    // The first refused edit ends the pass, so only one edit is refused at a time.
    for (const FieldCheck& check : m_table.checks) {
        if (!CheckField(check.edit)) {
            return FALSE;
        }
    }
    return TRUE;
}

// ---- store

BOOL CParamPage::StoreValues() {
    if (!m_bValuesLoaded) {
        return TRUE;
    }
    // Without a store order the fields are stored in table order; with one, only the listed keys
    // are stored, and a key without a field is skipped.
    if (m_table.storeOrder.empty()) {
        for (const PageField& field : m_table.fields) {
            if (!StoreInOrder(field)) {
                return FALSE;
            }
        }
    } else {
        for (int key : m_table.storeOrder) {
            const PageField* field = FieldOfKey(key);
            if (field && !StoreInOrder(*field)) {
                return FALSE;
            }
        }
    }
    // The page's own values are stored after all table fields.
    return StoreOwnValues();
}

// A field of a store row is stored with its row, when the store reaches the row's first key.
BOOL CParamPage::StoreInOrder(const PageField& field) {
    for (const std::vector<int>& row : m_table.storeRows) {
        if (std::find(row.begin(), row.end(), field.key) != row.end()) {
            // Example: for the row {10, 11}, reaching key 10 stores both, and reaching key 11
            // returns TRUE without storing anything.
            return row.front() == field.key ? StoreRow(row) : TRUE;
        }
    }
    return StoreField(field);
}

BOOL CParamPage::StoreRow(const std::vector<int>& row) {
    // The row changes when any member's typed value differs from its copy; then every member is
    // written, even the unchanged ones.
    bool changed = false;
    for (int key : row) {
        const PageField* field = FieldOfKey(key);
        const NumValueRec* copy = ValueCopy(key);
        changed = changed || (field && copy && !IsUntouched(field->control) &&
                              EditValue(field->control) != copy->Val_Data);
    }
    for (int key : row) {
        const PageField* field = FieldOfKey(key);
        const NumValueRec* copy = ValueCopy(key);
        if (!changed || !field || !copy) {
            continue;
        }
        if (!IsUntouched(field->control) && !HoldsNumber(field->control)) {
            continue;
        }
        // Untouched members write their stored value again; typed members whose text is no number
        // were skipped just above.
        const double value = IsUntouched(field->control) ? copy->Val_Data : EditValue(field->control);
        if (!StoreNumber(*field, value, true)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CParamPage::StoreField(const PageField& field) {
    switch (field.kind) {
    case FieldKind::Number:
    case FieldKind::Identifier:
        // Untouched edits and typed text that is no number store nothing; the edit keeps its text.
        if (IsUntouched(field.control) || !HoldsNumber(field.control)) {
            return TRUE;
        }
        return StoreNumber(field, EditValue(field.control));
    case FieldKind::Switch:
        // A switch the user did not click keeps its value, whatever number the controller holds.
        if (IsBoxChecked(field.control) == m_storedBoxes[field.control]) {
            return TRUE;
        }
        m_storedBoxes[field.control] = IsBoxChecked(field.control);
        return StoreNumber(field, IsBoxChecked(field.control) ? 1 : 0);
    case FieldKind::Combo:
        return StoreCombo(field);
    case FieldKind::String:
        return StoreString(field);
    case FieldKind::Flag:
        return StoreFlag(field);
    case FieldKind::Curve:
    case FieldKind::Map:
        return StoreCurve(field);
    }
    return FALSE;
}

BOOL CParamPage::StoreNumber(const PageField& field, double value, bool evenUnchanged) {
    // A key that was never read counts as stored.
    NumValueRec* copy = ValueCopy(field.key);
    if (!copy) {
        return TRUE;
    }
    if (value != copy->Val_Data || evenUnchanged) {
        // The copy is updated only after the database accepted the value, so a refused write
        // leaves the copy as read.
        if (!g_ParamDatabase.SetNumValue(field.key, copy->Val_Ref, value, TRUE)) {
            return FALSE;
        }
        copy->Val_Data = value;
    }
    // A typed text that rounds to the stored value shows the stored value's text.
    if (IsEditField(field.kind) && !IsUntouched(field.control)) {
        ShowEditText(field.control, NumberText(field.kind, value, copy->Val_Prec));
    }
    return TRUE;
}

// The selected item's value (-1 for a text that is no item), written when it is not negative.
BOOL CParamPage::StoreCombo(const PageField& field) {
    const QComboBox* combo = Combo(field.control);
    NumValueRec* copy = ValueCopy(field.key);
    if (!combo || !copy) {
        return TRUE;
    }
    int value = -1;
    for (const ComboItem& item : TableControl(field.control)->items) {
        // The first table item whose text equals the combo's text exactly, with case, gives the
        // value.
        if (value < 0 && combo->currentText() == QString::fromUtf8(item.text)) {
            value = item.value;
        }
    }
    if (value < 0) {
        ShowCombo(field, copy->Val_Data); // a text that is no item shows what is stored
        return TRUE;
    }
    if (value == copy->Val_Data) {
        return TRUE;
    }
    // A value outside what WithinLimits accepts for the copy's minimum and maximum is skipped
    // without a message.
    if (field.comboRangeChecked && !WithinLimits(value, copy->Val_Min, copy->Val_Max)) {
        return TRUE;
    }
    if (!g_ParamDatabase.SetNumValue(field.key, copy->Val_Ref, value, TRUE)) {
        return FALSE;
    }
    copy->Val_Data = value;
    return TRUE;
}

BOOL CParamPage::StoreString(const PageField& field) {
    const QLineEdit* edit = Edit(field.control);
    if (!edit) {
        return TRUE;
    }
    const std::string text = edit->text().toStdString();
    // Text equal to what was read stores nothing.
    if (text == m_strings[field.key]) {
        return TRUE;
    }
    if (!g_ParamDatabase.SetStringValue(field.key, text, TRUE)) {
        return FALSE;
    }
    m_strings[field.key] = text;
    return TRUE;
}

// Only the page's bits change: the word is read afresh (unless the page owns all of it) and cut to
// 16 bits.
BOOL CParamPage::StoreFlag(const PageField& field) {
    bool changed = false;
    for (const FlagBit& bit : field.bits) {
        changed = changed || IsBoxChecked(bit.box) != m_storedBoxes[bit.box];
    }
    if (!changed) {
        return TRUE;
    }
    NumValueRec fresh;
    long long word = 0;
    // A page that owns the whole word starts from its copy; otherwise the word is read again so
    // bits changed elsewhere since the load are kept.
    if (field.wholeWord) {
        const NumValueRec* copy = ValueCopy(field.key);
        if (!copy) {
            return TRUE;
        }
        fresh = *copy;
        word = Truncated(copy->Val_Data); // bits the page does not show keep their value
    } else {
        if (!g_ParamDatabase.GetNumValue(field.key, &fresh, nullptr)) {
            ShowTextMessage(kTextParameterMissing);
            return FALSE;
        }
        word = Truncated(fresh.Val_Data);
    }
    for (const FlagBit& bit : field.bits) {
        // Example: word 0x00F0 with mask 0x0010 unchecked and mask 0x0001 checked gives 0x00E1.
        word = IsBoxChecked(bit.box) ? (word | bit.mask) : (word & ~static_cast<long long>(bit.mask));
    }
    // Bits above 16 are dropped: 0x10001 becomes 0x0001.
    word &= kFlagWordMask;
    if (field.wholeWord) {
        for (const FlagBit& bit : field.bits) {
            m_storedBoxes[bit.box] = IsBoxChecked(bit.box);
        }
    }
    if (!g_ParamDatabase.SetNumValue(field.key, fresh.Val_Ref, static_cast<double>(word), TRUE)) {
        return FALSE;
    }
    // The copy and the recorded box states follow only after the database accepted the word.
    m_values[field.key].Val_Data = static_cast<double>(word);
    for (const FlagBit& bit : field.bits) {
        m_storedBoxes[bit.box] = IsBoxChecked(bit.box);
    }
    return TRUE;
}

BOOL CParamPage::StoreCurve(const PageField& field) {
    CurveRec* curve = CurveCopy(field.key);
    if (!curve) {
        return TRUE;
    }
    // A list differs when a typed point's number differs from the stored item's, or when the stored
    // list lacks a point the page has. A typed text that is no number keeps the curve as it is.
    std::array<std::string, 3> lists;
    std::array<std::vector<std::string>, 3> texts;
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
        const auto& points = field.points[axis];
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int index = static_cast<int>(i);
            if (!IsUntouched(points[i]) && !HoldsNumber(points[i])) {
                return TRUE;
            }
            const std::string point =
                PointText(AxisList(*curve, axis), AxisDecimals(*curve, axis), index, points[i]);
            const auto stored = StoredValue(points[i]);
            changed = changed || (!IsUntouched(points[i]) && (!stored || *stored != EditValue(points[i])));
            // Each point is followed by ";": two points give "1.0;2.5;".
            lists[axis] += point + ";";
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const auto& points = field.points[axis];
        // An axis without point edits keeps its stored list.
        if (changed && !points.empty()) {
            AxisList(*curve, axis) = lists[axis];
        }
        // A typed point shows the stored point's text, also when it rounds to what was stored.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!IsUntouched(points[i])) {
                const int index = static_cast<int>(i);
                ShowEditText(points[i],
                             ShownPointText(AxisList(*curve, axis), index, AxisDecimals(*curve, axis)).value_or(""));
            }
        }
    }
    if (!changed) {
        return TRUE;
    }
    // A map writes all three axis lists, a curve only the first two.
    if (field.kind == FieldKind::Map) {
        return g_ParamDatabase.SetMap(field.key, curve->Val_Data_Dim1.c_str(), curve->Val_Data_Dim2.c_str(),
                                      curve->Val_Data_Dim3.c_str(), TRUE);
    }
    return g_ParamDatabase.SetCurve(field.key, curve->Val_Data_Dim1.c_str(), curve->Val_Data_Dim2.c_str(),
                                    TRUE);
}

// ---- check boxes and the label editor

BOOL CParamPage::IsBoxChecked(int box) const {
    // A box without a widget uses the state recorded in m_boxes, which is false when nothing is
    // recorded.
    if (const QAbstractButton* button = Box(box)) {
        return button->isChecked();
    }
    const auto state = m_boxes.find(box);
    return state != m_boxes.end() && state->second;
}

void CParamPage::SetBox(int box, BOOL checked) {
    // The state is recorded even when no widget exists.
    m_boxes[box] = checked;
    if (QAbstractButton* button = Box(box)) {
        button->setChecked(checked);
    }
}

void CParamPage::TakeBoxClick(int box) {
    // Before the page has loaded, a click changes nothing that is stored when BoxesNeedLoad says
    // so.
    if (BoxesNeedLoad() && (!m_bTooltipCreated || !m_bValuesLoaded)) {
        return;
    }
    // A box without a caption of its own is clicked as in the normal mode.
    if (g_LanguageEditMode && BoxCaption(box) != 0) {
        // The box returns to its recorded state before the caption is opened for editing.
        SetBox(box, m_boxes[box]);
        BeginLabelEdit(box, BoxCaption(box));
        return;
    }
    if (BoxStatesNeedLoad() && (!m_bTooltipCreated || !m_bValuesLoaded)) {
        return;
    }
    // A click on a box whose parameter is not editable is undone by restoring the recorded state.
    if (g_ParamDatabase.IsParameterEditable(BoxKey(box))) {
        m_boxes[box] = IsBoxChecked(box);
    } else {
        SetBox(box, m_boxes[box]);
    }
    // Enable rules run again so controls follow the new box state.
    ApplyEnableRules();
    OnBoxClicked(box);
}

int CParamPage::BoxKey(int box) const {
    // A flag bit box takes the bit's own key; any other box takes its field's key; an unknown box
    // gives 0.
    const PageField* field = FieldOfControl(box);
    int key = field ? field->key : 0;
    for (const FlagBit& bit : field ? field->bits : std::vector<FlagBit>{}) {
        if (bit.box == box) {
            key = bit.key;
        }
    }
    return key;
}

UINT CParamPage::BoxCaption(int box) const {
    // A flag bit caption is found before a fixed text of the same control; 0 when neither exists.
    for (const PageField& field : m_table.fields) {
        for (const FlagBit& bit : field.bits) {
            if (bit.box == box) {
                return bit.caption;
            }
        }
    }
    for (const PageText& text : m_table.texts) {
        if (text.control == box) {
            return text.text;
        }
    }
    return 0;
}

void CParamPage::CommitLabelEdit() {
    if (m_labelEditor) {
        m_labelEditor->CommitLabelEdit();
    }
}

void CParamPage::BeginLabelEdit(int ctrlId, UINT textId) {
    if (m_labelEditor) {
        m_labelEditor->BeginLabelEdit(ctrlId, textId);
    }
}

// ---- printout

BOOL CParamPage::AppendReport(std::string& text) {
    // A page that reports from its controls needs its window.
    if (ReportFromControls() && !HasWindow()) {
        return FALSE;
    }
    std::string block = ReportHeader(m_table.titleText);
    for (const ReportLine& line : m_table.report) {
        if (!ReportLineText(line, &block)) {
            return FALSE;
        }
    }
    for (int i = 0; i < m_table.reportBreaks; ++i) {
        block += "\r\n";
    }
    // The text is appended only when every line succeeded, so a failure leaves it unchanged.
    text += block + ReportStarLines();
    return TRUE;
}

BOOL CParamPage::ReportLineText(const ReportLine& line, std::string* out) const {
    switch (line.kind) {
    // Layout: a new line, the label, two spaces, the value, and a space before the unit when there
    // is one.
    case LineKind::Value: {
        std::string value;
        if (!ValueText(line.control, &value)) {
            return FALSE;
        }
        *out += "\r\n" + LoadText(line.label) + "  " + value;
        if (line.unit != 0) {
            std::string unit;
            if (!ReportUnitText(line, &unit)) {
                return FALSE;
            }
            *out += " " + unit;
        }
        return TRUE;
    }
    case LineKind::Flag: {
        BOOL set = FALSE;
        if (!FlagState(line.control, &set)) {
            return FALSE;
        }
        *out += "\r\n" + LoadText(line.label) + "\t => " + LoadText(set ? kTextEnabled : kTextDisabled);
        return TRUE;
    }
    case LineKind::Title:
        *out += "\r\n" + LoadText(line.label);
        return TRUE;
    case LineKind::Break:
        *out += "\r\n";
        return TRUE;
    case LineKind::CurveRow:
        return CurveRowText(line, out);
    case LineKind::Own:
        return OwnReportLine(line, out);
    }
    return FALSE;
}

BOOL CParamPage::ReportUnitText(const ReportLine& line, std::string* unit) const {
    // A unit other than kParameterUnit is a text id of its own; kParameterUnit takes the unit from
    // the parameter's format, read from the database.
    if (line.unit != kParameterUnit) {
        *unit = LoadText(line.unit);
        return TRUE;
    }
    int format = 0;
    if (line.kind == LineKind::CurveRow) {
        CurveRec curve;
        if (!g_ParamDatabase.GetCurve(line.key, &curve)) {
            ShowTextMessage(kTextParameterMissing);
            return FALSE;
        }
        format = AxisFormat(curve, line.axis);
    } else {
        const PageField* field = FieldOfControl(line.control);
        NumValueRec value;
        if (!field || !g_ParamDatabase.GetNumValue(field->key, &value, nullptr)) {
            ShowTextMessage(kTextParameterMissing);
            return FALSE;
        }
        format = value.Val_Format;
    }
    BYTE code = 0;
    if (!g_ParamDatabase.GetUnitId(format, &code)) {
        ShowTextMessage(kTextParameterMissing);
        return FALSE;
    }
    *unit = LoadText(kUnitTextBase + code);
    return TRUE;
}

bool CParamPage::FromControls() const {
    // Controls are used once the page has loaded, or when the page reports from its controls.
    return m_bValuesLoaded || ReportFromControls();
}

BOOL CParamPage::ValueText(int control, std::string* text) const {
    // From controls, a line edit or combo gives its current text; any other widget fails the line.
    if (FromControls()) {
        QWidget* widget = GetDlgItem(control);
        if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
            *text = edit->text().toStdString();
        } else if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
            *text = combo->currentText().toStdString();
        } else {
            return FALSE;
        }
        return TRUE;
    }
    const PageField* field = FieldOfControl(control);
    if (!field) {
        return FALSE;
    }
    BOOL found = FALSE;
    if (field->kind == FieldKind::String) {
        found = g_ParamDatabase.GetStringValue(field->key, text);
    } else {
        NumValueRec value;
        found = g_ParamDatabase.GetNumValue(field->key, &value, nullptr);
        if (found) {
            *text = NumberText(field->kind, value.Val_Data, value.Val_Prec);
        }
        // A combo value is printed as its item's text, which is empty when no item has the value.
        if (found && field->kind == FieldKind::Combo) {
            *text = ComboItemText(control, value.Val_Data);
        }
    }
    if (!found) {
        ShowTextMessage(kTextParameterMissing);
    }
    return found;
}

BOOL CParamPage::FlagState(int box, BOOL* set) const {
    if (FromControls()) {
        const QAbstractButton* button = Box(box);
        if (!button) {
            return FALSE;
        }
        *set = button->isChecked();
        return TRUE;
    }
    const PageField* field = FieldOfControl(box);
    if (!field) {
        return FALSE;
    }
    NumValueRec value;
    if (!g_ParamDatabase.GetNumValue(field->key, &value, nullptr)) {
        ShowTextMessage(kTextParameterMissing);
        return FALSE;
    }
    // A box that is no flag bit tests all bits, so any nonzero value counts as set.
    long long mask = -1;
    for (const FlagBit& bit : field->bits) {
        if (bit.box == box) {
            mask = bit.mask;
        }
    }
    *set = (Truncated(value.Val_Data) & mask) != 0;
    return TRUE;
}

BOOL CParamPage::AxisTexts(int key, int axis, std::vector<std::string>* texts) const {
    const PageField* field = FieldOfKey(key);
    if (!field) {
        return FALSE;
    }
    const auto& points = field->points[axis];
    // From controls the point edits' texts are taken as they stand; otherwise the stored list is
    // formatted with the axis's decimals.
    if (FromControls()) {
        for (int id : points) {
            const QLineEdit* edit = Edit(id);
            if (!edit) {
                return FALSE;
            }
            texts->push_back(edit->text().toStdString());
        }
        return TRUE;
    }
    CurveRec curve;
    if (!g_ParamDatabase.GetCurve(key, &curve)) {
        ShowTextMessage(kTextParameterMissing);
        return FALSE;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto item = ShownPointText(AxisList(curve, axis), static_cast<int>(i), AxisDecimals(curve, axis));
        // A missing item shows a message and prints as empty, and the row still goes on.
        if (!item) {
            ShowTextMessage(kTextPointMissing);
        }
        texts->push_back(item.value_or(std::string()));
    }
    return TRUE;
}

BOOL CParamPage::CurveRowText(const ReportLine& line, std::string* out) const {
    std::vector<std::string> texts;
    if (!AxisTexts(line.key, line.axis, &texts)) {
        return FALSE;
    }
    *out += "\r\n\t\t";
    // Layout: a new line, two tabs, the optional label with its gap, the points separated by tabs,
    // then a tab and the unit.
    if (line.label != 0) {
        *out += LoadText(line.label) + line.labelGap;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        *out += (i == 0 ? "" : "\t") + texts[i];
    }
    if (line.unit != 0) {
        std::string unit;
        if (!ReportUnitText(line, &unit)) {
            return FALSE;
        }
        *out += "\t" + unit;
    }
    return TRUE;
}
