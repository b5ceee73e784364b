/*
 * Builds a spin control from two arrow buttons and a read-only line edit, the buddy, which shows
 * the clamped position. Pressing an arrow steps once and starts a single-shot 500 ms timer. Its
 * timeout turns the timer into a 100 ms repeat; each tick adds to the held time and steps again
 * until release stops the timer. Once the held time reaches heldAfterMs, each step takes the held
 * size.
 */
#include "UpDownControl.h"

#include "DelayClock.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kRepeatDelay{500};
constexpr milliseconds kRepeatPeriod{100};

} // namespace

CUpDownControl::CUpDownControl(QWidget* parent, int id, int editId)
    : QWidget(parent), m_buddy(new QLineEdit(parent)), m_up(new QToolButton(this)),
      m_down(new QToolButton(this)) {
    setObjectName(QString::number(id));
    m_buddy->setObjectName(QString::number(editId));
    m_buddy->setReadOnly(true);
    m_buddy->setAlignment(Qt::AlignRight);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::pressed, this, [this] { Press(1); });
    connect(m_down, &QToolButton::pressed, this, [this] { Press(-1); });
    connect(m_up, &QToolButton::released, this, &CUpDownControl::Release);
    connect(m_down, &QToolButton::released, this, &CUpDownControl::Release);
    connect(&m_repeat, &QTimer::timeout, this, &CUpDownControl::Repeat);
    SetPos(0);
}

void CUpDownControl::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    // Clamps the current position into the new range.
    SetPos(m_position);
}

void CUpDownControl::SetPos(int position) {
    m_position = std::clamp(position, m_lower, m_upper);
    const QString text = QString::number(m_position);
    // Only a changed text is set, so textChanged fires only when the shown count changes.
    if (m_buddy->text() != text) {
        m_buddy->setText(text);
    }
}

void CUpDownControl::EnableWithBuddy(bool enabled) {
    setEnabled(enabled);
    m_buddy->setEnabled(enabled);
}

// A step starts from the count the buddy shows, also one outside the range, and never moves the
// count against its arrow.
void CUpDownControl::Step(int direction) {
    // With steps 1, 10 and 2000, the first timeout adds 500 ms and each repeat 100 more, so the
    // fifteenth repeat reaches 2000 and from then on steps by 10.
    const int step = m_heldMs >= m_steps.heldAfterMs ? m_steps.held : m_steps.first;
    const int from = ShownPosition();
    const int to = std::clamp(from + direction * step, m_lower, m_upper);
    // With range 0 to 100 and 120 shown, up clamps to 100, which is a move down, so nothing
    // happens; down sets 100.
    if ((to - from) * direction > 0) {
        SetPos(to);
    }
}

int CUpDownControl::ShownPosition() const {
    bool isNumber = false;
    const int shown = m_buddy->text().trimmed().toInt(&isNumber);
    // A text that is not a number falls back to the stored position.
    return isNumber ? shown : m_position;
}

void CUpDownControl::Press(int direction) {
    m_direction = direction;
    m_heldMs = 0;
    Step(direction);
    m_repeat.setSingleShot(true);
    StartTimer(m_repeat, kRepeatDelay);
}

void CUpDownControl::Release() {
    m_repeat.stop();
    // Direction 0 marks that no arrow is held.
    m_direction = 0;
}

// The hold time counts nominal milliseconds, so a shortened clock shortens it alike.
void CUpDownControl::Repeat() {
    if (m_repeat.isSingleShot()) {
        m_heldMs += static_cast<int>(kRepeatDelay.count());
        m_repeat.setSingleShot(false);
        StartTimer(m_repeat, kRepeatPeriod);
    } else {
        m_heldMs += static_cast<int>(kRepeatPeriod.count());
    }
    Step(m_direction);
}
