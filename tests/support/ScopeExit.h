#pragma once
// Puts back what a test changed when its scope ends, also when a failed assertion returns early.
#include <functional>
#include <utility>

class ScopeExit {
  public:
    explicit ScopeExit(std::function<void()> undo) : m_undo(std::move(undo)) {}
    ~ScopeExit() { m_undo(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

  private:
    std::function<void()> m_undo;
};
