// The Damping I page: the rising X points of its curves, the focus-loss checks of the Y points, the
// enabling of its two groups and its printout.
#include "DampingGroups.h"
#include "SOD1Page.h"
#include "SODPagesFixture.h"

namespace {

class SOD1Page : public SODPageTest {};

// Each case opens a fresh page, types its points and expects ValidateAll to pass (0) or to stop at
// the given edit. The first case shows that 60 is accepted at 1460 while 61 is refused there. A
// second point equal to or below the first is refused at the first point, 1459, not at the edit
// that was typed.
TEST_F(SOD1Page, XPointsMustRiseStrictlyWithinTheirLimits) {
    const OrderCase cases[] = {
        {{{1459, "0"}, {1460, "60"}}, 0},
        {{{1460, "5"}}, 1459},  // equal to point 1: refused at point 1
        {{{1460, "3"}}, 1459},  // below point 1: refused at point 1
        {{{1460, "61"}}, 1460}, // above the X limit
        {{{1473, "10"}}, 1472},
        {{{1467, "5"}}, 1466},
        {{{1361, "101"}}, 1361},
        {{{1477, "2.01"}}, 1477},
    };
    for (const OrderCase& c : cases) {
        ExpectValidation<CSOD1Page>(c);
    }
}

// Typing 70 into X edit 1459 and leaving it gives no beep, so X points are left to the page's
// check. Leaving Y edit 1461 with 101 beeps once and keeps the focus on 1461.
TEST_F(SOD1Page, YPointsAreCheckedWhenLeftXPointsOnlyWithThePage) {
    auto page = OpenPage<CSOD1Page>();
    Type(*page, 1459, "70");
    MoveFocus(*page, 1459, 1461);
    EXPECT_EQ(m_ui.Beeps(), 0);
    Type(*page, 1461, "101");
    MoveFocus(*page, 1461, 1462);
    EXPECT_EQ(m_ui.Beeps(), 1);
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1461));
}

TEST_F(SOD1Page, ClearingBothBoxesOfAGroupDisablesItsCurvesOnly) {
    auto page = OpenPage<CSOD1Page>();
    // With only 1456 cleared, the first group's edits stay enabled; both boxes of a group must be
    // off.
    Click(*page, 1456);
    for (int id : {1458, 1459, 1462, 1474, 1657, 1659, 1658}) {
        EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    Click(*page, 1663);
    for (int id : {1458, 1463, 1459, 1460, 1461, 1462, 1472, 1473, 1474, 1475, 1657, 1659, 1658}) {
        EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    // The boxes themselves and the other group's edits are not switched off with the group.
    for (int id : {1457, 1456, 1663, 1465, 1468, 1466, 1477, 1660, 1661, 1662}) {
        EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    // Text typed into the disabled edit 1462 still reaches the Y points of curve 70 on store.
    Type(*page, 1462, "70");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(70).Val_Data_Dim2, "20;70;") << "a disabled group is still stored";
}

// Speed curves print no unit after their Y points.
TEST_F(SOD1Page, APageNeverOpenedPrintsTheDatabase) {
    // Only the flag word is set. The page is constructed but never loaded, so every value in the
    // printout comes from the database.
    SetDbValue(kDampingFlags, 0x0201);
    CSOD1Page page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    // Curve rows tab their points and end with the unit, while speed factor Y points print with
    // two decimals and no unit.
    EXPECT_EQ(report, "\r\n\r\n" + StarLines() + "\r\n\t\t\tDamping I\r\n" +
                          "\r\nDamping component of brake"
                          "\r\nService brake forward active\t => Disabled"
                          "\r\nService brake backward active\t => Enabled"
                          "\r\nBase function:"
                          "\r\n\t\t5\t40\tDegrees"
                          "\r\n\t\t20\t60\t%\r\n"
                          "\r\nSpeed factor:"
                          "\r\n\t\t10\t60\tkm/h"
                          "\r\n\t\t1.00\t0.80\r\n\r\n"
                          "\r\nDamping component od angle difference"
                          "\r\nAngle difference forward active\t => Enabled"
                          "\r\nAngle difference backward active\t => Disabled"
                          "\r\nBase function:"
                          "\r\n\t\t5\t30\tDegrees"
                          "\r\n\t\t0\t70\t%\r\n"
                          "\r\nSpeed factor:"
                          "\r\n\t\t10\t60\tkm/h"
                          "\r\n\t\t1.00\t0.70"
                          "\r\n\r\n\r\n\r\n" +
                          StarLines());
}

} // namespace
