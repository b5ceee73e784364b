/*
 * Builds the misuse sheet and its two pages. Each page lays out numbered controls from its id
 * table, keeps a record and redraws from it; the second page adds a bending-angle row and a label
 * editor. The sheet runs the reads as a chain of messages through its registered handle.
 * WM_FETCH_DATA sends the first read; that reply fills page 1 and starts the second read; the
 * second reply fills page 2 and enables Re-read and Delete. Delete asks for confirmation, sends a
 * clear request and posts a new fetch when the clear is answered. A link error ends the sheet once
 * with a message.
 */
#include "MisuseSheet.h"

#include "CommunicationClass.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "LinkDialog.h"
#include "Messages.h"
#include "MultiRowTabBar.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr UINT kTextCaption = 10726;
constexpr UINT kTextDeleteAll = 10091;
constexpr UINT kTextMisuse = 10723;
constexpr UINT kTextConditions = 10724;
constexpr UINT kTextNoMisuse = 10729;
constexpr UINT kTextFirst = 10354;
constexpr UINT kTextLast = 10721;
constexpr UINT kTextCount = 10722;
constexpr UINT kTextLastAngle = 10727;
constexpr UINT kTextDegrees = 12506;
constexpr UINT kTextFirstCondition = 10364; // "Service brake" .. 10370 "Throttle reduction"
// Passed straight to MessageBox rather than loaded from the text server by id.
constexpr char kTextFetchFailed[] = "Error while fetching misuse data!";
constexpr int kOkLeftMargin = 20;
constexpr int kButtonGap = 10;

// Fields follow MisusePageIds order: group, description, description text, status, the first, last
// and count rows, the conditions group, then the seven condition boxes for bits 0 to 6.
constexpr MisusePageIds kMU1Ids{1886,         1887,         10725,
                                1914,         {1888, 1889}, {1890, 1891},
                                {1892, 1893}, 1883,         {2885, 2894, 2895, 2897, 2898, 1151, 2896}};
constexpr MisusePageIds kMU2Ids{1899,         1900,         10728,
                                1915,         {1901, 1902}, {1903, 1904},
                                {1905, 1906}, 1884,         {3907, 3908, 3909, 3911, 3912, 3913, 3910}};
constexpr int kAngleLabel = 1286;
constexpr int kAngleValue = 1287;
constexpr int kAngleUnit = 1863;

struct ButtonTip {
    int id;
    UINT text;
};
// Tooltips are set in OnInitDialog, by which time the three buttons exist.
constexpr ButtonTip kTips[] = {{kButtonOk, 10250}, {IDC_MISUSE_DELETE, 10274}, {IDC_MISUSE_REREAD, 10275}};

void SetValue(QWidget* page, int id, const QString& text) {
    // The id must name a QLineEdit child. AddRow creates the value fields as line edits, which
    // this lookup relies on.
    page->findChild<QLineEdit*>(QString::number(id))->setText(text);
}

QString Hours(float hours) {
    return QString::fromStdString(MisuseHoursText(hours));
}

} // namespace

// Inside the group box, top to bottom: description, status label, the three rows in m_rows, then
// the conditions box.
CMisusePage::CMisusePage(const MisusePageIds& ids, QWidget* parent) : QWidget(parent), m_ids(ids) {
    auto* layout = new QVBoxLayout(this);
    auto* group = NewControl<QGroupBox>(this, ids.group);
    layout->addWidget(group);
    auto* inner = new QVBoxLayout(group);
    auto* description = NewControl<QLabel>(group, ids.description);
    description->setWordWrap(true);
    inner->addWidget(description);
    inner->addWidget(NewControl<QLabel>(group, ids.status));
    m_rows = new QGridLayout;
    inner->addLayout(m_rows);
    AddRow(m_rows, 0, ids.first);
    AddRow(m_rows, 1, ids.last);
    AddRow(m_rows, 2, ids.count);
    auto* conditions = NewControl<QGroupBox>(group, ids.conditionsGroup);
    inner->addWidget(conditions);
    auto* grid = new QGridLayout(conditions);
    for (int bit = 0; bit < kMisuseConditionCount; ++bit) {
        QCheckBox* box = NewControl<QCheckBox>(conditions, ids.conditions[static_cast<std::size_t>(bit)]);
        m_conditions[static_cast<std::size_t>(bit)] = box;
        // Two boxes per grid row: bit / 2 gives the row and bit % 2 the column, so bit 6 lands at
        // row 3, column 0.
        grid->addWidget(box, bit / 2, bit % 2);
        // Each click goes to the virtual OnConditionClicked, which sets the box back to its bit in
        // the record. The boxes therefore look clickable, but their state cannot be changed.
        connect(box, &QCheckBox::clicked, this, [this, bit] { OnConditionClicked(bit); });
    }
}

QLabel* CMisusePage::AddRow(QGridLayout* grid, int row, const std::array<int, 2>& ids) {
    auto* label = NewControl<QLabel>(this, ids[0]);
    auto* value = NewControl<QLineEdit>(this, ids[1]);
    value->setReadOnly(true);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    return label;
}

void CMisusePage::SetLabel(int id, UINT textId) {
    QWidget* control = findChild<QWidget*>(QString::number(id));
    // Group boxes take the text as their title. Any other control gets it through its "text"
    // property, which labels and check boxes both have.
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(LoadQText(textId));
    } else {
        control->setProperty("text", LoadQText(textId));
    }
}

void CMisusePage::SetTexts() {
    SetLabel(m_ids.group, kTextMisuse);
    SetLabel(m_ids.description, m_ids.descriptionText);
    SetLabel(m_ids.status, kTextNoMisuse);
    SetLabel(m_ids.first[0], kTextFirst);
    SetLabel(m_ids.last[0], kTextLast);
    SetLabel(m_ids.count[0], kTextCount);
    SetLabel(m_ids.conditionsGroup, kTextConditions);
    for (int bit = 0; bit < kMisuseConditionCount; ++bit) {
        SetLabel(m_ids.conditions[static_cast<std::size_t>(bit)],
                 kTextFirstCondition + static_cast<UINT>(bit));
    }
}

void CMisusePage::OnInitDialog() {
    SetTexts();
    // Set before ShowData, so later SetData calls redraw at once. Before this point a record is
    // only stored.
    m_initialised = true;
    ShowData();
}

void CMisusePage::SetData(const MisuseRecord* record) {
    // The record is copied, so the caller's pointer must be non-null but need not outlive the
    // call.
    m_record = *record;
    if (m_initialised) {
        ShowData();
    }
}

void CMisusePage::ShowData() {
    // Normalises the stored record: with a count of 0 everything becomes zero, and the status
    // label is the only hint shown.
    m_record = ShownMisuse(m_record);
    findChild<QLabel*>(QString::number(m_ids.status))->setVisible(m_record.count == 0);
    SetValue(this, m_ids.first[1], Hours(m_record.firstHours));
    SetValue(this, m_ids.last[1], Hours(m_record.lastHours));
    SetValue(this, m_ids.count[1], QString::number(m_record.count));
    for (int bit = 0; bit < kMisuseConditionCount; ++bit) {
        // Bit i of conditions checks box i. For example, 0x05 checks the boxes for bits 0 and 2.
        m_conditions[static_cast<std::size_t>(bit)]->setChecked((m_record.conditions >> bit & 1) != 0);
    }
}

void CMisusePage::OnConditionClicked(int bit) {
    // Sets the box back to the record's bit, undoing the click.
    m_conditions[static_cast<std::size_t>(bit)]->setChecked((m_record.conditions >> bit & 1) != 0);
}

CMU1Page::CMU1Page(QWidget* parent) : CMisusePage(kMU1Ids, parent) {
    setObjectName("CMU1Page");
}

CMU2Page::CMU2Page(QWidget* parent) : CMisusePage(kMU2Ids, parent) {
    setObjectName("CMU2Page");
    // The angle row goes into grid row 3, below the three base rows, with its unit label in column
    // 2.
    AddRow(m_rows, 3, {kAngleLabel, kAngleValue});
    m_rows->addWidget(NewControl<QLabel>(this, kAngleUnit), 3, 2);
    // After a commit, the editor reapplies the texts, re-enables any boxes disabled during editing
    // and redraws the data.
    m_labelEditor = new CLabelEditor(this, 0, [this] {
        SetTexts();
        for (QCheckBox* box : m_conditions) {
            box->setEnabled(true);
        }
        ShowData();
    });
    const std::pair<int, UINT> labels[] = {{kMU2Ids.first[0], kTextFirst},
                                           {kMU2Ids.last[0], kTextLast},
                                           {kMU2Ids.count[0], kTextCount},
                                           {kAngleLabel, kTextLastAngle},
                                           {kAngleUnit, kTextDegrees},
                                           {kMU2Ids.group, kTextMisuse},
                                           {kMU2Ids.conditionsGroup, kTextConditions}};
    // These labels become editable by clicking on them. The condition boxes are registered as
    // buttons that edit their own text.
    for (const auto& [id, text] : labels) {
        m_labelEditor->RegisterLabel(findChild<QWidget*>(QString::number(id)), text);
    }
    for (int bit = 0; bit < kMisuseConditionCount; ++bit) {
        m_labelEditor->RegisterButton(m_conditions[static_cast<std::size_t>(bit)],
                                      kTextFirstCondition + static_cast<UINT>(bit));
    }
}

void CMU2Page::SetTexts() {
    CMisusePage::SetTexts();
    SetLabel(kAngleLabel, kTextLastAngle);
    SetLabel(kAngleUnit, kTextDegrees);
}

void CMU2Page::ShowData() {
    CMisusePage::ShowData();
    // Runs after the base has normalised the record, so the angle also shows 0 when the count is
    // 0.
    SetValue(this, kAngleValue, QString::number(m_record.lastBendingAngle));
}

// In the language-generation mode the indicator's text is being edited: it rests until the commit.
void CMU2Page::OnConditionClicked(int bit) {
    if (m_labelEditor->IsActive()) {
        // While an edit is active, the box is disabled instead of reverted. The commit callback
        // re-enables it and ShowData sets its state again.
        m_conditions[static_cast<std::size_t>(bit)]->setEnabled(false);
        return;
    }
    CMisusePage::OnConditionClicked(bit);
}

CMisuseSheet::CMisuseSheet(const QString& caption, QWidget* parent, int selectPage) : CDialogBase(parent) {
    setObjectName("CMisuseSheet");
    setWindowTitle(caption);
    m_tabs = new CMultiRowTabWidget(this);
    // In the edit mode page 1 is not created and m_page1 stays null; every use below checks for
    // this.
    if (!g_LanguageEditMode) {
        m_page1 = new CMU1Page(m_tabs);
        m_tabs->addTab(m_page1, QString());
    }
    m_page2 = new CMU2Page(m_tabs);
    m_tabs->addTab(m_page2, QString());
    // Keeps selectPage within the existing tabs: with only page 2 present, a selectPage of 1
    // becomes 0.
    m_tabs->setCurrentIndex(std::clamp(selectPage, 0, m_tabs->count() - 1));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kOkLeftMargin, 0, 0, 0);
    row->setSpacing(kButtonGap);
    QPushButton* ok = NewButton(this, kButtonOk, "OK");
    m_reread = NewButton(this, IDC_MISUSE_REREAD, "Re-read");
    m_delete = NewButton(this, IDC_MISUSE_DELETE, "Delete");
    for (QPushButton* button : {ok, m_reread, m_delete}) {
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    // OK goes through QDialog::accept.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_reread, &QPushButton::clicked, this, &CMisuseSheet::OnRereadMisuseData);
    connect(m_delete, &QPushButton::clicked, this, &CMisuseSheet::OnDeleteMisuseData);
    // Link replies and posted messages for this handle reach OnMessage until the destructor
    // unregisters it.
    m_hWnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
}

CMisuseSheet::~CMisuseSheet() {
    UnregisterWindow(m_hWnd);
    // Cancels any transfer still running, so that no reply is aimed at a handle that has been
    // unregistered.
    if (!g_LanguageEditMode && g_pComm != nullptr) {
        g_pComm->CancelTransfer();
    }
}

bool CMisuseSheet::OnInitDialog() {
    for (const ButtonTip& tip : kTips) {
        findChild<QPushButton*>(QString::number(tip.id))->setToolTip(LoadQText(tip.text));
    }
    // Re-read and Delete stay disabled until the second record has arrived.
    EnableButtons(false);
    for (CMisusePage* page : {static_cast<CMisusePage*>(m_page1), static_cast<CMisusePage*>(m_page2)}) {
        if (page != nullptr) {
            page->OnInitDialog();
        }
    }
    if (!g_LanguageEditMode) {
        // Posted rather than called, so the first read starts from the event loop after the
        // opening has finished. In the edit mode nothing is read.
        PostMessage(m_hWnd, WM_FETCH_DATA, 0, 0);
    }
    return true;
}

void CMisuseSheet::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_FETCH_DATA:
        OnFetchMisuseData();
        break;
    case WM_MISUSE1_RECEIVED:
        OnMisuseData1Received();
        break;
    case WM_MISUSE2_RECEIVED:
        OnMisuseData2Received();
        break;
    case WM_LINK_ERROR:
    // Both link failures end the sheet in the same way.
    case WM_COMM_NO_RESPONSE:
        OnLinkError();
        break;
    case WM_MISUSE_CLEARED:
        OnMisuseDataCleared();
        break;
    default:
        break;
    }
}

BOOL CMisuseSheet::ControllerReady() {
    // A refusal shows its text and rejects the sheet, so every caller must stop when this returns
    // FALSE.
    if (const std::optional<UINT> refusal = ControllerRefusal()) {
        ShowTextMessage(*refusal);
        done(Rejected);
        return FALSE;
    }
    return TRUE;
}

void CMisuseSheet::OnFetchMisuseData() {
    if (!ControllerReady()) {
        return;
    }
    g_pComm->BuildReadMisuseData1();
    g_pComm->StartTransfer(m_hWnd, WM_MISUSE1_RECEIVED);
}

std::vector<BYTE> CMisuseSheet::CopyAnswer() {
    return g_pComm->GetReceivedData().data;
}

void CMisuseSheet::OnMisuseData1Received() {
    // Decoded without the angle and stored even when page 1 is absent, so the chain still goes on
    // to the second read.
    m_maximumAngle = DecodeMisuseAnswer(CopyAnswer(), false);
    if (m_page1 != nullptr) {
        m_page1->SetData(&m_maximumAngle);
    }
    // Checked again before the second read, since the link can drop between the two reads.
    if (!ControllerReady()) {
        return;
    }
    g_pComm->BuildReadMisuseData2();
    g_pComm->StartTransfer(m_hWnd, WM_MISUSE2_RECEIVED);
}

void CMisuseSheet::OnMisuseData2Received() {
    m_emergencyRelease = DecodeMisuseAnswer(CopyAnswer(), true);
    m_page2->SetData(&m_emergencyRelease);
    // Enabled only here, once both records have been shown.
    EnableButtons(true);
}

void CMisuseSheet::OnLinkError() {
    // m_ending makes sure a second error, for example a no-response after a link error, neither
    // shows another message nor calls done again.
    if (m_ending) {
        return;
    }
    m_ending = true;
    Ui().MessageBox(kTextFetchFailed);
    done(Rejected);
}

void CMisuseSheet::OnDeleteMisuseData() {
    // No is the default, and any answer other than Yes leaves the records untouched.
    if (Ui().MessageBox(LoadQText(kTextDeleteAll).toStdString(), MsgButtons::YesNoDefaultNo,
                        MsgIcon::Question) != MsgAnswer::Yes) {
        return;
    }
    g_pComm->BuildClearMisuseData();
    g_pComm->StartTransfer(m_hWnd, WM_MISUSE_CLEARED);
    // Disabled until the clear is answered and the fetch that follows has brought in both records
    // again.
    EnableButtons(false);
}

void CMisuseSheet::OnMisuseDataCleared() {
    // The clear reply's content is ignored; it is fetched and then both records are read again
    // from the start.
    g_pComm->GetReceivedData();
    PostMessage(m_hWnd, WM_FETCH_DATA, 0, 0);
}

void CMisuseSheet::OnRereadMisuseData() {
    // While the link is busy the click is ignored, so a re-read never overlaps a running transfer.
    if (!g_pComm->IsBusy()) {
        PostMessage(m_hWnd, WM_FETCH_DATA, 0, 0);
    }
}

void CMisuseSheet::EnableButtons(bool enable) {
    m_reread->setEnabled(enable);
    m_delete->setEnabled(enable);
}

int RunMisuseSheet(QWidget* parent) {
    CMisuseSheet sheet(LoadQText(kTextCaption), parent, 0);
    return sheet.exec();
}
