// The controller's end of the serial line: the master side of a pseudo-terminal pair.
// Bytes go out paced at the line rate, echoes as well; waits end early when a stop is requested.
#pragma once

#include "Frames.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace sim {

struct LineOptions {
    int baud = 9600;
    bool fast = false;    // no pacing
    std::string linkPath; // made a symbolic link to the slave when not empty
    std::string logPath;  // every byte with a time stamp when not empty
};

class PtyLine {
  public:
    using Clock = std::chrono::steady_clock;

    // Opens the pair, both sides raw; error says why when it returns null.
    static std::unique_ptr<PtyLine> Open(const LineOptions& options, std::string& error);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    // The next received byte, or nullopt when the deadline passed or a stop was requested.
    std::optional<std::uint8_t> ReadByte(Clock::time_point deadline);
    // Time the byte last returned by ReadByte arrived.
    Clock::time_point LastArrival() const { return lastArrival_; }
    // Time the byte last returned by ReadByte had passed the line: its echo when it was echoed.
    Clock::time_point LastReceived() const { return std::max(lastArrival_, lastEcho_); }
    // False when a stop was requested.
    bool SleepUntil(Clock::time_point when);
    // Sends at the line rate (each byte once its ten bit times have passed); false when stopped.
    bool Send(const Bytes& bytes);
    // The line's own reflection of the byte last read: once its ten bit times have passed after it
    // arrived and after the line's previous byte (at once without pacing); false when stopped.
    bool Echo(std::uint8_t byte);

    // From any thread: ends every wait now and later.
    void RequestStop();
    bool Stopping() const { return stopping_; }

  private:
    PtyLine() = default;
    bool WaitFor(short events, Clock::time_point deadline); // false on deadline or stop
    bool WriteAll(const std::uint8_t* data, std::size_t count);
    // `at`: the time stamp of the line, by default now.
    void Log(const char* direction, const std::uint8_t* data, std::size_t count,
             std::optional<Clock::time_point> at = std::nullopt);

    int master_ = -1;
    int slave_ = -1; // kept open so the line stays alive between the tester's opens
    int wake_ = -1;  // eventfd signalled by RequestStop
    std::string slavePath_;
    std::string linkPath_;
    std::chrono::nanoseconds byteTime_{0};
    std::FILE* log_ = nullptr;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastArrival_{};
    Clock::time_point lastEcho_{};
    Clock::time_point lineFree_{}; // when the last byte this side put on the line had passed
    Bytes pending_;
    std::size_t pendingPos_ = 0;
    std::atomic<bool> stopping_{false};
};

} // namespace sim
