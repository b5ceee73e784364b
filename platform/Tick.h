#pragma once
// A periodic tick on absolute deadlines of the monotonic clock, so the period does not drift
// with the time spent between waits.
#include <chrono>

inline constexpr std::chrono::milliseconds kTickPeriod{10};

class TickClock {
  public:
    explicit TickClock(std::chrono::nanoseconds period = kTickPeriod);

    // Sleeps until the next deadline. A caller that fell more than a period behind starts afresh
    // from now instead of catching up with a burst of ticks.
    void WaitNext();

  private:
    std::chrono::nanoseconds m_Period;
    std::chrono::steady_clock::time_point m_Next;
};

// Sleeps until the given point of the monotonic clock.
void SleepUntil(std::chrono::steady_clock::time_point deadline);
