/*
 * Tests FrameTopLeftWithin, which finds the top-left a frame must move to so it lies inside an
 * area. It also tests how a CDialogBase dialog at the screen's bottom-right corner reacts when it
 * grows. A resize by the program moves the dialog back onto the screen. A resize reported by the
 * window system leaves it where it was.
 */
#include "DialogBase.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QRect frame;
    QPoint topLeft;
};

TEST(FrameTopLeftWithin, MovesTheFrameNoFurtherThanNeeded) {
    const QRect area(0, 0, 1024, 740);
    // "off right and bottom": 500 + 600 passes 1024, so x becomes 1024 − 600 = 424, and 300 + 500
    // passes 740, so y becomes 240. A frame larger than the area goes to the area's top-left.
    const Case cases[] = {
        {"inside", {100, 200, 600, 500}, {100, 200}},
        {"touching the far edges", {424, 240, 600, 500}, {424, 240}},
        {"off right and bottom", {500, 300, 600, 500}, {424, 240}},
        {"off left and top", {-30, -5, 600, 500}, {0, 0}},
        {"wider and higher than the area", {200, 100, 1100, 800}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameTopLeftWithin(c.frame, area), c.topLeft) << c.name;
        // Shifting both the frame and the area by (50, 20) must shift the result by the same
        // amount, so the area's own origin is respected.
        EXPECT_EQ(FrameTopLeftWithin(c.frame.translated(50, 20), area.translated(50, 20)),
                  c.topLeft + QPoint(50, 20))
            << c.name << " on a screen that does not start at 0, 0";
    }
}

class GrowingDialog : public CDialogBase {
  protected:
    // Needs no controls: returning true is enough to make a showable dialog.
    bool OnInitDialog() override { return true; }
};

// A dialog shown in the bottom right corner of the screen, then grown by 200 x 150.
class WindowOnScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dialog.resize(400, 300);
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
        m_screen = m_dialog.screen()->availableGeometry();
        const QRect frame = m_dialog.frameGeometry();
        // QRect's bottomRight is inclusive, hence the − 1, which puts the frame's last pixel on
        // the screen's last pixel.
        m_dialog.move(m_screen.bottomRight() - QPoint(frame.width() - 1, frame.height() - 1));
        ASSERT_EQ(m_dialog.frameGeometry().bottomRight(), m_screen.bottomRight());
    }

    GrowingDialog m_dialog;
    QRect m_screen;
};

TEST_F(WindowOnScreenTest, TheProgramsResizeMovesItBackOntoTheScreen) {
    m_dialog.resize(600, 450);
    QApplication::processEvents();
    EXPECT_EQ(m_dialog.size(), QSize(600, 450));
    EXPECT_EQ(m_dialog.frameGeometry().bottomRight(), m_screen.bottomRight());
}

TEST_F(WindowOnScreenTest, TheUsersResizeStaysWhereTheUserPutIt) {
    const QPoint before = m_dialog.pos();
    // Resizing the native window rather than the widget makes the change arrive as a window-system
    // report.
    m_dialog.windowHandle()->resize(600, 450); // as the window system reports a dragged edge
    // The native resize reaches the widget asynchronously, so the test waits for the new size
    // before it compares positions.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_dialog.size() == QSize(600, 450); }));
    EXPECT_EQ(m_dialog.pos(), before);
}

} // namespace
