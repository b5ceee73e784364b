#include "FileIo.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <random>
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

// Writes path as it is, for a device or a pipe, which a file of its name cannot replace, and for a
// regular file whose folder takes no new file. The open does not wait: a pipe nobody reads fails with
// ENXIO at once. The writes then wait for the reader.
std::error_code WriteInPlace(const std::string& path, std::span<const BYTE> bytes, bool regular) {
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
    if (regular && ::fsync(file.Get()) != 0) {
        return LastError();
    }
    return file.Close();
}

// The file path names: its symbolic links followed to the end, a link to a missing file naming that
// file.
std::error_code FollowLinks(const std::string& path, std::string& target) {
    constexpr int kMaxLinks = 40;
    target = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0) {
            return errno == ENOENT ? std::error_code{} : LastError();
        }
        if (!S_ISLNK(status.st_mode)) {
            return {};
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link);
        if (length < 0) {
            return LastError();
        }
        if (static_cast<std::size_t>(length) == sizeof link) {
            return std::make_error_code(std::errc::filename_too_long);
        }
        const std::string named(link, static_cast<std::size_t>(length));
        const std::size_t slash = target.rfind('/');
        target = named.starts_with('/') || slash == std::string::npos ? named
                                                                      : target.substr(0, slash + 1) + named;
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

// Creates a file beside target that no other file's name collides with, <target>.XXXXXX with a random
// suffix, with the mode a new file gets. Its descriptor, or -1 with errno set.
int CreateTemporary(const std::string& target, std::string& tempPath) {
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kAttempts = 100;
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        tempPath = target + '.';
        for (int i = 0; i < 6; ++i) {
            tempPath += kLetters[pick(random)];
        }
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Gives the temporary file the owner, group and mode of the file it replaces (null for a new file),
// then the bytes. Only a privileged user may give a file away: EPERM leaves the writer the owner.
std::error_code WriteTemporary(Descriptor& file, const struct stat* replaced, std::span<const BYTE> bytes) {
    if (replaced != nullptr) {
        if (::fchown(file.Get(), replaced->st_uid, replaced->st_gid) != 0 && errno != EPERM) {
            return LastError();
        }
        if (::fchmod(file.Get(), replaced->st_mode & 07777) != 0) {
            return LastError();
        }
    }
    if (auto error = WriteAll(file.Get(), bytes)) {
        return error;
    }
    if (::fsync(file.Get()) != 0) {
        return LastError();
    }
    return file.Close();
}

bool FolderRefusesNewFiles(std::error_code error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

// Writes bytes to a temporary file beside target and renames it over target; replaced is the status
// of the file target names, null for a new file. An existing file whose folder takes no new file is
// written in place.
std::error_code WriteAndRename(const std::string& target, const struct stat* replaced,
                               std::span<const BYTE> bytes) {
    std::string tempPath;
    Descriptor file(CreateTemporary(target, tempPath));
    if (file.Get() < 0) {
        const std::error_code error = LastError();
        return replaced != nullptr && FolderRefusesNewFiles(error) ? WriteInPlace(target, bytes, true)
                                                                   : error;
    }
    std::error_code error = WriteTemporary(file, replaced, bytes);
    if (!error && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        error = LastError();
    }
    if (error) {
        ::unlink(tempPath.c_str());
    }
    return error;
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
    std::string target;
    if (auto error = FollowLinks(path, target)) {
        return error;
    }
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        return errno == ENOENT ? WriteAndRename(target, nullptr, bytes) : LastError();
    }
    if (::access(target.c_str(), W_OK) != 0) {
        return LastError();
    }
    if (!S_ISREG(status.st_mode)) {
        return WriteInPlace(target, bytes, false);
    }
    return WriteAndRename(target, &status, bytes);
}

std::string FileErrorText(const std::string& path, std::error_code error) {
    return path + ": " + error.message();
}
