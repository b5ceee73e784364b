/*
 * Shows the KELM parameter set as rows of a four-column list, filled from BuildKelmListRows, with
 * the image's two checksums from g_ParamDatabase under it. The button row is built from kButtons:
 * each button calls its member handler, and those marked for transfer are switched off between
 * BeginTransfer and the end of the transfer or a link failure. Reads and writes go through
 * m_transfer, whose callbacks refill the list when a transfer succeeds. Link messages reach
 * OnMessage through the handle registered in the constructor. A double click is handed on, queued,
 * to OnListDoubleClick, which opens the edit dialog of the parameter's kind.
 */
#include "KelmParameterDlg.h"

#include "CommunicationClass.h"
#include "DialogTexts.h"
#include "FileIo.h"
#include "Globals.h"
#include "KelmEditDlgs.h"
#include "KelmParamList.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "ParamFileCalls.h"
#include "PrintOutput.h"
#include "PrintTarget.h"
#include "TextServer.h"
#include "TransferSettingsDlg.h"
#include "UiServices.h"
#include "WaitCursor.h"
#include "WindowHandle.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr char kCaption[] = "KELM Parameter";
constexpr UINT kCaptionText = 13031;          // "Parameter KELM", language-generation mode
constexpr UINT kSumText = 13029;              // "Checksum including angle initialisation values:"
constexpr UINT kSumWithoutAnglesText = 13030; // "Checksum exclding angle initialisation values:"
constexpr UINT kLinkNotRunningText = 10010;
constexpr UINT kLinkFailedText = 10012;
constexpr UINT kNoApplicationText = 10071;
constexpr UINT kSelectFirstText = 10108;  // "Please select parameter first!"
constexpr UINT kEncodeText = 10095;       // "Encode the parameter file?"
constexpr UINT kUnpackFailedText = 10035; // "Error code: 25 ... Error while loading a telegramm ..."
constexpr UINT kNotWrittenText = 10100;   // "Unable to transfer the requested parameters to the MOR! ..."
constexpr char kPackFailedText[] = "Unable to initialize send data! Unable to transfer parameters!";

constexpr int kListId = 1935;
constexpr int kPackBufferSize = 256;
constexpr int kListMinimumWidth = 640;
constexpr int kListMinimumHeight = 420;

constexpr char kParameterFileFilter[] = "Parameter files (*.par)";
constexpr char kParameterFileExtension[] = "PAR";

struct Column {
    UINT headerText;
    int twelfths;
};
// Header text id and share of the list's width, in twelfths; 6+2+2+2 makes kWidthParts, so at the
// 640 minimum the columns start at 320, 106, 106 and 106 pixels (integer division).
constexpr Column kColumns[] = {{13025, 6}, {13026, 2}, {13027, 2}, {13028, 2}};
constexpr int kWidthParts = 12;

// The button row: number, caption (the name of its pictures) and what the picture says.
struct ListButton {
    int id;
    const char* caption;
    const char* picture;
    // Called through a lambda in the constructor that captures this pointer by value.
    void (CKelmParameterDlg::*command)();
    // Print and Transfer settings are false, so they stay usable while a read or write runs.
    bool transfer; // off while a transfer runs
};
constexpr ListButton kButtons[] = {
    {4, "READPA", "Read from KELM", &CKelmParameterDlg::OnReadFromController, true},
    {5, "WRITEPA", "Write to KELM", &CKelmParameterDlg::OnWriteToController, true},
    {22989, "READP", "Load file", &CKelmParameterDlg::OnLoadParameterFile, true},
    {22990, "WRITEP", "Save file", &CKelmParameterDlg::OnSaveParameterFile, true},
    {22987, "PRINT", "Print", &CKelmParameterDlg::OnPrint, false},
    {8, "TOPT", "Transfer settings", &CKelmParameterDlg::OnTransferSettings, false},
};

FileDialogRequest ParameterFileRequest() {
    FileDialogRequest request;
    request.filter = kParameterFileFilter;
    request.extension = kParameterFileExtension;
    return request;
}

// Widens each column to its longest text (at least its share of the list) and the list to its columns.
void FitColumns(QTreeWidget* list) {
    int total = 0;
    for (int i = 0; i < list->columnCount(); ++i) {
        // The share is the width InitColumns gave the column; resizing to contents can shrink it,
        // so the larger of the two is kept.
        const int share = list->columnWidth(i);
        list->resizeColumnToContents(i);
        list->setColumnWidth(i, std::max(share, list->columnWidth(i)));
        total += list->columnWidth(i);
    }
    // Both frame borders and the vertical scroll bar's width are added so the widened columns fit
    // inside the list's minimum width.
    const int frame = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(std::max(kListMinimumWidth, total + frame));
}

} // namespace

CKelmParameterDlg::CKelmParameterDlg(QWidget* parent)
    : CDialogBase(parent), m_list(NewControl<QTreeWidget>(this, kListId)),
      m_sum(NewControl<QLabel>(this, 1954)), m_sumWithoutAngles(NewControl<QLabel>(this, 1955)) {
    setObjectName("CKelmParameterDlg");
    setWindowTitle(kCaption);
    // The handle must exist before SetOwner, because m_transfer is given m_hWnd as its owner.
    m_hWnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
    m_transfer.SetOwner(m_hWnd);

    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMinimumSize(kListMinimumWidth, kListMinimumHeight);
    // The filter sits on the viewport because that is the widget that receives the mouse double
    // click.
    m_list->viewport()->installEventFilter(this);

    auto* sumLabel = NewControl<QLabel>(this, 1952);
    auto* sumWithoutAnglesLabel = NewControl<QLabel>(this, 1953);
    // Pairs each caption label with its text id; OnInitDialog and ApplyTexts both read this table.
    m_labels = {{sumLabel, kSumText}, {sumWithoutAnglesLabel, kSumWithoutAnglesText}};
    auto* sums = new QGridLayout;
    sums->addWidget(sumLabel, 0, 0);
    sums->addWidget(m_sum, 0, 1);
    sums->addWidget(sumWithoutAnglesLabel, 1, 0);
    sums->addWidget(m_sumWithoutAngles, 1, 1);
    // The empty third column takes the spare width, so the captions and checksum values stay
    // packed to the left.
    sums->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = NewButton(this, kButtonOk, "OK");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    for (const ListButton& entry : kButtons) {
        QPushButton* button = NewButton(this, entry.id, entry.picture);
        button->setAccessibleName(entry.caption);
        connect(button, &QPushButton::clicked, this, [this, command = entry.command] { (this->*command)(); });
        buttons->addWidget(button);
        if (entry.transfer) {
            m_transferButtons.push_back(button);
        }
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(sums);
    layout->addLayout(buttons);

    // The label editor calls ApplyTexts back to put the texts onto the labels again.
    m_labelEditor = new CLabelEditor(this, kCaptionText, [this] { ApplyTexts(); });
}

void CKelmParameterDlg::ApplyTexts() {
    ::ApplyTexts(this, kCaptionText, m_labels);
}

bool CKelmParameterDlg::OnInitDialog() {
    for (const LabelText& label : m_labels) {
        static_cast<QLabel*>(label.control)->setText(LoadQText(label.textId));
    }
    // In language-edit mode only the captions are registered for editing; the link checks, the
    // columns and the list fill are all skipped.
    if (g_LanguageEditMode) {
        for (const LabelText& label : m_labels) {
            m_labelEditor->RegisterLabel(label.control, label.textId);
        }
        return true;
    }
    // Without a link or without the controller application the message is shown and false is
    // returned before the columns and rows are built.
    if (g_pComm == nullptr || !g_pComm->IsConnected()) {
        ShowTextMessage(kLinkNotRunningText);
        return false;
    }
    if (!g_ControllerAppPresent) {
        ShowTextMessage(kNoApplicationText);
        return false;
    }
    InitColumns();
    FillList();
    return true;
}

BOOL CKelmParameterDlg::InitColumns() {
    // The list is found by its object name, the decimal form of kListId.
    auto* list = findChild<QTreeWidget*>(QString::number(kListId));
    if (list == nullptr) {
        return FALSE;
    }
    QStringList headers;
    for (const Column& column : kColumns) {
        headers << LoadQText(column.headerText);
    }
    list->setColumnCount(static_cast<int>(std::size(kColumns)));
    list->setHeaderLabels(headers);
    // Before the dialog is shown the viewport can be narrower than it will be, so the minimum
    // width is the floor; at 640 the first column gets 640*6/12 = 320.
    const int width = std::max(list->viewport()->width(), list->minimumWidth());
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        list->setColumnWidth(i, width * kColumns[i].twelfths / kWidthParts);
    }
    return TRUE;
}

BOOL CKelmParameterDlg::FillList() {
    // The index of the current row is kept so the same row can be selected again after the refill;
    // with no current row it is -1.
    const int mark = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    m_list->clear();
    const KelmListRows fill = BuildKelmListRows(g_KelmVersion);
    for (const KelmListRow& row : fill.rows) {
        const QStringList columns{QString::fromStdString(row.name), QString::fromStdString(row.value),
                                  QString::fromStdString(row.unit), QString::fromStdString(row.range)};
        m_list->addTopLevelItem(new QTreeWidgetItem(columns));
    }
    FitColumns(m_list);
    // An incomplete fill stops before the checksums and the selection are set, so the checksum
    // labels keep their earlier texts.
    if (!fill.complete) {
        return FALSE;
    }
    m_sum->setText(QString::fromStdString(FormatChecksum(g_ParamDatabase.GetImageSum())));
    m_sumWithoutAngles->setText(
        QString::fromStdString(FormatChecksum(g_ParamDatabase.GetImageSumWithoutAngles())));
    // topLevelItem gives null for -1 or for an index past the new rows, and then no row is
    // selected.
    if (QTreeWidgetItem* item = m_list->topLevelItem(mark)) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    }
    return TRUE;
}

void CKelmParameterDlg::SetTransferRunning(bool running) {
    for (QPushButton* button : m_transferButtons) {
        button->setEnabled(!running);
    }
}

// A link that is up again has not been lost yet.
void CKelmParameterDlg::BeginTransfer() {
    if (g_pComm != nullptr && g_pComm->IsConnected()) {
        m_linkLossTold = false;
    }
    // The transfer buttons stay off until OnTransferEnded or OnLinkFailure turns them on again.
    SetTransferRunning(true);
}

void CKelmParameterDlg::done(int result) {
    m_transfer.Cancel();
    // The buttons are turned on again before the base class closes the dialog.
    SetTransferRunning(false);
    CDialogBase::done(result);
}

void CKelmParameterDlg::OnReadFromController() {
    BeginTransfer();
    // A failed read reports kUnpackFailedText; a transfer that never started reports the link text
    // instead (see OnTransferEnded).
    m_transfer.ReadKelmImage([this](TransferResult result) { OnTransferEnded(result, kUnpackFailedText); });
}

void CKelmParameterDlg::OnWriteToController() {
    // The buffer starts zeroed; PackKelmParameters fills it and stores the used length, and the
    // angle initialisation values are packed only when g_IncludeAngleInit is set.
    BYTE image[kPackBufferSize] = {};
    int length = 0;
    std::vector<std::string> messages;
    const BOOL packed = g_ParamDatabase.PackKelmParameters(image, kPackBufferSize, &length, &messages,
                                                           g_KelmVersion, g_IncludeAngleInit);
    // Every message from the packer is shown in its own error box, whether or not packing
    // succeeded.
    for (const std::string& message : messages) {
        Ui().MessageBox(message, MsgButtons::Ok, MsgIcon::Error);
    }
    // A failed pack returns before BeginTransfer, so the buttons stay enabled and nothing is sent.
    if (!packed) {
        Ui().MessageBox(kPackFailedText);
        return;
    }
    BeginTransfer();
    m_transfer.WriteKelmImage(image, length,
                              [this](TransferResult result) { OnTransferEnded(result, kNotWrittenText); });
}

void CKelmParameterDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    // Both messages lead to OnLinkFailure, which tells the user only once per loss of the link.
    if (msg == WM_LINK_TERMINATED || msg == WM_LINK_ERROR) {
        OnLinkFailure();
    }
}

// The list is filled again after a read or write; one that failed is told and changes nothing.
void CKelmParameterDlg::OnTransferEnded(TransferResult result, UINT failureText) {
    SetTransferRunning(false);
    if (result != TransferResult::Done) {
        // Example: a write that ends with a result other than Done or NotStarted shows
        // kNotWrittenText; NotStarted shows kLinkNotRunningText for either direction.
        ShowTextMessage(result == TransferResult::NotStarted ? kLinkNotRunningText : failureText);
        return;
    }
    const WaitCursor wait;
    FillList();
}

// The link reports its loss twice (terminated, then the error), during a transfer of the list or
// while the list is idle after one: the user is told once.
void CKelmParameterDlg::OnLinkFailure() {
    SetTransferRunning(false);
    // exchange gives back the earlier flag: the first report finds false and shows the message,
    // the second finds true and returns; only BeginTransfer on a live link clears it.
    if (std::exchange(m_linkLossTold, true)) {
        return;
    }
    ShowTextMessage(kLinkFailedText);
}

void CKelmParameterDlg::OnSaveParameterFile() {
    const std::optional<std::string> path = Ui().SaveFileName(ParameterFileRequest());
    if (!path) {
        return;
    }
    // The question defaults to No, so the file is scrambled only when the user answers Yes.
    const BOOL scramble = Ui().MessageBox(g_pTextServer->LoadText(kEncodeText), MsgButtons::YesNoDefaultNo,
                                          MsgIcon::Question) == MsgAnswer::Yes;
    std::optional<ParameterFileMessage> message;
    {
        const WaitCursor wait;
        g_ParamDatabase.SaveParameterFile(*path, scramble, CurrentParameterFileOptions(), &message);
    }
    ShowParameterFileMessage(message);
}

void CKelmParameterDlg::OnLoadParameterFile() {
    const std::optional<std::string> path = Ui().OpenFileName(ParameterFileRequest());
    if (!path) {
        return;
    }
    BOOL loaded = FALSE;
    std::optional<ParameterFileMessage> message;
    {
        const WaitCursor wait;
        loaded = g_ParamDatabase.LoadParameterFile(*path, g_DeviceFamily, &message);
    }
    ShowParameterFileMessage(message);
    // A load that fails closes the dialog through accept instead of refilling it.
    if (loaded) {
        FillList();
    } else {
        accept();
    }
}

void CKelmParameterDlg::OnPrint() {
    const std::optional<PrintTarget> target = ChoosePrintTarget(nullptr, m_header);
    if (!target) {
        return;
    }
    const WaitCursor wait;
    // Nothing comes back when a parameter has no display information; then no output is written
    // and no message is shown.
    const std::optional<std::string> text = BuildKelmPrintout(m_header, g_KelmVersion);
    if (!text) {
        return;
    }
    // A target with a path writes the printout into that file; otherwise it goes to the chosen
    // printer.
    if (target->path) {
        if (const std::error_code error = WritePrintFile(*target->path, *text)) {
            Ui().MessageBox(FileErrorText(*target->path, error), MsgButtons::Ok, MsgIcon::Error);
        }
        return;
    }
    if (const PrintResult printed = PrintTextStream(*target->printer, *text); !printed) {
        Ui().MessageBox(PrintFailureText(*target->printer, printed.fileError), MsgButtons::Ok, MsgIcon::Error);
    }
}

void CKelmParameterDlg::OnTransferSettings() {
    CTransferSettingsDlg dialog(this);
    dialog.exec();
}

void CKelmParameterDlg::OnListDoubleClick() {
    // The list allows a single selection, so the first selected item is the only one.
    QTreeWidgetItem* selected = m_list->selectedItems().isEmpty() ? nullptr : m_list->selectedItems().first();
    if (selected == nullptr) {
        ShowTextMessage(kSelectFirstText);
        return;
    }
    const std::string name = selected->text(0).toStdString();
    // Empty rows stand before headings; heading names are turned away by KelmKeyOfName, which
    // gives 0 for them.
    if (name.empty()) {
        return;
    }
    const int key = KelmKeyOfName(name, g_KelmVersion);
    if (key == 0) {
        return;
    }
    int result = QDialog::Rejected;
    // Each parameter kind opens its own edit dialog; the list is refilled only when that dialog is
    // accepted.
    switch (KelmEditKindOf(key)) {
    case KelmEditKind::Bits:
        result = CChangeParamBitsDlg(this, key).exec();
        break;
    case KelmEditKind::Choice:
        result = CChangeParamChoiceDlg(this, key).exec();
        break;
    case KelmEditKind::Value:
        result = CChangeParamDlg(this, key).exec();
        break;
    }
    if (result == QDialog::Accepted) {
        FillList();
    }
}

bool CKelmParameterDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Reported once the list has selected the row under the click, as a list view does.
        QMetaObject::invokeMethod(this, &CKelmParameterDlg::OnListDoubleClick, Qt::QueuedConnection);
        // Returning false lets the list handle the double click too, so it selects the row before
        // the queued call reads the selection.
        return false;
    }
    return CDialogBase::eventFilter(watched, event);
}

int RunKelmParameterList(QWidget* parent) {
    CKelmParameterDlg dialog(parent);
    return dialog.exec();
}
