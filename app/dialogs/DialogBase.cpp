/*
 * Holds what the modal dialogs share. exec runs OnInitDialog before the modal loop. resizeEvent
 * puts the window back on its screen after resizes the program makes itself, using
 * FrameTopLeftWithin. Free helpers create controls named by their number, build OK/Cancel rows,
 * swallow Esc and Enter, and cap the stored length of several-line edits.
 */
#include "DialogBase.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

int CDialogBase::exec() {
    if (!OnInitDialog()) {
        // The result is set so result() also reports Rejected, although the loop never ran.
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

void CDialogBase::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize the window system reports (the user dragging an edge) comes spontaneous, the
    // program's own do not.
    if (isVisible() && !event->spontaneous() && screen() != nullptr) {
        // frameGeometry includes the window frame, so the whole decorated window is kept within
        // the screen's available area.
        move(FrameTopLeftWithin(frameGeometry(), screen()->availableGeometry()));
    }
}

QPoint FrameTopLeftWithin(const QRect& frame, const QRect& area) {
    const auto within = [](int start, int length, int areaStart, int areaLength) {
        // Upper bound first, then the lower bound wins. Area 0..1000 and a frame at 900, 300 wide:
        // min(900, 700) = 700, max(0, 700) = 700. A frame 1200 wide: min(900, -200) = -200, then
        // max gives 0.
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return {within(frame.x(), frame.width(), area.x(), area.width()),
            within(frame.y(), frame.height(), area.y(), area.height())};
}

bool IgnoreEscapeAndEnter(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is marked handled so the dialog's own Esc/Enter handling never sees it.
        event->accept();
        return true;
    default:
        return false;
    }
}

QPushButton* NewButton(QWidget* parent, int id, const QString& text) {
    auto* button = NewControl<QPushButton>(parent, id);
    button->setText(text);
    // Without auto-default, focus does not make a button the default; only OK is, by its id.
    button->setAutoDefault(false);
    button->setDefault(id == kButtonOk);
    return button;
}

QHBoxLayout* NewButtonRow(QDialog* dialog, bool withCancel) {
    auto* row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right edge.
    row->addStretch();
    QPushButton* ok = NewButton(dialog, kButtonOk, "OK");
    row->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    if (withCancel) {
        QPushButton* cancel = NewButton(dialog, kButtonCancel, "Cancel");
        row->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return row;
}

void LimitStoredLength(QPlainTextEdit* edit, std::function<int()> limit) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit = std::move(limit)] {
        // Stored length is the characters plus one more per line end. "ab\ncd" counts 5 + 1 = 6.
        const auto stored = [](const QString& text) { return text.size() + text.count('\n'); };
        QString text = edit->toPlainText();
        // Returning early avoids rewriting the text, which would reset the cursor, on every change
        // within the limit.
        if (stored(text) <= limit()) {
            return;
        }
        while (stored(text) > limit()) {
            // Characters are cut from the end of the text, whatever position the user typed at.
            text.chop(1);
        }
        // The blocker keeps setPlainText from running this handler again.
        const QSignalBlocker blocker(edit);
        edit->setPlainText(text);
        // setPlainText moves the cursor to the start, so it is placed back at the end.
        edit->moveCursor(QTextCursor::End);
    });
}
