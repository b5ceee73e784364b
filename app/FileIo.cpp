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

// While it lives, a write to a pipe whose reader has gone or past the file size limit fails with EPIPE
// or EFBIG instead of ending the program with SIGPIPE or SIGXFSZ; the signals the writes raised are
// taken before the mask is restored.
class WriteSignalsHeld {
  public:
    WriteSignalsHeld() {
        sigemptyset(&m_held);
        sigemptyset(&m_raised);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        for (int signal : {SIGPIPE, SIGXFSZ}) {
            sigaddset(&m_held, signal);
            if (sigismember(&pending, signal) != 1) {
                sigaddset(&m_raised, signal);
            }
        }
        pthread_sigmask(SIG_BLOCK, &m_held, &m_before);
    }
    ~WriteSignalsHeld() {
        const timespec none{};
        while (sigtimedwait(&m_raised, nullptr, &none) > 0 || errno == EINTR) {
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    WriteSignalsHeld(const WriteSignalsHeld&) = delete;
    WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

  private:
    sigset_t m_held{};
    sigset_t m_raised{}; // those not pending before, which only the writes can have raised
    sigset_t m_before{};
};

// Opens path for writing without waiting at the open: a pipe nobody reads fails with ENXIO at once.
// The writes then wait for the reader. The descriptor, or -1 with errno set.
int OpenToWrite(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | flags);
    const int status = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        errno = error;
        return -1;
    }
    return fd;
}

// Writes a device or a pipe, which a file of its name cannot replace.
std::error_code WriteDevice(const std::string& path, std::span<const BYTE> bytes) {
    Descriptor file(OpenToWrite(path, O_TRUNC));
    if (file.Get() < 0) {
        return LastError();
    }
    if (auto error = WriteAll(file.Get(), bytes)) {
        return error;
    }
    return file.Close();
}

// Takes the room for length bytes, so that a full disk or the size limit fails the save before a
// byte of the file changes. A file system that cannot leaves it to the writes.
std::error_code Reserve(int fd, std::size_t length) {
    if (length == 0) {
        return {};
    }
    while (::fallocate(fd, 0, 0, static_cast<off_t>(length)) != 0) {
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) {
            return {};
        }
        if (errno != EINTR) {
            return LastError();
        }
    }
    return {};
}

// Writes a regular file over in place: its room first, then the bytes, then its new length. A save
// that fails is cut back to the old length, so that one refused its room keeps its old bytes.
std::error_code OverwriteFile(const std::string& path, std::span<const BYTE> bytes) {
    Descriptor file(OpenToWrite(path, 0));
    struct stat old {};
    if (file.Get() < 0 || ::fstat(file.Get(), &old) != 0) {
        return LastError();
    }
    std::error_code error = Reserve(file.Get(), bytes.size());
    if (!error) {
        error = WriteAll(file.Get(), bytes);
    }
    if (error) {
        ::ftruncate(file.Get(), old.st_size);
        return error;
    }
    if (::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.Get()) != 0) {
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

// Gives the temporary file the owner, group and mode of the file it replaces; EPERM where they cannot
// all be the same (only a privileged user may give a file away).
std::error_code TakeOwnerAndMode(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 && errno != EPERM) {
        return LastError();
    }
    struct stat made {};
    if (::fchmod(fd, replaced.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0) {
        return LastError();
    }
    const bool same = made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid &&
                      (made.st_mode & 07777) == (replaced.st_mode & 07777);
    return same ? std::error_code{} : std::make_error_code(std::errc::operation_not_permitted);
}

// The temporary file made the same as the file it replaces (null for a new file), then the bytes.
std::error_code WriteTemporary(Descriptor& file, const struct stat* replaced, std::span<const BYTE> bytes) {
    if (replaced != nullptr) {
        if (auto error = TakeOwnerAndMode(file.Get(), *replaced)) {
            return error;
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

// Writes bytes to a temporary file beside target and renames it over target; replaced is the status
// of the file target names, null for a new file. The temporary file does not outlive a failure.
std::error_code WriteAndRename(const std::string& target, const struct stat* replaced,
                               std::span<const BYTE> bytes) {
    std::string tempPath;
    Descriptor file(CreateTemporary(target, tempPath));
    if (file.Get() < 0) {
        return LastError();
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

// The folder takes no new file or refuses the rename, or the new file cannot be what the old was.
bool RenameRefused(std::error_code error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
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

// The error of a stat call that returned result, or invalid_argument for what is no regular file.
std::error_code RegularFileStatus(int result, const struct stat& status) {
    if (result != 0) {
        return LastError();
    }
    return S_ISREG(status.st_mode) ? std::error_code{} : std::make_error_code(std::errc::invalid_argument);
}

} // namespace

std::error_code ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes) {
    return ReadRegularFile(path, bytes.max_size(), bytes);
}

std::error_code ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<BYTE>& bytes) {
    bytes.clear();
    // Looked at before the open, which would change a serial line's modem lines; and again after it,
    // as the path may name another file by then. Non-blocking, so that a FIFO put there meanwhile
    // does not wait for a writer.
    struct stat status {};
    if (auto error = RegularFileStatus(::stat(path.c_str(), &status), status)) {
        return error;
    }
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
        return LastError();
    }
    if (auto error = RegularFileStatus(::fstat(file.Get(), &status), status)) {
        return error;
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
    WriteSignalsHeld held;
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        return errno == ENOENT ? WriteAndRename(target, nullptr, bytes) : LastError();
    }
    if (::access(target.c_str(), W_OK) != 0) {
        return LastError();
    }
    if (!S_ISREG(status.st_mode)) {
        return WriteDevice(target, bytes);
    }
    if (status.st_nlink != 1) {
        return OverwriteFile(target, bytes);
    }
    const std::error_code error = WriteAndRename(target, &status, bytes);
    return RenameRefused(error) ? OverwriteFile(target, bytes) : error;
}

std::string FileErrorText(const std::string& path, std::error_code error) {
    return path + ": " + error.message();
}
