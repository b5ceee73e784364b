/*
 * Implements the shared base of the link-driven dialogs and the helpers they use. The constructor
 * registers a window handle whose callback passes messages to the subclass's OnMessage until the
 * dialog has ended, and it creates a label editor that reapplies the texts after each edit.
 * EndDialog either closes a visible window or keeps its code, which exec then returns. Flags make
 * the wait cursor and the refusal message begin only once. The free functions wrap the global link
 * object and allow it to be absent, and they build the value fields and state buttons the
 * subclasses lay out.
 */
#include "LinkDialog.h"

#include "CommunicationClass.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

constexpr int kValueFieldWidth = 70;

} // namespace

CLinkDialog::CLinkDialog(QWidget* parent, HWND parentWindow, UINT captionId)
    : CDialogBase(parent), m_parentWindow(parentWindow), m_captionId(captionId) {
    // Messages that arrive after EndDialog, such as late link replies or posted messages, are
    // dropped here, so a subclass never handles anything once it has ended.
    m_hWnd = RegisterWindow(this, [this](UINT msg, WPARAM wParam, LPARAM lParam) {
        if (!m_ended) {
            OnMessage(msg, wParam, lParam);
        }
    });
    // The editor calls back after an edit, so the caption and every registered table text are read
    // again from the text server.
    m_labelEditor = new CLabelEditor(this, captionId, [this] { ApplyTexts(); });
}

int CLinkDialog::exec() {
    const int code = CDialogBase::exec();
    // m_initEnd stays -1 unless EndDialog ran while the window was hidden, which happens during
    // the opening. That kept code then replaces the base result: for example, EndDialog(Rejected)
    // during OnInitDialog makes exec return 0.
    return m_initEnd >= 0 ? m_initEnd : code;
}

void CLinkDialog::EndDialog(int code) {
    // Set first so the message callback ignores everything from this point on, including anything
    // that the later steps trigger.
    m_ended = true;
    RestoreWaitCursor();
    // Only a shown window is closed with done. A window that is still hidden keeps the code, and
    // exec returns it.
    if (isVisible()) {
        QDialog::done(code);
    } else {
        m_initEnd = code;
    }
}

void CLinkDialog::PostToSelf(UINT msg) {
    // Queued to this window's own handle, so the registered callback handles it later from the
    // event loop rather than inside the current handler.
    PostMessage(m_hWnd, msg, 0, 0);
}

void CLinkDialog::PostToParent(UINT msg) {
    PostMessage(m_parentWindow, msg, 0, 0);
}

void CLinkDialog::ShowWaitCursor() {
    // The flag pairs each BeginWaitCursor with exactly one EndWaitCursor, so repeated calls do not
    // nest and RestoreWaitCursor can be called freely.
    if (!m_waitCursor) {
        m_waitCursor = true;
        Ui().BeginWaitCursor();
    }
}

void CLinkDialog::RestoreWaitCursor() {
    if (m_waitCursor) {
        m_waitCursor = false;
        Ui().EndWaitCursor();
    }
}

void CLinkDialog::ShowRefusalOnce(UINT textId) {
    // The flag is never cleared in this class, so a dialog shows at most one refusal text during
    // its lifetime, however many requests are refused.
    if (!m_refusalShown) {
        m_refusalShown = true;
        ShowTextMessage(textId);
    }
}

void CLinkDialog::AddTexts(const std::vector<ControlText>& texts) {
    for (const ControlText& text : texts) {
        // Ctl finds the child whose object name is the decimal id, so each control must already
        // exist when its text is added. Its pointer is stored with the text id for later
        // ApplyTexts calls.
        m_texts.push_back({Ctl<QWidget>(text.id), text.textId});
    }
}

void CLinkDialog::ApplyTexts() {
    ::ApplyTexts(this, m_captionId, m_texts);
}

void CLinkDialog::RegisterTexts(const std::vector<ControlText>& labels,
                                const std::vector<ControlText>& buttons) {
    for (const ControlText& label : labels) {
        m_labelEditor->RegisterLabel(Ctl<QWidget>(label.id), label.textId);
    }
    for (const ControlText& button : buttons) {
        m_labelEditor->RegisterButton(Ctl<QAbstractButton>(button.id), button.textId);
    }
}

void CLinkDialog::EnableControls(const std::vector<int>& ids, bool enabled) const {
    for (const int id : ids) {
        // Ctl returns null for an id that has no child, so every id in the list must name an
        // existing control.
        Ctl<QWidget>(id)->setEnabled(enabled);
    }
}

void CLinkDialog::ShowControls(const std::vector<int>& ids, bool shown) const {
    for (const int id : ids) {
        Ctl<QWidget>(id)->setVisible(shown);
    }
}

bool LinkConnected() {
    // g_pComm is null when there is no link object, and then the link counts as neither connected
    // nor idle.
    return g_pComm != nullptr && g_pComm->IsConnected();
}

bool LinkIdle() {
    return g_pComm != nullptr && g_pComm->IsIdle();
}

void CancelLinkTransfer() {
    if (g_pComm != nullptr) {
        g_pComm->CancelTransfer();
    }
}

void TakeRefusedAnswer() {
    if (g_pComm != nullptr) {
        // The answer is fetched and thrown away; only the fetch matters.
        g_pComm->GetReceivedData();
    }
}

std::optional<UINT> ControllerRefusal() {
    // The link is checked first, so a down link reports kTextLinkDown even when the controller
    // also runs no application.
    if (!LinkConnected()) {
        return kTextLinkDown;
    }
    if (!g_ControllerAppPresent) {
        return kTextNoApplication;
    }
    return std::nullopt;
}

void RequestMorCurrentValues(HWND window) {
    // A missing or busy link sends nothing, so no WM_REPLY_RECEIVED follows and the caller has to
    // ask again later.
    if (!LinkIdle()) {
        return;
    }
    g_pComm->BuildReadCurrentValues();
    g_pComm->StartTransfer(window, WM_REPLY_RECEIVED);
}

QLabel* NewValueField(QWidget* parent, int id) {
    auto* field = NewControl<QLabel>(parent, id);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The minimum width keeps the sunken panel the same size when it is empty or shows a short
    // number.
    field->setMinimumWidth(kValueFieldWidth);
    return field;
}

QRadioButton* NewStateButton(QWidget* parent, int id) {
    auto* button = NewControl<QRadioButton>(parent, id);
    // Not auto-exclusive, so the program can check several state buttons under the same parent at
    // once.
    button->setAutoExclusive(false);
    // Outside the edit mode, mouse clicks pass through the button and it takes no focus, so the
    // user cannot toggle it. In the edit mode, clicks still reach it.
    if (!g_LanguageEditMode) {
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setFocusPolicy(Qt::NoFocus);
    }
    return button;
}

void AddValueRows(QWidget* parent, QGridLayout* grid, const std::vector<ValueRow>& rows) {
    // New rows are appended below any rows already in the grid.
    int row = grid->rowCount();
    for (const ValueRow& values : rows) {
        const int ids[] = {values.label, values.value, values.unit, values.value2, values.unit2};
        // Columns 0 to 4 take label, value, unit, value2 and unit2. Only columns 1 and 3 get
        // framed value fields. An id of 0 skips its cell, but the row still advances: {a, b, c}
        // fills columns 0 to 2 and leaves 3 and 4 empty.
        for (int column = 0; column < 5; ++column) {
            const int id = ids[column];
            if (id == 0) {
                continue;
            }
            const bool isValue = column == 1 || column == 3;
            grid->addWidget(isValue ? NewValueField(parent, id) : NewControl<QLabel>(parent, id), row,
                            column);
        }
        ++row;
    }
}

int ShownInteger(const QLabel* field) {
    bool ok = false;
    // toInt fails on empty or non-integer text, so "" or "12.5" yields 0.
    const int value = field->text().toInt(&ok);
    return ok ? value : 0;
}
