#pragma once
// Holds the link threads after each message they post to a window, for the lifetime of the object,
// so that a window meets its messages as a busy machine delivers them.
#include "WindowHandle.h"

#include <chrono>

class ScopedPostPause {
  public:
    explicit ScopedPostPause(std::chrono::milliseconds pause) : m_previous(CrossThreadPostPause()) {
        SetCrossThreadPostPause(pause);
    }
    ~ScopedPostPause() { SetCrossThreadPostPause(m_previous); }
    ScopedPostPause(const ScopedPostPause&) = delete;
    ScopedPostPause& operator=(const ScopedPostPause&) = delete;

  private:
    std::chrono::milliseconds m_previous;
};
