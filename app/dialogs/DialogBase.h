#pragma once
// What the modal dialogs share: OnInitDialog runs before the modal loop and may end the dialog at
// once; a dialog that grows while it shows stays on its screen; every control carries its number as
// objectName.
#include <QDialog>
#include <QPoint>
#include <QRect>

#include <functional>

class QHBoxLayout;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
class QResizeEvent;

inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;

class CDialogBase : public QDialog {
    Q_OBJECT
  public:
    using QDialog::QDialog;

    // Accepted for OK, Rejected for Cancel or when OnInitDialog ended the dialog.
    int exec() override;

  protected:
    // False ends the dialog with Rejected before it shows.
    virtual bool OnInitDialog() = 0;
    // The program's own resizes (a grown layout, an enlarged view) move the window back onto its
    // screen; the user's resizes stay as they are.
    void resizeEvent(QResizeEvent* event) override;
};

// Where a window frame goes so that it lies within `area`, moved no further than needed; a frame
// wider or higher than the area starts at the area's left or top edge.
QPoint FrameTopLeftWithin(const QRect& frame, const QRect& area);

// A control of the dialog named by its number.
template <class Control> Control* NewControl(QWidget* parent, int id) {
    auto* control = new Control(parent);
    control->setObjectName(QString::number(id));
    return control;
}

// The OK or Cancel button with its caption; OK is the default button (Enter).
QPushButton* NewButton(QWidget* parent, int id, const QString& text);

// The row of OK (accept) and, unless left out, Cancel (reject), right-aligned.
QHBoxLayout* NewButtonRow(QDialog* dialog, bool withCancel = true);

// Esc and Enter do nothing in a window that only its buttons end; true when the key was one of them.
bool IgnoreEscapeAndEnter(QKeyEvent* event);

// Keeps a several-line edit within `limit` characters as stored, each line end counting as the
// two characters ("\r\n") it is stored as; `limit` is asked at every change.
void LimitStoredLength(QPlainTextEdit* edit, std::function<int()> limit);
