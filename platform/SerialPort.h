#pragma once
// A serial line on a tty device: opened exclusively, raw 8N1, saved settings restored on close.
#include "WinTypes.h"

#include <chrono>
#include <cstddef>
#include <string>

enum class PortError { None, NotFound, NotATty, Busy, Failed };

// "COMn" (any case) names ports/COMn in the given folder when that exists, else /dev/ttyS<n-1>.
// An empty result means the name is not a port name.
std::string ResolvePortName(const std::string& name, const std::string& folder = ".");

class SerialPort {
  public:
    using Clock = std::chrono::steady_clock;

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    PortError Open(const std::string& device);
    void Close();
    bool IsOpen() const { return m_Fd >= 0; }
    bool IsPseudoTerminal() const { return m_IsPty; }

    // Standard rates only (9600, 19200, ...).
    bool SetBaud(unsigned baud);
    // Any rate through the kernel's custom divisor; true only when the driver confirms it.
    bool SetCustomBaud(unsigned baud);
    bool SetBreak(bool on);

    // Writes every byte and waits until the driver has sent them.
    bool Write(const BYTE* bytes, std::size_t count);
    // Reads until count bytes or the deadline; returns the bytes read.
    std::size_t Read(BYTE* dst, std::size_t count, Clock::time_point deadline);
    // Reads what is waiting, at most max bytes, without waiting.
    std::size_t ReadWaiting(BYTE* dst, std::size_t max);
    int Waiting() const;
    // The modem lines (TIOCM_* bits), or -1 when the device has none (a pseudo-terminal).
    int ModemLines() const;
    bool FlushInput();
    bool FlushBoth();
    // From any thread: ends the wait of a Read or Write under way, and of every later one, at once
    // until the port is opened again.
    void Interrupt();

  private:
    int m_Fd = -1;
    int m_Cancel = -1; // eventfd signalled by Interrupt
    bool m_IsPty = false;
    bool m_HaveSaved = false;
    alignas(8) unsigned char m_Saved[64] = {};
};
