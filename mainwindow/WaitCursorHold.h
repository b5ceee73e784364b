#pragma once
// One reason for the wait cursor: begun at most once, ended at most once, ended when destroyed,
// so that answers, failures and closing windows never leave the cursor unbalanced.
#include "UiServices.h"

class CWaitCursorHold {
  public:
    CWaitCursorHold() = default;
    ~CWaitCursorHold() { End(); }
    CWaitCursorHold(const CWaitCursorHold&) = delete;
    CWaitCursorHold& operator=(const CWaitCursorHold&) = delete;

    void Begin() {
        if (!m_held) {
            Ui().BeginWaitCursor();
            m_held = true;
        }
    }
    void End() {
        if (m_held) {
            Ui().EndWaitCursor();
            m_held = false;
        }
    }
    bool IsHeld() const { return m_held; }

  private:
    bool m_held = false;
};
