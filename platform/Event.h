#pragma once
// A Win32-style event: auto reset (one waiter takes each Set) or manual reset (stays set until Reset).
// Waits use the monotonic clock and end early when a stop is requested.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

class Event {
  public:
    enum class Mode { AutoReset, ManualReset };

    explicit Event(Mode mode);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True while set: for an auto-reset event, until a waiter takes it.
    bool IsSet();

    // True when the event was set; false on time-out or stop request.
    bool Wait(std::chrono::milliseconds timeout, std::stop_token stop = {});
    bool Wait(std::stop_token stop);

  private:
    bool Take();

    const Mode m_Mode;
    std::mutex m_Mutex;
    std::condition_variable_any m_Changed;
    bool m_Set = false;
};
