/*
 * Reads the controller's offline value stream on a worker thread. The thread opens the port and
 * sends the start/stop byte. It then checks the waiting bytes every 200 ms and passes each block
 * to ParseBlock, which keeps the eight numbers of the block's last whole line. ParseBlock and
 * GetValues both lock the program-wide offline mutex, so a reader always sees a whole set. Stop,
 * which the destructor also runs, ends the thread; the thread sends the start/stop byte again
 * before it closes the port.
 */
#include "OfflineReader.h"

#include "Globals.h"
#include "KelmSerial.h"
#include "LinkSession.h"
#include "ThreadMessageBox.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr BYTE kStartStop = 'M';
constexpr BYTE kLineEnd = '\r';
constexpr int kShortestLineEnd = 32; // a carriage return at or before this position ends no line
constexpr int kReadFrom = 80;        // bytes waiting before a read
constexpr std::size_t kReadBuffer = 1024;
constexpr milliseconds kReadPause{200};

// Parses one blank-free token to a short and saturates: "+12" gives 12 and "70000" gives 32767. A
// value too big even for long long takes the extreme of its sign before the clamp. "12a", "" and
// "-" give nothing.
std::optional<short> ReadNumber(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    long long value = 0;
    const auto [at, error] = std::from_chars(begin, end, value);
    if (at != end || at == begin) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        value = *begin == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    const long long clamped =
        std::clamp<long long>(value, std::numeric_limits<short>::min(), std::numeric_limits<short>::max());
    return static_cast<short>(clamped);
}

// Purges both directions and writes the start/stop byte; a failure is shown and reported.
bool SendStartStop(SerialPort& port) {
    if (!port.FlushBoth()) {
        ShowMessageBoxLater("Purge Comm Error!");
        return false;
    }
    if (!port.Write(&kStartStop, 1)) {
        ShowMessageBoxLater("Write File 1 Error!");
        return false;
    }
    return true;
}

// Returns the text to show on failure, or nullptr when the port is open at the KELM baud rate. An
// empty resolved name counts as an open failure.
const char* OpenPort(SerialPort& port) {
    const std::string device = ResolvePortName(g_PortName);
    if (device.empty() || port.Open(device) != PortError::None) {
        return "Create File Error!";
    }
    if (!port.SetBaud(kKelmBaud)) {
        return "Set Com State Error!";
    }
    return nullptr;
}

} // namespace

std::mutex& OfflineValuesMutex() {
    static std::mutex mutex;
    return mutex;
}

// Example: with carriage returns at offsets 40 and 90, the line is bytes 41 to 89. A last carriage
// return at offset 32 or below gives no line, which also keeps end - 1 from wrapping. A negative
// len counts as an empty block.
bool LastOfflineLine(const BYTE* data, int len, std::string_view& line) {
    const char* text = reinterpret_cast<const char*>(data);
    const std::string_view block(text, static_cast<std::size_t>(std::max(len, 0)));
    const std::size_t end = block.rfind(static_cast<char>(kLineEnd));
    if (end == std::string_view::npos || end <= static_cast<std::size_t>(kShortestLineEnd)) {
        return false;
    }
    const std::size_t before = block.rfind(static_cast<char>(kLineEnd), end - 1);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    line = block.substr(begin, end - begin);
    return true;
}

// Fills a local copy first, so a bad token or a ninth number returns without touching values. "1
// -2 3 4 5 6 7 8" is taken; seven numbers or an empty line leave values as they were.
void ParseOfflineLine(std::string_view line, OfflineValues& values) {
    OfflineValues read{};
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const auto number = ReadNumber(line.substr(at, end - at));
        if (!number || count == read.size()) {
            return;
        }
        read[count++] = *number;
        at = end;
    }
    if (count == read.size()) {
        values = read;
    }
}

// All readers share the one static mutex, so anything else that locks OfflineValuesMutex() is
// ordered with ParseBlock and GetValues.
COfflineReader::COfflineReader() : m_Lock(&OfflineValuesMutex()) {}

COfflineReader::~COfflineReader() {
    Stop();
}

// Stopping first ends any earlier thread. TRUE only means the thread was launched; open and read
// failures show up later through StartFailed and ReadFailed.
BOOL COfflineReader::Start() {
    Stop();
    m_StartFailed = FALSE;
    m_ReadFailed = FALSE;
    m_Thread = std::jthread([this](std::stop_token stop) { OfflineReaderThreadProc(stop, *this); });
    return TRUE;
}

BOOL COfflineReader::Stop() {
    if (m_Thread.joinable()) {
        m_Thread.request_stop();
        m_Thread.join();
    }
    return TRUE;
}

BOOL COfflineReader::GetValues(short values[kOfflineValueCount]) {
    std::lock_guard lock(*m_Lock);
    std::copy(m_Values.begin(), m_Values.end(), values);
    return TRUE;
}

void COfflineReader::ParseBlock(const BYTE* data, int len) {
    std::string_view line;
    if (!LastOfflineLine(data, len, line)) {
        return;
    }
    // Only the parse and the assignment need the lock, because the block belongs to the reader
    // thread alone.
    std::lock_guard lock(*m_Lock);
    ParseOfflineLine(line, m_Values);
}

void OfflineReaderThreadProc(std::stop_token stop, COfflineReader& reader) {
    SerialPort port;
    if (const char* failure = OpenPort(port)) {
        port.Close();
        reader.m_StartFailed = TRUE;
        ShowMessageBoxLater(failure);
        return;
    }
    // SendStartStop shows its own text first, so this failure shows two messages.
    if (!SendStartStop(port)) {
        port.Close();
        reader.m_StartFailed = TRUE;
        ShowMessageBoxLater("Send Start Stop Offline Error!");
        return;
    }
    const char* failure = nullptr;
    std::vector<BYTE> block(kReadBuffer);
    while (!stop.stop_requested()) {
        const int waiting = port.Waiting();
        if (waiting < 0) {
            failure = "ClearCOMError!";
            break;
        }
        // Reads only once more than 80 bytes wait, and at most 1024 at a time. A read that returns
        // nothing ends the loop as a read failure.
        if (waiting > kReadFrom) {
            std::fill(block.begin(), block.end(), 0);
            const std::size_t got =
                port.ReadWaiting(block.data(), std::min(static_cast<std::size_t>(waiting), kReadBuffer));
            if (got == 0) {
                failure = "ReadFile Error!";
                break;
            }
            reader.ParseBlock(block.data(), static_cast<int>(got));
        }
        Pause(stop, kReadPause);
    }
    // Runs on every exit from the loop, including after a failure, so the stream is switched off
    // before the port closes.
    SendStartStop(port);
    port.Close();
    if (failure != nullptr) {
        reader.m_ReadFailed = TRUE;
        ShowMessageBoxLater(failure);
    }
}
