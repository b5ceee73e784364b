/*
 * Runs the error-memory dialog: a tab widget of pages plus a button row, driven by messages posted
 * to the window handle registered in the constructor. OnInitDialog builds the buttons and posts
 * WM_FETCH_DATA. The fetch holds a wait cursor for two seconds, then builds a read request on
 * g_pComm and starts the transfer, whose completion arrives as WM_ERRMEM_RECEIVED. The answer is
 * decoded into one page per MOR entry, or per KELM kind with entries, which replace the transfer
 * page. m_fetchPending and m_waiting each pair one BeginWaitCursor with one EndWaitCursor, and
 * m_transferOutstanding tells the destructor whether to cancel.
 */
#include "ErrorMemorySheet.h"

#include "CommentDlg.h"
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "DialogTexts.h"
#include "ErrorFile.h"
#include "ErrorMemoryPages.h"
#include "ErrorPrintout.h"
#include "FileIo.h"
#include "Globals.h"
#include "Messages.h"
#include "MultiRowTabBar.h"
#include "PrintOutput.h"
#include "TextServer.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

using namespace std::chrono_literals;

namespace {

// The wait OnFetchErrorMemory keeps between a WM_FETCH_DATA and the read request.
constexpr auto kFetchDelay = 2000ms;
constexpr UINT kTextOperatingHour = 10730;
constexpr UINT kTextNoLink = 10010;
constexpr UINT kTextNoApplication = 10071;
constexpr UINT kTextDeleteQuestion = 10092;
constexpr UINT kTextOverwriteQuestion = 10093;
constexpr UINT kTextPrintJob = 10738;
constexpr UINT kTextPage = 10681;
constexpr char kOkText[] = "OK";
constexpr int kOkLeft = 20;
// EnlargeOnce grows the sheet to 125% of its width and 12/10 of its height, so 800 × 600 becomes
// 1000 × 720.
constexpr int kGrowWidthPercent = 125;
constexpr int kGrowHeightTenths = 12;

struct ToolTip {
    int control;
    UINT text;
};
// Looked up by ErrorSheetToolTipId; controls missing from the table get no tooltip.
constexpr ToolTip kToolTips[] = {
    {kButtonOk, 10250},        {kCmdPrintErrors, 10737},  {kCmdExportErrors, 10736},
    {kCmdDeleteErrors, 10274}, {kCmdRereadErrors, 10275},
};

// Our pictures for the bitmap buttons.
struct ButtonPicture {
    int command;
    QStyle::StandardPixmap picture;
};
// CreateButton sets the icon of the entry whose command matches; other ids get no icon.
constexpr ButtonPicture kPictures[] = {
    {kCmdRereadErrors, QStyle::SP_BrowserReload},
    {kCmdDeleteErrors, QStyle::SP_TrashIcon},
    {kCmdOverviewDocument, QStyle::SP_FileDialogInfoView},
    {kCmdErrorDocument, QStyle::SP_FileDialogContentsView},
    {kCmdExportErrors, QStyle::SP_DialogSaveButton},
    {kCmdPrintErrors, QStyle::SP_FileIcon},
};

std::string T(UINT id) {
    return g_pTextServer->LoadText(id);
}

} // namespace

// Linear search. A result of 0 tells CreateButton to leave the tooltip unset.
UINT ErrorSheetToolTipId(int controlId) {
    for (const ToolTip& tip : kToolTips) {
        if (tip.control == controlId) {
            return tip.text;
        }
    }
    return 0;
}

// The transfer page is the first tab from construction on, in its big variant under
// g_LanguageEditMode. The registered handle routes posted messages to OnMessage and is the target
// of StartTransfer's completion message.
CESPSheet::CESPSheet(const QString& caption, QWidget* parent, int selectPage)
    : CDialogBase(parent), m_caption(caption), m_selectPage(selectPage), m_tabs(new CMultiRowTabWidget(this)),
      m_buttonRow(new QHBoxLayout) {
    setObjectName("CESPSheet");
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(m_buttonRow);
    m_hwnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
    if (g_LanguageEditMode) {
        m_transferPage = new CEDTPage_Big;
    } else {
        m_transferPage = new CEDTPage;
    }
    AddPage(m_transferPage, {});
}

// A transfer still running is cancelled. Both wait flags are ended so their wait cursors are
// released with the sheet.
CESPSheet::~CESPSheet() {
    if (!g_LanguageEditMode && m_transferOutstanding && g_pComm != nullptr) {
        g_pComm->CancelTransfer();
    }
    EndFetchWait();
    EndWait();
    UnregisterWindow(m_hwnd);
}

// Ending the fetch wait here restores the cursor at once. The pending single shot later finds the
// sheet hidden by QDialog::done and requests nothing.
void CESPSheet::done(int result) {
    EndFetchWait();
    CDialogBase::done(result);
}

// CreateButton inserts before the last item of the row, so the stretch must exist before any
// button is created. Re-read, delete and both document buttons stay disabled until
// OnErrorMemoryReceived. Language edit mode adds a data page and starts no read. KELM gets export
// and print at once, while MOR gets them only from OnShowDetailView.
bool CESPSheet::OnInitDialog() {
    QPushButton* ok = NewButton(this, kButtonOk, kOkText);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    m_buttonRow->addSpacing(kOkLeft);
    m_buttonRow->addWidget(ok);
    m_buttonRow->addStretch(1);
    ok->setToolTip(LoadQText(ErrorSheetToolTipId(kButtonOk)));
    for (int id : {kCmdRereadErrors, kCmdDeleteErrors, kCmdOverviewDocument, kCmdErrorDocument}) {
        CreateButton(id)->setEnabled(false);
    }
    if (g_LanguageEditMode) {
        AddPage(new CEMDataPage, {});
        return true;
    }
    if (IsKelm()) {
        CreateButton(kCmdExportErrors);
        CreateButton(kCmdPrintErrors);
    } else {
        SetOperatingTimeCaption(m_caption);
    }
    m_tabs->setCurrentIndex(m_selectPage);
    // Posted rather than called, so the read starts from the message loop once initialisation has
    // finished.
    PostMessage(m_hwnd, WM_FETCH_DATA, 0, 0);
    return true;
}

void CESPSheet::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_FETCH_DATA:
        OnFetchErrorMemory();
        break;
    case WM_ERRMEM_RECEIVED:
        OnErrorMemoryReceived();
        break;
    case WM_LINK_ERROR:
    case WM_COMM_NO_RESPONSE:
        OnLinkError();
        break;
    case WM_ERRMEM_CLEARED:
        OnErrorMemoryCleared();
        break;
    case WM_ERRMEM_SHOW_DETAIL:
        OnShowDetailView();
        break;
    case WM_SERVICE_NOT_SUPPORTED:
        // The refused request ends without completion; the transfer page stays, and closing the
        // sheet still cancels the transfer so that the link becomes idle again.
        EndWait();
        break;
    default:
        break;
    }
}

bool CESPSheet::IsKelm() const {
    return g_DeviceFamily == kFamilyKelm;
}

QPushButton* CESPSheet::CreateButton(int id) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::number(id));
    for (const ButtonPicture& picture : kPictures) {
        if (picture.command == id) {
            button->setIcon(style()->standardIcon(picture.picture));
        }
    }
    if (const UINT tip = ErrorSheetToolTipId(id)) {
        button->setToolTip(LoadQText(tip));
    }
    button->setAutoDefault(false);
    m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
    m_buttons[id] = button;
    const std::map<int, void (CESPSheet::*)()> handlers{
        {kCmdRereadErrors, &CESPSheet::OnRereadErrorMemory},
        {kCmdDeleteErrors, &CESPSheet::OnDeleteErrorMemory},
        {kCmdOverviewDocument, &CESPSheet::OnShowOverviewDocument},
        {kCmdErrorDocument, &CESPSheet::OnShowErrorDocument},
        {kCmdExportErrors, &CESPSheet::OnExportErrors},
        {kCmdPrintErrors, &CESPSheet::OnPrintErrors},
    };
    connect(button, &QPushButton::clicked, this, handlers.at(id));
    return button;
}

// Ids without a created button are skipped, such as export and print on MOR before the detail
// view.
void CESPSheet::EnableButtons(std::initializer_list<int> ids, bool enable) {
    for (int id : ids) {
        if (const auto button = m_buttons.find(id); button != m_buttons.end()) {
            button->second->setEnabled(enable);
        }
    }
}

// Appends the operating time from g_OperatingSeconds to the given caption.
void CESPSheet::SetOperatingTimeCaption(const QString& caption) {
    setWindowTitle(caption + "   (" + LoadQText(kTextOperatingHour) +
                   QString::fromStdString(FormatOperatingTime(g_OperatingSeconds)) + ")");
}

void CESPSheet::AddPage(QWidget* page, const QString& title) {
    m_tabs->addTab(page, title);
}

// The page is deleted once it leaves the tab widget, so callers must clear their pointer to it.
void CESPSheet::RemovePage(QWidget* page) {
    m_tabs->removeTab(m_tabs->indexOf(page));
    delete page;
}

// Does nothing while a transfer page exists, so big only applies when the page was removed after a
// read with entries.
void CESPSheet::EnsureTransferPage(bool big) {
    if (m_transferPage == nullptr) {
        m_transferPage = big ? new CEDTPage_Big : new CEDTPage;
        AddPage(m_transferPage, {});
    }
}

// Removes only the current family's pages and nulls their slots, so ErrorText and later removals
// skip them. m_count goes back to 0.
void CESPSheet::RemoveErrorPages() {
    if (IsKelm()) {
        for (CEMDataPage_KELM*& page : m_kelmPages) {
            if (page != nullptr) {
                RemovePage(page);
                page = nullptr;
            }
        }
    } else {
        for (CEMDataPage*& page : m_morPages) {
            if (page != nullptr) {
                RemovePage(page);
                page = nullptr;
            }
        }
    }
    m_count = 0;
}

// The wait before a read shows the wait cursor; a sheet closed meanwhile ends it and reads nothing.
void CESPSheet::OnFetchErrorMemory() {
    // A second WM_FETCH_DATA during the wait is ignored, so at most one single shot is pending.
    if (m_fetchPending || !isVisible()) {
        return;
    }
    m_fetchPending = true;
    Ui().BeginWaitCursor();
    // The single shot ends the wait cursor first and requests only while the sheet is still shown.
    SingleShot(this, kFetchDelay, [this] {
        EndFetchWait();
        if (isVisible()) {
            RequestErrorMemory();
        }
    });
}

void CESPSheet::EndFetchWait() {
    if (m_fetchPending) {
        m_fetchPending = false;
        Ui().EndWaitCursor();
    }
}

// A failed link check has already ended the sheet. m_waiting and its cursor are set only after the
// transfer has really started, and EndWait later balances them.
void CESPSheet::RequestErrorMemory() {
    if (!LinkReady()) {
        return;
    }
    if (IsKelm()) {
        g_pComm->BuildReadKelmErrorMemory();
        EnableButtons({kCmdPrintErrors, kCmdExportErrors, kCmdErrorDocument, kCmdOverviewDocument}, false);
    } else {
        g_pComm->BuildReadErrorMemory();
    }
    if (StartRequest(WM_ERRMEM_RECEIVED)) {
        m_waiting = true;
        Ui().BeginWaitCursor();
    }
}

// Ends the sheet when there is no link or no application on the controller.
bool CESPSheet::LinkReady() {
    if (g_pComm == nullptr || !g_pComm->IsConnected()) {
        EndSheet(T(kTextNoLink));
        return false;
    }
    if (!g_ControllerAppPresent) {
        EndSheet(T(kTextNoApplication));
        return false;
    }
    return true;
}

// A link lost since the last check ends the sheet as no link does.
bool CESPSheet::StartRequest(UINT doneMsg) {
    if (!g_pComm->StartTransfer(m_hwnd, doneMsg)) {
        EndSheet(T(kTextNoLink));
        return false;
    }
    m_transferOutstanding = true;
    return true;
}

void CESPSheet::EndWait() {
    if (m_waiting) {
        m_waiting = false;
        Ui().EndWaitCursor();
    }
}

// Clearing m_transferOutstanding first keeps the destructor from cancelling a transfer that is no
// longer running.
void CESPSheet::EndSheet(const std::string& message) {
    m_transferOutstanding = false;
    EndWait();
    Ui().MessageBox(message);
    done(QDialog::Rejected);
}

// When m_count > 0 the transfer page is dropped; otherwise it is reused for the no-errors text. A
// refused KELM read returns before any button is enabled, leaving the sheet on the transfer page.
// For MOR in the detail view, export and print are enabled, and the sheet grows only on the first
// such read.
void CESPSheet::OnErrorMemoryReceived() {
    m_transferOutstanding = false;
    EndWait();
    if (IsKelm()) {
        if (!ShowKelmBlock()) {
            return;
        }
    } else {
        ShowMorLog();
    }
    if (m_count > 0) {
        RemovePage(m_transferPage);
        m_transferPage = nullptr;
        if (IsKelm()) {
            EnableButtons({kCmdPrintErrors, kCmdExportErrors}, true);
        }
    } else {
        EnsureTransferPage(false);
        m_transferPage->SetTextId(kTextNoErrors);
    }
    EnableButtons({kCmdDeleteErrors, kCmdRereadErrors, kCmdOverviewDocument, kCmdErrorDocument}, true);
    if (!IsKelm() && m_extendedView) {
        EnableButtons({kCmdExportErrors, kCmdPrintErrors}, true);
        EnlargeOnce();
    }
}

void CESPSheet::ShowMorLog() {
    // The answer is taken out of the link before its receive buffer is freed.
    const ReceivedAnswer received = g_pComm->GetReceivedData();
    g_pComm->FreeReceiveBuffer();
    m_log = DecodeMorErrorLog(received.data, received.frames);
    m_count = m_log.count;
    // At most kMaxErrorEntries entries are counted, so the slots of m_morPages suffice. Each page
    // keeps a pointer into m_log.entries. Re-read, clear and the detail view remove the pages
    // before the next decode replaces m_log. The detail view builds full pages; otherwise short
    // pages get the sheet handle.
    for (int i = 0; i < m_count; ++i) {
        CEMDataPage* page = m_extendedView ? new CEMDataPage : new CEMDataPage_Short(m_hwnd);
        page->SetEntry(&m_log.entries[static_cast<std::size_t>(i)], m_log.shortForm);
        m_morPages[static_cast<std::size_t>(i)] = page;
        AddPage(page, page->Title());
    }
}

// False when the controller refused the read: the transfer page stays.
bool CESPSheet::ShowKelmBlock() {
    const std::vector<BYTE> received = g_pComm->GetReceivedData().Padded(kKelmErrorBufferSize);
    g_pComm->FreeReceiveBuffer();
    const KelmErrorBlock block = DecodeKelmErrorBlock(received);
    if (block.refused) {
        return false;
    }
    // Pages point at m_kelmRecords, so the records are kept in the member rather than in the local
    // block.
    m_kelmRecords = block.records;
    m_count = 0;
    // Kinds run from 1 to 18, and only kinds with an entry get a page and count. Entries in kinds
    // 2 and 9 give two pages and m_count 2.
    for (int kind = 1; kind <= kKelmErrorKinds; ++kind) {
        const KelmKindRecords& records = m_kelmRecords[static_cast<std::size_t>(kind - 1)];
        if (KindHasEntries(records)) {
            auto* page = new CEMDataPage_KELM;
            page->SetData(&records, static_cast<BYTE>(kind));
            m_kelmPages[static_cast<std::size_t>(kind - 1)] = page;
            AddPage(page, page->Title());
            ++m_count;
        }
    }
    return true;
}

// Only this method clears m_enlargePending after its true start, so the size changes at most once
// per sheet.
void CESPSheet::EnlargeOnce() {
    if (!m_enlargePending) {
        return;
    }
    m_enlargePending = false;
    resize(width() * kGrowWidthPercent / 100, height() * kGrowHeightTenths / 10);
}

// Only a visible sheet reports the failure and closes.
void CESPSheet::OnLinkError() {
    if (isVisible()) {
        EndSheet(kErrorFetchFailed);
    }
}

// Asks first, with No as the default. A failed start has already closed the sheet through
// EndSheet. Otherwise delete and re-read stay disabled until the clear answer arrives.
void CESPSheet::OnDeleteErrorMemory() {
    if (Ui().MessageBox(T(kTextDeleteQuestion), MsgButtons::YesNoDefaultNo, MsgIcon::Question) !=
        MsgAnswer::Yes) {
        return;
    }
    if (IsKelm()) {
        g_pComm->BuildClearKelmErrorMemory();
        EnableButtons({kCmdPrintErrors, kCmdExportErrors, kCmdErrorDocument, kCmdOverviewDocument}, false);
    } else {
        g_pComm->BuildClearErrorMemory();
    }
    if (!StartRequest(WM_ERRMEM_CLEARED)) {
        return;
    }
    if (m_extendedView) {
        EnableButtons({kCmdPrintErrors, kCmdOverviewDocument, kCmdExportErrors}, false);
    }
    EnableButtons({kCmdRereadErrors, kCmdDeleteErrors}, false);
}

// Takes the empty answer and puts the transfer page back before dropping the error pages. It then
// clears the stored KELM records and the global controller error flag, and posts a new read so the
// sheet shows the cleared memory.
void CESPSheet::OnErrorMemoryCleared() {
    m_transferOutstanding = false;
    g_pComm->GetReceivedData(); // the answer carries nothing; taking it frees the link
    EnsureTransferPage(false);
    RemoveErrorPages();
    m_kelmRecords = {};
    g_ControllerError = FALSE;
    PostMessage(m_hwnd, WM_FETCH_DATA, 0, 0);
}

// Resets the pages and buttons as a clear does, without asking the controller to delete anything.
// In the detail view the caption's operating time is refreshed.
void CESPSheet::OnRereadErrorMemory() {
    if (m_extendedView) {
        SetOperatingTimeCaption(LoadQText(kTextErrorMemory));
    }
    EnsureTransferPage(false);
    RemoveErrorPages();
    m_kelmRecords = {};
    if (m_extendedView) {
        EnableButtons({kCmdOverviewDocument, kCmdExportErrors, kCmdPrintErrors}, false);
    }
    EnableButtons({kCmdDeleteErrors, kCmdRereadErrors}, false);
    update();
    PostMessage(m_hwnd, WM_FETCH_DATA, 0, 0);
}

// Runs once. Afterwards ShowMorLog builds full pages, and the export and print buttons exist. The
// current pages are dropped and the memory is read again to rebuild them.
void CESPSheet::OnShowDetailView() {
    if (m_extendedView) {
        return;
    }
    m_extendedView = true;
    CreateButton(kCmdExportErrors);
    CreateButton(kCmdPrintErrors);
    SetOperatingTimeCaption(LoadQText(kTextErrorMemory));
    EnsureTransferPage(true);
    RemoveErrorPages();
    EnableButtons(
        {kCmdDeleteErrors, kCmdOverviewDocument, kCmdRereadErrors, kCmdExportErrors, kCmdPrintErrors}, false);
    update();
    PostMessage(m_hwnd, WM_FETCH_DATA, 0, 0);
}

// Builds the header, then appends the report of each page in slot order: entry order for MOR, kind
// order for KELM. makerLine is true for the export and false for the print.
std::string CESPSheet::ErrorText(bool makerLine) const {
    std::string text = ErrorFileHeader(m_header, g_DeviceFamily, g_OperatingSeconds, makerLine);
    if (IsKelm()) {
        for (const CEMDataPage_KELM* page : m_kelmPages) {
            if (page != nullptr) {
                page->AppendReport(text);
            }
        }
    } else {
        for (const CEMDataPage* page : m_morPages) {
            if (page != nullptr) {
                page->AppendReport(text);
            }
        }
    }
    return text;
}

// The document header dialog comes first and can cancel. The save dialog's own overwrite prompt is
// off. Instead, while the chosen file exists and the user declines to overwrite, the dialog
// reopens at that name, and cancelling it ends the export. The bytes are built once, before that
// loop.
void CESPSheet::OnExportErrors() {
    if (!EditDocumentHeader(this, m_header)) {
        return;
    }
    FileDialogRequest request;
    request.fileName = DefaultErrorFileName(std::time(nullptr));
    request.filter = kErrorFileFilter;
    request.extension = kErrorFileExtension;
    request.confirmOverwrite = false; // the export asks its own question
    std::optional<std::string> target = Ui().SaveFileName(request);
    if (!target) {
        return;
    }
    const std::vector<BYTE> bytes = ErrorFileBytes(ErrorText(true));
    while (std::filesystem::exists(*target) && Ui().MessageBox(T(kTextOverwriteQuestion), MsgButtons::YesNo,
                                                               MsgIcon::Question) != MsgAnswer::Yes) {
        request.fileName = *target;
        target = Ui().SaveFileName(request);
        if (!target) {
            return;
        }
    }
    Ui().BeginWaitCursor();
    // A non-empty error code from ReplaceFile leads to the file error message.
    const std::error_code error = ReplaceFile(*target, bytes);
    Ui().EndWaitCursor();
    if (error) {
        Ui().MessageBox(FileErrorText(*target, error));
    }
}

// Prints the export's text without the maker line, after the header dialog and the print dialog;
// cancelling either ends it.
void CESPSheet::OnPrintErrors() {
    if (!EditDocumentHeader(this, m_header)) {
        return;
    }
    const std::unique_ptr<QPrinter> printer = Ui().PrintDialog();
    if (!printer) {
        return;
    }
    const QString text = QString::fromStdString(ErrorText(false));
    Ui().BeginWaitCursor();
    const PrintoutTexts texts{LoadQText(kTextPrintJob), QString::fromStdString(g_ControllerVersionText),
                              LoadQText(kTextPage)};
    // The lambda adapts PrintErrorText's bool to BOOL. A failed result reports the printer
    // together with its file error.
    const PrintResult printed = PrintChecked(
        *printer, [&](QPrinter& target) { return PrintErrorText(target, text, texts) ? TRUE : FALSE; });
    Ui().EndWaitCursor();
    if (!printed) {
        Ui().MessageBox(PrintFailureText(*printer, printed.fileError));
    }
}

// A missing file is reported as "no such file" before any launch is tried, and a failed launch
// gets its own message.
void CESPSheet::ShowDocument(const std::string& path) {
    Ui().BeginWaitCursor();
    if (!std::filesystem::exists(path)) {
        Ui().MessageBox(FileErrorText(path, std::make_error_code(std::errc::no_such_file_or_directory)));
    } else if (!Ui().LaunchDocument(path)) {
        Ui().MessageBox(kDocumentLaunchFailed);
    }
    Ui().EndWaitCursor();
}

void CESPSheet::OnShowOverviewDocument() {
    ShowDocument(OverviewDocumentPath(g_BaseDir, g_LanguageNumber));
}

// KELM uses the kind of the current tab, and does nothing when the current tab is no KELM page,
// such as the transfer page. MOR relies on tab i showing entries[i], which holds because the
// transfer page is removed whenever entries exist. The third tab gives entries[2].code.
void CESPSheet::OnShowErrorDocument() {
    int number = 0;
    if (IsKelm()) {
        const auto* page = qobject_cast<CEMDataPage_KELM*>(m_tabs->currentWidget());
        if (page == nullptr) {
            return;
        }
        number = page->Kind();
    } else {
        const int index = m_tabs->currentIndex();
        // Only a page of a stored error has a document (an empty log shows the no-errors page).
        if (index < 0 || index >= m_count) {
            return;
        }
        number = m_log.entries[static_cast<std::size_t>(index)].code;
    }
    ShowDocument(ErrorDocumentPath(g_BaseDir, g_LanguageNumber, g_DeviceFamily, number));
}
