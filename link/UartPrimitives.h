#pragma once
// The MOR link's UART back-end: the UART's registers through the WinDriver device, the line set-up
// for the 5-baud address and for 9600 baud, and the interrupt handler, which shares the receive
// collection and the transmit buffer with the link thread. The handler runs under the line's mutex;
// the link thread takes the mutex for its turns, as a driver masks its interrupt.
#include "Event.h"
#include "WinDriver.h"
#include "WinTypes.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

inline constexpr std::size_t kUartCollectionSize = 128;
// Signal bits the interrupt handler toggles.
inline constexpr BYTE kSignalReceived = 0x01;
inline constexpr BYTE kSignalTransmitterEmpty = 0x02;

struct UartLine {
    WinDriverHandle driver = kNoWinDriver;
    DWORD base = 0;
    WinDriverCard card;
    WinDriverInterruptThread interruptThread;

    std::mutex mutex;
    BYTE collection[kUartCollectionSize] = {};
    std::size_t collected = 0;
    bool receivePaused = false;
    std::vector<BYTE> transmit; // the whole telegram
    std::size_t handedOver = 0;
    std::atomic<BYTE> signals{0};
};

// Registers the UART (I/O range and interrupt) on the given serial port device and starts the
// interrupt thread with the handler; "Unable to lock WinDriver!" style failures are traced by the caller.
enum class UartRegistration { Done, NoCard, NoInterrupt };
UartRegistration RegisterUart(UartLine& line, const std::string& portDevice, DWORD base, DWORD range,
                              DWORD irq, Event& tick);
// Stops the interrupt thread and releases the card; nothing when not registered.
void ReleaseUart(UartLine& line);
bool UartRegistered(const UartLine& line);

BYTE UartReadRegister(UartLine& line, int reg);
bool UartWriteRegister(UartLine& line, int reg, BYTE value);

// The UART at 5 baud with its interrupts on; FALSE when a register could not be reached.
BOOL OpenSerialHardware(UartLine& line);
BOOL SwitchTo9600Baud(UartLine& line);
// Before the link thread starts: drains the receiver, interrupts on, collection and signals cleared.
void ResetUartReceiver(UartLine& line);
void UartInterruptHandler(UartLine& line, Event& tick);

// The link thread's side. A telegram's first three bytes are written here and the interrupt handler
// supplies the rest; a whole telegram (an idle one, at most a FIFO's worth) is written at once.
void UartSend(UartLine& line, const BYTE* bytes, std::size_t count, bool whole);
// Appends the collected bytes to dst and empties the collection (a paused receive interrupt resumes);
// returns how many were taken.
std::size_t UartTakeReceived(UartLine& line, std::vector<BYTE>& dst);
// Drops whatever the collection holds.
void UartDropReceived(UartLine& line);
