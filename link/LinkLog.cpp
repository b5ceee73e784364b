/*
 * Forwards the link's trace lines and byte logs to g_pCommLog when it exists, and does nothing
 * otherwise. It also formats printf-style text for the trace. Byte logs longer than one log line
 * are passed on in pieces.
 */
#include "LinkLog.h"

#include "CommLog.h"
#include "Globals.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

namespace {

// The log takes at most 255 bytes a line.
constexpr std::size_t kLogChunk = 255;

// Example: 600 bytes go to fn as 255, 255 and 90.
template <typename Fn> void InChunks(const BYTE* bytes, std::size_t count, Fn fn) {
    for (std::size_t at = 0; at < count; at += kLogChunk) {
        fn(bytes + at, static_cast<BYTE>(std::min(kLogChunk, count - at)));
    }
}

} // namespace

void LinkTrace(const std::string& line) {
    if (g_pCommLog != nullptr) {
        g_pCommLog->Trace(line);
    }
}

void LinkLogByte(BYTE value, int direction) {
    if (g_pCommLog != nullptr) {
        g_pCommLog->LogByte(value, direction);
    }
}

void LinkLogSent(const BYTE* bytes, std::size_t count) {
    if (g_pCommLog != nullptr) {
        InChunks(bytes, count, [](const BYTE* b, BYTE n) { g_pCommLog->LogSent(b, n); });
    }
}

void LinkLogReceived(const BYTE* bytes, std::size_t count) {
    if (g_pCommLog != nullptr) {
        InChunks(bytes, count, [](const BYTE* b, BYTE n) { g_pCommLog->LogReceived(b, n); });
    }
}

void LinkFlushLog() {
    if (g_pCommLog != nullptr) {
        g_pCommLog->FlushLog();
    }
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The copy is used to measure, because a va_list cannot be read twice. A negative size from an
    // encoding error leaves a one-byte buffer and an empty result.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(static_cast<std::size_t>(std::max(size, 0)) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    return std::string(text.data());
}
