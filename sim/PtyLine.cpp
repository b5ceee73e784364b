/*
 * Provides the simulated serial line as a pseudo-terminal. Open creates the master and slave, sets
 * both raw, and adds an eventfd that interrupts waits, an optional byte log and an optional
 * symbolic link to the slave path. The controllers read and write the master side. ReadByte reads
 * in chunks and hands out one byte at a time, stamping each chunk with its arrival time. Unless
 * the line is fast, Send and Echo pace bytes to the baud rate through lineFree_, so neither one
 * overtakes the other. RequestStop sets stopping_ and signals the eventfd, which makes waiting
 * calls return false.
 */
#include "PtyLine.h"

#include "Profile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr std::size_t kReadChunk = 256;

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The termios speed is fixed at 9600; the simulated byte timing comes from byteTime_ instead.
bool MakeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Replaces an old symbolic link at path; anything else there is left alone.
std::string MakeLink(const std::string& path, const std::string& target) {
    struct stat st {};
    // lstat examines the link itself, so a dangling old link is still recognised and replaced.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            return path + " exists and is not a symbolic link";
        }
        if (unlink(path.c_str()) != 0) {
            return SystemError("cannot remove " + path);
        }
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        return SystemError("cannot link " + path);
    }
    return {};
}

std::string ReadLink(const std::string& path) {
    std::array<char, PATH_MAX> buffer{};
    // readlink writes no terminator, so n serves as the length; an error or an empty result gives
    // an empty string.
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

} // namespace

std::unique_ptr<PtyLine> PtyLine::Open(const LineOptions& options, std::string& error) {
    std::unique_ptr<PtyLine> line(new PtyLine());
    if (options.baud <= 0) {
        error = "the baud rate must be positive";
        return nullptr;
    }
    if (!options.fast) {
        // Ten bits per byte: at 9600 baud a byte takes 10 s / 9600, about 1041666 ns. A fast line
        // keeps zero, which turns pacing off.
        line->byteTime_ =
            std::chrono::nanoseconds(std::chrono::seconds(profile::kBitsPerByte)) / options.baud;
    }
    // The master is non-blocking, so reads and writes return EAGAIN, and all waiting goes through
    // ppoll in WaitFor.
    line->master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line->master_ < 0 || grantpt(line->master_) != 0 || unlockpt(line->master_) != 0) {
        error = SystemError("cannot open a pseudo-terminal");
        return nullptr;
    }
    const char* name = ptsname(line->master_);
    if (name == nullptr) {
        error = SystemError("cannot name the pseudo-terminal");
        return nullptr;
    }
    line->slavePath_ = name;
    line->slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line->slave_ < 0 || !MakeRaw(line->slave_) || !MakeRaw(line->master_)) {
        error = SystemError("cannot set the pseudo-terminal raw");
        return nullptr;
    }
    line->wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (line->wake_ < 0) {
        error = SystemError("cannot create an event");
        return nullptr;
    }
    if (!options.logPath.empty()) {
        line->log_ = std::fopen(options.logPath.c_str(), "w");
        if (line->log_ == nullptr) {
            error = SystemError("cannot write " + options.logPath);
            return nullptr;
        }
    }
    if (!options.linkPath.empty()) {
        // MakeLink returns an empty string on success and a message otherwise.
        error = MakeLink(options.linkPath, line->slavePath_);
        if (!error.empty()) {
            return nullptr;
        }
        line->linkPath_ = options.linkPath;
    }
    return line;
}

PtyLine::~PtyLine() {
    // The link is removed only while it still points to this slave, so a link made again by
    // another line is left alone.
    if (!linkPath_.empty() && ReadLink(linkPath_) == slavePath_) {
        unlink(linkPath_.c_str());
    }
    if (log_ != nullptr) {
        std::fclose(log_);
    }
    for (int fd : {wake_, slave_, master_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void PtyLine::RequestStop() {
    stopping_ = true;
    const std::uint64_t one = 1;
    // Writing to the eventfd wakes any ppoll in progress; WaitFor then sees stopping_ and returns
    // false.
    [[maybe_unused]] const auto n = write(wake_, &one, sizeof one);
}

// With events 0 this is a plain sleep that returns true at the deadline. Otherwise it returns true
// when the master is ready and false on timeout or a poll error. Stop makes either kind return
// false.
bool PtyLine::WaitFor(short events, Clock::time_point deadline) {
    while (!stopping_) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero() && events == 0) {
            return true; // a plain sleep that has run out
        }
        // A deadline that has passed polls with a zero timeout, which only checks readiness.
        const auto ns = std::max<std::int64_t>(0, std::chrono::nanoseconds(left).count());
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                               static_cast<long>(ns % 1'000'000'000)};
        std::array<pollfd, 2> fds{pollfd{wake_, POLLIN, 0}, pollfd{master_, events, 0}};
        // A plain sleep polls only the wake descriptor.
        const int n = ppoll(fds.data(), events == 0 ? 1 : 2, &timeout, nullptr);
        if (n < 0 && errno != EINTR) {
            return false;
        }
        // Hang-up and error events also count as ready, so the read that follows sees the error
        // and takes the back-off path.
        if (n > 0 && fds[1].revents != 0) {
            return true;
        }
        // A sleep whose ppoll timed out loops back and returns true through the check above.
        if (n == 0 && events != 0) {
            return false;
        }
    }
    return false;
}

std::optional<std::uint8_t> PtyLine::ReadByte(Clock::time_point deadline) {
    // Buffered bytes are served before any new read, and every byte of a chunk reports that
    // chunk's arrival time.
    while (pendingPos_ == pending_.size()) {
        if (!WaitFor(POLLIN, deadline)) {
            return std::nullopt;
        }
        std::array<std::uint8_t, kReadChunk> buffer{};
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            pending_.assign(buffer.begin(), buffer.begin() + n);
            pendingPos_ = 0;
            lastArrival_ = Clock::now();
            Log("RX", buffer.data(), static_cast<std::size_t>(n), lastArrival_);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // EIO while no tester holds the line: wait a little rather than spin.
            if (!SleepUntil(std::min(deadline, Clock::now() + profile::kKeyByteGap))) {
                return std::nullopt;
            }
        }
    }
    return pending_[pendingPos_++];
}

bool PtyLine::SleepUntil(Clock::time_point when) {
    // True only if the time was reached without a stop.
    return WaitFor(0, when) && !stopping_;
}

bool PtyLine::WriteAll(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        const ssize_t n = write(master_, data, count);
        if (n > 0) {
            data += n;
            count -= static_cast<std::size_t>(n);
        } else if (errno == EAGAIN) {
            // The tester is not reading: wait until it does or we are stopped.
            if (!WaitFor(POLLOUT, Clock::time_point::max())) {
                return false;
            }
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool PtyLine::Send(const Bytes& bytes) {
    if (bytes.empty()) {
        // An empty send writes nothing and reports whether the line is still running.
        return !stopping_;
    }
    Log("TX", bytes.data(), bytes.size());
    if (byteTime_ == std::chrono::nanoseconds::zero()) {
        return WriteAll(bytes.data(), bytes.size());
    }
    // Sending starts after any echo or earlier send still holding the line. Byte i is written once
    // its own time has passed, at begin plus (i+1) byte times: at 9600 baud, three bytes go out at
    // about 1.04, 2.08 and 3.12 ms.
    const auto begin = std::max(Clock::now(), lineFree_);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        lineFree_ = begin + byteTime_ * static_cast<long>(i + 1);
        if (!SleepUntil(lineFree_) || !WriteAll(&bytes[i], 1)) {
            return false;
        }
    }
    return true;
}

bool PtyLine::Echo(std::uint8_t byte) {
    if (byteTime_ == std::chrono::nanoseconds::zero()) {
        lastEcho_ = Clock::now();
    } else {
        // The echo comes one byte time after the later of the chunk's arrival and the moment the
        // line is free.
        lineFree_ = std::max(lastArrival_, lineFree_) + byteTime_;
        if (!SleepUntil(lineFree_)) {
            return false;
        }
        lastEcho_ = lineFree_;
    }
    Log("EC", &byte, 1);
    return WriteAll(&byte, 1);
}

void PtyLine::Log(const char* direction, const std::uint8_t* data, std::size_t count,
                  std::optional<Clock::time_point> at) {
    if (log_ == nullptr) {
        return;
    }
    // Times are seconds since start_; RX lines carry the chunk's arrival time, and the file is
    // flushed after every line.
    const double seconds = std::chrono::duration<double>(at.value_or(Clock::now()) - start_).count();
    std::fprintf(log_, "%12.6f %s", seconds, direction);
    for (std::size_t i = 0; i < count; ++i) {
        std::fprintf(log_, " %02X", data[i]);
    }
    std::fputc('\n', log_);
    std::fflush(log_);
}

} // namespace sim
