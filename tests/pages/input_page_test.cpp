// The Inputs page: ranges with a blank before the parenthesis, a check order that is not the
// order on screen, the reverse-input bit, and its printout.
#include "InputPage.h"
#include "LabelEditor.h"
#include "page_fixture.h"

#include <QApplication>

namespace {

// A row of 76 stars; two such rows frame the printout.
const std::string kStars(76, '*');
const std::string kStarLines = kStars + "\r\n" + kStars + "\r\n";

// Fixture for the Inputs page; it adds nothing to PageTest.
class InputPage : public PageTest {};

TEST_F(InputPage, RangeTextsEndWithABlankExceptTheInterlockDelays) {
    auto page = OpenPage<CInputPage>();
    // These range texts have a blank before the closing parenthesis; the two interlock delay
    // edits, 1529 and 1530, do not.
    for (int control : {1385, 1547}) {
        EXPECT_EQ(page->GetDlgItem(control)->toolTip(), "Range: (Minimum: 0  Maximum: 30 )") << control;
    }
    EXPECT_EQ(page->GetDlgItem(1388)->toolTip(), "Range: (Minimum: 0.0  Maximum: 600.0 )");
    for (int control : {1529, 1530}) {
        EXPECT_EQ(page->GetDlgItem(control)->toolTip(), "Range: (Minimum: 0.0  Maximum: 600.0)") << control;
    }
    EXPECT_EQ(LabelText(*page, 1544), "%");
    EXPECT_EQ(page->GetDlgItem(1742)->property("title").toString(), "Emergency release");
}

// 36 (edit 1383) stands above 29 (edit 1380) but is checked after it.
TEST_F(InputPage, ValidateAllChecksTheEmergencyReleaseSpeedBeforeTheReductionSpeed) {
    // The page is shown and activated so focusWidget reports where each failed check puts the
    // focus.
    auto page = OpenPage<CInputPage>();
    page->show();
    QApplication::setActiveWindow(page.get());
    Type(*page, 1383, "101");
    // Both values are out of range. Edit 1380 is checked first and takes the focus; only once it
    // holds 30 does the check reach 1383.
    Type(*page, 1380, "31");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1380));
    Type(*page, 1380, "30");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1383));
    // CheckThrottleReductionSpeed fails while edit 1383 holds 101, and CheckEmergencyReleaseSpeed
    // passes. The beep count of 3 covers these failed checks.
    EXPECT_FALSE(page->CheckThrottleReductionSpeed());
    EXPECT_TRUE(page->CheckEmergencyReleaseSpeed());
    EXPECT_EQ(m_ui.Beeps(), 3);
}

TEST_F(InputPage, TheBoxChangesOnlyBitZero) {
    // 0x8100 has bit 0 clear, so the box is unchecked.
    SetDbValue(1000, 0x8100);
    auto page = OpenPage<CInputPage>();
    EXPECT_FALSE(Checked(*page, 1391));
    Click(*page, 1391);
    // The database changes after the click. The store must then write 0x0103: bits 1 and 8 from
    // the new 0x10102 with bit 0 set, and bit 16 not kept.
    SetDbValue(1000, 0x10102);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0x0103);
}

// The box answers also on a page whose load failed: it springs back when 1001 is locked, and in
// the language-generation mode it opens its caption's editor.
TEST_F(InputPage, TheBoxAnswersOnAPageThatIsNotLoaded) {
    // Deleting 1001's description locks the box's parameter, and deleting 84's value makes the
    // load fail.
    ReopenChanged(
        "DELETE FROM Param_Description WHERE P_Key = 1001;"
        "DELETE FROM Val_Num WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = 84);");
    auto page = OpenPage<CInputPage>();
    ASSERT_FALSE(page->AreValuesLoaded());
    Click(*page, 1391);
    EXPECT_FALSE(Checked(*page, 1391));
    // In the language-generation mode, a click on the shown page must open a label editor, found
    // by its object name.
    g_LanguageEditMode = TRUE;
    auto shown = OpenPage<CInputPage>();
    shown->show();
    Click(*shown, 1391);
    EXPECT_NE(shown->findChild<QLineEdit*>(QString::number(kLabelEditorId)), nullptr);
}

TEST_F(InputPage, APageNeverOpenedPrintsTheDatabasesValues) {
    // The value is set after construction but before the report, so the printout reads the
    // database at report time; bit 0 set prints "Enabled".
    CInputPage page;
    SetDbValue(1000, 0x0001);
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + kStarLines + "\r\n\t\t\tInputs\r\n" +
                          "\r\nReverse input high active\t => Enabled"
                          "\r\nMaximum speed to accept reverse gear:  10 km/h"
                          "\r\nSpeed limit for increasing throttle reduction:  20 km/h"
                          "\r\nMaximum speed for emergency release:  5 km/h"
                          "\r\nRelease forward for:  30.0 s"
                          "\r\nRelease backward for:  30.0 s"
                          "\r\nDelay to release interlock:  2.0 s"
                          "\r\nNominal pressure in emergency release:  30 %"
                          "\r\n\r\n" +
                          kStarLines);
}

} // namespace
