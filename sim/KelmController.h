// The KELM controller on the line: wake-up handshake, 11-byte frames without echo, offline text stream.
#pragma once

#include "ControllerState.h"
#include "PtyLine.h"

#include <chrono>
#include <optional>

namespace sim {

class KelmController {
  public:
    KelmController(PtyLine& line, ControllerState& state, std::chrono::milliseconds latency,
                   bool patient = false);
    // Serves until the line is stopped.
    void Run();

  private:
    using TimePoint = PtyLine::Clock::time_point;
    // Offline: streams value lines while switched on; returns when the wake-up byte arrived.
    std::optional<TimePoint> AwaitWakeUp();
    bool Handshake(TimePoint wakeUpArrival);
    std::optional<TimePoint> Session();
    void Answer(const Bytes& frame, TimePoint received);

    PtyLine& line_;
    ControllerState& state_;
    std::chrono::milliseconds latency_;
    bool patient_;
    bool streaming_ = false;
    TimePoint nextLine_{};
    bool sessionEnds_ = false;
};

} // namespace sim
