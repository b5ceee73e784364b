#pragma once
// An up-down control with its buddy: a read-only numeric edit whose value changes only through the
// control's two arrows. Holding an arrow repeats the step, and after a while takes the larger step.
#include <QTimer>
#include <QWidget>

class QLineEdit;
class QToolButton;

class CUpDownControl : public QWidget {
    Q_OBJECT
  public:
    struct Steps {
        int first = 1;
        int held = 1; // after the arrow has been held for heldAfterMs
        int heldAfterMs = 2000;
    };

    // The buddy edit (objectName editId) is made by the caller's layout through Buddy().
    CUpDownControl(QWidget* parent, int id, int editId);

    void SetRange(int lower, int upper);
    void SetSteps(const Steps& steps) { m_steps = steps; }
    // Moved into the range; the buddy shows the position (its textChanged is the edit's change).
    void SetPos(int position);
    int GetPos() const { return m_position; }
    QLineEdit* Buddy() const { return m_buddy; }
    // Enables or disables the control together with its buddy.
    void EnableWithBuddy(bool enabled);

    // One step as a press of the up (+1) or down (-1) arrow gives.
    void Step(int direction);

  private:
    int ShownPosition() const;
    void Press(int direction);
    void Release();
    void Repeat();

    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    QTimer m_repeat;
    Steps m_steps;
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
    int m_direction = 0;
    int m_heldMs = 0;
};
