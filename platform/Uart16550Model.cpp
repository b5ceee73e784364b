/*
 * Emulates a 16550 over a serial port with state shared by the caller and two threads under one
 * mutex. Register reads and writes change FIFOs and registers. The transmitter thread drains the
 * transmit FIFO onto the port at the divisor's pace, and the receiver thread fills the receive
 * FIFO and polls the modem lines. Each change ends in UpdateLine, which counts rises of the
 * interrupt line, and m_Changed wakes the threads and WaitInterrupt.
 */
#include "Uart16550Model.h"

#include "Tick.h"

#include <sys/ioctl.h>

using namespace uart;

namespace {

constexpr int kBitsPerCharacter = 10;
constexpr int kTimeoutCharacters = 4;
// Bounds each receiver wait and port read, so modem line changes and a stop are noticed within a
// few milliseconds.
constexpr auto kLinePoll = std::chrono::milliseconds(5);
constexpr BYTE kTriggerMask = 0xC0;
// The clear bits act once and are not stored; only enable and trigger level are kept.
constexpr BYTE kFcrKept = kFcrEnable | kTriggerMask;
constexpr BYTE kMsrDeltaMask = 0x0F;
constexpr BYTE kMsrDeltaCts = 0x01;
constexpr BYTE kMsrDeltaDsr = 0x02;
constexpr BYTE kMsrTrailingRi = 0x04;
constexpr BYTE kMsrDeltaDcd = 0x08;
// A line without modem lines (a pseudo-terminal) looks like a cable with its partner present.
constexpr BYTE kLinesWithoutModem = kMsrCts | kMsrDsr | kMsrDcd;

// Receive FIFO trigger levels by FCR bits 6 and 7.
constexpr std::size_t kTriggerLevels[] = {1, 4, 8, 14};

// Maps TIOCM bits onto the upper nibble of the modem status register.
BYTE ModemLinesOf(const SerialPort& port) {
    const int lines = port.ModemLines();
    if (lines < 0) {
        return kLinesWithoutModem;
    }
    BYTE msr = 0;
    msr |= (lines & TIOCM_CTS) != 0 ? kMsrCts : 0;
    msr |= (lines & TIOCM_DSR) != 0 ? kMsrDsr : 0;
    msr |= (lines & TIOCM_RI) != 0 ? kMsrRi : 0;
    msr |= (lines & TIOCM_CD) != 0 ? kMsrDcd : 0;
    return msr;
}

} // namespace

// Taking the lines now keeps the first poll from reporting changes; the threads start only after
// every member is set.
Uart16550Model::Uart16550Model(SerialPort& port) : m_Port(port), m_ModemLines(ModemLinesOf(port)) {
    m_ReceiverThread = std::jthread([this](std::stop_token stop) { Receiver(stop); });
    m_TransmitterThread = std::jthread([this](std::stop_token stop) { Transmitter(stop); });
}

Uart16550Model::~Uart16550Model() {
    // Each assignment requests a stop and joins; the receiver's reads end within kLinePoll.
    m_TransmitterThread = {};
    m_ReceiverThread = {};
}

BYTE Uart16550Model::Read(int reg) {
    std::lock_guard lock(m_Mutex);
    // The returned value is recorded, then the line is updated, since reading data, IIR or MSR can
    // clear an interrupt source.
    const BYTE value = ReadLocked(reg);
    if (m_Recording) {
        m_Recorded.push_back({false, reg, value});
    }
    UpdateLine();
    return value;
}

void Uart16550Model::Write(int reg, BYTE value) {
    std::lock_guard lock(m_Mutex);
    if (m_Recording) {
        m_Recorded.push_back({true, reg, value});
    }
    WriteLocked(reg, value);
    UpdateLine();
    // Wakes the transmitter for new bytes and the receiver when a FIFO change gives it room.
    m_Changed.notify_all();
}

BYTE Uart16550Model::ReadLocked(int reg) {
    const bool dlab = (m_Lcr & kLcrDivisorAccess) != 0;
    switch (reg) {
    case kData: {
        if (dlab) {
            return static_cast<BYTE>(m_Divisor & 0xFF);
        }
        if (m_Rx.empty()) {
            return 0;
        }
        const BYTE value = m_Rx.front();
        m_Rx.pop_front();
        // Taking a byte restarts the character timeout and wakes a receiver waiting for room.
        m_LastRxActivity = Clock::now();
        m_Changed.notify_all();
        return value;
    }
    case kInterruptEnable:
        return dlab ? static_cast<BYTE>(m_Divisor >> 8) : m_Ier;
    case kInterruptId: {
        const BYTE id = Identify();
        // Reading the IIR while it reports the transmitter empty clears that source.
        if (id == kIirTransmitterEmpty) {
            m_TransmitterEmptyPending = false;
        }
        return static_cast<BYTE>(id | ((m_Fcr & kFcrEnable) != 0 ? kIirFifosOn : 0));
    }
    case kLineControl:
        return m_Lcr;
    case kModemControl:
        return m_Mcr;
    case kLineStatus:
        return LineStatus();
    case kModemStatus: {
        const BYTE status = static_cast<BYTE>(m_ModemLines | m_ModemDeltas);
        // The change bits clear on read and build up again from later polls.
        m_ModemDeltas = 0;
        return status;
    }
    case kScratch:
        return m_Scratch;
    default:
        return 0xFF;
    }
}

void Uart16550Model::WriteLocked(int reg, BYTE value) {
    const bool dlab = (m_Lcr & kLcrDivisorAccess) != 0;
    switch (reg) {
    case kData:
        if (dlab) {
            // Divisor bytes are only latched; the port rate changes when DLAB is cleared.
            m_Divisor = static_cast<WORD>((m_Divisor & 0xFF00) | value);
        } else if (m_Tx.size() < FifoDepth()) {
            m_Tx.push_back(value);
            m_TransmitterEmptyPending = false;
        }
        break;
    case kInterruptEnable:
        if (dlab) {
            m_Divisor = static_cast<WORD>((m_Divisor & 0x00FF) | (value << 8));
            break;
        }
        // Enabling the transmitter interrupt with nothing to send raises it at once.
        if ((value & kIerTransmitterEmpty) != 0 && (m_Ier & kIerTransmitterEmpty) == 0 && m_Tx.empty()) {
            m_TransmitterEmptyPending = true;
        }
        m_Ier = value & 0x0F;
        break;
    case kInterruptId:
        m_Fcr = value & kFcrKept;
        if ((value & kFcrClearReceive) != 0) {
            m_Rx.clear();
        }
        if ((value & kFcrClearTransmit) != 0 && !m_Tx.empty()) {
            m_Tx.clear();
            // Clearing a FIFO that held bytes leaves nothing to send, so the transmitter-empty
            // source is raised.
            m_TransmitterEmptyPending = true;
        }
        break;
    case kLineControl:
        // The divisor is applied on the change from DLAB set to clear, after both divisor bytes
        // have been written.
        if (dlab && (value & kLcrDivisorAccess) == 0) {
            m_Lcr = value;
            ApplyDivisor();
        }
        m_Lcr = value;
        break;
    case kModemControl:
        m_Mcr = value & 0x1F;
        break;
    case kScratch:
        m_Scratch = value;
        break;
    default:
        break;
    }
}

std::size_t Uart16550Model::FifoDepth() const {
    return (m_Fcr & kFcrEnable) != 0 ? kFifoSize : 1;
}

std::size_t Uart16550Model::TriggerLevel() const {
    // FCR bits 6 and 7 pick the level: FCR 0xC1 gives index 3, 14 bytes; without FIFOs every byte
    // triggers.
    return (m_Fcr & kFcrEnable) != 0 ? kTriggerLevels[(m_Fcr & kTriggerMask) >> 6] : 1;
}

unsigned Uart16550Model::Baud() const {
    // A zero divisor counts as 1. Divisor 12 gives 9600 baud; 23040 gives the 5-baud slow-init
    // rate.
    return kClockDivisorBase / (m_AppliedDivisor == 0 ? 1u : m_AppliedDivisor);
}

Uart16550Model::Clock::duration Uart16550Model::CharacterTime() const {
    // Ten bits per character, in whole microseconds: 9600 baud gives 1041 µs, 5 baud 2 s.
    return std::chrono::microseconds(1'000'000LL * kBitsPerCharacter / Baud());
}

bool Uart16550Model::TimeoutPending() const {
    // Only with FIFOs on: data waits and nothing was received or read for four character times,
    // about 4.2 ms at 9600 baud.
    return (m_Fcr & kFcrEnable) != 0 && !m_Rx.empty() &&
           Clock::now() - m_LastRxActivity >= CharacterTime() * kTimeoutCharacters;
}

// The pending interrupt of highest priority. Line-status errors cannot arise: bytes are taken from
// the port only while the receive FIFO has room.
BYTE Uart16550Model::Identify() const {
    // Priority: received data at the trigger level, character timeout, transmitter empty, modem
    // status; each needs its IER bit.
    if ((m_Ier & kIerReceived) != 0 && m_Rx.size() >= TriggerLevel()) {
        return kIirReceived;
    }
    if ((m_Ier & kIerReceived) != 0 && TimeoutPending()) {
        return kIirCharacterTimeout;
    }
    if ((m_Ier & kIerTransmitterEmpty) != 0 && m_TransmitterEmptyPending) {
        return kIirTransmitterEmpty;
    }
    if ((m_Ier & kIerModemStatus) != 0 && (m_ModemDeltas & kMsrDeltaMask) != 0) {
        return kIirModemStatus;
    }
    return kIirNonePending;
}

BYTE Uart16550Model::LineStatus() const {
    BYTE status = 0;
    status |= m_Rx.empty() ? 0 : kLsrDataReady;
    status |= m_Tx.empty() ? kLsrTransmitterEmpty : 0;
    // TEMT also needs the transmitter thread to have finished the byte it is sending.
    status |= m_Tx.empty() && !m_Shifting ? kLsrIdle : 0;
    return status;
}

void Uart16550Model::ApplyDivisor() {
    if (m_Divisor == 0 || m_Divisor == m_AppliedDivisor) {
        return;
    }
    m_AppliedDivisor = m_Divisor;
    const unsigned baud = Baud();
    // At 5 baud the slow-init strategy is chosen, which may itself set the port to a custom 5-baud
    // rate; other rates try the standard table, then the custom divisor.
    if (baud == kSlowInitBaud) {
        m_SlowInit = ChooseSlowInitStrategy(m_Port);
    } else if (!m_Port.SetBaud(baud)) {
        m_Port.SetCustomBaud(baud);
    }
}

// The interrupt line (gated by OUT2); each rise counts as one interrupt.
void Uart16550Model::UpdateLine() {
    // Example: received-data interrupt enabled, OUT2 set, trigger level 1; one arriving byte
    // raises the count once, and later calls while it stays pending add nothing.
    const bool raised = (m_Mcr & kMcrOut2) != 0 && (Identify() & kIirNonePending) == 0;
    if (raised && !m_LineRaised) {
        ++m_Interrupts;
        m_Changed.notify_all();
    }
    m_LineRaised = raised;
}

void Uart16550Model::PollModemLines() {
    const BYTE lines = ModemLinesOf(m_Port);
    const BYTE changed = lines ^ m_ModemLines;
    m_ModemDeltas |= (changed & kMsrCts) != 0 ? kMsrDeltaCts : 0;
    m_ModemDeltas |= (changed & kMsrDsr) != 0 ? kMsrDeltaDsr : 0;
    m_ModemDeltas |= (changed & kMsrDcd) != 0 ? kMsrDeltaDcd : 0;
    // CTS, DSR and DCD flag any change; RI flags only a fall from on to off. Flags build up until
    // the MSR is read.
    m_ModemDeltas |= (m_ModemLines & kMsrRi) != 0 && (lines & kMsrRi) == 0 ? kMsrTrailingRi : 0;
    m_ModemLines = lines;
}

unsigned Uart16550Model::InterruptCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Interrupts;
}

unsigned Uart16550Model::WaitInterrupt(unsigned seen, std::stop_token stop) {
    std::unique_lock lock(m_Mutex);
    // A stop request ends the wait too, so the returned count may still equal seen.
    m_Changed.wait(lock, stop, [&] { return m_Interrupts != seen; });
    return m_Interrupts;
}

void Uart16550Model::StartRecording() {
    std::lock_guard lock(m_Mutex);
    m_Recording = true;
    m_Recorded.clear();
}

std::vector<Uart16550Model::Access> Uart16550Model::Recorded() const {
    std::lock_guard lock(m_Mutex);
    return m_Recorded;
}

// Takes bytes from the port while the receive FIFO has room, so nothing is lost on the way in.
void Uart16550Model::Receiver(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(m_Mutex);
            // Waits up to kLinePoll for room; modem lines are polled on each pass, even while the
            // FIFO stays full and the byte stays in the port.
            m_Changed.wait_for(lock, stop, kLinePoll, [this] { return m_Rx.size() < FifoDepth(); });
            PollModemLines();
            UpdateLine();
            if (m_Rx.size() >= FifoDepth()) {
                continue;
            }
        }
        BYTE value = 0;
        // The read runs without the lock, so register accesses go on meanwhile.
        if (m_Port.Read(&value, 1, Clock::now() + kLinePoll) == 1) {
            std::lock_guard lock(m_Mutex);
            m_Rx.push_back(value);
            m_LastRxActivity = Clock::now();
            UpdateLine();
        }
    }
}

void Uart16550Model::Transmitter(std::stop_token stop) {
    while (true) {
        BYTE value = 0;
        bool slow = false;
        SlowInitStrategy strategy{};
        Clock::duration characterTime{};
        {
            std::unique_lock lock(m_Mutex);
            // After a stop request the wait still returns true while bytes are queued, so the loop
            // ends only with the FIFO empty.
            if (!m_Changed.wait(lock, stop, [this] { return !m_Tx.empty(); })) {
                return;
            }
            value = m_Tx.front();
            m_Tx.pop_front();
            m_Shifting = true;
            // The transmitter-empty source rises as soon as the last byte leaves the FIFO;
            // m_Shifting keeps TEMT clear until that byte is sent.
            if (m_Tx.empty()) {
                m_TransmitterEmptyPending = true;
            }
            // Copied under the lock because the port I/O below runs without it.
            slow = Baud() == kSlowInitBaud;
            strategy = m_SlowInit;
            characterTime = CharacterTime();
            UpdateLine();
        }
        const auto start = Clock::now();
        if (slow) {
            SendSlowInit(strategy, value);
        } else if (m_Port.Write(&value, 1)) {
            // Holds each byte for one character time from its start, so bytes leave at the
            // emulated rate even on a faster port; a failed write skips the wait.
            SleepUntil(start + characterTime);
        }
        std::lock_guard lock(m_Mutex);
        m_Shifting = false;
        UpdateLine();
    }
}

void Uart16550Model::SendSlowInit(SlowInitStrategy strategy, BYTE value) {
    std::deque<BYTE> echo;
    SendSlowInitByte(m_Port, strategy, value, echo);
    if (echo.empty()) {
        return;
    }
    // What arrived while the break toggled the line was garbage; the echo stands for it.
    std::lock_guard lock(m_Mutex);
    // assign replaces the whole receive FIFO, bytes received earlier included.
    m_Rx.assign(echo.begin(), echo.end());
    m_LastRxActivity = Clock::now();
    UpdateLine();
}
