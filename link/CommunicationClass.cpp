/*
 * Runs one request at a time between the windows and the link session. Each Build call turns a
 * request into a queue of telegrams through QueueRequest, which replaces any earlier queue and
 * raises m_Generation. StartTransfer then records the window and message to notify and flags the
 * session. GetNextTelegram hands out telegrams, and ProcessResponse takes each answer: it checks
 * it with CheckAnswer, adds it to the receive buffer through Collect, advances the queue and posts
 * progress. PostCompletion posts the done message once every telegram is answered, and
 * GetReceivedData returns the result and marks the link idle; queue, buffer and flags are shared
 * under m_Mutex, and messages are posted with the mutex released.
 */
#include "CommunicationClass.h"

#include "Globals.h"
#include "LinkLog.h"
#include "LinkSession.h"
#include "Messages.h"
#include "WindowHandle.h"

#include <algorithm>

namespace {

// Progress is posted as a percentage of telegrams answered.
constexpr int kProgressScale = 100;
// A bare tester-present answer (01 7E 7F) ends a multi-frame sequence.
constexpr int kBareAnswerSize = 3;

// A first byte whose length field is zero means a separate length byte follows, so the service id
// is at index 2; otherwise it is at index 1. A telegram too short to hold the id gives 0.
BYTE ServiceIdOf(const Telegram& telegram) {
    if (telegram.size() < 2) {
        return 0;
    }
    const bool lengthByte = (telegram[0] & kLengthFieldMask) == 0;
    return lengthByte ? (telegram.size() > 2 ? telegram[2] : 0) : telegram[1];
}

} // namespace

// Filled by CheckAnswer and read by Collect; offset skips the MOR echo of the sent telegram.
struct CommunicationClass::Answer {
    int offset = 0; // where the answer starts (after the echo)
    int size = 0;
    int idPos = 0; // position of the service id within the answer
    BYTE id = 0;
};

CommunicationClass::CommunicationClass() = default;

CommunicationClass::~CommunicationClass() {
    CloseConnection();
}

// The caller holds m_Mutex. Resetting the position as well makes PendingLocked false.
void CommunicationClass::ClearQueueLocked() {
    m_Queue.clear();
    m_CurrentTelegram = 0;
}

bool CommunicationClass::PendingLocked() const {
    return m_CurrentTelegram < static_cast<int>(m_Queue.size());
}

void CommunicationClass::ClearQueue() {
    std::lock_guard lock(m_Mutex);
    ClearQueueLocked();
}

// shrink_to_fit releases the buffer's memory, not just its contents.
void CommunicationClass::FreeReceiveBuffer() {
    std::lock_guard lock(m_Mutex);
    m_ReceiveBuffer.clear();
    m_ReceiveBuffer.shrink_to_fit();
}

// Every Build call ends here and drops any earlier queue and received data.
BOOL CommunicationClass::QueueRequest(const TransferRequest& request) {
    std::lock_guard lock(m_Mutex);
    ClearQueueLocked();
    m_ReceiveBuffer.clear();
    m_Queue = request.telegrams;
    // The new generation marks an answer to a telegram sent before this call as stale in
    // ProcessResponse.
    ++m_Generation;
    m_Attempts = 0;
    m_Stop = false;
    // The queue counts as started only after StartTransfer, so PostCompletion stays silent for a
    // queue that was only built.
    m_Started = false;
    m_Collect = request.collect;
    m_MultiFrame = request.multiFrame;
    m_ExpectedFrames = request.expectedFrames;
    // Without resetFrameCount, m_FramesAccepted keeps counting across requests.
    if (request.resetFrameCount) {
        m_FramesAccepted = 0;
    }
    m_FullEcho = request.fullEcho ? TRUE : FALSE;
    // A request that does not keep idle marks the link busy until GetReceivedData or
    // CancelTransfer sets m_Idle again.
    if (!request.keepsIdle) {
        m_Idle = FALSE;
    }
    // Always returns TRUE.
    return TRUE;
}

BOOL CommunicationClass::BuildReadCurrentValues() {
    return QueueRequest(MakeReadCurrentValues());
}
BOOL CommunicationClass::BuildReadAngleData() {
    return QueueRequest(MakeReadAngleData());
}
BOOL CommunicationClass::BuildReadVersion() {
    // KELM controllers get their own version read; every other family gets the MOR one.
    return QueueRequest(g_DeviceFamily == kFamilyKelm ? MakeReadKelmVersion() : MakeReadVersion());
}
BOOL CommunicationClass::BuildReadErrorMemory() {
    return QueueRequest(MakeReadErrorMemory());
}
BOOL CommunicationClass::BuildReadMemoryStructure() {
    return QueueRequest(MakeReadMemoryStructure());
}
BOOL CommunicationClass::BuildReadMemory(DWORD address, BYTE count) {
    return QueueRequest(MakeReadMemory(address, count));
}
BOOL CommunicationClass::BuildReadMisuseData1() {
    return QueueRequest(MakeReadMisuseData1());
}
BOOL CommunicationClass::BuildReadMisuseData2() {
    return QueueRequest(MakeReadMisuseData2());
}
BOOL CommunicationClass::BuildReadHardwareDescription() {
    return QueueRequest(MakeReadHardwareDescription());
}
BOOL CommunicationClass::BuildClearErrorMemory() {
    return QueueRequest(MakeClearErrorMemory());
}
BOOL CommunicationClass::BuildClearMisuseData() {
    return QueueRequest(MakeClearMisuseData());
}
BOOL CommunicationClass::BuildIoControl(const BYTE data[5], int len) {
    return QueueRequest(MakeIoControl(data, len));
}
BOOL CommunicationClass::BuildReadParameterBlock(WORD block, int expectedLen) {
    return QueueRequest(MakeReadParameterBlock(block, expectedLen));
}
BOOL CommunicationClass::BuildWriteParameterBlock(WORD block, const BYTE* data, int len) {
    return QueueRequest(MakeWriteParameterBlock(block, data, len));
}
BOOL CommunicationClass::BuildParameterModeRequest(BYTE mode) {
    return QueueRequest(MakeParameterModeRequest(mode));
}
BOOL CommunicationClass::BuildStopCommunication() {
    return QueueRequest(g_DeviceFamily == kFamilyKelm ? MakeKelmStopCommunication()
                                                      : MakeStopCommunication());
}
BOOL CommunicationClass::BuildRequestTransferExit() {
    return QueueRequest(MakeRequestTransferExit());
}
BOOL CommunicationClass::BuildFlashDownload(const char* text, int length) {
    // A negative length gives an empty text.
    const IntelHexRead file =
        ReadIntelHex(std::string_view(text, static_cast<std::size_t>(std::max(length, 0))));
    // A file that fails to parse leaves no queue and no buffer, and returns FALSE without raising
    // the generation.
    if (!file.Ok()) {
        ClearQueue();
        FreeReceiveBuffer();
        return FALSE;
    }
    return QueueRequest(MakeFlashDownload(file));
}
BOOL CommunicationClass::BuildReadKelmParameters() {
    return QueueRequest(MakeReadKelmParameters());
}
BOOL CommunicationClass::BuildWriteKelmParameters(const BYTE* image, int len) {
    return QueueRequest(MakeWriteKelmParameters(image, len));
}
BOOL CommunicationClass::BuildKelmIoControl(const BYTE* data, UINT len) {
    return QueueRequest(MakeKelmIoControl(data, len));
}
BOOL CommunicationClass::BuildReadKelmErrorMemory() {
    return QueueRequest(MakeReadKelmErrorMemory());
}
BOOL CommunicationClass::BuildClearKelmErrorMemory() {
    return QueueRequest(MakeClearKelmErrorMemory());
}
BOOL CommunicationClass::BuildReadKelmAngles() {
    return QueueRequest(MakeReadKelmAngles());
}

BOOL CommunicationClass::StartTransfer(HWND notify, UINT doneMsg) {
    // Without a connection nothing is recorded and FALSE is returned.
    if (!m_Connected) {
        return FALSE;
    }
    {
        std::lock_guard lock(m_Mutex);
        m_NotifyWindow = notify;
        m_CompletionMessage = doneMsg;
        // m_Started lets PostCompletion fire for this queue.
        m_Started = true;
    }
    return SignalRequestPending();
}

BOOL CommunicationClass::SignalRequestPending() {
    const auto session = Session();
    // Without a session the request stays queued, the session is not flagged, and FALSE is
    // returned.
    if (!session) {
        return FALSE;
    }
    session->requestPending = true;
    return TRUE;
}

void CommunicationClass::CancelTransfer() {
    // Clearing the notify window stops every further message to the caller. m_Stop makes the next
    // accepted answer empty the queue and the buffer.
    std::lock_guard lock(m_Mutex);
    m_NotifyWindow = 0;
    m_Idle = TRUE;
    m_Stop = true;
}

std::vector<BYTE> ReceivedAnswer::Padded(std::size_t n) const {
    // Copies at most n bytes and fills the rest with zeros. With n = 4, a 2-byte answer gives d0
    // d1 0 0 and a 6-byte answer gives its first 4 bytes.
    std::vector<BYTE> bytes(data.begin(),
                            data.begin() + static_cast<std::ptrdiff_t>(std::min(n, data.size())));
    bytes.resize(n, 0);
    return bytes;
}

ReceivedAnswer CommunicationClass::GetReceivedData() {
    std::lock_guard lock(m_Mutex);
    // Reading the answer marks the link idle again.
    m_Idle = TRUE;
    return {m_ReceiveBuffer, m_RequestServiceId, m_AnswerServiceId, m_FramesAccepted};
}

void CommunicationClass::SetMainWindow(HWND mainWindow) {
    std::lock_guard lock(m_Mutex);
    m_MainWindow = mainWindow;
}

BOOL CommunicationClass::HasPendingTelegrams() {
    std::lock_guard lock(m_Mutex);
    return PendingLocked();
}

BOOL CommunicationClass::HasStartedTelegrams() {
    std::lock_guard lock(m_Mutex);
    // True only once StartTransfer has run for the current queue and telegrams remain.
    return m_Started && PendingLocked();
}

BOOL CommunicationClass::GetNextTelegram(BYTE* dst, BYTE* len) {
    std::lock_guard lock(m_Mutex);
    // Gives up after kMaxAttempts sends of the same telegram. The position advances only in
    // ProcessResponse, so after a failed answer the next call resends the same telegram.
    if (m_Attempts >= kMaxAttempts || !PendingLocked()) {
        return FALSE;
    }
    m_InFlight = m_Queue[static_cast<std::size_t>(m_CurrentTelegram)];
    // Tags the telegram with the queue it came from, so a late answer can be recognised after
    // QueueRequest.
    m_InFlightGeneration = m_Generation;
    // dst must hold the whole telegram; the length is reported as a BYTE.
    std::copy(m_InFlight.begin(), m_InFlight.end(), dst);
    *len = static_cast<BYTE>(m_InFlight.size());
    m_Busy = TRUE;
    ++m_Attempts;
    return TRUE;
}

void CommunicationClass::ResetRetryCount() {
    std::lock_guard lock(m_Mutex);
    m_Attempts = 0;
}

BYTE CommunicationClass::GetAttemptCount() {
    std::lock_guard lock(m_Mutex);
    return static_cast<BYTE>(m_Attempts);
}

int CommunicationClass::CheckAnswer(const BYTE* answer, int len, bool mor, Answer& out) {
    // MOR answers begin with an echo of the sent telegram, so they are read from offset e, its
    // size; KELM answers have no echo.
    const int e = mor ? static_cast<int>(m_InFlight.size()) : 0;
    // The echo plus two bytes are needed to read the header and a length byte.
    if (len <= e + 1) {
        return kAnswerIncomplete;
    }
    const int f = answer[e] & kLengthFieldMask;
    out.offset = e;
    // Length field 0: the next byte gives the data length, and the frame adds header, length byte
    // and checksum, so length 5 gives 8 bytes. Otherwise the field itself sizes the frame: f = 3
    // gives 5 bytes for MOR and 7 for KELM.
    if (f == 0) {
        out.size = answer[e + 1] + 3;
        out.idPos = 2;
    } else {
        out.size = mor ? f + 2 : f + 4;
        out.idPos = 1;
    }
    if (len < e + out.size) {
        return kAnswerIncomplete;
    }
    // Extra bytes after the frame make the answer malformed; they are not ignored.
    if (len > e + out.size) {
        return kAnswerMalformed;
    }
    const BYTE* a = answer + e;
    // The last byte must equal ByteSum of all the bytes before it.
    if (a[out.size - 1] != ByteSum(a, static_cast<std::size_t>(out.size - 1))) {
        LinkTrace(Format("Checksum failure, location:CommunicationClass%i, CurTel:%i", 3, m_CurrentTelegram));
        return kAnswerMalformed;
    }
    // KELM answers are accepted on length and checksum alone; no service id is checked here.
    if (!mor) {
        return kAnswerAccepted;
    }
    out.id = a[out.idPos];
    const BYTE requestId = ServiceIdOf(m_InFlight);
    // In a multi-frame sequence, an answer carrying the first telegram's positive id is accepted
    // even when a tester-present was sent.
    const BYTE firstId = m_Queue.empty() ? requestId : ServiceIdOf(m_Queue.front());
    // Both ids are stored for GetReceivedData whatever the outcome.
    m_RequestServiceId = requestId;
    m_AnswerServiceId = out.id;
    if (out.id == static_cast<BYTE>(requestId + kPositiveAnswerOffset) ||
        (m_MultiFrame && out.id == static_cast<BYTE>(firstId + kPositiveAnswerOffset))) {
        return kAnswerAccepted;
    }
    if (out.id == kNegativeAnswerId) {
        LinkTrace(Format("SID Failure, location:CommunicationClass%i, CurTel:%i", 2, m_CurrentTelegram));
        return kAnswerNegative;
    }
    LinkTrace(Format("SID Failure, location:CommunicationClass%i,  CurTel:%i", 1, m_CurrentTelegram));
    return kAnswerWrongService;
}

void CommunicationClass::Collect(const BYTE* answer, int len, bool mor, const Answer& checked) {
    const BYTE* a = answer + checked.offset;
    // The first frame starts the buffer. MOR drops the echo by starting at the answer's offset;
    // KELM keeps the bytes as received.
    if (m_ReceiveBuffer.empty()) {
        if (mor) {
            m_ReceiveBuffer.assign(a, a + checked.size);
        } else {
            m_ReceiveBuffer.assign(answer, answer + len);
        }
        return;
    }
    if (!mor) {
        m_ReceiveBuffer.insert(m_ReceiveBuffer.end(), answer, answer + len);
        return;
    }
    // Later MOR frames are added only when they answer the first telegram's service; answers to
    // the appended tester-present telegrams are skipped.
    if (checked.id != static_cast<BYTE>(ServiceIdOf(m_Queue.front()) + kPositiveAnswerOffset)) {
        return;
    }
    // Continue over the previous frame's trailing byte so the buffer reads like one long answer
    // with one trailing byte: the last checksum, or a zero where the checksum is left out.
    const bool localId = checked.id == kMorLocalIdAnswerId;
    // Example for an ordinary id: a 10-byte buffer and an 8-byte frame with idPos 1 copy frame
    // bytes 4 to 7 over buffer index 9 onwards, giving 13 bytes that end in the new checksum. With
    // kMorLocalIdAnswerId the copy starts one byte earlier and stops before the checksum, and the
    // resize leaves a zero as the 14th byte.
    const int from = checked.idPos + (localId ? 2 : 3);
    const int to = localId ? checked.size - 1 : checked.size;
    const std::size_t at = m_ReceiveBuffer.size() - 1;
    const std::size_t count = static_cast<std::size_t>(std::max(to - from, 0));
    m_ReceiveBuffer.resize(at + count + (localId ? 1 : 0), 0);
    std::copy(a + from, a + from + count, m_ReceiveBuffer.begin() + static_cast<std::ptrdiff_t>(at));
}

int CommunicationClass::ProcessResponse(const BYTE* answer, int len, BYTE family) {
    // len is taken modulo 256, so 300 becomes 44.
    len %= 256;
    // Every family other than KELM is read as MOR.
    const bool mor = family != kFamilyKelm;
    HWND notify = 0;
    WPARAM percent = 0;
    {
        std::lock_guard lock(m_Mutex);
        // An answer with no telegram in flight is rejected.
        if (m_InFlight.empty()) {
            return kAnswerMalformed;
        }
        Answer checked;
        const int result = CheckAnswer(answer, len, mor, checked);
        if (m_InFlightGeneration != m_Generation &&
            (result == kAnswerAccepted || result == kAnswerNegative || result == kAnswerWrongService)) {
            // The whole answer to a telegram of a transfer that a new request replaced: the line is
            // free for the new one, whatever the old answer said.
            m_InFlight.clear();
            m_Busy = FALSE;
            return kAnswerAccepted;
        }
        // Any other result, stale or not, goes back to the caller without touching the queue or
        // the counters.
        if (result != kAnswerAccepted) {
            return result;
        }
        // In multi-frame mode, an answer longer than the bare three-byte tester-present answer
        // means more frames follow.
        const bool another = m_MultiFrame && checked.size > kBareAnswerSize;
        // The queue may not grow past kQueueSlots, which caps a sequence that never ends.
        if (another && m_Queue.size() >= kQueueSlots) {
            LinkTrace(Format("Multi-frame answer without end, location:CommunicationClass%i, CurTel:%i", 4,
                             m_CurrentTelegram));
            return kAnswerMalformed;
        }
        ++m_FramesAccepted;
        if (m_Collect) {
            Collect(answer, len, mor, checked);
        }
        // Moving to the next telegram also resets the retry count for it.
        ++m_CurrentTelegram;
        m_Attempts = 0;
        m_Busy = FALSE;
        m_InFlight.clear();
        if (another) {
            // Queues a tester-present telegram so the sequence goes on until a bare answer
            // arrives.
            m_Queue.push_back(MorTesterPresent());
        }
        // After CancelTransfer the answer is still counted, but the queue and buffer are emptied,
        // so nothing completes.
        if (m_Stop) {
            ClearQueueLocked();
            m_ReceiveBuffer.clear();
        }
        if (m_NotifyWindow != 0 && !m_Queue.empty()) {
            notify = m_NotifyWindow;
            // Example: after the second of four telegrams, 2 * 100 / 4 = 50. Appended
            // tester-present telegrams enlarge the queue, so the percentage can drop.
            percent =
                static_cast<WPARAM>(m_CurrentTelegram * kProgressScale / static_cast<int>(m_Queue.size()));
        }
    }
    if (notify != 0) {
        PostMessage(notify, WM_COMM_PROGRESS, percent, 0);
    }
    return kAnswerAccepted;
}

void CommunicationClass::PostCompletion() {
    HWND notify = 0;
    UINT message = 0;
    {
        std::lock_guard lock(m_Mutex);
        // Only a started queue whose every telegram was answered is complete; one that a new request
        // put in meanwhile is not.
        if (!m_Started || m_Queue.empty() || PendingLocked()) {
            return;
        }
        notify = m_NotifyWindow;
        message = m_CompletionMessage;
    }
    if (notify != 0) {
        PostMessage(notify, message, 0, 0);
    }
}

void CommunicationClass::PostServiceNotSupported() {
    HWND notify = 0;
    {
        std::lock_guard lock(m_Mutex);
        notify = m_NotifyWindow;
        // The line is freed for the next request; the queue itself is kept.
        m_InFlight.clear();
        m_Busy = FALSE;
    }
    if (notify != 0) {
        PostMessage(notify, WM_SERVICE_NOT_SUPPORTED, 0, 0);
    }
}

HWND CommunicationClass::GetNotifyWindow() {
    std::lock_guard lock(m_Mutex);
    return m_NotifyWindow;
}

void CommunicationClass::AbortTransfer() {
    std::lock_guard lock(m_Mutex);
    // Clears the queue and what is in flight but leaves the generation, the receive buffer and the
    // notify window; the link counts as connected again.
    ClearQueueLocked();
    m_InFlight.clear();
    m_Connected = TRUE;
    m_Busy = FALSE;
    m_Attempts = 0;
}

BOOL CommunicationClass::Disconnect(UINT code) {
    CloseConnection();
    m_Connected = FALSE;
    HWND notify = 0;
    HWND mainWindow = 0;
    {
        std::lock_guard lock(m_Mutex);
        notify = m_NotifyWindow;
        mainWindow = m_MainWindow;
    }
    const LPARAM link = m_LinkNumber;
    if (notify != 0) {
        // The notify window gets both the termination and the error code, with the link number as
        // lParam.
        PostMessages(notify, {{WM_LINK_TERMINATED, 0, link}, {WM_LINK_ERROR, code, link}});
    }
    // The main window is told separately unless it is the notify window, so it receives one
    // WM_LINK_TERMINATED.
    if (mainWindow != 0 && mainWindow != notify) {
        PostMessage(mainWindow, WM_LINK_TERMINATED, 0, link);
    }
    return TRUE;
}

void ReportLinkFailure(CommunicationClass& comm, UINT code) {
    // The session's ports are closed first when there is a session; Disconnect runs either way.
    if (const auto session = comm.Session()) {
        session->ClosePorts();
    }
    comm.Disconnect(code);
}
