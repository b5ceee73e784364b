#pragma once
// Our WinDriver device: its version, card registration that binds an I/O range to a 16550 model on
// a serial port, one-byte register transfers, the sleep of the link's tick (absolute deadlines), and
// interrupt enable, wait and disable driven by the model; plus the interrupt thread that calls the
// program back once per interrupt. Tests can make the device fail to open or report another version.
#include "Uart16550Model.h"
#include "WinTypes.h"

#include <functional>
#include <string>
#include <thread>

using WinDriverHandle = DWORD;
inline constexpr WinDriverHandle kNoWinDriver = 0;

inline constexpr DWORD kWinDriverVersion = 600;

struct WinDriverVersionInfo {
    DWORD version = 0;
    char text[100] = {};
};

// Card items.
inline constexpr DWORD kItemInterrupt = 1;
inline constexpr DWORD kItemIo = 3;

struct WinDriverItem {
    DWORD type = 0;
    BOOL sharable = FALSE;
    DWORD base = 0;   // I/O range
    DWORD length = 0; // I/O range
    DWORD irq = 0;
    DWORD options = 0;
    DWORD interruptHandle = 0; // filled in by the registration
};

struct WinDriverCard {
    DWORD itemCount = 0;
    WinDriverItem items[2];
    // The serial port device the I/O range stands for on this system.
    std::string portDevice;
    DWORD cardHandle = 0; // 0: the registration failed
};

inline constexpr DWORD kTransferReadByte = 10;
inline constexpr DWORD kTransferWriteByte = 13;

struct WinDriverTransfer {
    DWORD command = 0;
    DWORD port = 0;
    BYTE value = 0; // the byte to write, or the byte read
};

inline constexpr DWORD kSleepBusyWait = 1;

struct WinDriverSleepRequest {
    DWORD micros = 0;
    DWORD options = 0;
};

// Results of an interrupt wait.
inline constexpr DWORD kWaitEnded = 1;
inline constexpr DWORD kWaitSkipped = 2;

struct WinDriverInterrupt {
    DWORD handle = 0;
    DWORD enableResult = 0; // non-zero after a successful enable
    DWORD waitResult = 0;
    unsigned count = 0; // interrupts seen so far
};

// "\\.\WINDRVR"; kNoWinDriver when it cannot be opened.
WinDriverHandle WinDriverOpen();
void WinDriverClose(WinDriverHandle handle);
bool WinDriverGetVersion(WinDriverHandle handle, WinDriverVersionInfo& info);
bool WinDriverRegisterCard(WinDriverHandle handle, WinDriverCard& card);
bool WinDriverUnregisterCard(WinDriverHandle handle, WinDriverCard& card);
bool WinDriverTransferByte(WinDriverHandle handle, WinDriverTransfer& transfer);
// Sleeps the requested time after the calling thread's previous sleep of the same length, so a
// thread that sleeps in a loop keeps its period (a caller that fell behind starts afresh).
bool WinDriverSleep(WinDriverHandle handle, const WinDriverSleepRequest& request);
bool WinDriverEnableInterrupt(WinDriverHandle handle, WinDriverInterrupt& interrupt);
// Returns once per interrupt; waitResult kWaitEnded once the interrupt has been disabled.
bool WinDriverWaitInterrupt(WinDriverHandle handle, WinDriverInterrupt& interrupt);
bool WinDriverDisableInterrupt(WinDriverHandle handle, WinDriverInterrupt& interrupt);

// The thread that waits for the card's interrupts and calls back for each.
class WinDriverInterruptThread {
  public:
    WinDriverInterruptThread() = default;
    ~WinDriverInterruptThread() { Stop(); }
    WinDriverInterruptThread(const WinDriverInterruptThread&) = delete;
    WinDriverInterruptThread& operator=(const WinDriverInterruptThread&) = delete;

    // Enables the interrupt and starts the thread; false when the enable failed.
    bool Start(WinDriverHandle handle, DWORD interruptHandle, std::function<void()> callback);
    // Disables the interrupt and waits for the thread to end.
    void Stop();

  private:
    WinDriverHandle m_Handle = kNoWinDriver;
    WinDriverInterrupt m_Interrupt;
    std::jthread m_Thread;
};

// Test controls: the device fails to open, or reports another version; Reset undoes both.
void WinDriverSetOpenFails(bool fails);
void WinDriverReportVersion(DWORD version);
void WinDriverReset();
// The UART model registered at the I/O base, or null (tests read its register record).
Uart16550Model* WinDriverUart(DWORD base);
