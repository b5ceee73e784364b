/*
 * Formats sent and received bytes as hex text into a log buffer. The buffer is appended to the log
 * file once it passes a size threshold or on an explicit flush. When tracing was on at
 * construction, single time-stamped lines go straight to the trace file. One mutex guards all
 * buffers and flags. Both files are written through AppendCapped, which first cuts an oversized
 * file to a tail of it. A failed log write is recorded under the lock but handed to the sink only
 * after the lock is released, and only the first failure of a run is reported until a write
 * succeeds again.
 */
#include "CommLog.h"

#include "Codepage.h"
#include "FileIo.h"
#include "Globals.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Append writes the buffer out once it holds more than this many bytes; FlushLog writes whatever
// is pending, however small.
constexpr std::size_t kFlushThreshold = 5000;
// A file longer than kMaxFileSize loses its first kCutSize bytes before the next write; at most
// kMaxFileSize bytes of the rest are kept.
constexpr off_t kMaxFileSize = 1'000'000;
// Example: a file of 1,050,000 bytes is rewritten as its last 950,000 bytes followed by the new
// text.
constexpr off_t kCutSize = 100'000;

constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

// Gives an empty name for an index outside the table, so a malformed tm field prints nothing
// instead of reading past the array.
template <std::size_t N> const char* NameAt(const std::array<const char*, N>& names, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[index] : "";
}

// localtime_r fills the caller's own tm, so no static buffer is shared between the threads that
// log.
std::tm SystemLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Where an append failed: opening, a seek, read or write, or rewriting a cut file.
enum class WriteFailure { None, Open, Io, Rewrite };

// failure picks the text id FlushLogLocked reports; error holds the errno-based code for the
// message.
struct WriteResult {
    WriteFailure failure;
    std::error_code error;
};

// Reads errno, so it has to be called right after the failing call, before anything else can
// overwrite errno.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

std::span<const BYTE> Bytes(std::string_view text) {
    return {reinterpret_cast<const BYTE*>(text.data()), text.size()};
}

// Reads up to kMaxFileSize bytes behind the first kCutSize bytes of an open file.
std::error_code ReadKeptPart(int fd, std::string& kept) {
    // kept is sized to the cap first and shrunk to the bytes actually read; pread reads at an
    // explicit offset and leaves the file offset untouched.
    kept.resize(kMaxFileSize);
    std::size_t filled = 0;
    while (filled < kept.size()) {
        ssize_t got = ::pread(fd, kept.data() + filled, kept.size() - filled, kCutSize + filled);
        // A read interrupted by a signal is retried at the same offset rather than treated as an
        // error.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return LastError();
        }
        // Zero means end of file, so a file only a little over the cap yields less than
        // kMaxFileSize bytes.
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    kept.resize(filled);
    return {};
}

// Appends text to the file at path; a file over the size cap is first cut and rewritten whole.
WriteResult AppendCapped(const std::string& path, std::string_view text, bool create) {
    // With create false, as for the trace file, a missing file fails with WriteFailure::Open
    // instead of being made.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) {
        return {WriteFailure::Open, LastError()};
    }
    struct stat status {};
    std::error_code error;
    std::string kept;
    bool cut = false;
    if (::fstat(fd, &status) != 0) {
        error = LastError();
    } else if (status.st_size <= kMaxFileSize) {
        // Within the cap the text is added in place: seek to the end, then write all of it.
        error = ::lseek(fd, 0, SEEK_END) < 0 ? LastError() : WriteAll(fd, Bytes(text));
    } else {
        // Over the cap, only the kept part is read here; the rewrite happens after the descriptor
        // is closed.
        cut = true;
        error = ReadKeptPart(fd, kept);
    }
    // A close error is recorded only when nothing failed before, so the first error is the one
    // reported.
    if (::close(fd) != 0 && !error) {
        error = LastError();
    }
    if (error) {
        return {WriteFailure::Io, error};
    }
    if (cut) {
        kept.append(text);
        // The kept tail plus the new text become the whole new content of the file.
        if (auto rewriteError = ReplaceFile(path, Bytes(kept))) {
            return {WriteFailure::Rewrite, rewriteError};
        }
    }
    return {WriteFailure::None, {}};
}

} // namespace

// Day and hour fields are zero-padded to two digits and the year to four. The 96-byte buffer holds
// the longest weekday and month names.
std::string FormatLogTime(const std::tm& time) {
    char text[96];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d  %02d:%02d:%02d", NameAt(kWeekdays, time.tm_wday),
                  NameAt(kMonths, time.tm_mon), time.tm_mday, time.tm_year + 1900, time.tm_hour, time.tm_min,
                  time.tm_sec);
    return text;
}

// An empty clock is replaced by the system local time. Tracing is probed by opening the trace file
// read-write without O_CREAT, so it is on only when the file already exists.
CCommLog::CCommLog(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(SystemLocalTime)), m_logPath(g_BaseDir + kCommLogFileName),
      m_tracePath(g_BaseDir + kTraceFileName) {
    int fd = ::open(m_tracePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        m_traceEnabled = true;
        ::close(fd);
    }
}

void CCommLog::SetFailureSink(FailureSink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

std::string CCommLog::TimeStamp() const {
    return FormatLogTime(m_clock());
}

// Called with m_mutex held. Each record is a blank line, the time stamp with the direction word,
// then every byte as lowercase hex without padding: 0x0A gives "<a>" and 0xFF gives "<ff>", which
// fits notation with its terminator.
void CCommLog::AppendRecord(const char* direction, const BYTE* bytes, int count) {
    m_logBuffer += "\r\n";
    m_logBuffer += TimeStamp();
    m_logBuffer += direction;
    m_logBuffer += "\r\n";
    for (int i = 0; i < count; ++i) {
        char notation[8];
        std::snprintf(notation, sizeof notation, "<%x>", static_cast<unsigned>(bytes[i]));
        m_logBuffer += notation;
    }
    m_logBuffer += "\r\n";
}

// Any direction other than kLogSending is logged as receiving.
void CCommLog::LogByte(BYTE value, int direction) {
    Append(direction == kLogSending ? kSendingWord : kReceivingWord, &value, 1);
}

// count is a BYTE, so one record holds at most 255 bytes.
void CCommLog::LogSent(const BYTE* bytes, BYTE count) {
    Append(kSendingWord, bytes, count);
}

void CCommLog::LogReceived(const BYTE* bytes, BYTE count) {
    Append(kReceivingWord, bytes, count);
}

// Report takes m_mutex itself and the sink must run unlocked, so the failure is only collected
// inside the scope and delivered after the lock is released.
void CCommLog::Append(const char* direction, const BYTE* bytes, int count) {
    std::optional<Failure> report;
    {
        std::lock_guard lock(m_mutex);
        AppendRecord(direction, bytes, count);
        if (m_logBuffer.size() > kFlushThreshold) {
            FlushLogLocked(report);
        }
    }
    Report(std::move(report));
}

// On failure the buffer stays intact, so the next flush or threshold append retries the same text.
BOOL CCommLog::FlushLog() {
    std::optional<Failure> report;
    BOOL written;
    {
        std::lock_guard lock(m_mutex);
        written = FlushLogLocked(report);
    }
    Report(std::move(report));
    return written;
}

// Success clears the buffer and re-arms reporting. On failure, only the first of a run fills
// report: an Io failure maps to kLogHandlingErrorText, and Open or Rewrite failures map to
// kLogFileErrorText.
BOOL CCommLog::FlushLogLocked(std::optional<Failure>& report) {
    WriteResult result = AppendCapped(m_logPath, m_logBuffer, true);
    if (result.failure == WriteFailure::None) {
        m_logBuffer.clear();
        m_failureReported = false;
        return TRUE;
    }
    if (!m_failureReported) {
        m_failureReported = true;
        int textId = result.failure == WriteFailure::Io ? kLogHandlingErrorText : kLogFileErrorText;
        report = Failure{textId, FileErrorText(m_logPath, result.error)};
    }
    return FALSE;
}

// The sink is copied under the lock, so a concurrent SetFailureSink cannot replace it while it
// runs.
void CCommLog::Report(std::optional<Failure> report) {
    if (!report) {
        return;
    }
    FailureSink sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    if (sink) {
        sink(report->textId, std::move(report->cause));
    }
}

// Each call writes its line at once; the text is converted from UTF-8 to Windows-1252 first.
void CCommLog::Trace(const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (!m_traceEnabled) {
        return;
    }
    m_traceBuffer = TimeStamp() + " " + Utf8ToCp1252(text) + "\r\n";
    FlushTrace();
}

// Runs with m_mutex held. Any failed append turns tracing off until a new CCommLog is created, and
// the buffer is cleared either way.
void CCommLog::FlushTrace() {
    if (AppendCapped(m_tracePath, m_traceBuffer, false).failure != WriteFailure::None) {
        m_traceEnabled = false;
    }
    m_traceBuffer.clear();
}
