#pragma once
// The link's lines in the communication log and the trace (nothing when no log writer exists).
#include "WinTypes.h"

#include <cstddef>
#include <string>

void LinkTrace(const std::string& line);
void LinkLogByte(BYTE value, int direction);
void LinkLogSent(const BYTE* bytes, std::size_t count);
void LinkLogReceived(const BYTE* bytes, std::size_t count);
void LinkFlushLog();

inline constexpr int kLogReceived = 0;
inline constexpr int kLogSent = 1;

// printf-style formatting for trace lines.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
