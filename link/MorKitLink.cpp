// The MOR link thread on the driver kit's port: the 5-baud start-up, queued telegrams with their
// answers, and tester-present and current-values telegrams while the line is idle.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "Globals.h"
#include "LinkLog.h"
#include "LinkSession.h"
#include "MorLinkTexts.h"
#include "Telegrams.h"
#include "ThreadMessageBox.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Key bytes assumed when they do not arrive. TakeSyncAndKeys also reads a first byte equal to
// either one as a sign that the sync byte was missed.
constexpr BYTE kDefaultKb1 = 0x8F;
constexpr BYTE kDefaultKb2 = 0xD9;
constexpr DWORD kRecvFlags = KSF_SHARED_BUFFER | KSF_USE_TIMEOUTS;
// Receive passes KSF_CLEAR_BUFFER only to the first read of its loop. ExchangeKeys uses these
// flags for its second try at the echo of the inverted key byte.
constexpr DWORD kRecvClearFlags = KSF_SHARED_BUFFER | KSF_USE_TIMEOUTS | KSF_CLEAR_BUFFER;
constexpr DWORD kXmitFlags = KSF_SHARED_BUFFER;
// Start-up and link time-outs, in milliseconds. SetTimeouts runs the base through LineWindow
// before scaling it by kKitUnitsPerMs, but scales the per-byte value directly. For example, 12 per
// byte becomes 120000 kit units.
constexpr int kStartupTimeoutBase = 50;
constexpr int kStartupTimeoutPerByte = 10;
constexpr int kLinkTimeoutBase = 20;
constexpr int kLinkTimeoutPerByte = 12;
// SetTimeouts attempts after the first start-up failure, each after kTimeoutRetryWait.
constexpr int kTimeoutRetries = 100;
constexpr DWORD kKitUnitsPerMs = 10'000;
// Countdowns that RunConnected reduces by 10 on each idle tick, so 3000 lasts 300 ticks. The first
// current-values telegram waits kCurrentValuesStartTime, and each later one waits
// kCurrentValuesTime.
constexpr int kTesterPresentTime = 3000;
constexpr int kCurrentValuesStartTime = 4000;
constexpr int kCurrentValuesTime = 10000;
// Used after a tester-present answer, when the current-values countdown had already run down.
constexpr int kCurrentValuesSoon = 50;
// Used when no controller application is present, so the check comes back after 10 ticks.
constexpr int kCurrentValuesRetryTime = 100;
constexpr int kIdleTries = 3;
// A tester-present answer is read as six bytes, and the sixth is checked against the sum of the
// fourth and fifth.
constexpr std::size_t kIdleAnswerBytes = 6;
constexpr milliseconds kEchoWait{200};
constexpr milliseconds kRetryWait{200};
constexpr milliseconds kSecondReceiveWait{300};
constexpr milliseconds kRestWait{100};
constexpr milliseconds kIdleRestWait{50};
constexpr milliseconds kInvalidStartupWait{100};
constexpr milliseconds kTimeoutRetryWait{10};

// Runs one MOR link on the kit port. m_Rx collects everything read since it was last cleared, so
// the index checks in each step depend on the clear that comes before it.
class MorKitLink {
  public:
    // m_Port is declared before m_CancelOnStop and so is set before the callback captures it. If a
    // stop was already requested, std::stop_callback runs the cancel at once, inside this
    // constructor.
    MorKitLink(std::stop_token stop, CommunicationClass& comm, LinkSession& session)
        : m_Stop(stop), m_Comm(comm), m_Session(session), m_Port(session.kitPort), m_Block(session.kitBlock),
          m_CancelOnStop(stop, [port = m_Port] { KS_cancelPort(port); }) {}

    // A failed start-up sets the start-up event only where it reports its failure; otherwise the
    // start-up wait runs out.
    void Run() {
        // Returns without setting the start-up event, so whoever waits on it sees a time-out.
        if (m_Block == nullptr) {
            LinkTrace(Format("Application pointer set to NULL! Location:%i", 50));
            return;
        }
        if (Handshake()) {
            RunConnected();
        }
    }

  private:
    // Line primitives over the kit's shared block.
    void Send(const BYTE* bytes, std::size_t count, int location) {
        // Anything longer than the kit's transmit area is cut off. Errors are only traced, and the
        // caller finds out only through the missing echo or answer.
        count = std::min(count, kKitAreaSize);
        std::memcpy(m_Block + kKitTransmitOffset, bytes, count);
        const KSError error = KS_xmitPort(m_Port, 0, m_Block + kKitTransmitOffset, static_cast<DWORD>(count),
                                          nullptr, kXmitFlags);
        TraceKitError("Transmit failure:%s, location:%i", error, location);
    }

    // Reads in chunks no larger than the receive area and appends each chunk to m_Rx. m_Rx is not
    // cleared first. Returns the bytes actually read, which can be fewer than count.
    std::size_t Receive(std::size_t count, int location, DWORD flags = kRecvFlags) {
        std::size_t total = 0;
        while (total < count) {
            const DWORD want = static_cast<DWORD>(std::min(count - total, kKitAreaSize));
            DWORD got = 0;
            const KSError error = KS_recvPort(m_Port, 0, m_Block + kKitReceiveOffset, want, &got, flags);
            // Mirrors the last chunk's count into the shared block.
            m_Block[kKitReceivedCountOffset] = static_cast<BYTE>(got);
            m_Rx.insert(m_Rx.end(), m_Block + kKitReceiveOffset, m_Block + kKitReceiveOffset + got);
            total += got;
            flags &= ~KSF_CLEAR_BUFFER;
            // A short read means the port's time-out ended the wait, so no further chunk is tried.
            if (got < want) {
                TraceKitError("Receive failure:%s, location:%i", error, location);
                break;
            }
        }
        return total;
    }

    // Receives up to count bytes; the rest is waited for once more after a pause.
    bool ReceiveAll(std::size_t count, int location, milliseconds pause) {
        // The second read asks only for the missing rest and traces under location + 1. For
        // example, with count 7 and 4 bytes read, it waits and then asks for 3.
        const std::size_t got = Receive(count, location);
        if (got >= count) {
            return true;
        }
        Pause(m_Stop, pause);
        // The return value of Pause is not looked at. A stop also cancels the port through
        // m_CancelOnStop, so this read ends at once.
        return Receive(count - got, location + 1) >= count - got;
    }

    void ClearReceive(const char* format, int location) {
        // Clears m_Rx along with the port's receive buffer, so the next echo starts at index 0.
        m_Rx.clear();
        TraceKitError(format, KS_execPortCommand(m_Port, KS_PORT_CLEAR_RECEIVE, nullptr, KSF_NO_CONTEXT),
                      location);
    }

    // Only failures overwrite m_LastError, so it keeps the most recent failure for later traces.
    void TraceKitError(const char* format, KSError error, int location) {
        if (error == KS_OK) {
            return;
        }
        m_LastError = error;
        LinkTrace(Format(format, ErrorName(error), location));
    }

    static const char* ErrorName(KSError error) {
        const char* text = nullptr;
        KS_getErrorString(error, &text, 0);
        return text;
    }

    // Reads the port state, changes the four time-outs and writes it back, so the other settings
    // stay as they were. Unlike TraceKitError, it sets m_LastError even on success.
    bool SetTimeouts(int baseMs, int perByteMs) {
        KSPortState state{};
        state.structSize = sizeof state;
        KSError error = KS_getPortState(m_Port, &state, 0);
        if (error == KS_OK) {
            const auto base = static_cast<DWORD>(LineWindow(milliseconds{baseMs}).count());
            state.recvTimeoutBase = state.xmitTimeoutBase = base * kKitUnitsPerMs;
            state.recvTimeoutPerByte = state.xmitTimeoutPerByte = perByteMs * kKitUnitsPerMs;
            error = KS_setPortState(m_Port, &state, 0);
        }
        m_LastError = error;
        return error == KS_OK;
    }

    bool SwitchTo9600Baud() {
        const KSLineSettings line{9600, 'n', 8, 1};
        // Sets 9600 baud, 8N1, then empties the receive buffer. If the line setting fails, the
        // buffer is not cleared.
        return KS_execPortCommand(m_Port, KS_PORT_SET_LINE, &line, KSF_NO_CONTEXT) == KS_OK &&
               KS_execPortCommand(m_Port, KS_PORT_CLEAR_RECEIVE, nullptr, KSF_NO_CONTEXT) == KS_OK;
    }

    // Ends the start-up: the failure is reported and the start-up wait ends at once.
    void Fail(BYTE state, UINT text) {
        // A state of 0 leaves linkState as the caller's last step set it.
        if (state != 0) {
            m_Session.linkState = state;
        }
        ReportLinkFailure(m_Comm, text);
        m_Session.initEvent.Set();
    }

    bool Handshake();
    bool StartupTimeouts();
    bool SendAddress();
    void TakeSyncAndKeys();
    bool ExchangeKeys();
    bool TakeInvertedAddress();
    void RunConnected();
    bool SendQueued();
    std::optional<std::vector<BYTE>> ReceiveExchange(const BYTE* telegram, BYTE n);
    std::optional<std::vector<BYTE>> AnswerAfterLostEcho(const BYTE* telegram, BYTE n);
    bool SendTesterPresent();
    bool SendCurrentValues();

    std::stop_token m_Stop;
    CommunicationClass& m_Comm;
    LinkSession& m_Session;
    const KSHandle m_Port;
    BYTE* const m_Block;
    std::vector<BYTE> m_Rx;
    std::vector<BYTE> m_Startup; // echo, sync, KB1, KB2, echo of the inverted KB2, inverted address
    KSError m_LastError = KS_OK;
    BYTE m_Kb1 = kDefaultKb1;
    BYTE m_Kb2 = kDefaultKb2;
    int m_TesterPresentTime = kTesterPresentTime;
    int m_CurrentValuesTime = kCurrentValuesStartTime;
    // A stop does not wait for the port's receive time-out.
    std::stop_callback<std::function<void()>> m_CancelOnStop;
};

bool MorKitLink::StartupTimeouts() {
    // TakeInvertedAddress later replaces these with the link time-outs.
    if (SetTimeouts(kStartupTimeoutBase, kStartupTimeoutPerByte)) {
        return true;
    }
    LinkTrace(ErrorName(m_LastError));
    for (int i = 0; i < kTimeoutRetries && Pause(m_Stop, kTimeoutRetryWait); ++i) {
        SetTimeouts(kStartupTimeoutBase, kStartupTimeoutPerByte);
    }
    // Ends the start-up without setting the start-up event.
    ShowMessageBoxLater("Initial Timeout setting failure!");
    m_Session.linkState = kStateSwitchFailed;
    return false;
}

bool MorKitLink::SendAddress() {
    const BYTE address = g_ControllerAddress;
    LinkTrace("Sende Reizadresse");
    // Sent at the line settings the port has when the thread starts. The byte's echo comes back
    // after kEchoWait.
    Send(&address, 1, 1);
    Pause(m_Stop, kEchoWait);
    m_Rx.clear();
    Receive(1, 2);
    // A missing or different echo ends the attempt without Fail, so the start-up wait runs out.
    if (m_Rx.empty() || m_Rx[0] != address) {
        LinkTrace("Unable to communicate! // Device Down");
        return false;
    }
    // m_Startup[0] holds the echo. Later steps index m_Startup by this order.
    m_Startup.push_back(m_Rx[0]);
    if (!SwitchTo9600Baud()) {
        LinkLogByte(address, kLogSent);
        LinkTrace("Unable switch to communication Baudrate!");
        Fail(kStateSwitchFailed, kTextSwitchFailed);
        return false;
    }
    LinkLogByte(address, kLogSent);
    // The code uses the bare link-state numbers 2, 3, 6, 7 and 8 for the start-up steps.
    m_Session.linkState = 2;
    return true;
}

// The sync byte and the key bytes; key bytes that do not arrive are taken as 0x8F and 0xD9.
void MorKitLink::TakeSyncAndKeys() {
    m_Rx.clear();
    Receive(1, 3);
    BYTE sync = kMorSync;
    if (m_Rx.empty()) {
        LinkTrace("Received startup data invalid!");
        Pause(m_Stop, kInvalidStartupWait);
    } else if (m_Rx[0] == kMorSync) {
        m_Rx.clear();
        Receive(2, 85);
        m_Kb1 = m_Rx.size() > 0 ? m_Rx[0] : kDefaultKb1;
        m_Kb2 = m_Rx.size() > 1 ? m_Rx[1] : kDefaultKb2;
    } else if (m_Rx[0] == kDefaultKb1) {
        m_Rx.clear();
        Receive(1, 143);
        m_Kb2 = m_Rx.empty() ? kDefaultKb2 : m_Rx[0];
    } else if (m_Rx[0] != kDefaultKb2) {
        LinkTrace("Received startup data invalid!");
        sync = m_Rx[0];
    }
    // m_Startup now holds echo, sync, KB1 and KB2 at indexes 0 to 3.
    m_Startup.insert(m_Startup.end(), {sync, m_Kb1, m_Kb2});
    LinkLogByte(m_Startup[0], kLogReceived);
    m_Session.linkState = 3;
}

bool MorKitLink::ExchangeKeys() {
    // m_Startup[1] is the sync byte stored by TakeSyncAndKeys.
    if (m_Startup[1] != kMorSync) {
        m_Session.linkState = kStateWrongSync;
        LinkTrace("Wrong sysnc Byte received!");
        Fail(kStateWrongSync, kTextWrongSync);
        return false;
    }
    LinkLogByte(kMorSync, kLogReceived);
    LinkLogByte(m_Kb1, kLogReceived);
    LinkLogByte(m_Kb2, kLogReceived);
    m_Session.linkState = 6;
    // Emptied before sending, so the one byte read next is the echo of the inverted key.
    ClearReceive("ExecPort Command failure:%s, location:%i", 4);
    // For example, KB2 0xD9 gives 0x26.
    const BYTE inverted = static_cast<BYTE>(~m_Kb2);
    Send(&inverted, 1, 5);
    // If the first read brings nothing, one more read follows with the clear flag.
    if (Receive(1, 6) == 0) {
        Receive(1, 7, kRecvClearFlags);
    }
    if (m_Rx.empty() || m_Rx[0] != inverted) {
        LinkTrace(Format("Application pointer set to NULL! Location:%i", 53));
        return false;
    }
    LinkLogByte(inverted, kLogSent);
    // m_Startup[4] is the echo of the inverted KB2.
    m_Startup.push_back(m_Rx[0]);
    m_Session.linkState = 7;
    return true;
}

bool MorKitLink::TakeInvertedAddress() {
    m_Session.linkState = 8;
    m_Rx.clear();
    // Two reads of one byte each give the inverted address a second chance to arrive.
    if (Receive(1, 8) == 0) {
        Receive(1, 9);
    }
    LinkLogByte(m_Startup[4], kLogReceived);
    // 0 stands in the log and trace when no byte came.
    const BYTE got = m_Rx.empty() ? 0 : m_Rx[0];
    m_Startup.push_back(got);
    LinkLogByte(got, kLogReceived);
    if (m_Rx.empty() || got != static_cast<BYTE>(~g_ControllerAddress)) {
        LinkTrace(Format("Failure receiving inverted startup adress! Data received:%i,%i,%i,%i,%i,%i",
                         m_Startup[0], m_Startup[1], m_Startup[2], m_Startup[3], m_Startup[4], got));
        Fail(0, kTextWrongTermination);
        return false;
    }
    // Switches to the link time-outs and tries once more after kRestWait. A failure here sets the
    // start-up event without reporting a failure and leaves linkState at 8.
    if (!SetTimeouts(kLinkTimeoutBase, kLinkTimeoutPerByte) &&
        !(Pause(m_Stop, kRestWait) && SetTimeouts(kLinkTimeoutBase, kLinkTimeoutPerByte))) {
        LinkTrace("Failure switching timeouts to communication! (Unable to get port state)");
        m_Session.initEvent.Set();
        return false;
    }
    return true;
}

bool MorKitLink::Handshake() {
    m_Session.linkState = kStateAttemptBegun;
    g_ControllerError = FALSE;
    if (!StartupTimeouts()) {
        return false;
    }
    // Clears the receive buffer so no stale byte is taken as the address echo.
    ClearReceive("ExecPort Command failure:%s, location:%i", 0);
    // Each step runs only if the one before succeeded, with WaitTick before each. TakeSyncAndKeys
    // cannot fail, so the comma operator chains it before its tick.
    const bool done = WaitTick(m_Stop, m_Session) && SendAddress() && WaitTick(m_Stop, m_Session) &&
                      (TakeSyncAndKeys(), WaitTick(m_Stop, m_Session)) && ExchangeKeys() &&
                      WaitTick(m_Stop, m_Session) && TakeInvertedAddress();
    if (!done) {
        return false;
    }
    m_Session.linkState = kStateConnected;
    m_Session.initEvent.Set();
    return true;
}

// One exchange of the current telegram, up to three attempts; false when the link has ended.
bool MorKitLink::SendQueued() {
    // Nothing started means no exchange is needed, and the link goes on.
    if (!m_Comm.HasStartedTelegrams()) {
        return true;
    }
    // Each call starts a fresh count of attempts, which is checked against kMaxAttempts after
    // every failed exchange.
    m_Comm.ResetRetryCount();
    BYTE telegram[256];
    BYTE n = 0;
    while (!m_Stop.stop_requested()) {
        if (!m_Comm.GetNextTelegram(telegram, &n)) {
            LinkTrace(Format("Return Telegram failure:%s, location:%i", ErrorName(m_LastError), 160));
            ReportLinkFailure(m_Comm, kTextNoTelegram);
            return false;
        }
        // ReceiveExchange compares the echo from m_Rx.begin(), so m_Rx must start empty.
        m_Rx.clear();
        LinkLogSent(telegram, n);
        Send(telegram, n, 32);
        const std::optional<std::vector<BYTE>> exchange = ReceiveExchange(telegram, n);
        if (exchange) {
            // The answer is handed over together with its echo. When the echo was lost, this
            // vector differs from m_Rx, which is still what gets logged.
            const int result = m_Comm.ProcessResponse(exchange->data(), static_cast<int>(exchange->size()),
                                                      m_Session.family);
            LinkLogReceived(m_Rx.data(), m_Rx.size());
            if (result == kAnswerAccepted || result == kAnswerNegative) {
                if (result == kAnswerNegative) {
                    LinkTrace(Format("Service not supported failure, location:%i", 162));
                    m_Comm.PostServiceNotSupported();
                } else if (m_Comm.HasStartedTelegrams()) {
                    m_Session.requestPending = true;
                } else {
                    m_Comm.PostCompletion();
                }
                m_Rx.clear();
                // Any exchange that was answered restarts both idle countdowns.
                m_TesterPresentTime = kTesterPresentTime;
                m_CurrentValuesTime = kCurrentValuesTime;
                return true;
            }
        } else {
            LinkLogReceived(m_Rx.data(), m_Rx.size());
            LinkFlushLog();
        }
        // A stop during the pause ends the link without reporting a failure.
        if (!Pause(m_Stop, kRetryWait)) {
            return false;
        }
        ClearReceive("Exec Port command failure:%s, location:%i", 37);
        // Answers other than accepted or negative, as well as missing ones, lead to another
        // attempt until kMaxAttempts.
        if (m_Comm.GetAttemptCount() >= kMaxAttempts) {
            LinkTrace(Format("Transfer failure, location:%i", 163));
            LinkLogReceived(m_Rx.data(), m_Rx.size());
            LinkFlushLog();
            ReportLinkFailure(m_Comm, kTextInvalidResponse);
            return false;
        }
    }
    return false;
}

// The echo of the telegram just sent and its answer; nothing when they did not come whole.
std::optional<std::vector<BYTE>> MorKitLink::ReceiveExchange(const BYTE* telegram, BYTE n) {
    // Reads the echo of n bytes plus one more, the answer's length byte at m_Rx[n].
    bool whole = ReceiveAll(n + 1u, 33, kSecondReceiveWait);
    // In full-echo mode, a differing echo is not handed to AnswerAfterLostEcho.
    if (!m_Comm.IsFullEcho() && !(whole && std::equal(telegram, telegram + n, m_Rx.begin()))) {
        return AnswerAfterLostEcho(telegram, n);
    }
    if (whole) {
        // For example, with n 5 and a length field of 3, four more bytes are read, which makes 10
        // in all. With a zero field and 40 in the next byte, the count is one byte and then 41.
        const int f = m_Rx[n] & kLengthFieldMask;
        // A zero length field: the length stands in the next byte.
        whole = f != 0 ? ReceiveAll(f + 1u, 35, kRestWait)
                       : ReceiveAll(1, 35, kRestWait) && ReceiveAll(m_Rx.back() + 1u, 35, kRestWait);
    }
    // Returns a copy of m_Rx, echo included.
    return whole ? std::optional(m_Rx) : std::nullopt;
}

// A flash download lets the line lose or garble part of the echo: the answer is what follows the
// echo, and the echo counts as sent.
std::optional<std::vector<BYTE>> MorKitLink::AnswerAfterLostEcho(const BYTE* telegram, BYTE n) {
    // More bytes than the echo length means part of the answer is already in m_Rx. One read
    // without time-outs takes whatever has arrived after kRestWait.
    if (m_Rx.size() > n) {
        // Part of the answer came in place of the echo; the rest is on its way.
        Pause(m_Stop, kRestWait);
        DWORD got = 0;
        KS_recvPort(m_Port, 0, m_Block + kKitReceiveOffset, kKitAreaSize, &got, KSF_SHARED_BUFFER);
        m_Rx.insert(m_Rx.end(), m_Block + kKitReceiveOffset, m_Block + kKitReceiveOffset + got);
    }
    // Gives the index in m_Rx where the answer starts, or nothing when none can be found.
    const std::optional<std::size_t> at = AnswerAfterCutEcho(telegram, n, m_Rx);
    if (!at) {
        return std::nullopt;
    }
    LinkTrace(*at == n
                  ? std::string("Echo garbled")
                  : Format("Echo incomplete, %i of %i bytes", static_cast<int>(*at), static_cast<int>(n)));
    // Rebuilds the exchange with the sent telegram as its echo, so ProcessResponse sees the same
    // layout as after a whole echo. For example, with n 8 and the answer at 5, it is the 8
    // telegram bytes followed by m_Rx from index 5.
    std::vector<BYTE> exchange(telegram, telegram + n);
    exchange.insert(exchange.end(), m_Rx.begin() + static_cast<std::ptrdiff_t>(*at), m_Rx.end());
    return exchange;
}

bool MorKitLink::SendTesterPresent() {
    const Telegram tp = MorTesterPresent();
    // Up to three attempts, each with a clear buffer and the same telegram.
    for (int attempt = 0; attempt < kIdleTries && !m_Stop.stop_requested(); ++attempt) {
        m_Rx.clear();
        Send(tp.data(), tp.size(), 38);
        LinkLogSent(tp.data(), tp.size());
        const bool whole = ReceiveAll(kIdleAnswerBytes, 39, kIdleRestWait);
        LinkLogReceived(m_Rx.data(), m_Rx.size());
        // The answer's content is not judged, only that it arrived whole with its checksum.
        if (whole && m_Rx[5] == static_cast<BYTE>(m_Rx[3] + m_Rx[4])) {
            m_TesterPresentTime = kTesterPresentTime;
            // Since tester present takes priority in RunConnected, the current-values countdown
            // may have run past zero meanwhile. It then fires five ticks later; a value of -20
            // becomes 50.
            if (m_CurrentValuesTime <= 10) {
                m_CurrentValuesTime = kCurrentValuesSoon;
            }
            ClearReceive("Exec port command:%s, location:%i", 41);
            return true;
        }
        LinkFlushLog();
        Pause(m_Stop, kRetryWait);
        ClearReceive("Exec port command failure:%s, location:%i", 42);
    }
    // A stop ends the link quietly; only exhausted attempts are reported.
    if (!m_Stop.stop_requested()) {
        ReportLinkFailure(m_Comm, kTextInvalidResponse);
    }
    return false;
}

bool MorKitLink::SendCurrentValues() {
    const Telegram query = MorCurrentValuesQuery();
    for (int attempt = 0; attempt < kIdleTries && !m_Stop.stop_requested(); ++attempt) {
        m_Rx.clear();
        Send(query.data(), query.size(), 43);
        LinkLogSent(query.data(), query.size());
        // Reads the echo plus the length byte, then the length field plus two more. For example, a
        // field of 4 gives six more bytes.
        if (ReceiveAll(query.size() + 1, 44, kIdleRestWait)) {
            Receive((m_Rx.back() & kLengthFieldMask) + 2u, 45);
        }
        const CurrentValuesAnswer answer = CheckMorCurrentValuesAnswer(
            query.data(), m_Rx.data(), static_cast<BYTE>(std::min<std::size_t>(m_Rx.size(), 255)),
            kMorIdleCurrentValues);
        // Any text from the check is shown, whether or not the answer passes.
        if (!answer.check.text.empty()) {
            ShowMessageBoxLater(answer.check.text);
        }
        LinkLogReceived(m_Rx.data(), m_Rx.size());
        // Passing requires at least one byte past the echo and a non-negative check result. The
        // globals change only when the answer carries values.
        if (m_Rx.size() > query.size() && answer.check.result >= 0) {
            if (answer.hasValues) {
                g_ControllerError = answer.controllerError ? TRUE : FALSE;
                g_OperatingSeconds = answer.operatingSeconds;
            }
            m_TesterPresentTime = kTesterPresentTime;
            m_CurrentValuesTime = kCurrentValuesTime;
            ClearReceive("Exec port command failure:%s, location:%i", 46);
            return true;
        }
        LinkFlushLog();
        Pause(m_Stop, kRetryWait);
        ClearReceive("Exec port command failure:%s, location:%i", 47);
    }
    if (!m_Stop.stop_requested()) {
        ReportLinkFailure(m_Comm, kTextInvalidResponse);
    }
    return false;
}

void MorKitLink::RunConnected() {
    while (WaitTick(m_Stop, m_Session)) {
        // A pending request is served before the idle countdowns, and those do not run on that
        // tick.
        if (m_Session.requestPending.exchange(false)) {
            if (!SendQueued()) {
                return;
            }
            continue;
        }
        m_TesterPresentTime -= 10;
        m_CurrentValuesTime -= 10;
        // Tester present takes priority when both countdowns have run out.
        if (m_TesterPresentTime <= 0) {
            if (!SendTesterPresent()) {
                return;
            }
        } else if (m_CurrentValuesTime <= 0) {
            // Without a controller application, the check is pushed back 10 ticks instead of
            // sending.
            if (!g_ControllerAppPresent) {
                m_CurrentValuesTime = kCurrentValuesRetryTime;
            } else if (!SendCurrentValues()) {
                return;
            }
        }
    }
}

} // namespace

void MorKitCommThreadProc(std::stop_token stop, CommunicationClass& comm, LinkSession& session) {
    // The link lives on this thread's stack. Its destruction at the end removes the stop callback.
    MorKitLink(stop, comm, session).Run();
}
