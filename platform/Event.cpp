/*
 * Implements the event as a flag under a mutex, with a condition_variable_any, which can also wake
 * on a stop request. Set raises the flag and wakes one waiter for auto reset, or all waiters for
 * manual reset. After waking, each waiter calls Take under the lock to decide whether it got the
 * event.
 */
#include "Event.h"

Event::Event(Mode mode) : m_Mode(mode) {}

void Event::Set() {
    {
        std::lock_guard lock(m_Mutex);
        m_Set = true;
    }
    // Notifying after the lock is released lets a woken waiter take the mutex without blocking on
    // it.
    if (m_Mode == Mode::AutoReset) {
        m_Changed.notify_one();
    } else {
        m_Changed.notify_all();
    }
}

void Event::Reset() {
    std::lock_guard lock(m_Mutex);
    m_Set = false;
}

bool Event::IsSet() {
    std::lock_guard lock(m_Mutex);
    return m_Set;
}

// Callers must hold m_Mutex; both Wait overloads do. For auto reset, clearing the flag here lets
// only the first waker succeed, and the others see false and keep waiting.
bool Event::Take() {
    if (!m_Set) {
        return false;
    }
    if (m_Mode == Mode::AutoReset) {
        m_Set = false;
    }
    return true;
}

bool Event::Wait(std::chrono::milliseconds timeout, std::stop_token stop) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_Mutex);
    // The wait ends when the flag is set, at the deadline, or on a stop request. Take then reports
    // the flag, so an event set in time still returns true even if a stop was also requested.
    m_Changed.wait_until(lock, stop, deadline, [this] { return m_Set; });
    return Take();
}

bool Event::Wait(std::stop_token stop) {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, stop, [this] { return m_Set; });
    return Take();
}
