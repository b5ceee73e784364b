/*
 * Tests CProgressDlg and CProgressThread. A running dialog is published in g_pProgressDlg, and
 * PostPosition moves its bar (1728). Posts can come from the dialog's loop, from another thread,
 * or from a user-interface thread that is blocked by the work. A post of 100 ends the dialog: it
 * is accepted, the global is cleared and the wait cursor is released. Posts after that, or with no
 * dialog, are dropped. The tests also cover automatic advance, a Start from the wrong thread, and
 * centring on the owner.
 */
#include "DialogTestSupport.h"
#include "ProgressDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <thread>

namespace {

// The label 1727 shows the text loaded for this identifier.
constexpr UINT kLoadingText = 10078;
constexpr UINT kTransferText = 10640;

class ProgressTest : public DialogTest {};

// Reads the bar widget itself rather than Position(), so the test checks what is on screen.
int BarOf(QWidget* dialog) {
    return Find<QProgressBar>(dialog, 1728)->value();
}

TEST_F(ProgressTest, PostedPositionsMoveTheBarBackAndForthAndHundredEndsTheDialog) {
    CProgressDlg dialog(nullptr, kLoadingText, 2500, FALSE);
    std::vector<int> seen;
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(g_pProgressDlg, &dialog);
        EXPECT_EQ(Find<QLabel>(&dialog, 1727)->text().toStdString(), g_pTextServer->LoadText(kLoadingText));
        // The bar follows each post at once and may move backwards: 30 after 50 is shown as 30.
        for (int percent : {10, 50, 30}) {
            CProgressDlg::PostPosition(percent);
            seen.push_back(BarOf(&dialog));
        }
        // Neither Esc nor close may end the window; only a post of 100 does.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible()) << "Esc and close leave the progress window open";
        CProgressDlg::PostPosition(100);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(seen, (std::vector<int>{10, 50, 30}));
    EXPECT_EQ(g_pProgressDlg, nullptr);
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    // After the end the dialog keeps 100, so this late 40 must change nothing.
    CProgressDlg::PostPosition(40);
    EXPECT_EQ(dialog.Position(), 100) << "a post after the end is dropped";
}

TEST_F(ProgressTest, PositionsPostedFromAnotherThreadArriveInTheDialogsLoop) {
    CProgressDlg dialog(nullptr, kLoadingText, 2500, FALSE);
    std::thread worker;
    // The zero-delay timer starts the worker inside exec(), so its posts arrive while the loop
    // runs. The 10-second timer ends a stuck dialog with kStillOpen, so a lost post fails the test
    // instead of hanging it.
    QTimer::singleShot(0, &dialog, [&worker] {
        worker = std::thread([] {
            CProgressDlg::PostPosition(60);
            CProgressDlg::PostPosition(100);
        });
    });
    QTimer::singleShot(10000, &dialog, [&dialog] { dialog.done(kStillOpen); });
    const int result = dialog.exec();
    // The worker is joined before it goes out of scope, because destroying a joinable std::thread
    // terminates the program.
    worker.join();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.Position(), 100);
}

TEST_F(ProgressTest, AutoAdvanceRunsToHundredAndEndsByItself) {
    // No positions are posted; with TRUE the dialog must reach 100 and accept by itself, and the
    // timer guards against a hang.
    CProgressDlg dialog(nullptr, kLoadingText, 20, TRUE);
    QTimer::singleShot(10000, &dialog, [&dialog] { dialog.done(kStillOpen); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Position(), 100);
    EXPECT_EQ(g_pProgressDlg, nullptr);
}

TEST_F(ProgressTest, StartShowsThePublishedDialogAndShortWorkStillClosesIt) {
    // Start returns with the dialog shown and not modal, and with one wait-cursor level taken
    // until the end.
    ASSERT_TRUE(CProgressThread::Start(kTransferText));
    CProgressDlg* dialog = g_pProgressDlg;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(m_ui.WaitCursorDepth(), 1);
    // The work blocks this thread: the bar moves without the event loop.
    CProgressDlg::PostPosition(10);
    EXPECT_EQ(BarOf(dialog), 10);
    CProgressDlg::PostPosition(100);
    EXPECT_EQ(g_pProgressDlg, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    // The QPointer turns null once the dialog is deleted. Delivering the deferred deletes shows
    // that closing scheduled the dialog for deletion.
    QPointer<CProgressDlg> guard(dialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the window is released once closed";
}

TEST_F(ProgressTest, StartOffTheUserInterfaceThreadRefusesAndPostsAreDropped) {
    // started begins as TRUE, so FALSE afterwards proves Start refused; the post of 50 from that
    // thread must find no dialog.
    BOOL started = TRUE;
    std::thread([&] {
        started = CProgressThread::Start(kTransferText);
        CProgressDlg::PostPosition(50);
    }).join();
    EXPECT_FALSE(started);
    EXPECT_EQ(g_pProgressDlg, nullptr);
}

// The window stands in the middle of its owner: the parent's window, the nearest shown window above
// a parent that does not show yet (a sheet reading before it opens), or the active window.
TEST_F(ProgressTest, OpensInTheMiddleOfItsOwner) {
    QWidget mainWindow;
    mainWindow.setGeometry(40, 60, 500, 400);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    QDialog sheet(&mainWindow);
    sheet.setGeometry(320, 90, 400, 420);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QDialog notShownYet(&mainWindow);
    const auto centre = [](const QWidget* window) { return window->frameGeometry().center(); };

    const struct {
        const char* owner;
        QWidget* parent;
        QWidget* expectedOwner;
    } cases[] = {{"shown parent", &sheet, &sheet}, {"parent not shown yet", &notShownYet, &mainWindow}};
    for (const auto& c : cases) {
        CProgressDlg dialog(c.parent, kLoadingText, 2500, FALSE);
        RunModal(dialog, [&] {
            // A distance of up to 1 allows for rounding when frame centres are compared.
            EXPECT_LE((centre(&dialog) - centre(c.expectedOwner)).manhattanLength(), 1) << c.owner;
            CProgressDlg::PostPosition(100);
        });
    }

    // Start has no parent, so the active window, set here to the sheet, is the one its dialog
    // centres on.
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(CProgressThread::Start(kTransferText));
    ASSERT_NE(g_pProgressDlg, nullptr);
    EXPECT_LE((centre(g_pProgressDlg) - centre(&sheet)).manhattanLength(), 1) << "the file work's window";
    // Ends the started dialog so that it does not outlive this test.
    CProgressDlg::PostPosition(100);
}

} // namespace
