/*
 * Collects the messages posted to a receiver handle in a state that the handler and the recorder
 * share. The handler appends each message under the mutex and wakes the waiters; WaitFor finds the
 * first matching message not yet taken and marks it, so repeated waits return successive ones;
 * Messages copies everything, taken or not.
 */
#include "MessageRecorder.h"

#include "WindowHandle.h"

#include <condition_variable>
#include <mutex>

struct MessageRecorder::State {
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<PostedMessage> messages;
    // Runs parallel to messages, one flag per entry.
    std::vector<bool> taken;
};

MessageRecorder::MessageRecorder() : m_state(std::make_shared<State>()) {
    // The handler shares the state, so a message in flight while the recorder dies is harmless.
    m_hwnd = RegisterReceiver([state = m_state](UINT msg, WPARAM wParam, LPARAM lParam) {
        {
            std::lock_guard lock(state->mutex);
            state->messages.push_back({msg, wParam, lParam});
            state->taken.push_back(false);
        }
        state->arrived.notify_all();
    });
}

MessageRecorder::~MessageRecorder() {
    UnregisterWindow(m_hwnd);
}

std::optional<PostedMessage> MessageRecorder::WaitFor(UINT msg, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_state->mutex);
    std::size_t index = 0;
    const auto found = [&] {
        for (index = 0; index < m_state->messages.size(); ++index) {
            if (!m_state->taken[index] && m_state->messages[index].msg == msg) {
                return true;
            }
        }
        return false;
    };
    // The predicate is checked before sleeping, so a message that has already arrived returns at
    // once; on success, index holds its position.
    if (!m_state->arrived.wait_for(lock, timeout, found)) {
        return std::nullopt;
    }
    m_state->taken[index] = true;
    return m_state->messages[index];
}

std::vector<PostedMessage> MessageRecorder::Messages() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->messages;
}
