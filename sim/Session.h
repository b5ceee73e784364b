// Reading one request from the line, shared by both families.
#pragma once

#include "Profile.h"
#include "PtyLine.h"

#include <functional>
#include <optional>

namespace sim {

enum class ReadOutcome {
    Telegram, // complete, in bytes
    Silence,  // nothing came before the deadline, or a stop was requested
    WakeUp,   // a lone start-up byte followed by silence: the tester starts a new handshake
    Broken,   // the rest of a telegram did not come in time; dropped
};

struct TelegramRead {
    ReadOutcome outcome;
    Bytes bytes;
    PtyLine::Clock::time_point firstArrival{}; // of the first byte
};

struct TelegramShape {
    std::function<std::optional<std::size_t>(const Bytes&)> length; // total length from the first bytes
    std::uint8_t wakeByte;                                          // address (MOR) or wake-up byte (KELM)
    std::function<void(std::uint8_t)> onByte;                       // each byte as it arrives (MOR echo)
    std::chrono::milliseconds gap = profile::kInterByteTimeout;     // a later next byte drops the telegram
};

TelegramRead ReadTelegram(PtyLine& line, PtyLine::Clock::time_point firstByteDeadline,
                          const TelegramShape& shape);

// The start-up's sync and key bytes: at the key-byte gap, or all at once for a patient controller.
bool SendSyncAndKeys(PtyLine& line, std::uint8_t sync, const HandshakeOptions& peer);

// When the closing byte of the start-up goes out: at once for a patient controller.
PtyLine::Clock::time_point ClosingByteTime(const PtyLine& line, const HandshakeOptions& peer);

class ControllerState;
using AnswerFn = std::function<void(const Bytes& telegram, PtyLine::Clock::time_point received)>;

// Answers telegrams until silence, a stop or `ends` turns true. Returns the arrival of a wake-up
// byte that starts a new handshake, or nothing when the session is over.
std::optional<PtyLine::Clock::time_point> ServeSession(PtyLine& line, ControllerState& state,
                                                       const TelegramShape& shape, const bool& ends,
                                                       const AnswerFn& answer);

} // namespace sim
