#pragma once
// In-place editing of a window's texts in the language-generation mode. A left click on a
// registered label opens an edit over it, a right click opens one over the caption, and the typed
// text replaces the text id through the text server. Outside that mode the editor does nothing.
#include "WinTypes.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QWidget;

inline constexpr int kLabelEditorId = 28761;
inline constexpr int kLabelEditorHeight = 16;
inline constexpr int kLabelEditorExtraWidth = 10;
// Caption area of a window, in its client coordinates.
inline constexpr QRect kCaptionEditRect{QPoint(5, 3), QPoint(329, 18)};

// Where the editor goes over a control: 10 pixels wider, at most 16 pixels high.
QRect LabelEditRect(const QRect& control);

struct LabelText {
    QWidget* control;
    UINT textId;
};

// Sets the caption and every label, check box or group box of the table from the text server.
void ApplyTexts(QWidget* owner, UINT captionId, const std::vector<LabelText>& labels);

class CLabelEditor : public QObject {
    Q_OBJECT
  public:
    enum class RightButton { AlwaysCaption, CaptionWhenClosed };

    // applyTexts puts every stored text back on screen after a commit.
    CLabelEditor(QWidget* owner, UINT captionId, std::function<void()> applyTexts,
                 RightButton rightButton = RightButton::AlwaysCaption);

    // A label or group box that a left click may open.
    void RegisterLabel(QWidget* control, UINT textId);
    // A check box or push button whose click opens the editor over its own text.
    void RegisterButton(QAbstractButton* button, UINT textId);

    // Opens the editor over the control with that id, or over the caption for 0.
    void BeginLabelEdit(int ctrlId, UINT textId);
    void CommitLabelEdit();

    void OnLButtonDown(QPoint point);
    void OnRButtonDown();

    bool IsActive() const { return m_active; }
    bool IsOpen() const { return m_editor != nullptr; }
    QLineEdit* Editor() const { return m_editor; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Open(QWidget* covered, const QRect& rect, UINT textId);
    void WatchStaticControls();

    QWidget* m_owner;
    UINT m_captionId;
    std::function<void()> m_applyTexts;
    RightButton m_rightButton;
    bool m_active;
    std::vector<LabelText> m_registered;
    QLineEdit* m_editor = nullptr;
    QWidget* m_covered = nullptr;
    UINT m_textId = 0;
};
