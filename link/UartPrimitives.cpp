/*
 * Drives a UART through the driver's byte transfers. RegisterUart claims the UART's I/O range and
 * interrupt, and starts a thread that runs UartInterruptHandler. The handler fills line.collection
 * with received bytes and refills the transmit FIFO from line.transmit. The link thread programs
 * the line at 5 baud with OpenSerialHardware, may switch to 9600, sends with UartSend and collects
 * with UartTakeReceived. The handler and each of these steps lock line.mutex.
 */
#include "UartPrimitives.h"

#include <algorithm>

using namespace uart;

namespace {

constexpr BYTE kModemControlOn = 0x0F;   // DTR, RTS, OUT1, OUT2
constexpr BYTE kFifoOnAndCleared = 0x07; // FIFOs on, both cleared
constexpr BYTE kLine8N1 = 0x03;          // 8 data bits, no parity, 1 stop bit
constexpr BYTE kInterruptsOn = kIerReceived | kIerTransmitterEmpty;
constexpr BYTE kDivisor5BaudHigh = 0x5A; // 0x5A00: 5 baud
constexpr BYTE kDivisor5BaudLow = 0x00;
constexpr BYTE kDivisor9600High = 0x00; // 12: 9600 baud
constexpr BYTE kDivisor9600Low = 12;
constexpr std::size_t kCollectionLimit = kUartCollectionSize - 1;
constexpr std::size_t kFirstBytesByThread = 3;
constexpr std::size_t kTransmitFifo = kFifoSize;
constexpr int kDrainReads = 16;

// Modem control, FIFOs, divisor and framing, then reads that clear pending conditions.
bool ProgramLine(UartLine& line, BYTE divisorHigh, BYTE divisorLow) {
    // Each write runs even after an earlier one failed, because ok stands to the right of &&. The
    // divisor is written while the divisor-access bit is set, when the interrupt-enable and data
    // offsets hold its high and low bytes. Writing the 8N1 framing then clears that bit.
    bool ok = UartWriteRegister(line, kModemControl, kModemControlOn);
    ok = UartWriteRegister(line, kInterruptId, kFifoOnAndCleared) && ok;
    ok = UartWriteRegister(line, kLineControl, kLcrDivisorAccess) && ok;
    ok = UartWriteRegister(line, kInterruptEnable, divisorHigh) && ok;
    ok = UartWriteRegister(line, kData, divisorLow) && ok;
    ok = UartWriteRegister(line, kLineControl, kLine8N1) && ok;
    for (const int reg : {kLineStatus, kData, kInterruptId, kModemStatus}) {
        UartReadRegister(line, reg);
    }
    return ok;
}

void HandOverNextChunk(UartLine& line) {
    // Hands over at most one FIFO's worth of the bytes not yet written.
    const std::size_t count = std::min(kTransmitFifo, line.transmit.size() - line.handedOver);
    for (std::size_t i = 0; i < count; ++i) {
        UartWriteRegister(line, kData, line.transmit[line.handedOver + i]);
    }
    line.handedOver += count;
}

} // namespace

UartRegistration RegisterUart(UartLine& line, const std::string& portDevice, DWORD base, DWORD range,
                              DWORD irq, Event& tick) {
    // On any failure the line is left unregistered. The handler lambda holds line and tick by
    // reference, so both must outlive the registration, which ends in ReleaseUart.
    ReleaseUart(line);
    WinDriverCard card;
    card.itemCount = 2;
    card.items[0].type = kItemIo;
    card.items[0].base = base;
    card.items[0].length = range;
    card.items[1].type = kItemInterrupt;
    card.items[1].irq = irq;
    card.portDevice = portDevice;
    if (!WinDriverRegisterCard(line.driver, card) || card.cardHandle == 0) {
        return UartRegistration::NoCard;
    }
    line.card = card;
    line.base = base;
    if (!line.interruptThread.Start(line.driver, card.items[1].interruptHandle,
                                    [&line, &tick] { UartInterruptHandler(line, tick); })) {
        ReleaseUart(line);
        return UartRegistration::NoInterrupt;
    }
    return UartRegistration::Done;
}

void ReleaseUart(UartLine& line) {
    // Stopping the interrupt thread first keeps the handler away from an unregistered card.
    // Resetting card makes UartRegistered false and makes a second call harmless.
    line.interruptThread.Stop();
    if (line.card.cardHandle != 0) {
        WinDriverUnregisterCard(line.driver, line.card);
    }
    line.card = WinDriverCard{};
}

bool UartRegistered(const UartLine& line) {
    return line.card.cardHandle != 0;
}

BYTE UartReadRegister(UartLine& line, int reg) {
    WinDriverTransfer transfer{kTransferReadByte, line.base + static_cast<DWORD>(reg), 0};
    WinDriverTransferByte(line.driver, transfer);
    return transfer.value;
}

bool UartWriteRegister(UartLine& line, int reg, BYTE value) {
    WinDriverTransfer transfer{kTransferWriteByte, line.base + static_cast<DWORD>(reg), value};
    return WinDriverTransferByte(line.driver, transfer);
}

BOOL OpenSerialHardware(UartLine& line) {
    std::lock_guard lock(line.mutex);
    const bool ok = ProgramLine(line, kDivisor5BaudHigh, kDivisor5BaudLow);
    return UartWriteRegister(line, kInterruptEnable, kInterruptsOn) && ok ? TRUE : FALSE;
}

BOOL SwitchTo9600Baud(UartLine& line) {
    std::lock_guard lock(line.mutex);
    return ProgramLine(line, kDivisor9600High, kDivisor9600Low) ? TRUE : FALSE;
}

void ResetUartReceiver(UartLine& line) {
    std::lock_guard lock(line.mutex);
    // Makes at most 16 data reads, testing the interrupt id before each. Then interrupts go back
    // on and the collection, pause, transmit and signal state are cleared.
    for (int i = 0; i < kDrainReads && (UartReadRegister(line, kInterruptId) & kIirNonePending) != 0; ++i) {
        UartReadRegister(line, kData);
    }
    UartWriteRegister(line, kInterruptEnable, kInterruptsOn);
    line.collected = 0;
    line.receivePaused = false;
    line.transmit.clear();
    line.handedOver = 0;
    line.signals = 0;
}

void UartInterruptHandler(UartLine& line, Event& tick) {
    std::lock_guard lock(line.mutex);
    for (BYTE id = UartReadRegister(line, kInterruptId); (id & kIirNonePending) == 0;
         id = UartReadRegister(line, kInterruptId)) {
        if ((id & kIirReceived) != 0) {
            // Room is kept for one byte less than the collection's size. Signals are toggled
            // rather than set, so each event flips its bit.
            if (line.collected < kCollectionLimit) {
                line.collection[line.collected++] = UartReadRegister(line, kData);
                line.signals ^= kSignalReceived;
                tick.Set();
            } else {
                // Full: the bytes wait in the UART, without interrupts, until the link thread takes these.
                UartWriteRegister(line, kInterruptEnable, kIerTransmitterEmpty);
                line.receivePaused = true;
            }
        } else if ((id & kIirTransmitterEmpty) != 0) {
            line.signals ^= kSignalTransmitterEmpty;
            if (line.handedOver < line.transmit.size()) {
                HandOverNextChunk(line);
            } else {
                // With no bytes left to send, reading the interrupt id again ends the
                // transmitter-empty condition.
                UartReadRegister(line, kInterruptId);
            }
        }
    }
}

void UartSend(UartLine& line, const BYTE* bytes, std::size_t count, bool whole) {
    std::lock_guard lock(line.mutex);
    line.transmit.assign(bytes, bytes + count);
    // Only the first bytes are written here; the rest go out from the handler in FIFO-sized chunks
    // as the transmitter empties. With whole false, 3 bytes of a 20-byte telegram go now and 17
    // follow.
    const std::size_t first = whole ? std::min(count, kTransmitFifo) : std::min(count, kFirstBytesByThread);
    for (std::size_t i = 0; i < first; ++i) {
        UartWriteRegister(line, kData, bytes[i]);
    }
    line.handedOver = first;
}

std::size_t UartTakeReceived(UartLine& line, std::vector<BYTE>& dst) {
    std::lock_guard lock(line.mutex);
    const std::size_t taken = line.collected;
    dst.insert(dst.end(), line.collection, line.collection + taken);
    line.collected = 0;
    // Receive interrupts come back on, so bytes left waiting in the UART during the pause are
    // collected again.
    if (line.receivePaused) {
        line.receivePaused = false;
        UartWriteRegister(line, kInterruptEnable, kInterruptsOn);
    }
    return taken;
}

void UartDropReceived(UartLine& line) {
    std::vector<BYTE> dropped;
    UartTakeReceived(line, dropped);
}
