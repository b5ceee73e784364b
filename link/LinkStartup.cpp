/*
 * Opens and closes the drivers and brings up a link. EstablishSerialConnection makes a LinkSession
 * and publishes it under m_ThreadMutex. For up to three attempts it then opens the line, starts a
 * timer thread that sets the session's tick and a link thread for the device family, and waits for
 * initEvent. The link thread writes its outcome to linkState before it sets the event, and only
 * kStateConnected counts as success. CloseConnection joins both threads before the line is closed
 * and the shared block freed, except on the link thread itself, which only closes the ports and
 * stops the timer.
 */
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "Globals.h"
#include "LinkLog.h"
#include "LinkSession.h"
#include "Tick.h"
#include "UiServices.h"

#include <condition_variable>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Up to three start-ups, each waiting kStartupWait (scaled by Delay) for the link thread's
// verdict.
constexpr int kStartupAttempts = 3;
constexpr std::chrono::milliseconds kStartupWait{5000};
constexpr int kInitErrorHardware = 1001;
constexpr DWORD kKitFlags = KSF_NO_CONTEXT;
constexpr DWORD kLowestWinDriverVersion = 521; // accepted when above
// The timer's sleep: one kTickPeriod in microseconds, as a busy wait.
constexpr WinDriverSleepRequest kTickSleep{
    static_cast<DWORD>(std::chrono::duration_cast<std::chrono::microseconds>(kTickPeriod).count()),
    kSleepBusyWait};

// Set only by the link threads' entry lambdas, so CloseConnection can tell when it runs on a link
// thread.
thread_local bool t_OnLinkThread = false;

std::string KitErrorName(KSError code) {
    const char* text = nullptr;
    KS_getErrorString(code, &text, 0);
    return text;
}

// The top of the normal scheduling class, as a time-critical thread of a normal process has it.
constexpr int kTimeCriticalNice = -20;

void SetTimeCritical() {
    // With a thread id on Linux this changes only the calling thread; a failure is traced and the
    // link runs at its normal priority.
    const bool set = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kTimeCriticalNice) == 0;
    LinkTrace(set ? "communication thread priority set to time critical!"
                  : "communication thread priority set to time critical failed!");
}

} // namespace

bool OnLinkThread() {
    return t_OnLinkThread;
}
void MarkLinkThread() {
    t_OnLinkThread = true;
}

bool Pause(std::stop_token stop, std::chrono::milliseconds time) {
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    // The predicate never holds, so the wait ends only by timeout or stop; the result is true only
    // when the whole time passed without a stop.
    return !never.wait_for(lock, stop, Delay(time), [] { return false; }) && !stop.stop_requested();
}

bool WaitTick(std::stop_token stop, LinkSession& session) {
    session.tick.Wait(stop);
    return !stop.stop_requested();
}

bool UsesUartLink() {
    return g_DeviceFamily != kFamilyKelm && (g_IsWin95 || g_IsNT4);
}

void TimerThreadProc(std::stop_token stop, LinkSession& session) {
    // Ends on the jthread's own stop or on timerStop, which the link thread requests when it
    // closes its own link.
    while (!stop.stop_requested() && !session.timerStop.stop_requested()) {
        // A failed sleep ends the timer, and no further ticks reach the link thread.
        if (!WinDriverSleep(session.winDriver, kTickSleep)) {
            LinkTrace("Timer thread: WinDriver sleep failed!");
            return;
        }
        session.tick.Set();
    }
}

void LinkSession::ClosePorts() {
    // Runs under portMutex, and kitPort is zeroed once closed, so the link thread and the closing
    // thread may both call this.
    std::lock_guard lock(portMutex);
    if (kitPort != 0) {
        KS_closePort(kitPort);
        kitPort = 0;
    }
    kelmPort.Close();
    ReleaseUart(uart);
}

std::shared_ptr<LinkSession> CommunicationClass::Session() {
    // A copy taken under the lock keeps the session alive even if CloseConnection takes m_Session
    // away meanwhile.
    std::lock_guard lock(m_ThreadMutex);
    return m_Session;
}

BOOL CommunicationClass::OpenDriver() {
    if (g_DeviceFamily != kFamilyKelm && !UsesUartLink()) {
        const KSError error = KS_openDriver();
        if (error != KS_OK) {
            Ui().MessageBox(Format("Open Kithara Failed! Code:%s, Internal:%i", KitErrorName(error).c_str(),
                                   static_cast<int>(error)));
            return FALSE;
        }
        DWORD version = 0;
        if (KS_getDriverVersion(&version) == KS_OK && version != 0) {
            g_DriverVersionText = Format("XOV-Driver Version: %x", static_cast<unsigned>(version));
            LinkTrace(g_DriverVersionText);
        }
    }
    // Set before the WinDriver is opened, so CloseDriver still closes the kit driver when the
    // WinDriver checks fail.
    m_DriverOpen = true;
    m_WinDriver = WinDriverOpen();
    if (m_WinDriver == kNoWinDriver) {
        Ui().MessageBox("Unable to open WinDriver!");
        return FALSE;
    }
    WinDriverVersionInfo version;
    // Versions up to kLowestWinDriverVersion are refused and the handle is closed again.
    if (!WinDriverGetVersion(m_WinDriver, version) || version.version <= kLowestWinDriverVersion) {
        Ui().MessageBox("Incorrect WinDriver version!");
        WinDriverClose(m_WinDriver);
        m_WinDriver = kNoWinDriver;
        return FALSE;
    }
    return TRUE;
}

BOOL CommunicationClass::CloseDriver() {
    {
        std::lock_guard lock(m_Mutex);
        ClearQueueLocked();
        m_InFlight.clear();
        m_NotifyWindow = 0;
        m_Attempts = 0;
    }
    m_Busy = FALSE;
    m_Connected = FALSE;
    m_Idle = FALSE;
    CloseConnection();
    if (m_WinDriver != kNoWinDriver) {
        WinDriverClose(m_WinDriver);
        m_WinDriver = kNoWinDriver;
    }
    if (g_DeviceFamily != kFamilyKelm && m_DriverOpen && !UsesUartLink() && !g_IsWin98Me) {
        KS_closeDriver();
        KS_resetKernel(0);
    }
    m_DriverOpen = false;
    return TRUE;
}

BOOL CommunicationClass::CloseConnection() {
    m_Connected = FALSE;
    // A thread cannot join itself, so the link thread only frees the line and stops the timer; its
    // thread objects stay in place for a close from another thread to join.
    if (OnLinkThread()) {
        // The link thread ends its own link: it frees the line and stops the tick, and returns.
        if (const auto session = Session()) {
            session->ClosePorts();
            session->timerStop.request_stop();
        }
        return TRUE;
    }
    std::shared_ptr<LinkSession> session;
    {
        std::lock_guard lock(m_ThreadMutex);
        // Taken out under the lock, so a concurrent or later call finds no session.
        session = std::move(m_Session);
    }
    // The threads are joined before the ports close and the kit block is freed. Until then the
    // local shared_ptr keeps alive the session the threads hold by reference.
    StopThreads();
    if (!session) {
        return TRUE;
    }
    session->ClosePorts();
    if (session->kitBlock != nullptr) {
        KS_freeSharedMem(session->kitBlock);
    }
    return TRUE;
}

void CommunicationClass::StopThreads() {
    // The threads are moved out under m_ThreadMutex and joined after it is released. Otherwise a
    // link thread calling Session() while closing its own link would wait on the lock held by the
    // thread joining it.
    std::jthread link;
    std::jthread timer;
    {
        std::lock_guard lock(m_ThreadMutex);
        link = std::move(m_LinkThread);
        timer = std::move(m_TimerThread);
    }
    // Assigning an empty jthread requests a stop and joins.
    link = {};
    timer = {};
}

bool CommunicationClass::StartAttempt(LinkSession& session, int attempt) {
    // Reset so that a set left by an earlier attempt's link thread is not taken for this attempt's
    // outcome.
    session.initEvent.Reset();
    session.linkState = kStateAttemptBegun;
    LinkTrace("hFinishInitEvent created!");
    LinkTrace("hComDoEvent created!");
    if (session.overUart) {
        if (!RegisterUartOnce(session)) {
            return false;
        }
        ResetUartReceiver(session.uart);
    } else if (session.family != kFamilyKelm) {
        KSHandle handle = 0;
        const KSError error = KS_openSerialPort(&handle, g_PortName, "5,n,8,1", kKitFlags);
        if (error != KS_OK) {
            LinkTrace("Unable to open serial port (Kithara)! " + KitErrorName(error));
            return false;
        }
        std::lock_guard lock(session.portMutex);
        session.kitPort = handle;
        std::memcpy(session.kitBlock + kKitPortHandleOffset, &handle, sizeof handle);
        LinkTrace(Format("KS_openSerialPort (5,n,8,1) successful (attempt %i)", attempt + 1));
    }
    std::lock_guard lock(m_ThreadMutex);
    // A fresh source each attempt: once timerStop has been requested it stays so, and the new
    // timer would end at once.
    session.timerStop = std::stop_source{};
    // Both lambdas capture the session by reference, so it must outlive the threads;
    // CloseConnection and EndAttempt join them first.
    m_TimerThread = std::jthread([&session](std::stop_token stop) { TimerThreadProc(stop, session); });
    LinkTrace("Timer thread created!");
    if (session.family == kFamilyKelm) {
        m_LinkThread = std::jthread([this, &session](std::stop_token stop) {
            MarkLinkThread();
            SetTimeCritical();
            KelmCommThreadProc(stop, *this, session);
        });
        LinkTrace("KELM communication thread created!");
    } else {
        m_LinkThread = std::jthread([this, &session](std::stop_token stop) {
            MarkLinkThread();
            SetTimeCritical();
            if (session.overUart) {
                MorUartCommThreadProc(stop, *this, session);
            } else {
                MorKitCommThreadProc(stop, *this, session);
            }
        });
        LinkTrace("MOR communication thread created!");
    }
    return true;
}

// The UART and its interrupt thread, registered again when a failed attempt released them.
bool CommunicationClass::RegisterUartOnce(LinkSession& session) {
    std::lock_guard lock(session.portMutex);
    // A registration kept from an earlier attempt is reused.
    if (UartRegistered(session.uart)) {
        return true;
    }
    const UartRegistration done = RegisterUart(session.uart, ResolvePortName(g_PortName), g_UartBase,
                                               g_UartRange, g_UartIrq, session.tick);
    if (done == UartRegistration::NoCard) {
        LinkTrace("Unable to lock WinDriver!");
    } else if (done == UartRegistration::NoInterrupt) {
        LinkTrace(Format("Unable to enable interrupt Thread for ir:%i , Port:%i!", g_UartIrq, g_UartBase));
    }
    return done == UartRegistration::Done;
}

void CommunicationClass::EndAttempt() {
    // m_Session and the kit block are kept for the next attempt; only the threads and the line go.
    StopThreads();
    if (const auto session = Session()) {
        session->ClosePorts();
    }
}

BOOL CommunicationClass::EstablishSerialConnection() {
    LinkTrace("Enter EstablishSerialConnection");
    // Any previous link is closed first, which joins its threads.
    CloseConnection();
    ++m_LinkNumber;
    {
        std::lock_guard lock(m_Mutex);
        ClearQueueLocked();
        m_InFlight.clear();
        m_ReceiveBuffer.clear();
        m_NotifyWindow = 0;
        m_Attempts = 0;
        m_Stop = false;
    }
    m_Busy = FALSE;
    auto session = std::make_shared<LinkSession>(g_DeviceFamily, UsesUartLink(), m_WinDriver);
    if (session->family != kFamilyKelm && !session->overUart) {
        void* app = nullptr;
        void* sys = nullptr;
        // Named after the process id, so each process gets its own block.
        const std::string name = Format("SER-UserData%d", static_cast<int>(getpid()));
        const KSError error = KS_createSharedMem(&app, &sys, name.c_str(), kKitBlockSize, 0);
        if (error != KS_OK) {
            LinkTrace("Unable to create Shared memory! " + KitErrorName(error));
            return FALSE;
        }
        session->kitBlock = static_cast<BYTE*>(app);
        LinkTrace("KS_createSharedMem successful");
    }
    session->linkState = kStateNothingAnswered;
    {
        std::lock_guard lock(m_ThreadMutex);
        m_Session = session;
    }
    // Example: with no answer at all, the three attempts wait up to 15 s in all before Delay
    // scaling, and then the failure is reported.
    for (int attempt = 0; attempt < kStartupAttempts; ++attempt) {
        if (!StartAttempt(*session, attempt)) {
            // A line that cannot be opened ends the start-up at once, without a message.
            CloseConnection();
            return FALSE;
        }
        const bool answered = session->initEvent.Wait(Delay(kStartupWait));
        // A failed link thread also sets the event, so the state decides the outcome.
        if (answered && session->linkState == kStateConnected) {
            m_Connected = TRUE;
            m_Idle = TRUE;
            return TRUE;
        }
        EndAttempt();
    }
    ReportStartupFailure(session->linkState);
    CloseConnection();
    return FALSE;
}

void CommunicationClass::ReportStartupFailure(BYTE state) {
    switch (state) {
    case kStateHardwareFailed:
    case kStateSwitchFailed:
        m_LastInitError = kInitErrorHardware;
        Ui().MessageBox("Error init Hardware!");
        break;
    case kStateNothingAnswered:
        m_LastInitError = 0;
        Ui().MessageBox("Device off!");
        break;
    case kStateWrongSync:
        m_LastInitError = kInitErrorHardware;
        Ui().MessageBox("Error getting SYNC Byte!");
        break;
    // Unknown states leave m_LastInitError as it was and show the state's number.
    default:
        Ui().MessageBox("Communication layer error:" + std::to_string(state));
        break;
    }
}
