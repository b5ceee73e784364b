#pragma once
// The communication log MOR_COM.LOG (every byte sequence sent and received, with a time stamp) and
// the trace MOR_COM.TRC (one line per link event; written only when the file existed at creation).
// One mutex serialises the link threads and the user-interface thread.
#include "WinTypes.h"

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

inline constexpr const char* kCommLogFileName = "/MOR_COM.LOG";
inline constexpr const char* kTraceFileName = "/MOR_COM.TRC";

inline constexpr int kLogFileErrorText = 10017;     // "Error code: 12 ... Error while creating logfile!"
inline constexpr int kLogHandlingErrorText = 10018; // "Error code: 13 ... Error handling logfile!"

// Direction of CCommLog::LogByte.
inline constexpr int kLogSending = 1;

class CCommLog {
  public:
    // Local time of the time stamps.
    using Clock = std::function<std::tm()>;
    // Told of a failed log write: the text id to show and the file error's description. It runs on
    // the writing thread, without the log's lock held.
    using FailureSink = std::function<void(int textId, std::string cause)>;

    // Files in g_BaseDir; tracing is on when the trace file exists and can be opened for writing.
    explicit CCommLog(Clock clock = {});
    virtual ~CCommLog() = default;
    CCommLog(const CCommLog&) = delete;
    CCommLog& operator=(const CCommLog&) = delete;

    void SetFailureSink(FailureSink sink);

    void LogByte(BYTE value, int direction);
    void LogSent(const BYTE* bytes, BYTE count);
    void LogReceived(const BYTE* bytes, BYTE count);
    // Appends the buffer to the log file; FALSE keeps the buffer for the next try.
    BOOL FlushLog();
    void Trace(const std::string& text);

  private:
    struct Failure {
        int textId;
        std::string cause;
    };

    static constexpr const char* kSendingWord = "   Sending";
    static constexpr const char* kReceivingWord = "   Receiving";

    std::string TimeStamp() const;
    void Append(const char* direction, const BYTE* bytes, int count);
    void AppendRecord(const char* direction, const BYTE* bytes, int count);
    // Writes the log buffer; on a failure that opens a run of failures, report receives it.
    BOOL FlushLogLocked(std::optional<Failure>& report);
    void FlushTrace();
    // Hands a failure to the sink; called without the lock held.
    void Report(std::optional<Failure> report);

    Clock m_clock;
    const std::string m_logPath;
    const std::string m_tracePath;
    std::mutex m_mutex;
    std::string m_logBuffer;
    std::string m_traceBuffer;
    bool m_traceEnabled = false;
    bool m_failureReported = false;
    FailureSink m_sink;
};

// "%A, %B %d, %Y  %H:%M:%S" with English names, whatever the locale.
std::string FormatLogTime(const std::tm& time);
