// The start-up and the reading of requests, shared by both families.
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
    std::function<void(const Bytes&)> onByte; // the telegram so far, as each byte arrives (MOR echo)
    std::chrono::milliseconds gap = profile::kInterByteTimeout; // a later next byte drops the telegram
};

TelegramRead ReadTelegram(PtyLine& line, PtyLine::Clock::time_point firstByteDeadline,
                          const TelegramShape& shape);

class ControllerState;

// The controller's side of the start-up after the address or wake-up byte `arrival`: sync and key
// bytes, the tester's inverted key byte (each byte read goes to `onByte`), the inverted address.
// The start-up options in effect, or nothing when it failed.
std::optional<HandshakeOptions> RunHandshake(PtyLine& line, ControllerState& state,
                                             PtyLine::Clock::time_point arrival, std::uint8_t address,
                                             const std::function<void(std::uint8_t)>& onByte);

// Waits while a "hold" fault holds back the answer to the service; false when a stop was requested.
bool AwaitRelease(PtyLine& line, ControllerState& state, std::uint8_t service);

using AnswerFn = std::function<void(const Bytes& telegram, PtyLine::Clock::time_point received)>;

// Answers telegrams until silence, a stop or `ends` turns true. Returns the arrival of a wake-up
// byte that starts a new handshake, or nothing when the session is over.
std::optional<PtyLine::Clock::time_point> ServeSession(PtyLine& line, ControllerState& state,
                                                       const TelegramShape& shape, const bool& ends,
                                                       const AnswerFn& answer);

} // namespace sim
