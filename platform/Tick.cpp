/*
 * Absolute sleeps on the monotonic clock, and a periodic tick built on them.
 */
#include "Tick.h"

#include <cerrno>
#include <ctime>

namespace {

timespec ToTimespec(std::chrono::steady_clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

} // namespace

void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    // steady_clock is CLOCK_MONOTONIC on Linux.
    const timespec ts = ToTimespec(deadline);
    // With TIMER_ABSTIME a retry after a signal keeps the same deadline.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

TickClock::TickClock(std::chrono::nanoseconds period)
    : m_Period(period), m_Next(std::chrono::steady_clock::now() + period) {}

void TickClock::WaitNext() {
    const auto now = std::chrono::steady_clock::now();
    // Example with a 10 ms period: m_Next at 100 ms and now at 125 ms restarts at 135 ms; now at
    // 105 ms does not sleep, and the next deadline becomes 110 ms.
    if (now > m_Next + m_Period) {
        m_Next = now + m_Period;
    }
    SleepUntil(m_Next);
    m_Next += m_Period;
}
