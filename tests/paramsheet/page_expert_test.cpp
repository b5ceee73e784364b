// The Expert page: a string parameter, a curve whose points may fall, and bits of two flag words.
#include "ExpertPage.h"
#include "page_fixture.h"

namespace {

class ExpertPage : public PageTest {};

// Typing the text the page loaded leaves key 83 unmarked, so a store compares against the loaded
// text rather than writing every string. A new text marks 83 alone and none of the page's other
// keys listed below.
TEST_F(ExpertPage, TheVersionTextIsWrittenOnlyWhenItChanged) {
    auto page = OpenPage<CExpertPage>();
    ClearChanged();
    Type(*page, 1539, "MOR2.10");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(83));
    Type(*page, 1539, "MOR2.11");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbString(83), "MOR2.11");
    EXPECT_TRUE(Changed(83));
    for (int key : {7, 85, 86, 142, 143}) {
        EXPECT_FALSE(Changed(key)) << key;
    }
}

// Speed points 50 then 30 fall, yet ValidateAll passes. The store writes the typed speeds to the
// first list of curve 142 and still rewrites the untouched second list as 2.0;1.0;.
TEST_F(ExpertPage, FallingHysteresisPointsAreAccepted) {
    auto page = OpenPage<CExpertPage>();
    Type(*page, 1800, "50");
    Type(*page, 1801, "30");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(142).Val_Data_Dim1, "50;30;");
    EXPECT_EQ(DbCurve(142).Val_Data_Dim2, "2.0;1.0;") << "both lists are written";
}

// The three clicks add bit 0x0002 to word 1000 and bits 0x0001 and 0x0002 to word 1020. The bits
// already set, 0x8000 and 0x0001 of 1000 and 0x0010 of 1020, stay as they were.
TEST_F(ExpertPage, EachSwitchChangesOnlyItsOwnBit) {
    SetDbValue(1000, 0x8001);
    SetDbValue(1020, 0x0010);
    auto page = OpenPage<CExpertPage>();
    Click(*page, 1535);
    Click(*page, 1536);
    Click(*page, 1537);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0x8003);
    EXPECT_EQ(DbValue(1020), 0x0013);
}

// The page is built but never activated, so the report takes every value from the database,
// including the flag lines, which follow the words 1000 = 0x0002 and 1020 = 0x0001 set just
// before.
TEST_F(ExpertPage, APageNeverOpenedPrintsTheDatabasesValues) {
    CExpertPage page;
    SetDbValue(1000, 0x0002);
    SetDbValue(1020, 0x0001);
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    EXPECT_EQ(report, "\r\n\r\n" + starLines + "\r\n\t\t\tExpert\r\n" +
                          "\r\nMaximum speed to test outputs:  5 km/h"
                          "\r\nSubstitute value for bending angle:  0 Degrees"
                          "\r\nSubstitute value for steering angle:  0 Degrees"
                          "\r\nMOR software version:  MOR2.10\r\n"
                          "\r\nDetection of angle gradient"
                          "\r\n Angle hysteresis for detection of bending angle gradient:"
                          "\r\n\t\tSpeed:\t10\t50\tkm/h"
                          "\r\n\t\tAngle:\t2.0\t1.0\tDegrees\r\n"
                          "\r\nTime for forced sync. of bending angle reference:  60.0 s"
                          "\r\nInverting function lamp\t => Enabled"
                          "\r\nInverting pressure warning lamp\t => Disabled"
                          "\r\nActivate diagnosis\t => Enabled"
                          "\r\n\r\n\r\n" +
                          starLines);
}

// A reload shows values written behind the page's back and counts them as the page's own, so a
// store right after marks none of the keys.
TEST_F(ExpertPage, AfterAReadItShowsTheNewValuesAndStoresNothing) {
    auto page = OpenPage<CExpertPage>();
    ASSERT_TRUE(g_ParamDatabase.SetStringValue(83, "MOR3.00", FALSE));
    SetDbValue(85, -12);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(Text(*page, 1539), "MOR3.00");
    EXPECT_EQ(Text(*page, 1532), "-12");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    for (int key : {7, 83, 85, 86, 142, 143, 1000, 1020}) {
        EXPECT_FALSE(Changed(key)) << key;
    }
}

} // namespace
