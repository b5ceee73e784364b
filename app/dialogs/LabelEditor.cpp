/*
 * Replaces window texts in place in language-edit mode. The editor filters mouse presses on the
 * owner, the registered labels and the group boxes, mapping each into owner coordinates. A left
 * press opens a frameless line edit over the label hit; a right press opens one over the caption
 * area; a registered button's click opens one over the button. At most one editor is open, since
 * every way of opening commits the previous edit first. A commit stores non-empty text through
 * StoreQText and calls the owner's applyTexts callback. The covered control is hidden meanwhile
 * but keeps its space.
 */
#include "LabelEditor.h"

#include "DialogTexts.h"
#include "Globals.h"
#include "LanguageFile.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr int kFirstLanguageText = 10000;

QRect ClientRect(QWidget* owner, QWidget* control) {
    // The control's rectangle in the owner's client coordinates, which is also where the editor is
    // placed.
    return QRect(control->mapTo(owner, QPoint(0, 0)), control->size());
}

// Points on the edges count as outside: for a rectangle at 0,0 10 wide, x 0 and x 10 both miss.
bool StrictlyInside(const QRect& rect, QPoint point) {
    return point.x() > rect.left() && point.x() < rect.left() + rect.width() && point.y() > rect.top() &&
           point.y() < rect.top() + rect.height();
}

} // namespace

QRect LabelEditRect(const QRect& control) {
    QRect rect = control;
    // A 100x24 control gives a 110x16 editor; a 100x12 one gives 110x12.
    rect.setWidth(rect.width() + kLabelEditorExtraWidth);
    if (rect.height() > kLabelEditorHeight) {
        rect.setHeight(kLabelEditorHeight);
    }
    return rect;
}

void ApplyTexts(QWidget* owner, UINT captionId, const std::vector<LabelText>& labels) {
    owner->setWindowTitle(LoadQText(captionId));
    for (const LabelText& label : labels) {
        const QString text = LoadQText(label.textId);
        // Labels, buttons and group boxes each take the text their own way; any other control type
        // is left as it is.
        if (auto* staticText = qobject_cast<QLabel*>(label.control)) {
            staticText->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(label.control)) {
            button->setText(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(label.control)) {
            group->setTitle(text);
        }
    }
}

CLabelEditor::CLabelEditor(QWidget* owner, UINT captionId, std::function<void()> applyTexts,
                           RightButton rightButton)
    : QObject(owner), m_owner(owner), m_captionId(captionId), m_applyTexts(std::move(applyTexts)),
      m_rightButton(rightButton), m_active(g_LanguageEditMode != FALSE) {
    // The mode is read once at construction; later changes to it do not affect this editor.
    if (m_active) {
        // The owner is watched so presses on the window's background reach the click handling too.
        m_owner->installEventFilter(this);
    }
}

void CLabelEditor::RegisterLabel(QWidget* control, UINT textId) {
    if (!m_active) {
        return;
    }
    m_registered.push_back({control, textId});
    // The label itself is watched, because it may not pass its presses on to the window.
    control->installEventFilter(this);
    WatchStaticControls();
}

void CLabelEditor::RegisterButton(QAbstractButton* button, UINT textId) {
    if (!m_active) {
        return;
    }
    // Buttons are not filtered; their clicked signal opens the editor over the button instead.
    connect(button, &QAbstractButton::clicked, this, [this, button, textId] {
        CommitLabelEdit();
        Open(button, ClientRect(m_owner, button), textId);
    });
}

// A group box keeps the clicks on it; watched, they reach the window's click handling like any other.
void CLabelEditor::WatchStaticControls() {
    // Only group boxes existing at the time of the call are watched.
    for (QGroupBox* group : m_owner->findChildren<QGroupBox*>()) {
        group->installEventFilter(this);
    }
}

void CLabelEditor::BeginLabelEdit(int ctrlId, UINT textId) {
    if (!m_active) {
        return;
    }
    CommitLabelEdit();
    // Control id 0 stands for the caption.
    if (ctrlId == 0) {
        Open(nullptr, kCaptionEditRect, textId);
        return;
    }
    // The control is found by the objectName that NewControl gives it; when none matches nothing
    // opens, but the previous edit is still committed.
    if (QWidget* control = m_owner->findChild<QWidget*>(QString::number(ctrlId))) {
        Open(control, ClientRect(m_owner, control), textId);
    }
}

void CLabelEditor::Open(QWidget* covered, const QRect& rect, UINT textId) {
    if (covered) {
        QSizePolicy policy = covered->sizePolicy();
        // Keeping the size while hidden stops the layout from closing the gap the editor sits
        // over.
        policy.setRetainSizeWhenHidden(true);
        covered->setSizePolicy(policy);
        covered->hide();
    }
    m_covered = covered;
    m_textId = textId;
    m_editor = new QLineEdit(m_owner);
    m_editor->setObjectName(QString::number(kLabelEditorId));
    m_editor->setFrame(false);
    // No more than a language file can carry.
    m_editor->setMaxLength(MaxEntryTextLength(static_cast<int>(textId) - kFirstLanguageText));
    // The text limit was set from the text id's slot, for example id 10731 gives slot 731.
    m_editor->setGeometry(LabelEditRect(rect));
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
}

void CLabelEditor::CommitLabelEdit() {
    // A text id of 0 means no editor is open.
    if (!m_editor || m_textId == 0) {
        return;
    }
    const QString text = m_editor->text();
    // Empty input is dropped, so a text cannot be set to empty this way; the editor still closes.
    if (!text.isEmpty()) {
        StoreQText(m_textId, text);
    }
    delete m_editor;
    m_editor = nullptr;
    m_textId = 0;
    if (m_covered) {
        m_covered->show();
        m_covered = nullptr;
    }
    // applyTexts runs after the covered control is shown again, so its new text is visible at
    // once.
    m_applyTexts();
}

void CLabelEditor::OnLButtonDown(QPoint point) {
    CommitLabelEdit();
    // The first visible registered control containing the point wins; a press elsewhere only
    // commits.
    for (const LabelText& label : m_registered) {
        if (label.control->isVisible() && StrictlyInside(ClientRect(m_owner, label.control), point)) {
            Open(label.control, ClientRect(m_owner, label.control), label.textId);
            return;
        }
    }
}

void CLabelEditor::OnRButtonDown() {
    // Read before the commit, which closes the editor.
    const bool wasOpen = IsOpen();
    CommitLabelEdit();
    // With CaptionWhenClosed, a right press while an edit is open only commits it; AlwaysCaption
    // reopens over the caption.
    if (wasOpen && m_rightButton == RightButton::CaptionWhenClosed) {
        return;
    }
    Open(nullptr, kCaptionEditRect, m_captionId);
}

bool CLabelEditor::eventFilter(QObject* watched, QEvent* event) {
    // Only presses are handled; releases and other events pass on unchanged.
    if (event->type() != QEvent::MouseButtonPress) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Mapping into owner coordinates lets OnLButtonDown compare the point with ClientRect values.
    const QPoint point = widget->mapTo(m_owner, mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton) {
        OnLButtonDown(point);
    } else if (mouse->button() == Qt::RightButton) {
        OnRButtonDown();
    } else {
        // Other buttons, such as the middle one, are not consumed.
        return false;
    }
    // A label would pass the click on to the window, which must not see it twice.
    return watched != m_owner;
}
