// The Throttle reduction II page: two maps with rising angle points, the forward group switched by
// bit 0x08 of 1000, and the maps printed as grids.
#include "ThrottleRed2Page.h"
#include "page_fixture.h"

#include <QApplication>

namespace {

class ThrottleRed2 : public PageTest {};

TEST_F(ThrottleRed2, AnglePointsRiseStrictlyAndSpeedPointsMayFall) {
    // Bit 0x08 enables the forward group, so its edits take input.
    SetDbValue(1000, 0x0008);
    auto page = OpenPage<CThrottleRed2Page>();
    // Setting 1429 to 50 and 1432 to 5 leaves the page valid.
    Type(*page, 1429, "50");
    Type(*page, 1432, "5");
    EXPECT_TRUE(page->ValidateAll());
    Type(*page, 1430, "10");
    Type(*page, 1431, "20");
    Type(*page, 1434, "20");
    // With 1430 at 10 and 1431 at 20, leaving 1431 beeps once and keeps the focus there.
    // ValidateAll then refuses and focuses the same edit.
    MoveFocus(*page, 1431, 1434);
    EXPECT_EQ(m_ui.Beeps(), 1) << "angle point 2 is checked when it is left";
    EXPECT_TRUE(QApplication::focusWidget() == EditOf(*page, 1431));
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_TRUE(QApplication::focusWidget() == EditOf(*page, 1431));
    // With 1430 and 1431 both at 10, the refusal focuses 1430, the earlier point of the equal
    // pair.
    Type(*page, 1431, "10");
    Type(*page, 1434, "30");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_TRUE(QApplication::focusWidget() == EditOf(*page, 1430));
    Type(*page, 1431, "20");
    // 1443 at 10 fails CheckBackwardAngle1 but passes CheckBackwardAngle2. The two checks treat
    // the same points differently.
    Type(*page, 1443, "10");
    EXPECT_FALSE(page->CheckBackwardAngle1());
    EXPECT_TRUE(page->CheckBackwardAngle2()) << "its own test lets the second point equal the first";
}

// The cells are stored row by row: row 2, column 1 is item 3 of the Z list.
TEST_F(ThrottleRed2, AChangedCellWritesTheWholeMap) {
    auto page = OpenPage<CThrottleRed2Page>();
    ClearChanged();
    // A store without edits leaves map 63 unchanged.
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(63));
    // 1344 is the first cell of the second row, which is 0-based item 3 of the Z list. Its 20
    // becomes 25, and X, Y and all six Z values are written again.
    Type(*page, 1344, "25");
    EXPECT_TRUE(page->StoreValues());
    const CurveRec map = DbCurve(63);
    EXPECT_EQ(map.Val_Data_Dim1, "10;30;50;");
    EXPECT_EQ(map.Val_Data_Dim2, "10;50;");
    EXPECT_EQ(map.Val_Data_Dim3, "10;30;50;25;40;60;");
    EXPECT_TRUE(Changed(63));
    // Map 64 keeps its Z list, which reads the backward grid row by row: 20 50, then 30 60.
    EXPECT_EQ(DbCurve(64).Val_Data_Dim3, "20;50;30;60;");
}

TEST_F(ThrottleRed2, TheBoxSwitchesOnlyTheForwardGroup) {
    SetDbValue(1000, 0x0008);
    auto page = OpenPage<CThrottleRed2Page>();
    // Clicking 1436 clears the forward box.
    Click(*page, 1436);
    for (int id : {1427, 1430, 1429, 1361, 1649, 1653}) {
        EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    for (int id : {1439, 1442, 1362, 1392}) {
        EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    Type(*page, 1427, "101");
    EXPECT_FALSE(page->ValidateAll()) << "a disabled edit is still checked";
    Type(*page, 1427, "10");
    // The word is changed in the database after the load. Clearing only 0x08 from 0x0108 gives
    // 0x0100, so bit 0x100 set behind the page survives.
    SetDbValue(1000, 0x0108);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0x0100) << "only bit 0x08 changes, the word read afresh";
}

// The grid of a loaded page has a tab after the last cell; that of a page never opened does not.
TEST_F(ThrottleRed2, TheMapsArePrintedAsGrids) {
    SetDbValue(1000, 0x0008);
    // The closing lines of the report, shared by both expected strings.
    const std::string closing = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + ReportStarLines();
    // Builds the expected report. Each grid row starts with its speed, then the map's cells, and
    // lastCell follows the last cell of each map's final row.
    const auto expected = [&](const char* lastCell) {
        return "\r\n\r\n" + ReportStarLines() + "\r\n\t\t\tThrottle reduction II\r\n" +
               "\r\nThrottle reduction component of angle forward\t => Enabled"
               "\r\nStart of function at speed:  10 km/h\r\n"
               "\r\nThrottle reduction forward:"
               "\r\n\t\t\t10\t30\t50\tAngle [deg.]"
               "\r\n\t\t10\t10\t30\t50\tReduction [%]"
               "\r\n\t\t50\t20\t40\t60" +
               lastCell +
               "\r\n\tSpeed [km/h]"
               "\r\n\r\n\r\n\r\nThrottle reduction component of angle backward"
               "\r\nStart of function at speed:  5 km/h\r\n"
               "\r\nThrottle reduction backward:"
               "\r\n\t\t\t10\t40\tAngle [deg.]"
               "\r\n\t\t5\t20\t50\tReduction [%]"
               "\r\n\t\t30\t30\t60" +
               lastCell + "\r\n\tSpeed [km/h]" + closing;
    };
    CThrottleRed2Page never;
    std::string report;
    EXPECT_TRUE(never.AppendReport(report));
    EXPECT_EQ(report, expected(""));
    auto page = OpenPage<CThrottleRed2Page>();
    report.clear();
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_EQ(report, expected("\t"));
}

} // namespace
