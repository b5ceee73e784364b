/*
 * A modal dialog that shows one page per available factory as a tab over a stacked widget, with OK
 * and transfer buttons below. Reading from the controller is a posted-message loop:
 * WM_PARAM_READ_NEXT asks the database for the next block, the transfer reads it, and its callback
 * posts the message again until block 0, after which the pages reload. Writing validates and
 * stores every page in kValidationOrder, collects the changed blocks and clears each block's
 * changed mark as its write completes. m_reading and m_writing decide how a link error ends,
 * m_ended stops message handling once the sheet has closed, and m_waitCursor keeps the wait cursor
 * from being begun twice.
 */
#include "ParamSheet.h"

#include "CommunicationClass.h"
#include "DialogBase.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "MultiRowTabBar.h"
#include "ParamDatabase.h"
#include "ParamPage.h"
#include "ProgressDlg.h"
#include "TextServer.h"
#include "TransferSettingsDlg.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr UINT kCaptionText = 10631;
constexpr UINT kReadingText = 10078;
constexpr UINT kWritingText = 10079;
constexpr UINT kNotConnectedText = 10010;
constexpr UINT kTelegramErrorText = 10035;
constexpr UINT kRecordsetErrorText = 10060;
constexpr UINT kNoApplicationText = 10071;
constexpr UINT kPageNotStoredText = 10075;
constexpr UINT kOnlyChangedText = 10076;
constexpr UINT kNothingChangedText = 10077;
constexpr UINT kLinkTerminatedText = 10089;
constexpr UINT kReadRefusedText = 10090;
constexpr UINT kWriteRefusedText = 10100;
constexpr char kPackFailedText[] = "Error compacting data for transmission!";
constexpr char kBadAcknowledgementText[] = "Invalid data received!";
constexpr char kBlocksSkippedText[] =
    "%i parameter blocks hold no values read from the MOR, loaded from a file or entered, and are not "
    "transferred!";

constexpr int kProgressDuration = 2500;
constexpr int kProgressDone = 100;
constexpr int kButtonLeftMargin = 20;
constexpr int kButtonSpacing = 8;

struct SheetButton {
    int id;
    const char* stem;
    bool editModeOnly;
    bool transfer;
    UINT tooltip; // 0: none
    QStyle::StandardPixmap picture;
    void (CParamSheet::*command)();
};
constexpr SheetButton kButtons[] = {
    {kIdReadFromController, "READPA", false, true, 10261, QStyle::SP_ArrowDown,
     &CParamSheet::OnReadFromController},
    {kIdWriteToController, "WRITEPA", true, true, 10262, QStyle::SP_ArrowUp,
     &CParamSheet::OnWriteToController},
    {kIdLoadFile, "READP", true, true, 10257, QStyle::SP_DialogOpenButton, &CParamSheet::OnLoadParameterFile},
    {kIdSaveFile, "WRITEP", false, true, 10258, QStyle::SP_DialogSaveButton,
     &CParamSheet::OnSaveParameterFile},
    {kIdPrint, "PRINT", false, false, 10259, QStyle::SP_FileDialogContentsView, &CParamSheet::OnPrint},
    {kIdTransferSettings, "TOPT", false, false, 0, QStyle::SP_FileDialogDetailedView,
     &CParamSheet::OnTransferSettings},
};
constexpr UINT kOkTooltip = 10250;

struct MessageMapEntry {
    UINT msg;
    void (CParamSheet::*handler)(WPARAM, LPARAM);
};

std::string Text(UINT id) {
    return g_pTextServer->LoadText(id);
}

bool LinkUp() {
    return g_pComm && g_pComm->IsConnected();
}

} // namespace

CParamSheet::CParamSheet(const QString& caption, QWidget* parent, UINT selectPage, char editMode,
                         HWND parentWindow)
    : QDialog(parent), m_editMode(editMode), m_selectPage(selectPage), m_parentWindow(parentWindow),
      m_tabBar(new CMultiRowTabBar(this)), m_stack(new QStackedWidget(this)) {
    setObjectName("CParamSheet");
    setWindowTitle(caption);
    g_TransferAll = FALSE;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabBar);
    layout->addWidget(m_stack);
    CreatePages();
    // The pages are added before currentChanged is connected, so the tab bar selecting its first
    // new tab does not reach OnTabChanged during construction.
    connect(m_tabBar, &QTabBar::currentChanged, this, &CParamSheet::OnTabChanged);
    // Posted messages for this handle go to OnMessage; the transfer object is given the handle as
    // its owner, so it must exist first.
    m_hwnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
    m_transfer.SetOwner(m_hwnd);
}

// Outside the language-generation mode a running transfer is cancelled on both the transfer object
// and the link before the handle is unregistered; the wait cursor is ended only if this sheet
// began it.
CParamSheet::~CParamSheet() {
    if (!g_LanguageEditMode && g_pComm) {
        m_transfer.Cancel();
        g_pComm->CancelTransfer();
    }
    EndWaitCursor();
    UnregisterWindow(m_hwnd);
}

// A page without a factory gets no tab, so tab indexes (m_tabs) and page slots (m_pages, by Index)
// can differ: with the second page missing, the third page sits in tab 1.
void CParamSheet::CreatePages() {
    for (const SheetPageInfo& info : kSheetPages) {
        const PageFactory factory = GetPageFactory(info.page);
        if (!factory) {
            continue;
        }
        CParamPage* page = factory();
        m_pages[Index(info.page)] = page;
        m_tabs.push_back(info.page);
        m_tabBar->addTab(page->Title());
        m_stack->addWidget(page);
    }
}

CParamPage* CParamSheet::ActivePage() const {
    // A negative m_currentTab means no page has been activated yet, and gives no page.
    return m_currentTab < 0 ? nullptr : Page(m_tabs[static_cast<std::size_t>(m_currentTab)]);
}

// m_switchingTab marks index changes the sheet makes itself, which must not run a second
// Deactivate. When the shown page refuses to be left, the tab bar is set back to its tab and the
// new page is never activated.
void CParamSheet::OnTabChanged(int index) {
    if (m_switchingTab || index < 0) {
        return;
    }
    if (CParamPage* current = ActivePage(); current && !current->Deactivate()) {
        m_switchingTab = true;
        m_tabBar->setCurrentIndex(m_currentTab);
        m_switchingTab = false;
        return;
    }
    SetActivePage(m_tabs[static_cast<std::size_t>(index)]);
}

// The tab bar is moved under the guard so OnTabChanged ignores it; then the index is recorded, the
// page activated and shown, so ActivePage returns this page from here on.
void CParamSheet::SetActivePage(SheetPage page) {
    const auto tab = std::find(m_tabs.begin(), m_tabs.end(), page);
    if (tab == m_tabs.end()) {
        return;
    }
    const int index = static_cast<int>(tab - m_tabs.begin());
    m_switchingTab = true;
    m_tabBar->setCurrentIndex(index);
    m_switchingTab = false;
    m_currentTab = index;
    Page(page)->Activate();
    m_stack->setCurrentIndex(index);
}

// OnInitDialog can end the sheet before the event loop starts, e.g. when the link terminates while
// the modal progress display runs; the result set by EndSheet is then returned without showing the
// dialog.
int CParamSheet::exec() {
    OnInitDialog();
    if (m_ended) {
        return result();
    }
    return QDialog::exec();
}

// Buttons marked editModeOnly appear only in kEditModeChange. Transfer buttons are kept in
// m_transferButtons so a transfer can disable them. Each button takes OK's size hint as its
// minimum, and the row is added to the constructor's vertical layout below the tab stack.
void CParamSheet::CreateButtons() {
    auto* row = new QHBoxLayout;
    row->setSpacing(kButtonSpacing);
    row->addSpacing(kButtonLeftMargin);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName(QString::number(kButtonOk));
    ok->setAutoDefault(false);
    ok->setToolTip(QString::fromStdString(Text(kOkTooltip)));
    connect(ok, &QPushButton::clicked, this, &CParamSheet::OnOK);
    row->addWidget(ok);
    for (const SheetButton& spec : kButtons) {
        if (spec.editModeOnly && m_editMode != kEditModeChange) {
            continue;
        }
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(spec.id));
        button->setAccessibleName(spec.stem);
        button->setIcon(style()->standardIcon(spec.picture));
        button->setAutoDefault(false);
        button->setMinimumSize(ok->sizeHint());
        if (spec.tooltip != 0) {
            button->setToolTip(QString::fromStdString(Text(spec.tooltip)));
        }
        connect(button, &QPushButton::clicked, this, spec.command);
        row->addWidget(button);
        if (spec.transfer) {
            m_transferButtons.push_back(button);
        }
    }
    row->addStretch();
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

BOOL CParamSheet::OnInitDialog() {
    if (!m_tabs.empty()) {
        // m_selectPage is clamped to the last tab: 9 with four tabs selects tab 3.
        SetActivePage(m_tabs[std::min<std::size_t>(m_selectPage, m_tabs.size() - 1)]);
    }
    CreateButtons();
    if (g_LanguageEditMode) {
        EnableTransferButtons(false);
        return TRUE;
    }
    // The first WM_PARAM_READ_NEXT is posted before the modal progress display starts, and that
    // display's loop handles it. Without a link or controller application, the values come from a
    // parameter file instead.
    if (LinkUp() && g_ControllerAppPresent) {
        m_reading = true;
        PostMessage(m_hwnd, WM_PARAM_READ_NEXT, 0, 0);
        if (!g_ParamDatabase.AreParametersRead()) {
            g_ParamDatabase.BeginBlockTransfer();
        }
        RunTransferDisplay(kReadingText);
    } else {
        OnLoadParameterFile();
        EnableTransferButtons(true);
    }
    return TRUE;
}

void CParamSheet::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // After EndSheet no message is handled; messages missing from the table are ignored.
    if (m_ended) {
        return;
    }
    static constexpr MessageMapEntry kMessageMap[] = {
        {WM_PARAM_READ_NEXT, &CParamSheet::OnRequestNextBlock},
        {WM_LINK_TERMINATED, &CParamSheet::OnLinkTerminated},
        {WM_LINK_ERROR, &CParamSheet::OnTransferRejected},
    };
    for (const MessageMapEntry& entry : kMessageMap) {
        if (entry.msg == msg) {
            (this->*entry.handler)(wParam, lParam);
        }
    }
}

void CParamSheet::keyPressEvent(QKeyEvent* event) {
    if (!IgnoreEscapeAndEnter(event)) {
        QDialog::keyPressEvent(event);
    }
}

void CParamSheet::EnableTransferButtons(bool enable) {
    for (QPushButton* button : m_transferButtons) {
        button->setEnabled(enable);
    }
}

// The progress dialog's exec blocks here while its event loop runs the transfer's messages and
// callbacks; the wait cursor is begun only once until EndWaitCursor.
void CParamSheet::RunTransferDisplay(UINT textId) {
    EnableTransferButtons(false);
    if (!m_waitCursor) {
        Ui().BeginWaitCursor();
        m_waitCursor = true;
    }
    CProgressDlg progress(this, textId, kProgressDuration, FALSE);
    progress.exec();
}

void CParamSheet::EndWaitCursor() {
    if (m_waitCursor) {
        Ui().EndWaitCursor();
        m_waitCursor = false;
    }
}

// Moves the progress to 100, calls the link's GetReceivedData (its result unused), re-enables the
// transfer buttons and ends the wait cursor.
void CParamSheet::EndTransferDisplay() {
    CProgressDlg::PostPosition(kProgressDone);
    if (g_pComm) {
        g_pComm->GetReceivedData();
    }
    EnableTransferButtons(true);
    EndWaitCursor();
}

// EndWrite is also used to end a failed read: it ends the progress, re-enables the buttons and
// ends the wait cursor before the message box.
void CParamSheet::FailTransfer(const std::string& message) {
    EndWrite();
    Ui().MessageBox(message);
}

void CParamSheet::ReloadAllPages() {
    for (CParamPage* page : m_pages) {
        if (page) {
            // The call goes through the base's virtual ReloadValues, which a CParamPage overrides.
            static_cast<CParamPageBase*>(page)->ReloadValues();
        }
    }
}

void CParamSheet::PostPageLoad() {
    // Only the General page is sent WM_PAGE_LOAD.
    if (CParamPage* general = Page(SheetPage::General)) {
        PostMessage(general->Handle(), WM_PAGE_LOAD, 0, 0);
    }
}

void CParamSheet::EndSheet(int result) {
    m_ended = true;
    done(result);
}

void CParamSheet::OnReadFromController() {
    if (!LinkUp() || !g_ControllerAppPresent) {
        return;
    }
    g_ParamDatabase.StartBlockTransfer();
    m_reading = true;
    PostMessage(m_hwnd, WM_PARAM_READ_NEXT, 0, 0);
    RunTransferDisplay(kReadingText);
}

void CParamSheet::OnRequestNextBlock(WPARAM, LPARAM) {
    const std::int16_t block = g_ParamDatabase.NextBlockToRead();
    // Block 0 ends the loop: progress to 100, the General page loaded, every page re-read and the
    // buttons and cursor restored.
    if (block == 0) {
        m_reading = false;
        CProgressDlg::PostPosition(kProgressDone);
        PostPageLoad();
        ReloadAllPages();
        EnableTransferButtons(true);
        EndWaitCursor();
        return;
    }
    // Only one block is requested at a time; the next request is posted from this read's callback.
    m_transfer.ReadBlock(static_cast<WORD>(block),
                         [this](TransferResult result, const std::vector<BYTE>&) { OnBlockRead(result); });
}

void CParamSheet::OnBlockRead(TransferResult result) {
    // A Done read moves the progress to the database's figure and requests the next block.
    if (result == TransferResult::Done) {
        CProgressDlg::PostPosition(g_ParamDatabase.GetTransferProgress());
        PostMessage(m_hwnd, WM_PARAM_READ_NEXT, 0, 0);
        return;
    }
    m_reading = false;
    // Any failure other than Refused only ends the display with a message, and the database is not
    // marked as read. A refused read keeps what was read so far: the partial read is ended, the
    // parameters are marked as read and the pages reload.
    if (result != TransferResult::Refused) {
        FailTransfer(Text(kTelegramErrorText));
        return;
    }
    EndTransferDisplay();
    Ui().MessageBox(Text(kReadRefusedText));
    g_ParamDatabase.EndPartialRead();
    g_ParamDatabase.SetParametersRead(TRUE);
    PostPageLoad();
    ReloadAllPages();
}

// Pages are checked and stored one after another, so pages before a failing one stay stored. The
// first page that fails is shown; a refused check has already beeped and focused its edit, while a
// failed store also shows message 10075. The wait cursor is ended on every path.
BOOL CParamSheet::ValidateAndStorePages() {
    Ui().BeginWaitCursor();
    BOOL stored = TRUE;
    for (SheetPage id : kValidationOrder) {
        CParamPage* page = Page(id);
        if (!page) {
            continue;
        }
        if (!page->ValidateAll()) {
            SetActivePage(id);
            stored = FALSE;
            break;
        }
        if (!page->StoreValues()) {
            SetActivePage(id);
            Ui().MessageBox(Text(kPageNotStoredText));
            stored = FALSE;
            break;
        }
    }
    Ui().EndWaitCursor();
    return stored;
}

// Changed marks stay until the controller acknowledged the block's write (or a read replaced it):
// values stored by OK, a save or a refused write are still sent by the next changed-only write.
BOOL CParamSheet::CollectBlocksToWrite() {
    m_transferList.clear();
    // Unless g_TransferAll is set, the user must confirm a changed-only write; answering No writes
    // nothing.
    if (!g_TransferAll &&
        Ui().MessageBox(Text(kOnlyChangedText), MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) {
        return FALSE;
    }
    if (!ValidateAndStorePages()) {
        return FALSE;
    }
    // A failed collection or an empty list also cancels the link's transfer before the message.
    if (!g_ParamDatabase.StampAndCollectChanges(&m_transferList) || m_transferList.empty()) {
        g_pComm->CancelTransfer();
        Ui().MessageBox(Text(kRecordsetErrorText));
        return FALSE;
    }
    if (!g_TransferAll && m_transferList.size() == 1) {
        // Only the stamps' block: nothing the user changed.
        g_ParamDatabase.SetBlockChanged(m_transferList.front(), FALSE);
        g_pComm->CancelTransfer();
        Ui().MessageBox(Text(kNothingChangedText));
        return FALSE;
    }
    if (g_TransferAll) {
        SkipBlocksWithoutValues();
    }
    return TRUE;
}

void CParamSheet::SkipBlocksWithoutValues() {
    // std::erase_if returns how many blocks it removed. The buffer leaves 16 characters beyond the
    // template for the number that replaces "%i", e.g. 3 skipped blocks.
    const auto skipped =
        std::erase_if(m_transferList, [](int block) { return !g_ParamDatabase.HoldsBlockValues(block); });
    if (skipped > 0) {
        char text[sizeof kBlocksSkippedText + 16];
        std::snprintf(text, sizeof text, kBlocksSkippedText, static_cast<int>(skipped));
        Ui().MessageBox(text);
    }
}

void CParamSheet::OnWriteToController() {
    // The checks run in order: link, controller application, then collection, so nothing is
    // validated or stored without a link.
    if (!LinkUp()) {
        if (g_pComm) {
            g_pComm->CancelTransfer();
        }
        Ui().MessageBox(Text(kNotConnectedText));
        return;
    }
    if (!g_ControllerAppPresent) {
        Ui().MessageBox(Text(kNoApplicationText));
        return;
    }
    if (!CollectBlocksToWrite()) {
        return;
    }
    m_writing = TRUE;
    m_blocksWritten = 0;
    m_transfer.WriteBlocks(
        m_transferList, [this](int block) { OnBlockWritten(block); },
        [this](TransferResult result) { OnWriteFinished(result); });
    // The progress display is shown only if WriteBlocks left the transfer running; if it finished
    // at once, its callbacks have already ended the write.
    if (m_transfer.IsRunning()) {
        RunTransferDisplay(kWritingText);
    }
}

void CParamSheet::OnBlockWritten(int block) {
    // Each completed block loses its changed mark at once, so blocks left after a failure stay
    // marked. Progress uses integer division: 3 of 12 blocks gives 25.
    g_ParamDatabase.SetBlockChanged(block, FALSE);
    ++m_blocksWritten;
    CProgressDlg::PostPosition(static_cast<int>(m_blocksWritten * kProgressDone / m_transferList.size()));
}

void CParamSheet::OnWriteFinished(TransferResult result) {
    // The write is ended before any message; a Done write ends silently.
    EndWrite();
    switch (result) {
    case TransferResult::Done:
        return;
    case TransferResult::Refused:
        Ui().MessageBox(Text(kWriteRefusedText));
        return;
    case TransferResult::PackFailed:
        Ui().MessageBox(kPackFailedText);
        return;
    case TransferResult::WrongAnswer:
        Ui().MessageBox(kBadAcknowledgementText);
        return;
    default:
        Ui().MessageBox(Text(kTelegramErrorText));
        return;
    }
}

void CParamSheet::EndWrite() {
    // The transfer is cancelled even after it finished, so a later write starts from an idle
    // transfer object.
    m_writing = FALSE;
    m_transfer.Cancel();
    CProgressDlg::PostPosition(kProgressDone);
    EnableTransferButtons(true);
    EndWaitCursor();
}

// The link's error after a failure it reported: a read ends as refused, a write as not written. With
// neither running there is nothing to end.
void CParamSheet::OnTransferRejected(WPARAM, LPARAM) {
    if (m_writing) {
        EndWrite();
        Ui().MessageBox(Text(kWriteRefusedText));
    } else if (m_reading) {
        OnBlockRead(TransferResult::Refused);
    }
}

// The sheet closes as Accepted without validating or storing the pages, after the parent window,
// if one was given, is told that the link ended.
void CParamSheet::OnLinkTerminated(WPARAM, LPARAM) {
    EndTransferDisplay();
    m_writing = FALSE;
    m_reading = false;
    Ui().MessageBox(Text(kLinkTerminatedText));
    if (m_parentWindow != 0) {
        PostMessage(m_parentWindow, WM_LINK_TERMINATED, 0, 0);
    }
    EndSheet(Accepted);
}

void CParamSheet::OnOK() {
    // In the language-generation mode OK closes the sheet without checks or stores; otherwise the
    // sheet stays open while any page refuses.
    if (!g_LanguageEditMode) {
        if (g_pComm) {
            g_pComm->CancelTransfer();
        }
        if (!ValidateAndStorePages()) {
            return;
        }
    }
    EndSheet(Accepted);
}

void CParamSheet::OnTransferSettings() {
    CTransferSettingsDlg dialog(this);
    dialog.exec();
}

int RunParamSheet(QWidget* parent, HWND parentWindow) {
    // The sheet opens at the first tab in kEditModeChange, so it shows every button.
    CParamSheet sheet(QString::fromStdString(Text(kCaptionText)), parent, 0, kEditModeChange, parentWindow);
    return sheet.exec();
}
