// A bare tester for the simulator tests: opens the slave side raw and moves bytes, nothing more.
#pragma once

#include "Frames.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace simtest {

using sim::Bytes;
using namespace std::chrono_literals;

class RawClient {
  public:
    explicit RawClient(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios tio{};
        if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~RawClient() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    void Write(const Bytes& bytes) const {
        ssize_t unused = write(fd_, bytes.data(), bytes.size());
        (void)unused;
    }

    // Up to count bytes, fewer when the time-out passes first.
    Bytes Read(std::size_t count, std::chrono::milliseconds timeout = 2000ms) const {
        Bytes got;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd pfd{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            std::uint8_t buffer[512];
            const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    // Sends a request and returns what came back: echo (MOR) and answer.
    Bytes Exchange(const Bytes& request, std::size_t answerCount,
                   std::chrono::milliseconds timeout = 2000ms) const {
        Write(request);
        return Read(request.size() + answerCount, timeout);
    }

  private:
    int fd_;
};

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A telegram with its checksum appended.
inline Bytes WithSum(Bytes bytes) {
    bytes.push_back(sim::ByteSum(bytes));
    return bytes;
}

} // namespace simtest
