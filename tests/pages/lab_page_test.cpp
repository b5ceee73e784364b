// The Lamps and buzzer page: the switch-off speed follows the service brake test, the time units
// show their own parameters' units, its three bits of parameter 1000, and its printout.
#include "LABPage.h"
#include "LabelEditor.h"
#include "page_fixture.h"

#include <QTest>

namespace {

// Drives the Lamps and buzzer page through the page fixture. Each test sets database values, then
// opens or builds the page and clicks or types into controls by id. It then checks enabling,
// read-only state, labels, stored values or the printed report. The three boxes map onto bits of
// parameter 1000, and the switch-off controls follow the service brake box both after a click and
// after a reload.
constexpr int kServiceBrakeTest = 1374;
constexpr int kFlashingAtError = 1376;
constexpr int kSpeedSignalTest = 1377;
constexpr int kSwitchOffSpeed = 1862;

class LABPage : public PageTest {
  protected:
    static bool Enabled(CParamPage& page, int id) { return page.GetDlgItem(id)->isEnabled(); }
    // Checks the three switch-off controls together, and streams the id into each failure so that
    // a mismatch names the control.
    static void ExpectSwitchOffEnabled(CParamPage& page, bool enabled) {
        for (int id : {1861, kSwitchOffSpeed, 1589}) {
            EXPECT_EQ(Enabled(page, id), enabled) << id;
        }
    }
};

TEST_F(LABPage, TheSwitchOffSpeedIsEnabledWhileTheServiceBrakeTestIsOn) {
    // With 1000 at 0 the service brake box starts clear, so the switch-off controls start
    // disabled.
    SetDbValue(1000, 0);
    auto page = OpenPage<CLABPage>();
    ExpectSwitchOffEnabled(*page, false);
    Click(*page, kServiceBrakeTest);
    ExpectSwitchOffEnabled(*page, true);
    // The flashing box is a different bit and must leave the switch-off state as it is.
    Click(*page, kFlashingAtError);
    ExpectSwitchOffEnabled(*page, true);
    Click(*page, kServiceBrakeTest);
    ExpectSwitchOffEnabled(*page, false);

    // Bit 0x0020 is set behind the page, so ReloadValues re-reads 1000, checks the service brake
    // box and re-enables the switch-off controls without a click.
    SetDbValue(1000, 0x0020);
    EXPECT_TRUE(page->ReloadValues());
    ExpectSwitchOffEnabled(*page, true);
}

TEST_F(LABPage, ALockedServiceBrakeTestSpringsBackAndALockedSpeedIsReadOnly) {
    // Setting the subkey of keys 141 and 1006 to 9999 and reopening makes the click on the box
    // undo itself and turns the switch-off speed edit read-only, while edit 1336 stays editable.
    ReopenChanged("UPDATE Param_Description SET P_Subkey = 9999 WHERE P_Key IN (141, 1006);");
    SetDbValue(1000, 0);
    auto page = OpenPage<CLABPage>();
    Click(*page, kServiceBrakeTest);
    EXPECT_FALSE(Checked(*page, kServiceBrakeTest));
    ExpectSwitchOffEnabled(*page, false);
    EXPECT_TRUE(EditOf(*page, kSwitchOffSpeed)->isReadOnly());
    EXPECT_FALSE(EditOf(*page, 1336)->isReadOnly());
}

// Other pages' bits written since the load are kept; bits above bit 15 are dropped.
TEST_F(LABPage, StoresOnlyItsBitsOf1000AndOnlyWhenABoxChanged) {
    // 0x8040 shows the flashing and speed signal test boxes checked and the service brake box
    // clear, and a store with no click after ClearChanged must leave 1000 unmarked.
    SetDbValue(1000, 0x8040);
    auto page = OpenPage<CLABPage>();
    EXPECT_FALSE(Checked(*page, kServiceBrakeTest));
    EXPECT_TRUE(Checked(*page, kFlashingAtError));
    EXPECT_TRUE(Checked(*page, kSpeedSignalTest));
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(1000));

    // Trace: 0x18041 is written behind the page, and the two clicks set 0x0020 and clear 0x8000.
    // 0x0040 and 0x0001 stay, and 0x10000 is dropped, giving 0x0061.
    SetDbValue(1000, 0x18041);
    Click(*page, kServiceBrakeTest);
    Click(*page, kSpeedSignalTest);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0x0061);
    EXPECT_TRUE(Changed(1000));
    // Storing the bit field must leave the page's other parameters unmarked.
    for (int key : {6, 14, 15, 54, 55, 56, 57, 79, 80, 141}) {
        EXPECT_FALSE(Changed(key)) << key;
    }
}

// Each time label shows its own parameter's unit, and the label editor edits that unit's text.
TEST_F(LABPage, TimeLabelsShowAndEditTheirOwnUnit) {
    // Format 9 on key 55's number makes label 1581 show Degrees while 1580 keeps s, so a label
    // reading another parameter's unit fails here.
    ReopenChanged("UPDATE Val_Num SET Val_Format = 9 WHERE Val_Ref = "
                  "(SELECT P_DataRef FROM Param_Description WHERE P_Key = 55);");
    // Language edit mode lets a click on a label open the label editor.
    g_LanguageEditMode = TRUE;
    auto page = OpenPage<CLABPage>();
    page->show();
    EXPECT_EQ(LabelText(*page, 1580), "s");
    EXPECT_EQ(LabelText(*page, 1581), "Degrees");
    EXPECT_EQ(LabelText(*page, 1589), "km/h");
    QTest::mouseClick(page->GetDlgItem(1581), Qt::LeftButton, {}, QPoint(3, 3));
    auto* editor = page->findChild<QLineEdit*>(QString::number(kLabelEditorId));
    ASSERT_NE(editor, nullptr);
    editor->setText("Grad");
    // The commit writes text 12506 and refreshes 1581, while 1580 uses a different text and stays
    // s.
    page->CommitLabelEdit();
    EXPECT_EQ(TextOf(12506), "Grad");
    EXPECT_EQ(LabelText(*page, 1581), "Grad");
    EXPECT_EQ(LabelText(*page, 1580), "s");
}

// A page never shown prints the database, its flags read afresh.
TEST_F(LABPage, PrintsTheDatabaseWhenNotLoaded) {
    // With 0x8020 the report prints the service brake and speed signal tests enabled and flashing
    // disabled. The page is never opened, so AppendReport reads 1000 and every value from the
    // database.
    SetDbValue(1000, 0x8020);
    CLABPage page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    // Two 76-star lines frame the report at its start and at its end.
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    EXPECT_EQ(report, "\r\n\r\n" + starLines + "\r\n\t\t\tLamps and buzzer\r\n" +
                          "\r\nActivation time in case of error:  2.0 s"
                          "\r\nPeriod time warning angle:  1.0 s"
                          "\r\nPeriod time alarm angle:  0.5 s"
                          "\r\nCheck up time at startup:  1.0 s"
                          "\r\nPeriod time warning lamp:  1.0 s"
                          "\r\nCheck up time at startup:  2.0 s"
                          "\r\nHold on time of warning lamp:  3.0 s"
                          "\r\nHold on time of stop lamp:  2.0 s"
                          "\r\nCheck up time of stop lamp:  1.5 s"
                          "\r\nSwitch off over:  30 km/h"
                          "\r\nFlashing at error\t => Disabled"
                          "\r\nSpeed signal test:\t => Enabled"
                          "\r\nService brake test\t => Enabled"
                          "\r\n\r\n" +
                          starLines);
}

} // namespace
