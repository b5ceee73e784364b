#pragma once
// The program's one link to the controller: a queue of request telegrams that a link thread sends,
// the answer check, the collected answer bytes and the messages to the window that started a transfer.
// Shared by the user-interface thread and the link thread: state under one mutex, flags atomic.
#include "Telegrams.h"
#include "WinDriver.h"
#include "WinTypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LinkSession;

inline constexpr int kQueueSlots = 9000;
inline constexpr int kMaxAttempts = 3;

// Answer check results.
inline constexpr int kAnswerAccepted = 1;
inline constexpr int kAnswerIncomplete = 0;
inline constexpr int kAnswerMalformed = -1;
inline constexpr int kAnswerNegative = -3;
inline constexpr int kAnswerWrongService = -4;

// Start-up states of a link.
inline constexpr BYTE kStateAttemptBegun = 1;
inline constexpr BYTE kStateHardwareFailed = 160;
inline constexpr BYTE kStateSwitchFailed = 163;
inline constexpr BYTE kStateNothingAnswered = 165;
inline constexpr BYTE kStateWrongSync = 167;
inline constexpr BYTE kStateConnected = 255;

// The answer of the last transfer as the link collected it.
struct ReceivedAnswer {
    std::vector<BYTE> data;
    // The service ids kept by the last MOR answer check (0x7F as answer id: a negative answer).
    BYTE requestId = 0;
    BYTE answerId = 0;
    // Answers accepted since the error-memory builder reset the count.
    short frames = 0;

    // The first n bytes, zero past the answer's end.
    std::vector<BYTE> Padded(std::size_t n) const;
};

class CommunicationClass {
  public:
    CommunicationClass();
    virtual ~CommunicationClass();
    CommunicationClass(const CommunicationClass&) = delete;
    CommunicationClass& operator=(const CommunicationClass&) = delete;

    // Queue and transfer (user-interface thread).
    void ClearQueue();
    void FreeReceiveBuffer();
    BOOL BuildReadCurrentValues();
    BOOL BuildReadAngleData();
    BOOL BuildReadVersion();
    BOOL BuildReadErrorMemory();
    BOOL BuildReadMemoryStructure();
    BOOL BuildReadMemory(DWORD address, BYTE count);
    BOOL BuildReadMisuseData1();
    BOOL BuildReadMisuseData2();
    BOOL BuildReadHardwareDescription();
    BOOL BuildClearErrorMemory();
    BOOL BuildClearMisuseData();
    BOOL BuildIoControl(const BYTE data[5], int len);
    BOOL BuildReadParameterBlock(WORD block, int expectedLen);
    BOOL BuildWriteParameterBlock(WORD block, const BYTE* data, int len);
    BOOL BuildParameterModeRequest(BYTE mode);
    BOOL BuildStopCommunication();
    BOOL BuildRequestTransferExit();
    // The download telegrams of an Intel HEX text; FALSE, and an empty queue, when the text is not
    // a well-formed file (ReadIntelHex says why).
    BOOL BuildFlashDownload(const char* text, int length);
    BOOL BuildReadKelmParameters();
    BOOL BuildWriteKelmParameters(const BYTE* image, int len);
    BOOL BuildKelmIoControl(const BYTE* data, UINT len);
    BOOL BuildReadKelmErrorMemory();
    BOOL BuildClearKelmErrorMemory();
    BOOL BuildReadKelmAngles();
    // Queues the telegrams of one service (every builder ends here).
    BOOL QueueRequest(const TransferRequest& request);

    // FALSE when no link is up; nothing is queued for sending then.
    BOOL StartTransfer(HWND notify, UINT doneMsg);
    void CancelTransfer();
    // The collected answer; the link is idle afterwards.
    ReceivedAnswer GetReceivedData();
    BOOL IsIdle() const { return m_Idle; }
    BOOL IsBusy() const { return m_Busy; }
    BOOL IsConnected() const { return m_Connected; }
    void SetMainWindow(HWND mainWindow);
    int GetInitError() const { return m_LastInitError; }
    // Counts the links established: a failure message names the link it ended.
    LPARAM LinkNumber() const { return m_LinkNumber; }

    // Link threads.
    BOOL HasPendingTelegrams();
    // Pending telegrams of a transfer that StartTransfer started: the only ones a link thread sends.
    BOOL HasStartedTelegrams();
    BOOL GetNextTelegram(BYTE* dst, BYTE* len);
    void ResetRetryCount();
    BYTE GetAttemptCount();
    // FALSE while the queued transfer lets the line lose part of the echo (flash download).
    BOOL IsFullEcho() const { return m_FullEcho; }
    // The answer check for the link of the given family (0x11 MOR, 0x22 KELM).
    int ProcessResponse(const BYTE* answer, int len, BYTE family);
    void PostCompletion();
    void PostServiceNotSupported();
    HWND GetNotifyWindow();
    // Drops the transfer; the link stays. The notify window is kept: the failure report that follows
    // goes to it, or its dialog would wait for ever.
    void AbortTransfer();
    // Closes the link after a failure, then posts WM_LINK_TERMINATED and WM_LINK_ERROR (wParam code)
    // as one to the notify window, so that it handles both whatever it posts on the first, and
    // WM_LINK_TERMINATED to the main window when that is another window. lParam: the link's number.
    BOOL Disconnect(UINT code);

    // Start-up and shutdown.
    BOOL OpenDriver();
    BOOL CloseDriver();
    BOOL EstablishSerialConnection();
    BOOL CloseConnection();
    // Wakes the link thread for a started transfer.
    BOOL SignalRequestPending();

    // The live link, for its threads; null when down.
    std::shared_ptr<LinkSession> Session();

  private:
    struct Answer;

    int CheckAnswer(const BYTE* answer, int len, bool mor, Answer& out);
    void Collect(const BYTE* answer, int len, bool mor, const Answer& checked);
    void ClearQueueLocked();
    bool PendingLocked() const; // telegrams of the queue wait to be answered
    bool StartAttempt(LinkSession& session, int attempt);
    bool RegisterUartOnce(LinkSession& session);
    void EndAttempt();
    void StopThreads();
    void ReportStartupFailure(BYTE state);

    mutable std::mutex m_Mutex;
    std::vector<Telegram> m_Queue;
    int m_CurrentTelegram = 0;
    int m_Attempts = 0;
    Telegram m_InFlight;
    unsigned m_Generation = 0;
    unsigned m_InFlightGeneration = 0;
    bool m_Stop = false;
    bool m_Started = false; // StartTransfer came after the last builder
    bool m_MultiFrame = false;
    bool m_Collect = false;
    int m_ExpectedFrames = 0;
    short m_FramesAccepted = 0;
    std::vector<BYTE> m_ReceiveBuffer;
    BYTE m_RequestServiceId = 0;
    BYTE m_AnswerServiceId = 0;
    HWND m_NotifyWindow = 0;
    HWND m_MainWindow = 0;
    UINT m_CompletionMessage = 0;

    std::atomic<BOOL> m_Connected{FALSE};
    std::atomic<BOOL> m_Busy{FALSE};
    std::atomic<BOOL> m_Idle{TRUE};
    std::atomic<BOOL> m_FullEcho{TRUE};
    std::atomic<LPARAM> m_LinkNumber{0};
    int m_LastInitError = 0;
    bool m_DriverOpen = false;
    WinDriverHandle m_WinDriver = kNoWinDriver;

    std::mutex m_ThreadMutex;
    std::shared_ptr<LinkSession> m_Session;
    std::jthread m_TimerThread;
    std::jthread m_LinkThread;
};

// Ends a link after a failure inside a link thread: closes the line and disconnects with the code (a
// text id on the MOR link, a failure code on the KELM link).
void ReportLinkFailure(CommunicationClass& comm, UINT code);
