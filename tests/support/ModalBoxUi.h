#pragma once
// Message boxes that stay on the screen for a while, as when a person reads them: events are
// processed meanwhile, as in a modal box's own loop, so timers and link messages reach the window
// behind the box. Records how deeply boxes were nested and what a probe saw as each box opened
// and closed.
#include "ScriptedUiServices.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

class ModalBoxUi : public ScriptedUiServices {
  public:
    explicit ModalBoxUi(std::chrono::milliseconds shown) : m_shown(shown) {}

    MsgAnswer MessageBox(const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                         MsgIcon icon = MsgIcon::None) override {
        m_maxDepth = std::max(m_maxDepth, ++m_depth);
        const std::size_t opened = m_probe ? m_probe() : 0;
        // A box over a box is recorded and closed at once, so that stacking cannot run away.
        const auto end =
            std::chrono::steady_clock::now() + (m_depth == 1 ? m_shown : std::chrono::milliseconds{0});
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        m_probed.emplace_back(opened, m_probe ? m_probe() : 0);
        --m_depth;
        return ScriptedUiServices::MessageBox(text, buttons, icon);
    }

    // Called as each box opens and as it closes.
    void SetProbe(std::function<std::size_t()> probe) { m_probe = std::move(probe); }
    // What the probe saw, at opening and at closing, box by box.
    const std::vector<std::pair<std::size_t, std::size_t>>& Probed() const { return m_probed; }
    int MaxDepth() const { return m_maxDepth; }

  private:
    std::chrono::milliseconds m_shown;
    std::function<std::size_t()> m_probe;
    std::vector<std::pair<std::size_t, std::size_t>> m_probed;
    int m_depth = 0;
    int m_maxDepth = 0;
};
