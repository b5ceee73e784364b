#pragma once
// The 5-baud address byte of a K-line start-up, sent by whatever the port can do:
// a UART that runs at 5 baud, break toggling on absolute deadlines, or, on a pseudo-terminal
// (where neither rate nor break travels), the plain byte when a real 5-baud byte would have ended.
#include "SerialPort.h"
#include "WinTypes.h"

#include <chrono>
#include <deque>

inline constexpr unsigned kSlowInitBaud = 5;
inline constexpr std::chrono::microseconds kSlowInitBitTime{200'000};

enum class SlowInitStrategy { Uart, Break, PlainByte };

// Bit time of the break and plain-byte strategies (tests shorten it).
void SetSlowInitBitTime(std::chrono::microseconds bitTime);
std::chrono::microseconds SlowInitBitTime();

SlowInitStrategy ChooseSlowInitStrategy(SerialPort& port);

// Sends the byte. With the break strategy the garbage received meanwhile is flushed and the byte
// is queued in echo as the line's echo. The port is left at its 5-baud setting for the UART strategy.
bool SendSlowInitByte(SerialPort& port, SlowInitStrategy strategy, BYTE value, std::deque<BYTE>& echo);
