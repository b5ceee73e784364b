// The Initialisation page: the two sensor curves, whose x points may fall and are checked only by
// ValidateAll, and the three scalars.
#include "InitPage.h"
#include "IoPages.h"
#include "SheetPages.h"
#include "page_fixture.h"

namespace {

// Fixture for the Initialisation page; it adds nothing to PageTest.
class InitPage : public PageTest {};

// Edit 1720 is curve 60's middle x point and 1499 curve 61's. Falling values such as 400, 300,
// 3700 pass ValidateAll and are written as typed.
TEST_F(InitPage, FallingXPointsAreAcceptedAndWritten) {
    auto page = OpenPage<CInitPage>();
    Type(*page, 1720, "300");
    Type(*page, 1499, "0.40");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(60).Val_Data_Dim1, "400;300;3700;");
    EXPECT_EQ(DbCurve(61).Val_Data_Dim1, "0.50;0.40;4.50;");
}

TEST_F(InitPage, OnlyACurveWithAChangedPointIsWritten) {
    auto page = OpenPage<CInitPage>();
    // -55 equals curve 60's stored -55.0 at one decimal, so that curve is not written. 44.0
    // replaces curve 61's last y point of 45.0, so only curve 61 is written and marked.
    Type(*page, 1722, "-55");
    Type(*page, 1507, "44.0");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(61).Val_Data_Dim2, "-45.0;0.0;44.0;");
    EXPECT_EQ(DbCurve(61).Val_Data_Dim1, "0.50;2.50;4.50;");
    EXPECT_TRUE(Changed(61));
    EXPECT_FALSE(Changed(60)) << "-55 is -55.0 at one decimal";
    EXPECT_EQ(DbCurve(60).Val_Data_Dim2, "-55.0;0.0;55.0;");
}

TEST_F(InitPage, XPointsAreCheckedOnlyWhenThePageIsValidated) {
    auto page = OpenPage<CInitPage>();
    // 5000 is above the 4095 x maximum, yet leaving the edit gives no beep.
    Type(*page, 1719, "5000");
    MoveFocus(*page, 1719, 1720);
    EXPECT_EQ(m_ui.Beeps(), 0);
    // 61 is above the 60.0 y maximum, so leaving this edit beeps once.
    Type(*page, 1722, "61");
    MoveFocus(*page, 1722, 1723);
    EXPECT_EQ(m_ui.Beeps(), 1) << "y points are checked when left";
    // With the y point valid again, ValidateAll fails on the x point left at 5000 and selects that
    // edit's text.
    Type(*page, 1722, "0.0");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_TRUE(EditOf(*page, 1719)->hasSelectedText());
}

TEST_F(InitPage, ValidateAllChecksTheThrottleReductionBeforeTheZeroPoint) {
    auto page = OpenPage<CInitPage>();
    // Both values are out of range. Edit 1402 is checked first, so only its text is selected.
    Type(*page, 1380, "5000");
    Type(*page, 1402, "101");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_TRUE(EditOf(*page, 1402)->hasSelectedText());
    EXPECT_FALSE(EditOf(*page, 1380)->hasSelectedText());
}

TEST_F(InitPage, TheCurveRowsShowTheirAxesUnitsAndRanges) {
    auto page = OpenPage<CInitPage>();
    EXPECT_EQ(LabelText(*page, 1597), "%");
    EXPECT_EQ(LabelText(*page, 1725), "");
    EXPECT_EQ(LabelText(*page, 1726), "Degrees");
    EXPECT_EQ(LabelText(*page, 1663), "Volts");
    EXPECT_EQ(LabelText(*page, 1664), "Degrees");
    // A curve edit's tooltip has two lines, the x range above the y range.
    EXPECT_EQ(page->GetDlgItem(1493)->toolTip(),
              "Range: (Minimum: 0.00  Maximum: 5.00)\nRange: (Minimum: -60.0  Maximum: 60.0)");
    EXPECT_EQ(page->GetDlgItem(1721)->toolTip(), "Range: (Minimum: 0  Maximum: 4095)");
}

TEST_F(InitPage, APageNeverOpenedPrintsTheDatabasesValues) {
    // The printout of an unopened page comes from the database. Each curve prints as an x row and
    // a y row, with the axis units where the page has them.
    CInitPage page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    EXPECT_EQ(report, "\r\n\r\n" + starLines + "\r\n\t\t\tInitialisation\r\n" +
                          "\r\nFactor steering / bending angle:  1.25"
                          "\r\nZeropoint for bending angle curve:  2048"
                          "\r\nThrottle reduction during initialisation:  50 %"
                          "\r\nBending angle curve:"
                          "\r\n\t\t400\t2048\t3700"
                          "\r\n\t\t-55.0\t0.0\t55.0\tDegrees\r\n"
                          "\r\nSteering angle curve:"
                          "\r\n\t\t0.50\t2.50\t4.50\tVolts"
                          "\r\n\t\t-45.0\t0.0\t45.0\tDegrees"
                          "\r\n\r\n\r\n\r\n" +
                          starLines);
}

TEST_F(InitPage, IsTheSheetsPageOfItsTab) {
    // RegisterIoPages must install the Initialisation tab's factory; the created page must be a
    // CInitPage with that title.
    RegisterIoPages();
    const PageFactory factory = GetPageFactory(SheetPage::Initialisation);
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<CParamPage> created(factory());
    EXPECT_NE(dynamic_cast<CInitPage*>(created.get()), nullptr);
    EXPECT_EQ(created->Title().toStdString(), "Initialisation");
}

} // namespace
