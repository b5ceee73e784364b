#include "FlashDlg.h"

#include "CommunicationClass.h"
#include "DelayClock.h"
#include "DialogTexts.h"
#include "FileIo.h"
#include "Globals.h"
#include "IntelHex.h"
#include "LabelEditor.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "TextServer.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <filesystem>

using namespace std::chrono_literals;

namespace {

constexpr int kProgressBar = 1006;
constexpr int kFileName = 1008;
constexpr int kFileGroup = 1009;
constexpr int kActionGroup = 1010;
constexpr int kMinimumWidth = 330;

constexpr UINT kTextProgramCaption = 10514;
constexpr UINT kTextProgrammed = 10634;
constexpr UINT kTextReadCaption = 10633;
constexpr UINT kTextRead = 10635;
constexpr UINT kTextNoLink = 10010;
constexpr UINT kTextLinkEnded = 10089;
constexpr UINT kTextBlockNotUnpacked = 10070;
constexpr UINT kTextFileNotOpened = 10002;
constexpr UINT kTextFileTooLong = 10004;
constexpr UINT kTextFileNotRead = 10006;
constexpr UINT kTextFileNotLoaded = 10007;
constexpr UINT kTextTooManyJumps = 10073;
constexpr UINT kTextJumpFormat = 10074;
constexpr UINT kTextProgrammedRestart = 10001;
constexpr UINT kTextInvalidChecksum = 10039;
constexpr UINT kTextRetry = 10009;
constexpr UINT kTextInvalidAreas = 10084;
constexpr UINT kTextReadDone = 10085;
constexpr UINT kTextInterrupt = 10016;
constexpr UINT kTextNotAccepted = 10037;

constexpr char kTemplateCaption[] = "Programm flash";
constexpr char kFileGroupText[] = "Programmfile";
constexpr char kHexFilter[] = "Intel Hex Files (*.hex)";
constexpr char kHexExtension[] = "HEX";
constexpr char kExitNotStarted[] = "Error while start sending!";
constexpr char kShortMemoryAnswer[] =
    "Error while reading the flash of the MOR!\r\n The MOR answered with fewer than 32 bytes.";

constexpr std::size_t kMaxHexFileSize = 0x40000;
constexpr std::size_t kMemoryMapAnswerSize = 64;
constexpr std::size_t kMemoryAnswerSize = 48;
constexpr std::size_t kShownProblems = 5;
constexpr BYTE kStartRoutineService = 0x31;
constexpr auto kInterruptWait = 2000ms;

// The angle-initialisation blocks saved before programming, in this order.
constexpr std::array<WORD, 4> kSavedBlocks{20, 12, 60, 61};

std::string Text(UINT id) {
    return g_pTextServer->LoadText(id);
}

} // namespace

CFlashDlg::CFlashDlg(QWidget* parent, HWND parentWindow, int mode)
    : CDialogBase(parent), m_nMode(mode), m_hParent(parentWindow),
      m_progress(NewControl<QProgressBar>(this, kProgressBar)),
      m_fileName(NewControl<QLabel>(this, kFileName)), m_fileGroup(NewControl<QGroupBox>(this, kFileGroup)),
      m_actionGroup(NewControl<QGroupBox>(this, kActionGroup)) {
    setObjectName("CFlashDlg");
    setWindowTitle(kTemplateCaption);
    setMinimumWidth(kMinimumWidth);
    m_fileGroup->setTitle(kFileGroupText);
    m_fileName->setWordWrap(true);
    (new QVBoxLayout(m_fileGroup))->addWidget(m_fileName);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    (new QVBoxLayout(m_actionGroup))->addWidget(m_progress);

    auto* ok = NewButton(this, kButtonOk, "OK");
    connect(ok, &QPushButton::clicked, this, &CFlashDlg::OnOK);
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fileGroup);
    layout->addWidget(m_actionGroup);
    layout->addLayout(row);

    m_hWnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
    m_transfer.SetOwner(m_hWnd);
    const UINT caption = m_nMode == kFlashModeRead ? kTextReadCaption : kTextProgramCaption;
    m_labelEditor = new CLabelEditor(this, caption, [this] { ApplyTexts(); });
}

CFlashDlg::~CFlashDlg() {
    SetWaitCursor(false);
    if (!g_LanguageEditMode && g_pComm != nullptr) {
        g_pComm->CancelTransfer();
    }
}

void CFlashDlg::ApplyTexts() {
    const bool read = m_nMode == kFlashModeRead;
    ::ApplyTexts(this, read ? kTextReadCaption : kTextProgramCaption,
                 {{m_actionGroup, read ? kTextRead : kTextProgrammed}});
}

bool CFlashDlg::OnInitDialog() {
    ApplyTexts();
    if (g_LanguageEditMode) {
        m_labelEditor->RegisterLabel(m_actionGroup, m_nMode == kFlashModeRead ? kTextRead : kTextProgrammed);
        return true;
    }
    if (g_pComm == nullptr || !g_pComm->IsConnected()) {
        ShowTextMessage(kTextNoLink);
        return false;
    }
    if (!ChooseFile()) {
        return false;
    }
    if (m_nMode == kFlashModeRead) {
        PostMessage(m_hWnd, WM_FLASH_READ_START, 0, 0);
        return true;
    }
    CheckFileAndReadAreas();
    return true;
}

// Nothing goes to the controller for a file that fails a check: the file itself first, then its
// addresses against the controller's memory areas, which are read for that.
void CFlashDlg::CheckFileAndReadAreas() {
    if (!TakeFile()) {
        PostMessage(m_hWnd, WM_FLASH_SELECT_FILE, 0, 0);
        return;
    }
    SetWaitCursor(true);
    OnReadStart();
}

// No erase while the controller runs its application with its angle-initialisation blocks unsaved:
// they are saved first, whole, and a save that did not end is made again from its first block.
void CFlashDlg::SaveBlocksOrDownload() {
    if (!g_ControllerAppPresent || m_bBlocksSaved) {
        // Values saved before an earlier erase stay saved until the main window writes them back.
        PostMessage(m_hWnd, WM_FLASH_START, 0, 0);
        return;
    }
    g_ParamDatabase.SetAllChanged(FALSE);
    m_nSavedBlock = 0;
    PostMessage(m_hWnd, WM_PARAM_READ_NEXT, 0, 0);
}

void CFlashDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
    if (m_bEnding) {
        return;
    }
    switch (msg) {
    case WM_PARAM_READ_NEXT:
        return OnReadNextBlock();
    case WM_FLASH_START:
        return OnFlashStart();
    case WM_COMM_PROGRESS:
        return OnProgress(wParam);
    case WM_FLASH_DOWNLOAD_DONE:
        return OnDownloadDone();
    case WM_FLASH_SELECT_FILE:
        return OnSelectFile();
    case WM_FLASH_EXIT_DONE:
        return OnExitDone();
    case WM_FLASH_CLOSE:
        return EndDialog(ClosingResult());
    case WM_LINK_TERMINATED:
        return OnLinkTerminated();
    case WM_LINK_ERROR:
        return OnTransferFailed(static_cast<UINT>(wParam));
    case WM_SERVICE_NOT_SUPPORTED:
        return OnRequestRefused();
    case WM_FLASH_READ_START:
        return OnReadStart();
    case WM_FLASH_MEMMAP_RECEIVED:
        return OnMemoryMapReceived();
    case WM_FLASH_MEMORY_RECEIVED:
        return OnMemoryReceived();
    default:
        return;
    }
}

// The file to program (it must exist) or the file to read the flash into; false when cancelled.
bool CFlashDlg::ChooseFile() {
    FileDialogRequest request;
    request.filter = kHexFilter;
    request.extension = kHexExtension;
    const auto path = m_nMode == kFlashModeRead ? Ui().SaveFileName(request) : Ui().OpenFileName(request);
    if (!path) {
        return false;
    }
    m_FilePath = *path;
    m_fileName->setText(QString::fromStdString(m_FilePath));
    return true;
}

void CFlashDlg::SetWaitCursor(bool on) {
    if (on == m_bWaitCursor) {
        return;
    }
    m_bWaitCursor = on;
    if (on) {
        Ui().BeginWaitCursor();
    } else {
        Ui().EndWaitCursor();
    }
}

// A write that ends before its erase has left the controller as it was: it ends as cancelled, so
// that nothing follows it in the main window.
int CFlashDlg::ClosingResult() const {
    return m_nMode == kFlashModeWrite && !m_bDownloadStarted ? Rejected : Accepted;
}

void CFlashDlg::EndDialog(int result) {
    m_bEnding = true;
    SetWaitCursor(false);
    done(result);
}

// A transfer that cannot start means the link has gone.
bool CFlashDlg::Start(UINT doneMsg) {
    if (g_pComm->StartTransfer(m_hWnd, doneMsg)) {
        return true;
    }
    ShowTextMessage(kTextLinkEnded);
    EndDialog(Rejected);
    return false;
}

std::vector<BYTE> CFlashDlg::TakeAnswer(std::size_t capacity) {
    std::vector<BYTE> answer = g_pComm->GetReceivedData().data;
    answer.resize(std::min(answer.size(), capacity));
    return answer;
}

void CFlashDlg::OnOK() {
    if (g_LanguageEditMode) {
        EndDialog(Accepted);
        return;
    }
    if (Ui().MessageBox(Text(kTextInterrupt), MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes) {
        return;
    }
    m_bEnding = true;
    ForgetApplicationAfterDownload();
    SetWaitCursor(true);
    m_transfer.Cancel();
    g_pComm->CancelTransfer();
    SingleShot(this, kInterruptWait, [this] { EndDialog(Accepted); });
}

void CFlashDlg::reject() {
    if (!m_bEnding) {
        OnOK();
    }
}

// Saving the angle-initialisation blocks before programming.
void CFlashDlg::OnReadNextBlock() {
    m_transfer.ReadBlock(
        kSavedBlocks[m_nSavedBlock],
        [this](TransferResult result, const std::vector<BYTE>&) { OnBlockReceived(result); });
}

void CFlashDlg::OnBlockReceived(TransferResult result) {
    if (result == TransferResult::Refused) {
        OnTransferFailed(kTextNotAccepted);
        return;
    }
    if (result == TransferResult::NotStarted) {
        ShowTextMessage(kTextLinkEnded);
        EndDialog(Rejected);
        return;
    }
    if (result != TransferResult::Done) {
        SetWaitCursor(false);
        ShowTextMessage(kTextBlockNotUnpacked);
        return;
    }
    if (++m_nSavedBlock < kSavedBlocks.size()) {
        PostMessage(m_hWnd, WM_PARAM_READ_NEXT, 0, 0);
        return;
    }
    m_bBlocksSaved = true;
    g_AngleValuesSaved = TRUE;
    PostMessage(m_hWnd, WM_FLASH_START, 0, 0);
}

// The download of the checked file; from its first telegram on the controller's program is erased.
void CFlashDlg::OnFlashStart() {
    g_ParamDatabase.ResetTransferState();
    if (!g_pComm->BuildFlashDownload(reinterpret_cast<const char*>(m_HexText.data()),
                                     static_cast<int>(m_HexText.size()))) {
        ShowRefusedFile(m_HexFile.problems);
        PostMessage(m_hWnd, WM_FLASH_SELECT_FILE, 0, 0);
        return;
    }
    SetWaitCursor(true);
    if (Start(WM_FLASH_DOWNLOAD_DONE)) {
        m_bDownloadStarted = true;
    }
}

std::string_view CFlashDlg::HexText() const {
    return {reinterpret_cast<const char*>(m_HexText.data()), m_HexText.size()};
}

// Loads the chosen file and checks it whole; false, after saying why, when it is refused.
bool CFlashDlg::TakeFile() {
    m_HexText.clear();
    m_HexFile = {};
    if (!LoadFile(m_HexText)) {
        return false;
    }
    m_HexFile = ReadIntelHex(HexText());
    if (!m_HexFile.Ok()) {
        ShowRefusedFile(m_HexFile.problems);
        return false;
    }
    return true;
}

bool CFlashDlg::LoadFile(std::vector<BYTE>& text) {
    const auto failed = [this](UINT textId, std::error_code error) {
        SetWaitCursor(false);
        Ui().MessageBox(Text(textId) + "\r\n" + FileErrorText(m_FilePath, error));
        return false;
    };
    std::error_code error;
    const auto size = std::filesystem::file_size(m_FilePath, error);
    if (error) {
        return failed(kTextFileNotOpened, error);
    }
    if (size <= kMaxHexFileSize) {
        error = ReadWholeFile(m_FilePath, text);
        if (error) {
            return failed(kTextFileNotRead, error);
        }
    }
    if (size > kMaxHexFileSize || text.size() > kMaxHexFileSize) {
        SetWaitCursor(false);
        ShowTextMessage(kTextFileTooLong);
        return false;
    }
    return true;
}

// Why the file is refused: the texts of the address-jump faults, then what is wrong where.
void CFlashDlg::ShowRefusedFile(const std::vector<HexProblem>& problems) {
    SetWaitCursor(false);
    std::string message = Text(kTextFileNotLoaded);
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const HexProblem& problem = problems[i];
        if (problem.kind == HexProblemKind::TooManyJumps || problem.kind == HexProblemKind::JumpFormat) {
            ShowTextMessage(problem.kind == HexProblemKind::TooManyJumps ? kTextTooManyJumps
                                                                         : kTextJumpFormat);
        }
        if (i < kShownProblems) {
            message += "\r\n" + DescribeHexProblem(problem);
        } else if (i == kShownProblems) {
            message += "\r\n...";
        }
    }
    Ui().MessageBox(message);
}

void CFlashDlg::OnDownloadDone() {
    m_bProgrammed = TRUE;
    g_ControllerAppPresent = FALSE;
    SetWaitCursor(false);
    m_progress->setValue(0);
    ShowTextMessage(kTextProgrammedRestart);
    g_pComm->BuildRequestTransferExit();
    if (!g_pComm->StartTransfer(m_hWnd, WM_FLASH_EXIT_DONE)) {
        Ui().MessageBox(kExitNotStarted);
    }
}

void CFlashDlg::OnExitDone() {
    PostMessage(m_hParent, WM_RECONNECT_LATER, kReconnectDelayMs, 0);
    PostMessage(m_hWnd, WM_FLASH_CLOSE, 0, 0);
}

void CFlashDlg::OnSelectFile() {
    if (!ChooseFile()) {
        EndDialog(Rejected);
        return;
    }
    CheckFileAndReadAreas();
}

void CFlashDlg::OnProgress(WPARAM percent) {
    m_progress->setValue(m_bReadProgress ? ++m_nProgress : static_cast<int>(percent));
}

void CFlashDlg::OnLinkTerminated() {
    ForgetApplicationAfterDownload();
    SetWaitCursor(false);
    m_progress->setValue(0);
    PostMessage(m_hWnd, WM_FLASH_CLOSE, 0, 0);
}

// A controller that does not name its memory areas is programmed without the file's area check;
// its refusal is taken, so that the saving read of the angle blocks finds the link idle.
void CFlashDlg::OnRequestRefused() {
    if (m_bReadingAreas) {
        m_bReadingAreas = false;
        TakeAnswer(0);
        SaveBlocksOrDownload();
        return;
    }
    OnTransferFailed(kTextNotAccepted);
}

// A link failure (text id) or a refused request. A refused segment check means a wrong checksum.
// A retry needs the link: after its loss the dialog ends as the loss itself ends it.
void CFlashDlg::OnTransferFailed(UINT textId) {
    ForgetApplicationAfterDownload();
    SetWaitCursor(false);
    m_progress->setValue(0);
    const ReceivedAnswer last = g_pComm->GetReceivedData();
    const bool checksum = last.requestId == kStartRoutineService && last.answerId == kNegativeAnswerId;
    ShowTextMessage(checksum ? kTextInvalidChecksum : textId);
    if (!g_pComm->IsConnected()) {
        EndDialog(ClosingResult());
        return;
    }
    if (m_nMode == kFlashModeRead) {
        EndDialog(Rejected);
        return;
    }
    if (Ui().MessageBox(Text(kTextRetry), MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes) {
        PostMessage(m_hWnd, WM_FLASH_SELECT_FILE, 0, 0);
    } else {
        EndDialog(Rejected);
    }
}

// A download that failed or was interrupted has left the controller without its program: nothing
// may ask it for what only the application answers until a new link finds out what runs.
void CFlashDlg::ForgetApplicationAfterDownload() {
    if (m_bDownloadStarted) {
        g_ControllerAppPresent = FALSE;
    }
}

// Asks for the memory areas: a read-back then reads them 32 bytes at a time, a download checks its
// file against them.
void CFlashDlg::OnReadStart() {
    g_pComm->BuildReadMemoryStructure();
    m_bReadingAreas = Start(WM_FLASH_MEMMAP_RECEIVED) && m_nMode == kFlashModeWrite;
}

void CFlashDlg::OnMemoryMapReceived() {
    m_bReadingAreas = false;
    const std::vector<BYTE> answer = TakeAnswer(kMemoryMapAnswerSize);
    const FlashMemoryMap map = DecodeMemoryMap(answer.data(), static_cast<int>(answer.size()));
    if (m_nMode == kFlashModeWrite) {
        CheckFileAreas(map);
        return;
    }
    m_progress->setRange(0, std::max(map.ProgressRange(), 0));
    m_bReadProgress = true;
    m_nProgress = 0;
    if (!map.Valid()) {
        ShowTextMessage(kTextInvalidAreas);
        EndDialog(Rejected);
        return;
    }
    PostMessage(m_hWnd, WM_COMM_PROGRESS, 0, 0);
    m_ReadBack.emplace(map.areas);
    ReadMemory();
}

// Every data record of the file must lie within the controller's memory areas; the read-back's
// limits on the areas play no part here. An answer without areas names none to check against.
void CFlashDlg::CheckFileAreas(const FlashMemoryMap& map) {
    if (map.areas.empty()) {
        SaveBlocksOrDownload();
        return;
    }
    const std::vector<HexProblem> problems = CheckHexAreas(m_HexFile, map.areas);
    if (!problems.empty()) {
        ShowRefusedFile(problems);
        PostMessage(m_hWnd, WM_FLASH_SELECT_FILE, 0, 0);
        return;
    }
    SaveBlocksOrDownload();
}

void CFlashDlg::ReadMemory() {
    g_pComm->BuildReadMemory(m_ReadBack->NextAddress(), kFlashReadCount);
    Start(WM_FLASH_MEMORY_RECEIVED);
}

void CFlashDlg::OnMemoryReceived() {
    const std::vector<BYTE> answer = TakeAnswer(kMemoryAnswerSize);
    if (!m_ReadBack->TakeAnswer(answer.data(), static_cast<int>(answer.size()))) {
        Ui().MessageBox(kShortMemoryAnswer);
        EndDialog(Rejected);
        return;
    }
    if (m_ReadBack->Done()) {
        SaveReadBack();
    } else {
        ReadMemory();
    }
}

// The file is replaced whole or not at all; when it cannot be written, another may be chosen.
void CFlashDlg::SaveReadBack() {
    const std::string& text = m_ReadBack->Text();
    const std::span bytes(reinterpret_cast<const BYTE*>(text.data()), text.size());
    for (;;) {
        const std::error_code error = ReplaceFile(m_FilePath, bytes);
        if (!error) {
            ShowTextMessage(kTextReadDone);
            EndDialog(Accepted);
            return;
        }
        Ui().MessageBox(FileErrorText(m_FilePath, error));
        if (!ChooseFile()) {
            EndDialog(Rejected);
            return;
        }
    }
}
