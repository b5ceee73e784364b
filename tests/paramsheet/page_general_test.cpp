// The General page: its load waits for a parameter set, it sets the joint type, its combo boxes
// and its pressure inputs.
#include "GeneralPage.h"
#include "page_fixture.h"

namespace {

class GeneralPage : public PageTest {
  protected:
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the helper emits it to run the page's handler as a user would.
    void Choose(CParamPage& page, int combo, const QString& text) {
        auto* box = qobject_cast<QComboBox*>(page.GetDlgItem(combo));
        ASSERT_NE(box, nullptr);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static bool Enabled(CParamPage& page, int id) { return page.GetDlgItem(id)->isEnabled(); }
};

// Without a parameter set the page stays unloaded: the edit is empty, the label keeps its first
// text, and validating and storing succeed with no message.
TEST_F(GeneralPage, LoadsOnlyOnceAParameterSetIsThere) {
    g_ParamDatabase.SetParametersRead(FALSE);
    auto page = OpenPage<CGeneralPage>();
    EXPECT_FALSE(page->AreValuesLoaded());
    EXPECT_EQ(Text(*page, 1403), "");
    EXPECT_EQ(LabelText(*page, 1303), "Type of articulation system:");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_TRUE(m_ui.MessageTexts().empty());

    g_ParamDatabase.SetParametersRead(TRUE);
    // ReloadValues returns at once, and the load runs only when the posted events are processed.
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_FALSE(page->AreValuesLoaded()) << "the reload posts the load";
    ProcessPosted();
    EXPECT_TRUE(page->AreValuesLoaded());
    EXPECT_EQ(Text(*page, 1403), "30");
    EXPECT_EQ(Selection(*page, 1307), "digital");
    EXPECT_EQ(Selection(*page, 1138), "async.");
    EXPECT_EQ(LabelText(*page, 1303), "Articulation system:");
    EXPECT_EQ(LabelText(*page, 1602), "bar");
}

// The load copies parameter 13 into g_JointType even for 5, which no model item names, leaving the
// combo box empty.
TEST_F(GeneralPage, TheLoadSetsTheJointTypeFromParameter13) {
    SetDbValue(13, 5);
    auto page = OpenPage<CGeneralPage>();
    EXPECT_EQ(g_JointType, 5);
    EXPECT_EQ(Selection(*page, 1304), "") << "no model is named for 5";
    SetDbValue(13, 2);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(g_JointType, 2);
    EXPECT_EQ(Selection(*page, 1304), "PLW12.8");
}

// The choice sets g_JointType at once, while parameter 13 keeps 0 until StoreValues. The store
// marks 13 and not 40, the key behind combo 1307.
TEST_F(GeneralPage, ChoosingAModelSetsTheJointTypeAtOnceAndParameter13WhenStored) {
    auto page = OpenPage<CGeneralPage>();
    Choose(*page, 1304, "PLWD3.1/7.4");
    EXPECT_EQ(g_JointType, 1);
    EXPECT_EQ(DbValue(13), 0);
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(13), 1);
    EXPECT_TRUE(Changed(13));
    EXPECT_FALSE(Changed(40));
}

// The DKV/DKR mode is a combo box that can be typed into: only its three texts are stored, and a
// text that is none shows what is stored again.
TEST_F(GeneralPage, OnlyTheThreeModeTextsAreStored) {
    auto page = OpenPage<CGeneralPage>();
    auto* mode = qobject_cast<QComboBox*>(page->GetDlgItem(1138));
    ClearChanged();
    // "sync" is none of the three texts, so nothing is marked and the box shows "async." again.
    // "async. high" is then stored as 2.
    mode->setEditText("sync");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(58));
    EXPECT_EQ(mode->currentText(), "async.") << "the stored value's item, also on the printout";
    mode->setEditText("async. high");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(58), 2);
    Choose(*page, 1307, "CAN");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(40), 4);
}

// The sensor and the switches exclude each other: each step clicks one box.
TEST_F(GeneralPage, PressureSensorAndSwitchesExcludeEachOther) {
    SetDbValue(1000, 0);
    auto page = OpenPage<CGeneralPage>();
    // Each row gives the box clicked and the enabled state expected afterwards for switch 1,
    // switch 2 and the sensor. The steps start from word 1000 = 0.
    const struct {
        int click;
        bool switch1, switch2, sensor;
    } steps[] = {
        {1331, true, true, false},  // switch 1 set: no sensor
        {1332, true, true, false},  // switch 2 set too
        {1331, true, true, false},  // switch 1 clear, switch 2 still set
        {1332, true, true, true},   // both clear
        {1333, false, false, true}, // sensor set: no switches
        {1333, true, true, true},
    };
    for (const auto& step : steps) {
        Click(*page, step.click);
        EXPECT_EQ(Enabled(*page, 1331), step.switch1) << step.click;
        EXPECT_EQ(Enabled(*page, 1332), step.switch2) << step.click;
        EXPECT_EQ(Enabled(*page, 1333), step.sensor) << step.click;
    }
}

TEST_F(GeneralPage, TheLoadAppliesThePressureRules) {
    // Bit 0x1000 of word 1000 checks the sensor on load, and the load then disables both switches.
    SetDbValue(1000, 0x1000);
    auto page = OpenPage<CGeneralPage>();
    EXPECT_TRUE(Checked(*page, 1333));
    EXPECT_FALSE(Enabled(*page, 1331));
    EXPECT_FALSE(Enabled(*page, 1332));
}

TEST_F(GeneralPage, StoresItsValuesAndItsBitsOf1000) {
    // Trace: 2.6 in 1360 is refused and 2.5 is accepted and stored in 53. The click on 1331 adds
    // bit 0x0400, so 0x8001 becomes 0x8401 with its bits kept.
    SetDbValue(1000, 0x8001);
    auto page = OpenPage<CGeneralPage>();
    ClearChanged();
    Type(*page, 1403, "40");
    Type(*page, 1360, "2.6"); // beyond 2.5
    Type(*page, 1362, "7");
    Click(*page, 1331);
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, 1360, "2.5");
    ASSERT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(41), 40);
    EXPECT_EQ(DbValue(53), 2.5);
    EXPECT_EQ(DbValue(140), 7);
    EXPECT_EQ(DbValue(1000), 0x8401);
}

TEST_F(GeneralPage, RangeChecksInItsOrder) {
    auto page = OpenPage<CGeneralPage>();
    // Both edits are out of range. ValidateAll stops at 1361, which comes first in the page's
    // order though it was typed second, selects its text and beeps once.
    Type(*page, 1363, "101");
    Type(*page, 1361, "101");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(EditOf(*page, 1361)->selectedText(), "101") << "1361 comes before 1363";
    EXPECT_EQ(m_ui.Beeps(), 1);
}

// The printout always shows the controls; its units are fixed texts.
TEST_F(GeneralPage, PrintsItsControls) {
    auto page = OpenPage<CGeneralPage>();
    std::string report;
    // Each report opens with two CRLFs and two lines of 76 stars, and closes with the same star
    // lines.
    EXPECT_TRUE(page->AppendReport(report));
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    EXPECT_EQ(report, "\r\n\r\n" + starLines + "\r\n\t\t\tGeneral I\r\n" +
                          "\r\nArticulation system:  TRM240/QD260"
                          "\r\nMode of throttle reduction:  digital"
                          "\r\nThrottle reduction step 1:  30 %"
                          "\r\nThrottle reduction step 2:  60 %"
                          "\r\nNominal pressure in error mode:  50 %"
                          "\r\nSubstiude value for EGAS:   50 %"
                          "\r\nPressure difference for activation of the pressure ramp:  10 %"
                          "\r\nFactor for specifying maximum pressure (100 bar = 1.0):  1.0"
                          "\r\nMinimal pressure for diagnosis:  5 bar"
                          "\r\nDKV / DKR mode:  async."
                          "\r\nPressure switch 1\t => Disabled"
                          "\r\nPressure switch 2\t => Disabled"
                          "\r\nPressure sensor\t => Enabled"
                          "\r\n\r\n" +
                          starLines);
}

TEST_F(GeneralPage, APageWithoutControlsPrintsNothing) {
    // A page never opened has no controls to print from, so it returns false and leaves the report
    // unchanged.
    CGeneralPage page;
    std::string report = "kept";
    EXPECT_FALSE(page.AppendReport(report));
    EXPECT_EQ(report, "kept");
}

TEST_F(GeneralPage, LockedParametersAreReadOnlyOrDisabled) {
    // Giving keys 11, 41 and 58 the parent block 9999 locks them: the edit of 41 becomes read-only
    // and 1363 and the mode box 1138 are disabled. 1404 and the model box 1304 stay usable.
    ReopenChanged("UPDATE Param_Description SET P_Subkey = 9999 WHERE P_Key IN (11, 41, 58);");
    auto page = OpenPage<CGeneralPage>();
    EXPECT_TRUE(EditOf(*page, 1403)->isReadOnly());
    EXPECT_FALSE(Enabled(*page, 1363));
    EXPECT_FALSE(Enabled(*page, 1138));
    EXPECT_FALSE(EditOf(*page, 1404)->isReadOnly());
    EXPECT_TRUE(Enabled(*page, 1304));
}

} // namespace
