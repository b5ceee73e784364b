// The MOR link thread on the UART's registers: the interrupt handler collects the received bytes and
// feeds the transmitter, the thread classifies each tick (data, transmitter, request, plain) and runs
// the 5-baud start-up, the queued telegrams and the idle telegrams from it.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "Globals.h"
#include "LinkLog.h"
#include "LinkSession.h"
#include "MorLinkTexts.h"
#include "Telegrams.h"
#include "ThreadMessageBox.h"

#include <algorithm>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Each plain tick adds or takes this step from the silence and answer counters.
constexpr int kTickStep = 10;
constexpr milliseconds kAddressSilence{2400};
constexpr milliseconds kSyncSilence{400};
constexpr milliseconds kKeyByteSilence{30};
constexpr milliseconds kInvertedKeyWait{30};
constexpr milliseconds kClosingSilence{60};
constexpr milliseconds kAnswerTime{1000};
constexpr milliseconds kNextFrameTime{5000};
constexpr milliseconds kIdleAnswerTime{5000};
constexpr milliseconds kRetryWait{200};
// An idle answer is checked only once this many bytes have arrived.
constexpr std::size_t kIdleCheckFrom = 4;
constexpr std::size_t kMaxAnswerBytes = 255;

enum class TickKind { Data, Transmitter, Request, Plain };

// Converts a nominal time through Delay into the counters' integer units.
int Ms(milliseconds nominal) {
    return static_cast<int>(Delay(nominal).count());
}

// Runs one MOR link on a UART. m_Buffer holds what came since the last Send, so an answer is read
// with its echo at the front.
class MorUartLink {
  public:
    MorUartLink(std::stop_token stop, CommunicationClass& comm, LinkSession& session)
        : m_Stop(stop), m_Comm(comm), m_Session(session), m_Line(session.uart) {}

    void Run() {
        m_Session.linkState = kStateAttemptBegun;
        g_ControllerError = FALSE;
        if (!OpenForAddress()) {
            return;
        }
        // Runs until WaitTick ends or a handler reports the end of the link.
        while (WaitTick(m_Stop, m_Session) && Tick()) {
        }
    }

  private:
    bool Tick() {
        const TickKind kind = Classify();
        if (m_Session.linkState != kStateConnected) {
            // Before the link is connected, only data ticks and plain ticks matter. Transmitter
            // ticks and request ticks neither feed the handshake nor count silence.
            return kind == TickKind::Data ? HandshakeBytes() : (kind != TickKind::Plain || CountSilence());
        }
        switch (kind) {
        case TickKind::Data:
            // With a transfer in progress, data is taken as that transfer's answer. Otherwise it
            // is taken as the answer to the idle telegram.
            return m_Comm.IsBusy() ? AnswerData() : IdleAnswerData();
        case TickKind::Request:
            return RequestTick();
        case TickKind::Plain:
            return PlainTick();
        case TickKind::Transmitter:
            break;
        }
        return true;
    }

    // Bytes taken or a new received-byte signal make a data tick; a tick that brought nothing new is
    // plain even while an incomplete answer waits in the buffer, so its time-out runs.
    TickKind Classify() {
        const std::size_t taken = UartTakeReceived(m_Line, m_Buffer);
        const BYTE changed = m_Line.signals.load() ^ m_Signals;
        if ((changed & kSignalReceived) != 0 || taken > 0) {
            // Only the received bit of the snapshot is updated, so a pending transmitter change is
            // still seen on a later tick.
            m_Signals ^= changed & kSignalReceived;
            return TickKind::Data;
        }
        if ((changed & kSignalTransmitterEmpty) != 0) {
            m_Signals ^= kSignalTransmitterEmpty;
            return TickKind::Transmitter;
        }
        // The request flag is consumed only on ticks without data or transmitter change. Handlers
        // that cannot serve the request set the flag again.
        return m_Session.requestPending.exchange(false) ? TickKind::Request : TickKind::Plain;
    }

    // Always returns false, so callers return it to end the Run loop.
    bool End(UINT text, BYTE state = 0) {
        if (state != 0) {
            m_Session.linkState = state;
        }
        ReportLinkFailure(m_Comm, text);
        // Only the start-up wait is released here. A connected link had already set the event.
        if (m_Session.linkState != kStateConnected) {
            m_Session.initEvent.Set();
        }
        return false;
    }

    void Send(const BYTE* bytes, std::size_t count, bool whole) {
        // Clearing first makes the buffer hold just this telegram's echo and answer.
        m_Buffer.clear();
        UartSend(m_Line, bytes, count, whole);
    }

    // Handshake.
    bool OpenForAddress() {
        if (!OpenSerialHardware(m_Line)) {
            return End(kTextHardwareFailed, kStateHardwareFailed);
        }
        const BYTE address = g_ControllerAddress;
        Send(&address, 1, true);
        LinkLogByte(address, kLogSent);
        m_Session.linkState = 2;
        // The address echo must come within this silence, counted by plain ticks. A limit of 2400
        // units lasts 240 plain ticks.
        m_Limit = Ms(kAddressSilence);
        return true;
    }

    bool CountSilence() {
        m_Silence += kTickStep;
        return m_Silence < m_Limit || End(kTextDeviceOff, kStateNothingAnswered);
    }

    bool HandshakeBytes() {
        std::size_t used = 0;
        bool going = true;
        while (going && used < m_Buffer.size() && m_Session.linkState != kStateConnected) {
            // Every byte received restarts the silence count for the current step.
            m_Silence = 0;
            going = HandshakeByte(m_Buffer[used++]);
        }
        // Drops the bytes used.
        m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(used));
        if (going && m_Session.linkState == kStateConnected) {
            // Bytes left over after the inverted address are discarded.
            m_Buffer.clear();
        }
        return going;
    }

    bool NextState(BYTE state, milliseconds limit) {
        m_Session.linkState = state;
        m_Limit = Ms(limit);
        return true;
    }

    bool HandshakeByte(BYTE value) {
        // Built from m_Kb2, which state 5 set before state 7 reads its byte.
        const BYTE invertedKb2 = static_cast<BYTE>(~m_Kb2);
        switch (m_Session.linkState) {
        // The first byte is the address echo. Its value is not compared, only logged after the
        // switch to 9600 baud.
        case 2:
            if (!SwitchTo9600Baud(m_Line)) {
                return End(kTextSwitchFailed, kStateSwitchFailed);
            }
            LinkLogByte(value, kLogReceived);
            return NextState(3, kSyncSilence);
        case 3:
            if (value != kMorSync) {
                LinkTrace("Wrong sysnc Byte received!");
                return End(kTextWrongSync, kStateWrongSync);
            }
            LinkLogByte(value, kLogReceived);
            return NextState(4, kKeyByteSilence);
        case 4:
            LinkLogByte(value, kLogReceived);
            return NextState(5, kKeyByteSilence);
        case 5:
            return SendInvertedKb2(value);
        // The echo of the inverted KB2 sent in state 5.
        case 7:
            if (value != invertedKb2) {
                LinkTrace(Format("Wrong Keybyte 2 Reflection! Data:%i", value));
                return End(kTextWrongKeyReflection);
            }
            LinkLogByte(value, kLogReceived);
            return NextState(8, kClosingSilence);
        case 8:
            LinkLogByte(value, kLogReceived);
            if (value != static_cast<BYTE>(~g_ControllerAddress)) {
                LinkTrace(Format("Failure receiving inverted startup adress! Data received:%i", value));
                return End(kTextWrongTermination);
            }
            m_Session.linkState = kStateConnected;
            m_Session.initEvent.Set();
            // The first idle telegram goes out only after this answer time has run down on plain
            // ticks.
            m_AnswerTime = Ms(kAnswerTime);
            m_Answered = true;
            return true;
        default:
            return End(kTextInvalidState);
        }
    }

    bool SendInvertedKb2(BYTE kb2) {
        m_Kb2 = kb2;
        LinkLogByte(kb2, kLogReceived);
        // A stop during the pause ends the link without reporting it.
        if (!Pause(m_Stop, kInvertedKeyWait)) {
            return false;
        }
        const BYTE inverted = static_cast<BYTE>(~kb2);
        // Sends directly and not through Send, whose clear of m_Buffer would pull the bytes out
        // from under HandshakeBytes.
        UartSend(m_Line, &inverted, 1, true);
        LinkLogByte(inverted, kLogSent);
        return NextState(7, kClosingSilence);
    }

    // Connected.
    bool SendNext(UINT refusedText, milliseconds answerTime) {
        BYTE telegram[256];
        BYTE n = 0;
        if (!m_Comm.GetNextTelegram(telegram, &n)) {
            // When the attempts are used up, the transfer is aborted with its own text. Otherwise
            // the caller's text reports the failure.
            if (m_Comm.GetAttemptCount() >= kMaxAttempts) {
                m_Comm.AbortTransfer();
                return End(kTextNotAccepted);
            }
            return End(refusedText);
        }
        // Kept so AnswerData waits until more than the echo has arrived.
        m_Sent.assign(telegram, telegram + n);
        Send(telegram, n, false);
        LinkLogSent(telegram, n);
        m_AnswerTime = Ms(answerTime);
        return true;
    }

    bool RequestTick() {
        if (!m_Answered) {
            // The request waits for the idle answer, whose time runs on.
            m_Session.requestPending = true;
            return CountIdleAnswer();
        }
        // Since m_AnswerTime is still running, the request is put back and the tick is counted as
        // plain.
        if (m_Comm.IsBusy() && m_AnswerTime > 0) {
            // The telegram on the line (perhaps of a cancelled transfer) is answered first, or times out.
            m_Session.requestPending = true;
            return PlainTick();
        }
        if (!m_Comm.HasStartedTelegrams()) {
            return true;
        }
        return SendNext(kTextNoTelegram, kAnswerTime);
    }

    bool CountIdleAnswer() {
        m_AnswerTime -= kTickStep;
        // For example, an answer time of 5000 units lasts 500 ticks before the link ends.
        return m_AnswerTime > 0 || End(kTextAckTimeout);
    }

    bool PlainTick() {
        if (!m_Answered) {
            return CountIdleAnswer();
        }
        const bool outstanding = m_Comm.IsBusy();
        // While an answer is awaited or a transfer is still outstanding, no idle telegram goes
        // out.
        if (m_AnswerTime > 0 || outstanding) {
            const bool wasRunning = m_AnswerTime > 0;
            m_AnswerTime -= kTickStep;
            // Acts only on the tick where the time crosses zero; later ticks just keep counting
            // down.
            if (wasRunning && m_AnswerTime <= 0) {
                if (outstanding && m_Comm.GetAttemptCount() >= kMaxAttempts) {
                    LinkLogReceived(m_Buffer.data(), m_Buffer.size());
                    LinkFlushLog();
                    return End(kTextNotAccepted);
                }
                // RequestTick then finds the time run out and sends the next telegram.
                if (outstanding || m_Comm.HasPendingTelegrams()) {
                    m_Session.requestPending = true;
                }
            }
            return true;
        }
        SendIdleTelegram();
        return true;
    }

    void SendIdleTelegram() {
        // Starting from a counter of 2: tester present, tester present, then current values, which
        // sets the counter to 20. After that come 20 tester-present telegrams before the next
        // query. Without an application, the counter stays at 0.
        if (m_IdleCounter <= 0 && g_ControllerAppPresent) {
            m_Idle = MorCurrentValuesQuery();
            m_IdleCounter = kMorIdleCurrentValues;
        } else {
            m_Idle = MorTesterPresent();
            m_IdleCounter = std::max(m_IdleCounter - 1, 0);
        }
        Send(m_Idle.data(), m_Idle.size(), true);
        LinkLogSent(m_Idle.data(), m_Idle.size());
        m_AnswerTime = Ms(kIdleAnswerTime);
        m_Answered = false;
    }

    bool AnswerData() {
        // Only the echo has come so far, so the tick waits for more.
        if (m_Buffer.size() <= m_Sent.size()) {
            return true;
        }
        const int result = m_Comm.ProcessResponse(
            m_Buffer.data(), static_cast<int>(std::min(m_Buffer.size(), kMaxAnswerBytes)), m_Session.family);
        // Waits for further data ticks, and the answer time keeps running.
        if (result == kAnswerIncomplete) {
            return true;
        }
        LinkLogReceived(m_Buffer.data(), m_Buffer.size());
        switch (result) {
        case kAnswerAccepted:
            if (m_Comm.HasStartedTelegrams()) {
                // Further started telegrams go out at once, with the longer kNextFrameTime for
                // their answer.
                return SendNext(kTextTelegramLoad, kNextFrameTime);
            }
            Settle();
            m_Comm.PostCompletion();
            return true;
        case kAnswerNegative:
            LinkTrace(Format("Service not supported failure, location:%i", 162));
            m_Comm.AbortTransfer();
            m_Comm.PostServiceNotSupported();
            Settle();
            return true;
        case kAnswerWrongService:
            return Retry();
        default:
            if (m_Comm.GetAttemptCount() >= kMaxAttempts) {
                m_Comm.AbortTransfer();
                return End(kTextNotAccepted);
            }
            return End(kTextNoTelegram);
        }
    }

    // The answer is taken in; the line is idle again.
    void Settle() {
        m_Buffer.clear();
        m_Answered = true;
        // Makes the next idle telegram wait until this time has run out.
        m_AnswerTime = Ms(kAnswerTime);
    }

    // A wrong answer: the line is let settle, what came meanwhile dropped, and the telegram sent again.
    bool Retry() {
        LinkFlushLog();
        if (m_Comm.GetAttemptCount() >= kMaxAttempts) {
            LinkTrace(Format("Transfer failure, location:%i", 163));
            m_Comm.AbortTransfer();
            return End(kTextInvalidResponse);
        }
        if (!Pause(m_Stop, kRetryWait)) {
            return false;
        }
        UartDropReceived(m_Line);
        m_Buffer.clear();
        // With the time at zero and the request raised, RequestTick sends the telegram again on
        // the next tick.
        m_AnswerTime = 0;
        m_Session.requestPending = true;
        return true;
    }

    bool IdleAnswerData() {
        // Data that came while nothing was awaited ends the link.
        if (m_Answered) {
            LinkLogReceived(m_Buffer.data(), m_Buffer.size());
            return End(kTextUnaskedData);
        }
        if (m_Buffer.size() < kIdleCheckFrom) {
            return true;
        }
        const BYTE count = static_cast<BYTE>(std::min(m_Buffer.size(), kMaxAnswerBytes));
        const CurrentValuesAnswer answer =
            CheckMorCurrentValuesAnswer(m_Idle.data(), m_Buffer.data(), count, m_IdleCounter);
        if (answer.check.result < 0) {
            if (!answer.check.text.empty()) {
                ShowMessageBoxLater(answer.check.text);
            }
            LinkLogReceived(m_Buffer.data(), m_Buffer.size());
            return End(kTextInvalidResponse);
        }
        // A result of 0 or an answer whose tail is still missing waits for the next data tick.
        if (answer.check.result == 0 || !IdleAnswerWhole()) {
            return true;
        }
        if (answer.hasValues) {
            g_ControllerError = answer.controllerError ? TRUE : FALSE;
            g_OperatingSeconds = answer.operatingSeconds;
        }
        LinkLogReceived(m_Buffer.data(), m_Buffer.size());
        Settle();
        return true;
    }

    // The check passes a current-values answer before its last bytes; those are waited for too, so
    // they do not arrive as data nobody asked for.
    bool IdleAnswerWhole() const {
        const std::size_t echo = m_Idle.size();
        // The byte after the echo holds the length field. For example, a 5-byte echo and a field
        // of 6 need 13 bytes.
        const std::size_t f = m_Buffer[echo] & kLengthFieldMask;
        return m_Buffer.size() >= echo + f + 2;
    }

    std::stop_token m_Stop;
    CommunicationClass& m_Comm;
    LinkSession& m_Session;
    UartLine& m_Line;
    std::vector<BYTE> m_Buffer;
    // The signal bits as of the last tick that acted on them.
    BYTE m_Signals = 0;
    int m_Silence = 0;
    // Silence counter and its limit for the current handshake step, in Ms units.
    int m_Limit = 0;
    BYTE m_Kb2 = 0;
    // Countdown for the awaited answer. It can go below zero while a transfer is still
    // outstanding.
    int m_AnswerTime = 0;
    // False from sending an idle telegram until its answer is settled.
    bool m_Answered = true;
    int m_IdleCounter = kMorIdleCounterStart;
    Telegram m_Sent;
    Telegram m_Idle;
};

} // namespace

void MorUartCommThreadProc(std::stop_token stop, CommunicationClass& comm, LinkSession& session) {
    // The link lives on this thread's stack for as long as the link runs.
    MorUartLink(stop, comm, session).Run();
}
