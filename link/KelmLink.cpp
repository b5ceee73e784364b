// The KELM link thread: wake-up handshake, queued 11-byte frames one at a time, and a tester-present
// frame whenever the line is idle. Paced by the 10 ms tick; countdown C in milliseconds-like steps.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "KelmSerial.h"
#include "LinkLog.h"
#include "LinkSession.h"
#include "Telegrams.h"
#include "ThreadMessageBox.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Pause between the first failed wake-up handshake and the second, last one.
constexpr milliseconds kStartupRetryWait{2000};
// Receive fails once the bytes gathered for one answer exceed this, and Tick then treats them as a
// bad answer.
constexpr std::size_t kFrameBufferSize = 512;
// Our own pace: the first tester-present frame after the start-up, after a completion and after a
// tester-present answer.
constexpr int kStartCountdown = 1000;
// Example: an idle PlainTick takes 110, so 900 falls to 20 after eight ticks and to 10 and then
// -90 on the ninth; the tester-present frame goes out on the tenth idle tick.
constexpr int kIdleCountdown = 900;
constexpr int kNextTesterPresentCountdown = 2900;
// Windows for the controller's answer to a request frame and to a tester-present frame.
constexpr int kAnswerCountdown = 2900;
constexpr int kTesterPresentCountdown = 4900;
constexpr int kTickStep = 10;
// Step taken for each tick spent on a partial answer, or with a request held back while a
// tester-present answer is awaited.
constexpr int kWaitStep = 100;
// A tester-present answer is not checked until it holds this many bytes.
constexpr std::size_t kTpCheckFrom = 4;

// Failure codes handed to ReportLinkFailure when the link ends.
constexpr UINT kCodeRetries = 1;
constexpr UINT kCodeSendFailed = 2;
constexpr UINT kCodeAckTimeout = 3;
constexpr UINT kCodeBadAutoresponse = 4;
constexpr UINT kCodeUnexpectedData = 5;

// The countdown of a window for the controller's answer, widened with the line's receive windows.
int AnswerWindow(int countdown) {
    return static_cast<int>(LineWindow(milliseconds{countdown}).count());
}

// m_Frame gathers the answer being received, m_C counts down the window now running, and m_Ready
// is false while a tester-present frame awaits its answer. Each handler that returns false has
// first reported a code through End.
class KelmLink {
  public:
    KelmLink(std::stop_token stop, CommunicationClass& comm, LinkSession& session)
        : m_Stop(stop), m_Comm(comm), m_Session(session), m_Port(session.kelmPort) {}

    void Run() {
        LinkTrace("KELM communication thread entered!");
        // On failure the ports are closed and the event is set at once, so the waiting attempt
        // ends without sitting out its whole wait.
        if (!Startup()) {
            m_Session.ClosePorts();
            m_Session.initEvent.Set();
            return;
        }
        // Set before initEvent, because the waiting thread reads the state as soon as the event
        // fires.
        m_Session.linkState = kStateConnected;
        m_Session.initEvent.Set();
        // One Tick per timer tick until a stop or a handler ends the link.
        while (WaitTick(m_Stop, m_Session) && Tick()) {
        }
    }

  private:
    bool Startup() {
        if (!OpenSerialHardware(m_Port)) {
            m_Session.linkState = kStateHardwareFailed;
            return false;
        }
        LinkTrace("Hardware for communication initialized!");
        // A stop ends the start-up's waits for the controller at once.
        m_CancelOnStop.emplace(m_Stop, [this] { m_Port.Interrupt(); });
        std::string text;
        bool wrongSync = false;
        // Two tries with a pause between. wrongSync stays set if either try saw a wrong sync byte,
        // and only then is linkState changed here.
        if (!Startup_KELM(m_Port, text, wrongSync, m_Stop)) {
            LinkTrace(text);
            if (!Pause(m_Stop, kStartupRetryWait) || !Startup_KELM(m_Port, text, wrongSync, m_Stop)) {
                if (wrongSync) {
                    m_Session.linkState = kStateWrongSync;
                }
                LinkTrace(text);
                return false;
            }
        }
        LinkTrace(text);
        LinkTrace("Startup successful!");
        return true;
    }

    bool End(UINT code, const std::string& trace) {
        if (!trace.empty()) {
            LinkTrace(trace);
        }
        ReportLinkFailure(m_Comm, code);
        return false;
    }

    // BlockEmpfangen's result is not checked: on a port error the count stays 0 and the tick goes
    // on as if nothing arrived. The new bytes join the partial answer in m_Frame, and the result
    // is false once it passes 512 bytes.
    bool Receive() {
        BYTE block[256];
        BYTE count = 0;
        std::string text;
        BlockEmpfangen(m_Port, block, &count, text);
        if (count == 0) {
            return true;
        }
        LinkTrace(text);
        m_Frame.insert(m_Frame.end(), block, block + count);
        return m_Frame.size() <= kFrameBufferSize;
    }

    bool Send(const BYTE* bytes, std::size_t count) {
        std::string text;
        if (!BlockSenden(m_Port, bytes, static_cast<UINT>(count), text)) {
            return End(kCodeSendFailed, text);
        }
        LinkTrace(text);
        LinkLogSent(bytes, count);
        return true;
    }

    // A refusal from GetNextTelegram ends the link with the retries code; the caller's trace tells
    // which path got there.
    bool SendNext(const char* retryTrace) {
        BYTE frame[256];
        BYTE n = 0;
        if (!m_Comm.GetNextTelegram(frame, &n)) {
            LinkTrace(retryTrace);
            m_Comm.AbortTransfer();
            return End(kCodeRetries, {});
        }
        if (!Send(frame, n)) {
            return false;
        }
        // Bytes received before this send belong to no answer of this frame.
        m_Frame.clear();
        m_C = AnswerWindow(kAnswerCountdown);
        return true;
    }

    // A frame that is malformed or never completes is dropped and sent again.
    bool DropAndResend() {
        m_Frame.clear();
        // With m_C at 0, the next RequestTick does not hold the request back and goes straight on
        // to SendNext.
        m_C = 0;
        if (m_Comm.GetAttemptCount() >= kMaxAttempts) {
            LinkTrace("Maximal retry exceeded (2)!");
            m_Comm.AbortTransfer();
            return End(kCodeRetries, {});
        }
        m_Session.requestPending = true;
        return true;
    }

    // Each tick handles new bytes first, then any partial answer, then a request raised since the
    // last tick. Only an idle line runs the countdowns and the tester-present frame. An overflowed
    // frame is resent while a transfer is outstanding and otherwise ends the link.
    bool Tick() {
        if (!Receive()) {
            LinkLogReceived(m_Frame.data(), m_Frame.size());
            return m_Comm.IsBusy() ? DropAndResend() : End(kCodeUnexpectedData, "Invalid data received!");
        }
        if (!m_Frame.empty()) {
            return m_Comm.IsBusy() ? AnswerTick() : TesterPresentAnswerTick();
        }
        // exchange clears the flag as it reads it, so a request raised by another thread after
        // this point is kept for the next tick.
        if (m_Session.requestPending.exchange(false)) {
            return RequestTick();
        }
        return PlainTick();
    }

    bool RequestTick() {
        // A tester-present answer is awaited: the request is kept, and the window shrinks by 100
        // meanwhile.
        if (!m_Ready) {
            m_Session.requestPending = true;
            return CountDownAwaitingAck(kWaitStep);
        }
        if (m_Comm.IsBusy() && m_C > 0) {
            // The frame on the line (perhaps of a cancelled transfer) is answered first, or times out.
            m_Session.requestPending = true;
            return PlainTick();
        }
        // Nothing is queued; the request, already cleared by Tick, is dropped.
        if (!m_Comm.HasStartedTelegrams()) {
            return true;
        }
        return SendNext("Maximal retry exceeded (4)!");
    }

    bool CountDownAwaitingAck(int step) {
        m_C -= step;
        if (m_C <= 0) {
            return End(kCodeAckTimeout, "ACK- Timeout exceeded!");
        }
        return true;
    }

    // When not ready, the tester-present window loses 10 and then 100 per tick, and running out
    // ends the link with the acknowledgement timeout.
    bool PlainTick() {
        if (!m_Ready) {
            if (!CountDownAwaitingAck(kTickStep)) {
                return false;
            }
            m_C -= kWaitStep;
            return true;
        }
        const bool outstanding = m_Comm.IsBusy();
        // The countdown runs while a window is open or a transfer is outstanding. When it reaches
        // zero, requestPending is raised for an outstanding transfer or queued telegrams, so the
        // next tick calls SendNext. An outstanding transfer that has used kMaxAttempts ends the
        // link instead.
        if (m_C > 0 || outstanding) {
            m_C -= kTickStep;
            if (m_C <= 0) {
                if (outstanding && m_Comm.GetAttemptCount() >= kMaxAttempts) {
                    return End(kCodeRetries, "Maximal retry exceeded (3)!");
                }
                if (outstanding || m_Comm.HasPendingTelegrams()) {
                    m_Session.requestPending = true;
                }
            }
            m_C -= kWaitStep;
            return true;
        }
        // The window has run out with nothing outstanding: a tester-present frame goes out, and
        // m_Ready stays false until its answer is checked.
        const Telegram tp = KelmTesterPresent();
        if (!Send(tp.data(), tp.size())) {
            return false;
        }
        m_C = AnswerWindow(kTesterPresentCountdown);
        m_Ready = false;
        return true;
    }

    bool AnswerTick() {
        // Any result other than accepted or malformed means the answer is not yet complete.
        const int result =
            m_Comm.ProcessResponse(m_Frame.data(), static_cast<int>(m_Frame.size()), m_Session.family);
        if (result == kAnswerAccepted) {
            LinkLogReceived(m_Frame.data(), m_Frame.size());
            m_Frame.clear();
            // More telegrams of the transfer go out straight away; only when none is left does the
            // link turn idle and post the completion.
            if (m_Comm.HasStartedTelegrams()) {
                return SendNext("Maximal retry exceeded (1)!");
            }
            m_Ready = true;
            m_C = kIdleCountdown;
            m_Comm.PostCompletion();
            return true;
        }
        if (result == kAnswerMalformed) {
            LinkLogReceived(m_Frame.data(), m_Frame.size());
            return DropAndResend();
        }
        // An incomplete answer costs 100 per tick from the window SendNext set; once the window
        // runs out, the frame is resent.
        m_C -= kWaitStep;
        return m_C > 0 || DropAndResend();
    }

    bool TesterPresentAnswerTick() {
        // Bytes that arrive with no request outstanding and no tester-present frame on the line
        // end the link.
        if (m_Ready) {
            LinkLogReceived(m_Frame.data(), m_Frame.size());
            return End(kCodeUnexpectedData, "Invalid data received!");
        }
        if (m_Frame.size() < kTpCheckFrom) {
            return CountDownAwaitingAck(kWaitStep);
        }
        IdleAnswerCheck check =
            CheckKelmTpAnswer(m_Frame.data(), static_cast<BYTE>(std::min<std::size_t>(m_Frame.size(), 255)));
        // A complete answer also needs its last byte, at kKelmFrameSize - 1, to equal ByteSum of
        // the bytes before it.
        if (check.result == 1 && m_Frame[kKelmFrameSize - 1] != ByteSum(m_Frame.data(), kKelmFrameSize - 1)) {
            check = {-1, "Wrong checksum!"};
        }
        if (check.result < 0) {
            if (!check.text.empty()) {
                ShowMessageBoxLater(check.text);
            }
            LinkLogReceived(m_Frame.data(), m_Frame.size());
            return End(kCodeBadAutoresponse, "Invalid Autoresponse received!");
        }
        if (check.result == 0) {
            return CountDownAwaitingAck(kWaitStep);
        }
        // Only kKelmFrameSize bytes are logged; any bytes after them are dropped with the frame.
        LinkLogReceived(m_Frame.data(), kKelmFrameSize);
        m_Frame.clear();
        m_C = kNextTesterPresentCountdown;
        m_Ready = true;
        return true;
    }

    std::stop_token m_Stop;
    CommunicationClass& m_Comm;
    LinkSession& m_Session;
    SerialPort& m_Port;
    // The bytes of the answer now being received, gathered across ticks.
    std::vector<BYTE> m_Frame;
    bool m_Ready = true;
    // What this countdown guards depends on m_Ready and on whether a transfer is outstanding.
    int m_C = kStartCountdown;
    // Emplaced in Startup, and destroyed with the object.
    std::optional<std::stop_callback<std::function<void()>>> m_CancelOnStop;
};

} // namespace

// Runs on the link thread and returns when the link ends or a stop is requested.
void KelmCommThreadProc(std::stop_token stop, CommunicationClass& comm, LinkSession& session) {
    KelmLink(stop, comm, session).Run();
}
