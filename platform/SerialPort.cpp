/*
 * Wraps a POSIX terminal device as a raw 8N1 serial port. Open claims the device exclusively,
 * saves its termios for Close to restore, and sets it raw and non-blocking. Read and Write loop
 * over non-blocking calls and wait in poll on both the port and an eventfd. Interrupt signals that
 * eventfd from any thread to end those waits. Ports named COMn are mapped to a device path by
 * ResolvePortName.
 */
#include "SerialPort.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

bool SetCustomBaudRate(int fd, unsigned baud);

namespace {

// Unix98 pseudo-terminal slaves.
constexpr unsigned kPtyFirstMajor = 136;
// Character devices with a major number from 136 to 143 are taken as pseudo-terminals, which Write
// does not drain.
constexpr unsigned kPtyLastMajor = 143;

// Open copies a termios into m_Saved with memcpy, so the struct must fit in 64 bytes.
static_assert(sizeof(termios) <= 64);

// cfmakeraw turns off echo, canonical mode and translation, and sets 8 data bits. The flags added
// here ignore modem status lines and enable the receiver, and clearing CSTOPB, PARENB and CRTSCTS
// gives one stop bit, no parity and no hardware flow control. VMIN and VTIME at 0 make read return
// at once with whatever is there.
bool MakeRaw(int fd, speed_t speed) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Rates not listed, 5 baud among them, give B0, which SetBaud treats as failure.
speed_t SpeedOf(unsigned baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

// "com3" or "COM3" first looks for an entry named COM3 under folder/ports. symlink_status makes
// even a dangling link count. If there is none, it falls back to /dev/ttyS2. "COM0", "COM100",
// "COMx" and names shorter than 4 chars give an empty string.
std::string ResolvePortName(const std::string& name, const std::string& folder) {
    if (name.size() < 4) {
        return {};
    }
    std::string prefix = name.substr(0, 3);
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    const std::string digits = name.substr(3);
    if (prefix != "COM" || digits.size() > 2 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return {};
    }
    const int number = std::stoi(digits);
    if (number < 1) {
        return {};
    }
    const std::filesystem::path link = std::filesystem::path(folder) / "ports" / ("COM" + digits);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(link, ec))) {
        return link.string();
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}

// If eventfd fails, m_Cancel is -1: Interrupt does nothing and WaitPort polls the port alone.
SerialPort::SerialPort() : m_Cancel(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerialPort::~SerialPort() {
    Close();
    if (m_Cancel >= 0) {
        ::close(m_Cancel);
    }
}

void SerialPort::Interrupt() {
    const std::uint64_t one = 1;
    if (m_Cancel >= 0) {
        // Each call adds 1 to the counter. It stays readable until Open drains it, so every later
        // wait ends at once.
        ssize_t unused = ::write(m_Cancel, &one, sizeof one);
        (void)unused;
    }
}

namespace {

// Waits for the port's events or the cancel signal; the port's revents, 0 on time-out, -1 when
// interrupted or failed.
int WaitPort(int fd, int cancel, short events, int timeoutMs) {
    pollfd pfds[2] = {{fd, events, 0}, {cancel, POLLIN, 0}};
    const int ready = poll(pfds, cancel >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0) {
        // A wait interrupted by a signal returns 0, so the caller treats it like a time-out and
        // recomputes its remaining time.
        return errno == EINTR ? 0 : -1;
    }
    // A pending cancel is checked before the port's events, so it wins even when data is also
    // ready.
    if (cancel >= 0 && (pfds[1].revents & POLLIN) != 0) {
        return -1;
    }
    return pfds[0].revents;
}

} // namespace

PortError SerialPort::Open(const std::string& device) {
    Close();
    // O_NONBLOCK keeps open from waiting on modem status lines and makes every later read and
    // write non-blocking. O_NOCTTY keeps the port from becoming the process's controlling
    // terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == EBUSY || errno == EACCES ? PortError::Busy : PortError::NotFound;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
        ::close(fd);
        return PortError::NotATty;
    }
    // TIOCEXCL makes later opens of the device fail with EBUSY, so a second program cannot share
    // the port.
    if (ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return PortError::Busy;
    }
    termios saved{};
    // The original settings are read before MakeRaw changes them, and stored only once the raw
    // setup has succeeded.
    if (tcgetattr(fd, &saved) != 0 || !MakeRaw(fd, B9600)) {
        ::close(fd);
        return PortError::Failed;
    }
    std::memcpy(m_Saved, &saved, sizeof saved);
    m_HaveSaved = true;
    const unsigned major = major(st.st_rdev);
    m_IsPty = major >= kPtyFirstMajor && major <= kPtyLastMajor;
    m_Fd = fd;
    // Discards bytes left in both directions by earlier users of the device.
    tcflush(fd, TCIOFLUSH);
    // One read empties the counter of an interrupt meant for an earlier opening.
    std::uint64_t drained = 0;
    if (m_Cancel >= 0) {
        ssize_t unused = ::read(m_Cancel, &drained, sizeof drained);
        (void)unused;
    }
    return PortError::None;
}

void SerialPort::Close() {
    if (m_Fd < 0) {
        return;
    }
    // The settings saved at Open are restored and exclusive access is released before the
    // descriptor is closed.
    if (m_HaveSaved) {
        termios saved{};
        std::memcpy(&saved, m_Saved, sizeof saved);
        tcsetattr(m_Fd, TCSANOW, &saved);
    }
    ioctl(m_Fd, TIOCNXCL);
    ::close(m_Fd);
    m_Fd = -1;
    m_HaveSaved = false;
    m_IsPty = false;
}

bool SerialPort::SetBaud(unsigned baud) {
    const speed_t speed = SpeedOf(baud);
    // Rewrites the whole raw configuration at the new speed, so any other termios change made
    // since is lost.
    return m_Fd >= 0 && speed != B0 && MakeRaw(m_Fd, speed);
}

bool SerialPort::SetCustomBaud(unsigned baud) {
    return m_Fd >= 0 && SetCustomBaudRate(m_Fd, baud);
}

bool SerialPort::SetBreak(bool on) {
    return m_Fd >= 0 && ioctl(m_Fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

bool SerialPort::Write(const BYTE* bytes, std::size_t count) {
    if (m_Fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_Fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A zero or EAGAIN write falls through to wait for room. Each stall may last up to 1000
        // ms; a time-out, cancel, error or hang-up returns false, and bytes already written stay
        // sent.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        const int revents = WaitPort(m_Fd, m_Cancel, POLLOUT, 1000);
        if (revents <= 0 || (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return false;
        }
    }
    // tcdrain blocks until the bytes have left the UART; it is skipped for pseudo-terminals.
    return m_IsPty || tcdrain(m_Fd) == 0;
}

std::size_t SerialPort::Read(BYTE* dst, std::size_t count, Clock::time_point deadline) {
    std::size_t done = 0;
    while (m_Fd >= 0 && done < count) {
        const ssize_t n = ::read(m_Fd, dst + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
        // Rounding up keeps a remaining 0.4 ms from becoming a 0 ms poll that would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        const int revents = WaitPort(m_Fd, m_Cancel, POLLIN, static_cast<int>(left));
        if (revents < 0) {
            break;
        }
        if (revents > 0 && (revents & POLLIN) == 0) {
            // Hang-up without data (the other end of a pseudo-terminal closed): wait out the time.
            WaitPort(-1, m_Cancel, 0, static_cast<int>(left));
            break;
        }
    }
    return done;
}

// A single non-blocking read: EAGAIN and errors both give 0.
std::size_t SerialPort::ReadWaiting(BYTE* dst, std::size_t max) {
    if (m_Fd < 0 || max == 0) {
        return 0;
    }
    const ssize_t n = ::read(m_Fd, dst, max);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

int SerialPort::Waiting() const {
    int count = 0;
    // FIONREAD gives the number of bytes waiting to be read; -1 means the port is closed or the
    // call failed.
    if (m_Fd < 0 || ioctl(m_Fd, FIONREAD, &count) != 0) {
        return -1;
    }
    return count;
}

int SerialPort::ModemLines() const {
    int lines = 0;
    // TIOCMGET gives the modem status bits as TIOCM_* flags, or -1.
    if (m_Fd < 0 || ioctl(m_Fd, TIOCMGET, &lines) != 0) {
        return -1;
    }
    return lines;
}

bool SerialPort::FlushInput() {
    return m_Fd >= 0 && tcflush(m_Fd, TCIFLUSH) == 0;
}

bool SerialPort::FlushBoth() {
    return m_Fd >= 0 && tcflush(m_Fd, TCIOFLUSH) == 0;
}
