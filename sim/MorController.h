// The MOR controller on the line: 5-baud address handshake, echo, telegram sessions.
#pragma once

#include "ControllerState.h"
#include "PtyLine.h"

#include <chrono>
#include <deque>
#include <optional>

namespace sim {

class MorController {
  public:
    MorController(PtyLine& line, ControllerState& state, std::uint8_t address,
                  std::chrono::milliseconds latency);
    // Serves until the line is stopped.
    void Run();

  private:
    using TimePoint = PtyLine::Clock::time_point;
    std::optional<TimePoint> AwaitAddress();
    bool Handshake(TimePoint addressArrival);
    // Ends with the time a new address arrived, or nullopt when the session just ended.
    std::optional<TimePoint> Session();
    void Answer(const Bytes& telegram, TimePoint received);
    void OnByte(std::uint8_t byte);
    void OnTelegramByte(const Bytes& soFar);

    PtyLine& line_;
    ControllerState& state_;
    std::uint8_t address_;
    std::chrono::milliseconds latency_;
    std::deque<Bytes> pendingFrames_; // of a multi-frame answer
    bool sessionEnds_ = false;
    HandshakeOptions handshake_; // of the last start-up
};

} // namespace sim
