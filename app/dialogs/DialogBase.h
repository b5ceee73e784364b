#pragma once
// What the small modal dialogs share: OnInitDialog runs before the modal loop and may end the
// dialog at once; every control carries its number as objectName.
#include <QDialog>

#include <functional>

class QHBoxLayout;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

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
};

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
