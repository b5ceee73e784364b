/*
 * Two process-wide scales, stored as atomics so any thread may set or read them. One multiplies
 * every nominal wait; the other only ever widens windows for the controller's answer. The sleep
 * and timer helpers all pass through Delay, so changing the delay scale shortens every wait at
 * once.
 */
#include "DelayClock.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {
std::atomic<double> g_scale{1.0};
std::atomic<double> g_windowScale{1.0};
constexpr std::chrono::milliseconds kShortestPeriod{1};
} // namespace

std::chrono::milliseconds Delay(std::chrono::milliseconds nominal) {
    const double scaled = static_cast<double>(nominal.count()) * g_scale.load();
    // Rounds to the nearest millisecond: 5 ms at scale 0.3 is 1.5, which gives 2 ms.
    return std::chrono::milliseconds(std::llround(scaled));
}

void SetDelayScale(double scale) {
    // Negative scales are clamped to 0 so that no delay comes out negative.
    g_scale.store(scale < 0 ? 0 : scale);
}

double DelayScale() {
    return g_scale.load();
}

std::chrono::milliseconds LineWindow(std::chrono::milliseconds nominal) {
    const double scaled = static_cast<double>(nominal.count()) * g_windowScale.load();
    // The max makes scales below 1 have no effect: 100 ms at 0.5 stays 100 ms, while at 2 it
    // becomes 200 ms.
    return std::max(nominal, std::chrono::milliseconds(std::llround(scaled)));
}

void SetLineWindowScale(double scale) {
    g_windowScale.store(scale);
}

void SleepFor(std::chrono::milliseconds nominal) {
    std::this_thread::sleep_for(Delay(nominal));
}

void SingleShot(QObject* context, std::chrono::milliseconds nominal, std::function<void()> action) {
    QTimer::singleShot(Delay(nominal), context, std::move(action));
}

void StartTimer(QTimer& timer, std::chrono::milliseconds nominal) {
    const auto interval = Delay(nominal);
    // At scale 0 a periodic interval would be 0 and fire on every event-loop pass, so it is raised
    // to 1 ms; a single-shot timer may fire at 0.
    timer.start(timer.isSingleShot() ? interval : std::max(interval, kShortestPeriod));
}
