// The Throttle reduction I page: the order of the curve points, the groups switched by two bits of
// 1000, and its printout.
#include "ThrottleRed1Page.h"
#include "page_fixture.h"

#include <QApplication>

namespace {

// The X points of curve 65 in curve order, which is not the order of the ids: 1422 is point 3 and
// 1426 is point 6. TypeRow fills point i from texts[i].
const std::vector<int> kGradientX{1358, 1359, 1422, 1360, 1361, 1426};

class ThrottleRed1 : public PageTest {
  protected:
    // Types texts[i] into ids[i], pair by pair; texts must hold at least as many entries as ids.
    static void TypeRow(CParamPage& page, const std::vector<int>& ids,
                        const std::vector<const char*>& texts) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Type(page, ids[i], texts[i]);
        }
    }
};

// Curve 65 rises strictly over its first three points and may stay level from point 3 on.
TEST_F(ThrottleRed1, TheVelocityPointsRiseStrictlyOnlyAtTheStart) {
    // Each case is one row of X points, plus the id that is expected to take the focus when
    // ValidateAll refuses that row.
    struct Case {
        std::vector<const char*> x;
        int refusedOn; // 0: accepted
    };
    // An equal or falling pair is refused on its earlier point. 20,20 at points 2 and 3 focuses
    // 1359, 10,10 at points 1 and 2 focuses 1358, and 50,45 at points 5 and 6 focuses 1361. 30,30
    // at points 3 and 4 passes, and so does 40,40,40 at points 4 to 6.
    const Case cases[] = {
        {{"10", "20", "30", "30", "40", "50"}, 0},    {{"10", "20", "30", "40", "40", "40"}, 0},
        {{"10", "20", "20", "30", "40", "50"}, 1359}, {{"10", "10", "20", "30", "40", "50"}, 1358},
        {{"10", "20", "30", "40", "50", "45"}, 1361},
    };
    // 0x0014 holds both group bits, 0x10 for the angle-velocity group and 0x04 for the
    // angle-difference group, so all six point edits are enabled.
    SetDbValue(1000, 0x0014);
    auto page = OpenPage<CThrottleRed1Page>();
    // The page is shown and made active so that QApplication::focusWidget reports where a refusal
    // leaves the focus.
    page->show();
    QApplication::setActiveWindow(page.get());
    for (const Case& c : cases) {
        TypeRow(*page, kGradientX, c.x);
        EXPECT_EQ(page->ValidateAll(), c.refusedOn == 0) << c.x[1] << " " << c.x[2];
        if (c.refusedOn != 0) {
            EXPECT_TRUE(QApplication::focusWidget() == EditOf(*page, c.refusedOn)) << c.refusedOn;
        }
    }
}

// Leaving two equal difference points, 1362 and 1363 both at 30, raises no beep. Only the explicit
// checks judge the pair.
TEST_F(ThrottleRed1, FallingDifferencePointsAreRefusedOnlyByValidateAll) {
    SetDbValue(1000, 0x0014);
    auto page = OpenPage<CThrottleRed1Page>();
    Type(*page, 1362, "30");
    Type(*page, 1363, "30");
    MoveFocus(*page, 1362, 1363);
    MoveFocus(*page, 1363, 1364);
    EXPECT_EQ(m_ui.Beeps(), 0);
    EXPECT_FALSE(page->CheckDifferenceX1());
    EXPECT_TRUE(page->CheckDifferenceX2()) << "the second point may equal the first";
    // With 101 typed in, the single move away from 1364 takes the beep count from 0 to 2.
    Type(*page, 1364, "101");
    MoveFocus(*page, 1364, 1425);
    EXPECT_EQ(m_ui.Beeps(), 2) << "a reduction out of range beeps when it is left";
}

// A cleared box disables its group; the group's edits are still checked and stored.
TEST_F(ThrottleRed1, EachBoxSwitchesItsGroupAndOnlyItsBit) {
    // 0x18010 has bit 0x10 set and bit 0x04 clear, so box 1394 starts checked and 1398 starts
    // cleared. Bit 0x10000 lies above the 16 bits that reach the store.
    SetDbValue(1000, 0x18010);
    auto page = OpenPage<CThrottleRed1Page>();
    EXPECT_TRUE(Checked(*page, 1394));
    EXPECT_FALSE(Checked(*page, 1398));
    EXPECT_TRUE(page->GetDlgItem(1648)->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(1400)->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(1647)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(1399)->isEnabled()) << "the group box stays enabled";
    // Each click toggles one box. 1394's group turns off, so point 1426 is disabled, and 1398's
    // group turns on, so difference point 1363 is enabled.
    Click(*page, 1394);
    Click(*page, 1398);
    EXPECT_FALSE(page->GetDlgItem(1426)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(1363)->isEnabled());
    // 1648 now sits in the disabled group, yet 101 there still makes ValidateAll fail.
    Type(*page, 1648, "101");
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, 1648, "7");
    // Clearing the change marks first lets Changed(65) and Changed(66) show that curves with
    // untouched points are not written.
    ClearChanged();
    // Worked value: 0x18010 loses 0x10 and becomes 0x18000, gains 0x04 and becomes 0x18004, and
    // keeps its low 16 bits, 0x8004.
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0x8004) << "bit 0x10 cleared, 0x04 set, cut to 16 bits";
    // The edit 1648 is stored as value 37.
    EXPECT_EQ(DbValue(37), 7);
    EXPECT_FALSE(Changed(65));
    EXPECT_FALSE(Changed(66));
}

// The boxes have no captions: in the language-generation mode a click is taken as in the other.
TEST_F(ThrottleRed1, ABoxWithoutCaptionIsTakenAlsoInTheLanguageMode) {
    SetDbValue(1000, 0);
    // The global flag is set before OpenPage, so the page loads in that mode.
    g_LanguageEditMode = TRUE;
    auto page = OpenPage<CThrottleRed1Page>();
    Click(*page, 1398);
    EXPECT_TRUE(Checked(*page, 1398));
    EXPECT_TRUE(page->GetDlgItem(1400)->isEnabled());
    EXPECT_EQ(page->GetDlgItem(1398)->property("text").toString(), "");
    Type(*page, 1400, "101");
    EXPECT_FALSE(page->ValidateAll()) << "the checks run also in the language-generation mode";
}

TEST_F(ThrottleRed1, TheLoadEndsAWaitCursorBegunElsewhere) {
    // One wait cursor is open before the page exists. Loading the page is expected to close it,
    // leaving depth 0.
    m_ui.BeginWaitCursor();
    auto page = OpenPage<CThrottleRed1Page>();
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(ThrottleRed1, ChangedPointsWriteTheWholeCurve) {
    auto page = OpenPage<CThrottleRed1Page>();
    ClearChanged();
    // 0 in 1423 and 015 in 1422 equal the stored 0 and 15, so the store that follows is expected
    // to write nothing.
    Type(*page, 1423, "0");
    Type(*page, 1422, "015");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(65)) << "the same numbers in another form";
    // 1346 is the sixth reduction point, and 80 becomes 90. The whole curve is written again, X
    // points included, as the expected strings show.
    Type(*page, 1346, "90");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(65).Val_Data_Dim1, "5;10;15;20;25;30;") << "written in the axis's decimals";
    EXPECT_EQ(DbCurve(65).Val_Data_Dim2, "0;10;20;40;60;90;");
    EXPECT_TRUE(Changed(65));
}

TEST_F(ThrottleRed1, APageNeverOpenedPrintsTheDatabasesValues) {
    // Only bit 0x10 is set, so the angle-velocity group prints Enabled and the angle-difference
    // group prints Disabled.
    SetDbValue(1000, 0x0010);
    CThrottleRed1Page page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + ReportStarLines() + "\r\n\t\t\tThrottle reduction I\r\n" +
                          "\r\nAngle velocity forward\t => Enabled"
                          "\r\nNo throttle reduction below:  5 km/h"
                          "\r\nReduction based on angle gradient:"
                          "\r\n\t\tVelocity:\t5\t10\t15\t20\t25\t30\tDegrees/s"
                          "\r\n\t\tReduction:\t0\t10\t20\t40\t60\t80\t%\r\n"
                          "\r\nAngle difference forward\t => Disabled"
                          "\r\nNo throttle reduction over:  60 km/h"
                          "\r\nReduction based on angle difference:"
                          "\r\n\t\tAngle difference:\t5\t30\tDegrees"
                          "\r\n\t\tGas reduction:\t0\t50\t%"
                          "\r\n\r\n\r\n\r\n" +
                          ReportStarLines());
}

} // namespace
