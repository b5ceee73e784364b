#include "FileIo.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    std::error_code Close() {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? std::error_code{} : LastError();
    }

  private:
    int m_fd;
};

std::error_code WriteTemporary(const std::string& tempPath, std::span<const BYTE> bytes) {
    Descriptor file(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        return LastError();
    }
    if (auto error = WriteAll(file.Get(), bytes)) {
        return error;
    }
    if (::fsync(file.Get()) != 0) {
        return LastError();
    }
    return file.Close();
}

// While it lives, a pipe whose reader has gone fails the write with EPIPE instead of ending the
// program with SIGPIPE; the signal the write raised is taken before the mask is restored.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        m_pendingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~PipeSignalHeld() {
        if (!m_pendingBefore) {
            const timespec none{};
            while (sigtimedwait(&m_pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t m_pipe{};
    sigset_t m_before{};
    bool m_pendingBefore = false;
};

// A device or a pipe cannot be replaced by a file of its name: it is written as it is. The open does
// not wait: a pipe nobody reads fails with ENXIO at once. The writes then wait for the reader.
std::error_code WriteInPlace(const std::string& path, std::span<const BYTE> bytes) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
        return LastError();
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return LastError();
    }
    PipeSignalHeld held;
    if (auto error = WriteAll(file.Get(), bytes)) {
        return error;
    }
    return file.Close();
}

// Reads fd to its end; file_too_large once more than maxBytes arrived.
std::error_code ReadAll(int fd, std::size_t maxBytes, std::vector<BYTE>& bytes) {
    BYTE chunk[4096];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (got == 0) {
            return {};
        }
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            return std::make_error_code(std::errc::file_too_large);
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

} // namespace

std::error_code ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes) {
    return ReadRegularFile(path, bytes.max_size(), bytes);
}

std::error_code ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<BYTE>& bytes) {
    bytes.clear();
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
        return LastError();
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        return LastError();
    }
    if (!S_ISREG(status.st_mode)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        return std::make_error_code(std::errc::file_too_large);
    }
    return ReadAll(file.Get(), maxBytes, bytes);
}

std::error_code WriteAll(int fd, std::span<const BYTE> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code ReplaceFile(const std::string& path, std::span<const BYTE> bytes) {
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
        return LastError();
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return WriteInPlace(path, bytes);
    }
    const std::string tempPath = path + ".tmp";
    ::unlink(tempPath.c_str());
    std::error_code error = WriteTemporary(tempPath, bytes);
    if (!error && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = LastError();
    }
    if (error) {
        ::unlink(tempPath.c_str());
    }
    return error;
}

std::string FileErrorText(const std::string& path, std::error_code error) {
    return path + ": " + error.message();
}
