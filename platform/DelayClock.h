#pragma once
// Every wait of the program goes through this clock, so tests can shorten them all at once.
// Waits on the user-interface thread are timers, never a blocking sleep.
#include <chrono>
#include <functional>

class QObject;
class QTimer;

// The duration to wait for a nominal delay: nominal x scale, rounded to whole milliseconds.
std::chrono::milliseconds Delay(std::chrono::milliseconds nominal);

// 1 is real time (the start value), 0 makes every wait end at once.
void SetDelayScale(double scale);
double DelayScale();

// A window for the controller's answer (the fixed part of a receive time-out, or an answer countdown):
// nominal x window scale, never shorter than nominal. 1 (the start value) keeps the line's own
// windows; tests on a busy machine widen them. The pace of our idle frames never depends on it.
std::chrono::milliseconds LineWindow(std::chrono::milliseconds nominal);
void SetLineWindowScale(double scale);

// Blocking wait, for threads other than the user-interface thread.
void SleepFor(std::chrono::milliseconds nominal);

// Runs `action` once on context's thread after the scaled delay; nothing runs once context is gone.
void SingleShot(QObject* context, std::chrono::milliseconds nominal, std::function<void()> action);

// Starts `timer` (single-shot or periodic, as set on it) with the scaled interval; a periodic
// interval is at least 1 ms so that a shortened timer never spins.
void StartTimer(QTimer& timer, std::chrono::milliseconds nominal);

// Sets a scale for the lifetime of the object and restores the previous one.
class ScopedDelayScale {
  public:
    explicit ScopedDelayScale(double scale) : m_previous(DelayScale()) { SetDelayScale(scale); }
    ~ScopedDelayScale() { SetDelayScale(m_previous); }
    ScopedDelayScale(const ScopedDelayScale&) = delete;
    ScopedDelayScale& operator=(const ScopedDelayScale&) = delete;

  private:
    double m_previous;
};
