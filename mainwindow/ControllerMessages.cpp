// The main window's handling of the controller: the version and hardware-description reads after
// each connect, link loss, the stop answer, the reconnection after flash programming and the
// write-back of the saved angle values.
#include "DiagnosisDlg.h"
#include "KelmParameterDlg.h"

#include "Codepage.h"
#include "CommLog.h"
#include "Commands.h"
#include "CommunicationClass.h"
#include "ControllerAnswers.h"
#include "DelayClock.h"
#include "Globals.h"
#include "LedStatusBar.h"
#include "MainToolBar.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "TextServer.h"
#include "UiServices.h"
#include "WindowHandle.h"
#include "WindowWait.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto kKelmStopTime = 4000ms;    // after the KELM link has stopped
constexpr auto kErrorMemoryDelay = 200ms; // before the error memory opens

// The angle-value blocks written back after programming, in this order.
constexpr std::array kAngleBlocks{20, 60, 61};

constexpr UINT kTextAngleWriteFailed = 10008;
constexpr UINT kTextImageNotRead = 10035;
constexpr UINT kTextLinkTerminated = 10089;
constexpr UINT kTextParametersNotTransferred = 10100;
constexpr UINT kTextStartAngleInit = 10103;
constexpr UINT kTextWriteBackAngles = 10104;
constexpr UINT kTextMorVersion = 10642;
constexpr UINT kTextKelmVersion = 13463;

std::string LoadText(UINT id) {
    return g_pTextServer->LoadText(id);
}

BOOL AskYesNo(UINT textId) {
    return Ui().MessageBox(LoadText(textId), MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

// The failure of a link that has since been replaced; lParam 0 names none.
bool FromEarlierLink(UINT msg, LPARAM link) {
    return (msg == WM_LINK_TERMINATED || msg == WM_LINK_ERROR) && link != 0 && g_pComm != nullptr &&
           link != g_pComm->LinkNumber();
}

} // namespace

void CDiagnosisDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    using Handler = void (CDiagnosisDlg::*)(WPARAM);
    struct Entry {
        UINT msg;
        Handler handler;
    };
    static constexpr std::array kMessageMap{
        Entry{WM_COMM_FATAL_ERROR, &CDiagnosisDlg::OnCommFatalError},
        Entry{WM_COMM_NO_RESPONSE, &CDiagnosisDlg::OnCommNoResponse},
        Entry{WM_RECONNECT_LATER, &CDiagnosisDlg::OnReconnectLater},
        Entry{WM_LINK_TERMINATED, &CDiagnosisDlg::OnLinkTerminated},
        Entry{WM_LINK_ERROR, &CDiagnosisDlg::OnLinkTerminated},
        Entry{WM_SERVICE_NOT_SUPPORTED, &CDiagnosisDlg::OnServiceNotSupported},
        Entry{WM_VERSION_REQUEST, &CDiagnosisDlg::OnRequestVersion},
        Entry{WM_VERSION_REPLY, &CDiagnosisDlg::OnVersionReceived},
        Entry{WM_HARDWARE_REQUEST, &CDiagnosisDlg::OnRequestHardwareDescription},
        Entry{WM_HARDWARE_REPLY, &CDiagnosisDlg::OnHardwareDescriptionReceived},
        Entry{WM_PARAM_WRITE_BEGIN, &CDiagnosisDlg::OnStartAngleTransfer},
        Entry{WM_STOP_COMM_DONE, &CDiagnosisDlg::OnCommunicationStopped},
        Entry{WM_OPEN_ERROR_MEMORY, &CDiagnosisDlg::OnOpenErrorMemory},
        Entry{WM_LOG_FAILURE, &CDiagnosisDlg::OnLogFailure},
    };
    if (FromEarlierLink(msg, lParam))
        return;
    const auto* entry =
        std::find_if(kMessageMap.begin(), kMessageMap.end(), [msg](const Entry& e) { return e.msg == msg; });
    if (entry != kMessageMap.end())
        (this->*entry->handler)(wParam);
}

// Starts the built request with doneMsg as its completion; FALSE when no link is up.
BOOL CDiagnosisDlg::StartReply(UINT doneMsg) {
    if (g_pComm == nullptr || !g_pComm->StartTransfer(m_hWnd, doneMsg))
        return FALSE;
    m_nAwaitedMessage = doneMsg;
    return TRUE;
}

// A request posted before a disconnect or the exit must not replace the stop request.
BOOL CDiagnosisDlg::MayRequest() const {
    return g_pComm != nullptr && !m_bClosing && m_nAwaitedMessage != WM_STOP_COMM_DONE;
}

// TRUE when msg is the message the window waits for; it then no longer waits.
BOOL CDiagnosisDlg::TakeReply(UINT msg) {
    if (m_nAwaitedMessage != msg || g_pComm == nullptr)
        return FALSE;
    m_nAwaitedMessage = 0;
    return TRUE;
}

// The collected answer, at most capacity bytes; the link is idle afterwards.
std::vector<BYTE> CDiagnosisDlg::CopyAnswer(std::size_t capacity) {
    std::vector<BYTE> answer = g_pComm->GetReceivedData().data;
    answer.resize(std::min(answer.size(), capacity));
    return answer;
}

void CDiagnosisDlg::CancelReconnect() {
    m_reconnectTimer.stop();
    m_bReconnectPending = FALSE;
    m_toolBar->EnableButton(ID_TOOL_CONNECT, TRUE);
    m_toolBar->EnableButton(ID_TOOL_DISCONNECT, TRUE);
    m_reconnectCursor.End();
}

void CDiagnosisDlg::OnCommFatalError(WPARAM textId) {
    if (m_bReconnectPending)
        CancelReconnect();
    m_nAwaitedMessage = 0;
    if (g_pComm != nullptr)
        g_pComm->CloseConnection();
    m_statusBar->SetConnected(FALSE);
    m_toolBar->CheckButton(ID_TOOL_DISCONNECT, TRUE);
    g_OutputKind = 0xFF;
    if (g_pCommLog != nullptr)
        g_pCommLog->FlushLog();
    ShowText(static_cast<UINT>(textId));
}

void CDiagnosisDlg::OnCommNoResponse(WPARAM textId) {
    m_requestCursor.End();
    ShowText(static_cast<UINT>(textId));
}

void CDiagnosisDlg::OnReconnectLater(WPARAM delay) {
    CloseLinkSilently();
    StartTimer(m_reconnectTimer, std::chrono::milliseconds(delay));
    m_bReconnectPending = TRUE;
    m_toolBar->CheckButton(ID_TOOL_DISCONNECT, TRUE);
    m_toolBar->EnableButton(ID_TOOL_CONNECT, FALSE);
    m_toolBar->EnableButton(ID_TOOL_DISCONNECT, FALSE);
    m_reconnectCursor.Begin();
}

void CDiagnosisDlg::OnReconnectTimer() {
    m_bReconnectPending = FALSE;
    m_toolBar->EnableButton(ID_TOOL_CONNECT, TRUE);
    m_toolBar->EnableButton(ID_TOOL_DISCONNECT, TRUE);
    m_toolBar->CheckButton(ID_TOOL_CONNECT, TRUE);
    m_reconnectCursor.End();
    OnConnect();
}

void CDiagnosisDlg::OnLinkTerminated(WPARAM) {
    m_requestCursor.End();
    OnDisconnect();
}

// A negative answer ends the transfer without its completion; taking it frees the link for the
// next request. A refused stop request still ends the link the user disconnected.
void CDiagnosisDlg::OnServiceNotSupported(WPARAM) {
    m_requestCursor.End();
    const UINT refused = std::exchange(m_nAwaitedMessage, 0);
    if (refused == 0 || g_pComm == nullptr)
        return;
    g_pComm->GetReceivedData();
    if (refused == WM_STOP_COMM_DONE && !m_bClosing)
        g_pComm->CloseConnection();
}

void CDiagnosisDlg::OnRequestVersion(WPARAM) {
    if (!MayRequest())
        return;
    g_pComm->BuildReadVersion();
    if (StartReply(WM_VERSION_REPLY))
        m_requestCursor.Begin();
}

void CDiagnosisDlg::OnVersionReceived(WPARAM) {
    if (!TakeReply(WM_VERSION_REPLY))
        return;
    m_requestCursor.End();
    const std::string version = VersionTextOf(CopyAnswer(kControllerAnswerBuffer));
    const std::string shown = Cp1252ToUtf8(version);
    const BOOL kelm = g_DeviceFamily == kFamilyKelm;
    if (m_bShowVersionBox)
        Ui().MessageBox(LoadText(kelm ? kTextKelmVersion : kTextMorVersion) + shown);
    m_statusBar->SetText(kStatusPartVersion, shown);
    if (kelm) {
        g_KelmVersion = KelmVersionNumber(version);
        g_ControllerAppPresent = TRUE;
    } else {
        g_ControllerVersionText = shown;
        g_ControllerAppPresent = IsBootBlockVersion(version) ? FALSE : TRUE;
        if (g_ControllerAppPresent)
            PostMessage(m_hWnd, WM_HARDWARE_REQUEST, 0, 0);
    }
    m_bShowVersionBox = FALSE;
}

void CDiagnosisDlg::OnRequestHardwareDescription(WPARAM) {
    if (!MayRequest())
        return;
    g_pComm->BuildReadHardwareDescription();
    if (StartReply(WM_HARDWARE_REPLY))
        m_requestCursor.Begin();
}

void CDiagnosisDlg::OnHardwareDescriptionReceived(WPARAM) {
    if (!TakeReply(WM_HARDWARE_REPLY))
        return;
    m_requestCursor.End();
    if (const auto description = HardwareDescriptionOf(CopyAnswer(kControllerAnswerBuffer)))
        m_statusBar->SetText(kStatusPartHardware, Cp1252ToUtf8(*description));
    if (m_bFlashWritten) {
        m_bFlashWritten = FALSE;
        if (AskAfterProgramming())
            return; // the angle write-back runs; the misuse pages open at its end
    }
    if (m_bMisuseAfterFlash) {
        m_bMisuseAfterFlash = FALSE;
        OnCommand(ID_MISUSE);
    }
}

// The questions after programming; TRUE when the saved angle values are being written back. The
// values stay saved until they are written back or the user declines them.
BOOL CDiagnosisDlg::AskAfterProgramming() {
    if (g_AngleValuesSaved) {
        if (AskYesNo(kTextWriteBackAngles)) {
            PostMessage(m_hWnd, WM_PARAM_WRITE_BEGIN, 0, 0);
            return TRUE;
        }
        g_AngleValuesSaved = FALSE;
    }
    if (AskYesNo(kTextStartAngleInit))
        OnCommand(ID_INIT_ANGLES);
    return FALSE;
}

// Writes the saved angle values back; a failure is told and the write mode closed, and the
// window goes on as after a finished write.
void CDiagnosisDlg::OnStartAngleTransfer(WPARAM) {
    if (g_pComm == nullptr || !g_pComm->IsConnected()) {
        ShowText(kTextLinkTerminated);
        return;
    }
    m_transfer.WriteBlocks(
        {kAngleBlocks.begin(), kAngleBlocks.end()}, [](int) {},
        [this](TransferResult result) { OnAngleTransferDone(result); });
}

void CDiagnosisDlg::OnAngleTransferDone(TransferResult result) {
    if (result == TransferResult::Done) {
        g_AngleValuesSaved = FALSE; // every block is back on the controller
    }
    g_ParamDatabase.ResetTransferState();
    if (result == TransferResult::PackFailed)
        ShowText(kTextAngleWriteFailed);
    else if (result != TransferResult::Done)
        ShowText(kTextParametersNotTransferred);
    if (m_bMisuseAfterFlash) {
        m_bMisuseAfterFlash = FALSE;
        OnCommand(ID_MISUSE);
    }
    m_bShowVersionBox = FALSE;
    PostMessage(m_hWnd, WM_VERSION_REQUEST, 0, 0);
}

void CDiagnosisDlg::OnCommunicationStopped(WPARAM) {
    if (m_bClosing || !TakeReply(WM_STOP_COMM_DONE))
        return; // at exit the link is closed with the window
    g_pComm->CloseConnection();
    if (g_DeviceFamily != kFamilyKelm)
        return;
    CWaitCursorHold cursor;
    cursor.Begin();
    WaitWithoutUserInput(kKelmStopTime);
}

void CDiagnosisDlg::OnOpenErrorMemory(WPARAM) {
    SingleShot(this, kErrorMemoryDelay, [this] { OnCommand(ID_ERROR_MEMORY); });
}

// The list opens after the image read; a read not taken whole is told first and stores nothing.
void CDiagnosisDlg::OnKelmParametersReceived(TransferResult result) {
    if (result != TransferResult::Done)
        ShowText(kTextImageNotRead);
    RunKelmParameterList(this);
}
