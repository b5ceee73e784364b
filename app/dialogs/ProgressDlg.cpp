/*
 * Shows a frameless progress window whose bar runs from 0 to 100 and ends the dialog on reaching
 * 100. While it runs, the dialog is published in g_pProgressDlg under g_ProgressLock. PostPosition
 * reads that pointer: from another thread it posts WM_PROGRESS_UPDATE to the dialog's handle, and
 * on the dialog's own thread it moves the bar directly. The first show centres the window and then
 * sets the range, publishes the dialog, starts the wait cursor and, with autoAdvance, a timer
 * adding one step per tick; EndProgress undoes these and closes with Accepted.
 */
#include "ProgressDlg.h"

#include "DialogBase.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kTextId = 1727;
constexpr int kBarId = 1728;
constexpr int kMinimumWidth = 320;
constexpr int kMaximumPosition = 100;
// The tick period is the duration divided by this: a duration of 2000 gives 200 ms per
// one-position step, so 100 positions take 20 s.
constexpr int kAdvanceSteps = 10;

// Guards g_pProgressDlg: the dialog publishes and withdraws itself, posters
// read it.
std::mutex g_ProgressLock;

struct MessageMapEntry {
    UINT msg;
    void (CProgressDlg::*handler)(WPARAM, LPARAM);
};

} // namespace

CProgressDlg::CProgressDlg(QWidget* parent, UINT textId, int duration, BOOL autoAdvance)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_textId(textId), m_duration(duration),
      m_autoAdvance(autoAdvance), m_text(new QLabel(this)), m_bar(new QProgressBar(this)) {
    setObjectName("CProgressDlg");
    m_text->setObjectName(QString::number(kTextId));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    // The window opens at the size of its text.
    m_text->setText(LoadQText(m_textId));
    m_bar->setObjectName(QString::number(kBarId));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    setMinimumWidth(kMinimumWidth);
    // PostPosition posts to this handle from other threads, and the lambda routes such messages to
    // OnMessage.
    m_hwnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
}

// Withdrawing first means no poster can still reach the dialog while it is being destroyed.
CProgressDlg::~CProgressDlg() {
    Withdraw();
    if (m_waitCursor) {
        Ui().EndWaitCursor();
    }
}

void CProgressDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    static constexpr MessageMapEntry kMessageMap[] = {
        {WM_PROGRESS_UPDATE, &CProgressDlg::OnProgressUpdate},
    };
    for (const MessageMapEntry& entry : kMessageMap) {
        if (entry.msg == msg) {
            (this->*entry.handler)(wParam, lParam);
        }
    }
}

void CProgressDlg::showEvent(QShowEvent* event) {
    const bool first = !m_initialised;
    if (first) {
        CentreOnOwner();
    }
    QDialog::showEvent(event);
    if (first) {
        m_initialised = true;
        OnInitDialog();
    }
}

// The owner is the parent's window, or while that is not shown yet (a sheet that reads before it
// opens) the nearest shown window above it; without a parent, the active window.
void CProgressDlg::CentreOnOwner() {
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : QApplication::activeWindow();
    // A hidden owner is replaced by its parent's window until a shown one is found; reaching this
    // dialog or the top ends the search.
    while (owner != nullptr && owner != this && !owner->isVisible()) {
        owner = owner->parentWidget() != nullptr ? owner->parentWidget()->window() : nullptr;
    }
    const QRect area = screen()->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(owner != nullptr && owner != this ? owner->frameGeometry().center() : area.center());
    move(FrameTopLeftWithin(frame, area));
}

void CProgressDlg::OnInitDialog() {
    m_bar->setRange(0, kMaximumPosition);
    {
        std::lock_guard lock(g_ProgressLock);
        g_pProgressDlg = this;
    }
    Ui().BeginWaitCursor();
    m_waitCursor = true;
    SetPosition(0);
    if (m_autoAdvance) {
        m_timerId = startTimer(m_duration / kAdvanceSteps);
        // startTimer gives 0 when no timer could start; the dialog then ends through a queued
        // call, after the show has finished.
        if (m_timerId == 0) {
            Withdraw();
            QMetaObject::invokeMethod(this, &CProgressDlg::EndProgress, Qt::QueuedConnection);
        }
    }
}

void CProgressDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // Position 100 stays on screen for one whole tick, and the next tick ends the dialog.
    if (m_position >= kMaximumPosition) {
        EndProgress();
        return;
    }
    SetPosition(m_position + 1);
}

void CProgressDlg::OnProgressUpdate(WPARAM wParam, LPARAM) {
    ApplyPosition(static_cast<int>(wParam));
}

void CProgressDlg::ApplyPosition(int percent) {
    SetPosition(percent);
    // The check is made before clamping, so only exactly 100 ends the dialog; a larger value shows
    // 100 and leaves the dialog open.
    if (percent == kMaximumPosition) {
        EndProgress();
    }
}

void CProgressDlg::SetPosition(int percent) {
    m_position = std::clamp(percent, 0, kMaximumPosition);
    m_bar->setValue(m_position);
    // repaint draws at once, so the bar moves even while the caller's work holds up the event
    // loop.
    if (isVisible()) {
        m_bar->repaint();
    }
}

void CProgressDlg::EndProgress() {
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_waitCursor) {
        Ui().EndWaitCursor();
        m_waitCursor = false;
    }
    Withdraw();
    done(Accepted);
}

// Clears the pointer only when it still names this dialog, so a dialog published later is kept.
void CProgressDlg::Withdraw() {
    std::lock_guard lock(g_ProgressLock);
    if (g_pProgressDlg == this) {
        g_pProgressDlg = nullptr;
    }
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
    if (!IgnoreEscapeAndEnter(event)) {
        QDialog::keyPressEvent(event);
    }
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void CProgressDlg::PostPosition(int percent) {
    // Withdraw needs this lock and the destructor withdraws first, so while the lock is held the
    // dialog read here stays alive for the post.
    std::unique_lock lock(g_ProgressLock);
    CProgressDlg* dialog = g_pProgressDlg;
    if (!dialog) {
        return;
    }
    if (QThread::currentThread() != dialog->thread()) {
        PostMessage(dialog->m_hwnd, WM_PROGRESS_UPDATE, static_cast<WPARAM>(percent), 0);
        return;
    }
    // On the dialog's own thread the caller may be blocking the event loop with
    // its work: the bar moves at once instead of after the work.
    lock.unlock();
    dialog->ApplyPosition(percent);
}

BOOL CProgressThread::Start(UINT textId) {
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        return FALSE;
    }
    // With no duration and no auto advance, the bar moves only through PostPosition; the window
    // blocks the application's other windows and is deleted when closed.
    auto* dialog = new CProgressDlg(nullptr, textId, 0, FALSE);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->repaint();
    return TRUE;
}
