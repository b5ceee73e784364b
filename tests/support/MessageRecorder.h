#pragma once
// A window handle for tests that need no event loop: messages posted to it are kept in order and
// can be awaited from any thread.
#include "WinTypes.h"
#include "WindowHandle.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class MessageRecorder {
  public:
    MessageRecorder();
    ~MessageRecorder(); // closes the handle
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    HWND Handle() const { return m_hwnd; }

    // The first message `msg` not yet returned by an earlier WaitFor, waiting up to `timeout`.
    std::optional<PostedMessage> WaitFor(UINT msg, std::chrono::milliseconds timeout);
    // Every message received so far, in order.
    std::vector<PostedMessage> Messages() const;

  private:
    struct State;
    std::shared_ptr<State> m_state;
    HWND m_hwnd;
};
