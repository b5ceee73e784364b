/*
 * Pages of the error-memory sheet. CEDTPage shows one loaded text, such as "Transfer data".
 * CEMDataPage shows one MOR entry in read-only fields and checkboxes, and it builds its controls
 * on the first show from the row and indicator tables. CEMDataPage_Short builds only the error
 * group and the fault-kind indicator and posts to the sheet for the detail view. CEMDataPage_KELM
 * lists the records of one kind. Each page type also appends its own block of the error file
 * through the ErrorFile functions.
 */
#include "ErrorMemoryPages.h"

#include "DialogBase.h"
#include "DialogTexts.h"
#include "DialogUnits.h"
#include "ErrorFile.h"
#include "Globals.h"
#include "Messages.h"
#include "WindowHandle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <span>

namespace {

// In the language-generation mode the right button edits the sheet's caption.
constexpr UINT kCaptionText = 10641;
constexpr QSize kErrorPageSize(520, 420);
constexpr int kTransferTextId = 1284;
constexpr int kNameId = 1257;
constexpr int kErrorGroupId = 1776;
constexpr UINT kErrorGroupText = 10352;
constexpr int kConditionGroupId = 1882;
constexpr UINT kConditionGroupText = 10353;
constexpr int kDetailButtonId = 1928;
constexpr char kDetailButtonText[] = "->";
constexpr int kKelmListId = 1948;
// The value fields are at least 50 dialog units wide, converted to pixels for the page's font.
constexpr QSize kValueSize(50, 0);       // dialog units
constexpr QSize kKelmPageSize(300, 140); // dialog units

// A label, its value and the unit after it; 0 where a row has none.
struct ValueRow {
    int label;
    UINT labelText;
    int value;
    int unit;
    UINT unitText;
};
// The last-occurrence row and the backward-counter row have no unit, so both of their unit fields
// are 0.
constexpr ValueRow kErrorRows[] = {
    {1258, 10354, 1259, 0, 0},
    {1263, 10384, 1266, 0, 0},
    {1260, 10355, 1261, 1262, 10357},
    {1285, 10356, 1284, 0, 0},
};
// The mph row has no label of its own and sits under the km/h row.
constexpr ValueRow kConditionRows[] = {
    {1271, 10358, 1272, 1273, 12506}, {1274, 10359, 1275, 1276, 12506}, {1277, 10360, 1278, 1279, 12509},
    {1300, 10385, 1301, 1302, 12505}, {1280, 10361, 1281, 1282, 12504}, {0, 0, 1286, 1287, 10686},
    {1288, 10362, 1289, 1290, 12511}, {1291, 10363, 1292, 1293, 12511},
};

// Controls of the last occurrence and of the battery voltage, which a short-form entry lacks.
constexpr int kLongFormOnly[] = {1263, 1266, 1300, 1301, 1302};
// These two indicators have bit 0, so they are always checked. Their text changes with the status
// instead.
constexpr int kSporadicIndicator = 2368;
constexpr int kFaultKindIndicator = 2369;

// Indicators: a status or input bit, or always on (bit 0).
struct Indicator {
    int id;
    UINT text;
    bool input;
    BYTE bit;
};
constexpr Indicator kStatusIndicators[] = {
    {2353, 10371, false, kStatusAfterFiltering}, {2351, 10372, false, kStatusFunctionActive},
    {2352, 10373, false, kStatusTestReached},    {2364, 10374, false, kStatusBeforeFiltering},
    {2365, 10375, false, kStatusCurrentCycle},   {kSporadicIndicator, 10376, false, 0},
    {kFaultKindIndicator, 10377, false, 0},
};
constexpr Indicator kInputIndicators[] = {
    {2383, 10364, true, 0x01}, {2394, 10365, true, 0x02}, {2395, 10366, true, 0x04},
    {2396, 10367, true, 0x08}, {2397, 10368, true, 0x10}, {2398, 10369, true, 0x20},
    {2399, 10370, true, 0x40},
};

// KELM list: headers and their shares of the width in tenths.
struct KelmColumn {
    UINT text;
    int tenths;
};
constexpr KelmColumn kKelmColumns[] = {{13410, 4}, {13411, 2}, {13412, 2}, {13413, 2}};
constexpr int kTenths = 10;

// A bit of 0 means always on. Otherwise the input bits or the status bits are tested, depending on
// the indicator.
bool IndicatorOn(const ErrorMemoryEntry& entry, const Indicator& indicator) {
    if (indicator.bit == 0) {
        return true;
    }
    return ((indicator.input ? entry.inputs : entry.status) & indicator.bit) != 0;
}

QLineEdit* NewValue(QWidget* parent, int id) {
    auto* value = NewControl<QLineEdit>(parent, id);
    value->setReadOnly(true);
    value->setMinimumWidth(DialogUnitsToPixels(parent, kValueSize).width());
    return value;
}

// Adds the rows to the grid and their label and unit texts to labels.
void AddRows(QWidget* page, QGridLayout* grid, std::span<const ValueRow> rows,
             std::vector<LabelText>& labels) {
    for (const ValueRow& row : rows) {
        // Each row takes a new grid row, with the label in column 0, the value in column 1 and the
        // unit in column 2. A zero id leaves that cell empty.
        const int r = grid->rowCount();
        if (row.label != 0) {
            auto* label = NewControl<QLabel>(page, row.label);
            labels.push_back({label, row.labelText});
            grid->addWidget(label, r, 0);
        }
        grid->addWidget(NewValue(page, row.value), r, 1);
        if (row.unit != 0) {
            auto* unit = NewControl<QLabel>(page, row.unit);
            labels.push_back({unit, row.unitText});
            grid->addWidget(unit, r, 2);
        }
    }
}

// Indicators show the entry; a click puts the shown state back.
QCheckBox* NewIndicator(QWidget* page, int id) {
    // Each click restores the state from before the click, so the user cannot change the box while
    // it still takes focus and shows the entry.
    auto* box = NewControl<QCheckBox>(page, id);
    QObject::connect(box, &QCheckBox::clicked, box, [box](bool checked) { box->setChecked(!checked); });
    return box;
}

void AddIndicators(QWidget* page, QGridLayout* grid, std::span<const Indicator> indicators) {
    int row = 0;
    for (const Indicator& indicator : indicators) {
        // Indicators go into column 3 from row 0 down, beside the value rows.
        grid->addWidget(NewIndicator(page, indicator.id), row++, 3);
    }
}

QGroupBox* NewGroup(QWidget* page, int id, QGridLayout*& grid) {
    auto* group = NewControl<QGroupBox>(page, id);
    grid = new QGridLayout(group);
    return group;
}

// Finds the child whose object name is the id as decimal text. It returns null when there is none,
// which lets the shared code skip controls that a page lacks.
template <class Control> Control* Child(QWidget* page, int id) {
    return page->findChild<Control*>(QString::number(id));
}

void SetValue(QWidget* page, int id, const std::string& text) {
    if (auto* value = Child<QLineEdit>(page, id)) {
        value->setText(QString::fromStdString(text));
    }
}

} // namespace

CEDTPage::CEDTPage(UINT textId) : m_textId(textId), m_text(NewControl<QLabel>(this, kTransferTextId)) {
    m_text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    // The label is registered under the transfer-data text even when the page shows another text
    // id.
    m_labelEditor = new CLabelEditor(this, kCaptionText, [this] { ApplyTexts(); });
    m_labelEditor->RegisterLabel(m_text, kTextTransferData);
    ApplyTexts();
}

// Swaps the shown text, for example to kTextNoErrors, and reloads it at once.
void CEDTPage::SetTextId(UINT textId) {
    m_textId = textId;
    ApplyTexts();
}

void CEDTPage::ApplyTexts() {
    m_text->setText(LoadQText(m_textId));
}

CEDTPage_Big::CEDTPage_Big(UINT textId) : CEDTPage(textId) {
    setMinimumSize(kErrorPageSize);
}

CEMDataPage::CEMDataPage() = default;

// The entry is copied, so the caller's entry need not outlive the page.
void CEMDataPage::SetEntry(const ErrorMemoryEntry* entry, BOOL shortForm) {
    m_entry = *entry;
    m_shortForm = shortForm;
    m_title = QString::fromStdString(MorPageTitle(m_entry));
}

void CEMDataPage::AppendReport(std::string& text) const {
    text += MorErrorReport(m_entry, m_shortForm != FALSE);
}

void CEMDataPage::showEvent(QShowEvent* event) {
    // The controls are built before the base handling, so the first show already contains them.
    // m_initialised keeps later shows from building them again.
    if (!m_initialised) {
        OnInitDialog();
        m_initialised = TRUE;
    }
    QWidget::showEvent(event);
}

void CEMDataPage::OnInitDialog() {
    setMinimumSize(kErrorPageSize);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewValue(this, kNameId));
    QGridLayout* errorGrid = nullptr;
    layout->addWidget(NewGroup(this, kErrorGroupId, errorGrid));
    m_labels.push_back({Child<QGroupBox>(this, kErrorGroupId), kErrorGroupText});
    AddRows(this, errorGrid, kErrorRows, m_labels);
    AddIndicators(this, errorGrid, kStatusIndicators);
    QGridLayout* conditionGrid = nullptr;
    layout->addWidget(NewGroup(this, kConditionGroupId, conditionGrid));
    m_labels.push_back({Child<QGroupBox>(this, kConditionGroupId), kConditionGroupText});
    AddRows(this, conditionGrid, kConditionRows, m_labels);
    AddIndicators(this, conditionGrid, kInputIndicators);
    SetTexts();
    // In language-edit mode the fields stay empty, and the indicators keep their fixed texts so
    // that they can be edited.
    if (g_LanguageEditMode) {
        BuildEditingTable();
        return;
    }
    ShowEntry();
}

void CEMDataPage::SetTexts() {
    ::ApplyTexts(this, kCaptionText, m_labels);
    // Indicator texts are set from the tables. ShowEntry later replaces the sporadic and
    // fault-kind texts with the ones that match the status.
    for (const auto& indicators : {std::span(kStatusIndicators), std::span(kInputIndicators)}) {
        for (const Indicator& indicator : indicators) {
            Child<QCheckBox>(this, indicator.id)->setText(LoadQText(indicator.text));
        }
    }
}

void CEMDataPage::BuildEditingTable() {
    m_labelEditor = new CLabelEditor(this, kCaptionText, [this] { SetTexts(); });
    for (const LabelText& label : m_labels) {
        m_labelEditor->RegisterLabel(label.control, label.textId);
    }
    for (const auto& indicators : {std::span(kStatusIndicators), std::span(kInputIndicators)}) {
        for (const Indicator& indicator : indicators) {
            m_labelEditor->RegisterButton(Child<QCheckBox>(this, indicator.id), indicator.text);
        }
    }
}

void CEMDataPage::ShowEntry() {
    const MorEntryTexts t = FormatMorEntry(m_entry);
    const std::pair<int, const std::string*> values[] = {
        {kNameId, &t.name},       {1259, &t.firstOccurrence}, {1266, &t.lastOccurrence},
        {1261, &t.count},         {1284, &t.backwardCounter}, {1272, &t.bendingAngle},
        {1275, &t.steeringAngle}, {1278, &t.gradient},        {1301, &t.batteryVoltage},
        {1281, &t.speedKmh},      {1286, &t.speedMph},        {1289, &t.pressureTarget},
        {1292, &t.pressure},
    };
    for (const auto& [id, text] : values) {
        SetValue(this, id, *text);
    }
    // A short-form entry disables the last-occurrence and battery controls and empties their
    // values. On the compact page the battery controls do not exist, and Child skips them.
    if (m_shortForm) {
        for (int id : kLongFormOnly) {
            if (auto* control = Child<QWidget>(this, id)) {
                control->setEnabled(false);
            }
        }
        SetValue(this, 1266, "");
        SetValue(this, 1301, "");
    }
    for (const auto& indicators : {std::span(kStatusIndicators), std::span(kInputIndicators)}) {
        for (const Indicator& indicator : indicators) {
            if (auto* box = Child<QCheckBox>(this, indicator.id)) {
                box->setChecked(IndicatorOn(m_entry, indicator));
            }
        }
    }
    // The sporadic indicator is looked up with a check because the compact page lacks it. Both
    // page types create the fault-kind indicator, so that lookup needs no check.
    if (auto* box = Child<QCheckBox>(this, kSporadicIndicator)) {
        box->setText(LoadQText(MorSporadicTextId(m_entry.status, false)));
    }
    Child<QCheckBox>(this, kFaultKindIndicator)->setText(LoadQText(MorFaultKindTextId(m_entry.status)));
}

CEMDataPage_Short::CEMDataPage_Short(HWND sheet) : m_sheet(sheet) {}

void CEMDataPage_Short::OnInitDialog() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewValue(this, kNameId));
    QGridLayout* grid = nullptr;
    layout->addWidget(NewGroup(this, kErrorGroupId, grid));
    m_labels.push_back({Child<QGroupBox>(this, kErrorGroupId), kErrorGroupText});
    AddRows(this, grid, kErrorRows, m_labels);
    // The fault-kind indicator takes row 0 of column 3, the only indicator on this page.
    grid->addWidget(NewIndicator(this, kFaultKindIndicator), 0, 3);
    auto* detail = NewControl<QPushButton>(this, kDetailButtonId);
    detail->setText(kDetailButtonText);
    connect(detail, &QPushButton::clicked, this, &CEMDataPage_Short::OnShowDetail);
    layout->addWidget(detail, 0, Qt::AlignRight);
    ::ApplyTexts(this, kCaptionText, m_labels);
    ShowEntry();
}

void CEMDataPage_Short::OnShowDetail() {
    // The message is posted, so the sheet switches pages after this click handler returns.
    PostMessage(m_sheet, WM_ERRMEM_SHOW_DETAIL, 0, 0);
}

CEMDataPage_KELM::CEMDataPage_KELM() {
    setMinimumSize(DialogUnitsToPixels(this, kKelmPageSize));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewControl<QLabel>(this, kNameId));
    m_list = NewControl<QTreeWidget>(this, kKelmListId);
    m_list->setRootIsDecorated(false);
    layout->addWidget(m_list);
}

void CEMDataPage_KELM::SetData(const KelmKindRecords* records, BYTE kind) {
    m_records = records;
    m_kind = kind;
    m_title = QString::fromStdString(KelmPageTitle(*records, kind));
}

void CEMDataPage_KELM::AppendReport(std::string& text) const {
    text += KelmErrorReport(*m_records, m_kind);
}

void CEMDataPage_KELM::showEvent(QShowEvent* event) {
    // The columns are built after the base handling, so the viewport width is read once the page
    // is shown.
    QWidget::showEvent(event);
    if (!m_initialised) {
        InsertColumns();
        FillList();
        m_initialised = true;
    }
}

void CEMDataPage_KELM::InsertColumns() {
    QStringList headers;
    for (const KelmColumn& column : kKelmColumns) {
        headers << LoadQText(column.text);
    }
    m_list->setHeaderLabels(headers);
    const int width = m_list->viewport()->width();
    for (int i = 0; i < static_cast<int>(std::size(kKelmColumns)); ++i) {
        // Each column gets its tenths of the width, rounded down per tenth. For example, a width
        // of 503 gives 50 per tenth, so the columns are 200, 100, 100 and 100, and 3 pixels stay
        // unassigned.
        m_list->header()->resizeSection(i, kKelmColumns[i].tenths * (width / kTenths));
    }
}

void CEMDataPage_KELM::FillList() {
    // Each record row becomes one top-level item with status, counter and the two data values, in
    // header order.
    for (const KelmRow& row : KelmRows(*m_records, m_kind)) {
        m_list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(row.status), QString::fromStdString(row.counter),
                        QString::fromStdString(row.data1), QString::fromStdString(row.data2)}));
    }
}
