#pragma once
// A software 16550 UART on top of a serial port: divisor latch, 16-byte FIFOs, interrupt
// identification with its priorities, line and modem status, and the interrupt line that
// OUT2 gates. Bytes written to the transmitter go out on the port at the divisor's pace; at the
// 5-baud divisor they go out as the slow-init layer sends them. No real port register is touched.
#include "SerialPort.h"
#include "SlowInit.h"
#include "WinTypes.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace uart {
// Register numbers.
inline constexpr int kData = 0;            // receive / transmit; divisor low byte while DLAB is set
inline constexpr int kInterruptEnable = 1; // divisor high byte while DLAB is set
inline constexpr int kInterruptId = 2;     // read; FIFO control when written
inline constexpr int kLineControl = 3;
inline constexpr int kModemControl = 4;
inline constexpr int kLineStatus = 5;
inline constexpr int kModemStatus = 6;
inline constexpr int kScratch = 7;

// Interrupt enable bits.
inline constexpr BYTE kIerReceived = 0x01;
inline constexpr BYTE kIerTransmitterEmpty = 0x02;
inline constexpr BYTE kIerModemStatus = 0x08;

// Interrupt identification: bit 0 clear when an interrupt is pending, then the source.
inline constexpr BYTE kIirNonePending = 0x01;
inline constexpr BYTE kIirModemStatus = 0x00;
inline constexpr BYTE kIirTransmitterEmpty = 0x02;
inline constexpr BYTE kIirReceived = 0x04;
inline constexpr BYTE kIirCharacterTimeout = 0x0C;
inline constexpr BYTE kIirFifosOn = 0xC0;

// FIFO control bits.
inline constexpr BYTE kFcrEnable = 0x01;
inline constexpr BYTE kFcrClearReceive = 0x02;
inline constexpr BYTE kFcrClearTransmit = 0x04;

inline constexpr BYTE kLcrDivisorAccess = 0x80;
inline constexpr BYTE kMcrOut2 = 0x08;

// Line status bits.
inline constexpr BYTE kLsrDataReady = 0x01;
inline constexpr BYTE kLsrTransmitterEmpty = 0x20;
inline constexpr BYTE kLsrIdle = 0x40;

// Modem status bits (the upper four are the lines, the lower four their changes).
inline constexpr BYTE kMsrCts = 0x10;
inline constexpr BYTE kMsrDsr = 0x20;
inline constexpr BYTE kMsrRi = 0x40;
inline constexpr BYTE kMsrDcd = 0x80;

inline constexpr unsigned kClockDivisorBase = 115200; // 1.8432 MHz / 16
inline constexpr std::size_t kFifoSize = 16;
} // namespace uart

class Uart16550Model {
  public:
    struct Access {
        bool write = false;
        int reg = 0;
        BYTE value = 0;
        bool operator==(const Access&) const = default;
    };

    // Takes over an opened port; the model's line threads run until destruction.
    explicit Uart16550Model(SerialPort& port);
    ~Uart16550Model();
    Uart16550Model(const Uart16550Model&) = delete;
    Uart16550Model& operator=(const Uart16550Model&) = delete;

    BYTE Read(int reg);
    void Write(int reg, BYTE value);

    // The interrupt line went from quiet to raised this many times.
    unsigned InterruptCount() const;
    // Waits until the count differs from `seen` or a stop is requested; returns the count.
    unsigned WaitInterrupt(unsigned seen, std::stop_token stop);

    // Register accesses from now on are recorded (tests read them with Recorded).
    void StartRecording();
    std::vector<Access> Recorded() const;

  private:
    using Clock = std::chrono::steady_clock;

    BYTE ReadLocked(int reg);
    void WriteLocked(int reg, BYTE value);
    BYTE Identify() const;
    BYTE LineStatus() const;
    bool TimeoutPending() const;
    std::size_t TriggerLevel() const;
    std::size_t FifoDepth() const;
    unsigned Baud() const;
    Clock::duration CharacterTime() const;
    void ApplyDivisor();
    void UpdateLine();
    void Receiver(std::stop_token stop);
    void Transmitter(std::stop_token stop);
    void SendSlowInit(SlowInitStrategy strategy, BYTE value);
    void PollModemLines();

    SerialPort& m_Port;
    mutable std::mutex m_Mutex;
    std::condition_variable_any m_Changed;

    BYTE m_Ier = 0;
    BYTE m_Lcr = 0;
    BYTE m_Mcr = 0;
    BYTE m_Fcr = 0;
    BYTE m_Scratch = 0;
    WORD m_Divisor = 0;
    WORD m_AppliedDivisor = 0;
    SlowInitStrategy m_SlowInit = SlowInitStrategy::PlainByte;
    BYTE m_ModemLines = 0;
    BYTE m_ModemDeltas = 0;

    std::deque<BYTE> m_Rx;
    Clock::time_point m_LastRxActivity{};
    std::deque<BYTE> m_Tx;
    bool m_Shifting = false;
    bool m_TransmitterEmptyPending = false;

    bool m_LineRaised = false;
    unsigned m_Interrupts = 0;

    bool m_Recording = false;
    std::vector<Access> m_Recorded;

    std::jthread m_ReceiverThread;
    std::jthread m_TransmitterThread;
};
