#pragma once
// The KELM line: port set-up, block send and receive, and the wake-up handshake.
#include "SerialPort.h"
#include "WinTypes.h"

#include <stop_token>
#include <string>

inline constexpr unsigned kKelmBaud = 9600;

// Opens the configured port at 9600 baud, 8N1.
BOOL OpenSerialHardware(SerialPort& port);
BOOL BlockSenden(SerialPort& port, const BYTE* bytes, UINT count, std::string& text);
// Reads every waiting byte (at most 255); count 0 and the text unchanged when nothing waits.
BOOL BlockEmpfangen(SerialPort& port, BYTE* dst, BYTE* count, std::string& text);
// Wake-up byte, sync and key bytes, inverted KB2, inverted address. Progress and failure in text;
// a wrong sync byte sets wrongSync (left as it is otherwise).
BOOL Startup_KELM(SerialPort& port, std::string& text, bool& wrongSync, std::stop_token stop);
