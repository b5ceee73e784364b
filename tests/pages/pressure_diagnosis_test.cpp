// The Pressure diagnosis page: the grid columns follow the number of levels set with the up-down
// control, row tooltips against each edit's own limits, the minimal-pressure box (bit 0x10 of 1020)
// and the printout.
#include "PressureDiagnosisPage.h"
#include "UpDownControl.h"
#include "page_fixture.h"

#include <QTest>

namespace {

// Opens the Pressure diagnosis page and checks how the level count of 4100 enables the grid
// columns, with every column still checked and stored. The count changes only through the up-down
// control or the arrow keys. The tests also cover how a reload redoes enabling and read-only
// marking, and how box 1812 writes only bit 0x10 of 1020. The last ones check the wait cursor
// around a failing load, the language mode and the report. kLevel4 and kLevel5 list the controls
// enabled from four and from five levels.
const int kLevel4[] = {1657, 1366, 1367};
const int kLevel5[] = {1661, 1468, 1469};

class PressureDiagnosis : public PageTest {
  protected:
    // Finds the up-down control by its object name 1083.
    static CUpDownControl* UpDown(CParamPage& page) {
        return page.findChild<CUpDownControl*>(QString::number(1083));
    }
    static bool Enabled(CParamPage& page, int id) { return page.GetDlgItem(id)->isEnabled(); }
};

// With 3 levels columns 4 and 5 are disabled, yet checked with their own limits and stored.
TEST_F(PressureDiagnosis, ColumnsBeyondTheLevelsAreDisabledButCheckedAndStored) {
    // Lowering the maximum of key 4115 to 50 shows in the tooltip of 1468 and makes 60 fail there.
    ReopenChanged("UPDATE Val_Num SET Val_Max = 50 WHERE Val_Ref = "
                  "(SELECT P_DataRef FROM Param_Description WHERE P_Key = 4115);");
    auto page = OpenPage<CPressureDiagnosisPage>();
    // The demo count is 3, so the fourth and fifth columns start disabled.
    EXPECT_EQ(Text(*page, 1829), "3");
    for (int id : {1656, 1364, 1365}) {
        EXPECT_TRUE(Enabled(*page, id)) << id;
    }
    for (int id : {1657, 1366, 1367, 1661, 1468, 1469}) {
        EXPECT_FALSE(Enabled(*page, id)) << id;
    }
    EXPECT_EQ(page->GetDlgItem(1468)->toolTip(), "Range: (Minimum: 0  Maximum: 50)") << "the range of 4115";
    Type(*page, 1468, "60");
    EXPECT_FALSE(page->ValidateAll()) << "4115 ends at 50";
    Type(*page, 1468, "50");
    Type(*page, 1469, "4.5");
    EXPECT_TRUE(page->ValidateAll());
    // 1468 stores into 4115 and 1469 into 4116.
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4115), 50);
    EXPECT_EQ(DbValue(4116), 4.5);
}

TEST_F(PressureDiagnosis, TheUpDownControlEnablesColumnsWithinTheRangeOf4100) {
    auto page = OpenPage<CPressureDiagnosisPage>();
    // The count edit is read-only, so only the up-down control and the arrow keys change it.
    EXPECT_TRUE(EditOf(*page, 1829)->isReadOnly());
    UpDown(*page)->Step(1);
    EXPECT_EQ(Text(*page, 1829), "4");
    for (int id : kLevel4) {
        EXPECT_TRUE(Enabled(*page, id)) << id;
    }
    EXPECT_FALSE(Enabled(*page, 1661));
    page->show();
    EditOf(*page, 1829)->setFocus();
    // From 4, three Up presses stop at 5.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(EditOf(*page, 1829), Qt::Key_Up);
    }
    EXPECT_EQ(Text(*page, 1829), "5") << "the maximum of 4100";
    for (int id : kLevel5) {
        EXPECT_TRUE(Enabled(*page, id)) << id;
    }
    // Six Down presses from 5 stop at 1, which disables 1655, and 1 is then stored.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(EditOf(*page, 1829), Qt::Key_Down);
    }
    EXPECT_EQ(Text(*page, 1829), "1");
    EXPECT_FALSE(Enabled(*page, 1655));
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4100), 1);
}

// The grid has five levels: a wider range of 4100 still holds the count to 1..5.
TEST_F(PressureDiagnosis, TheLevelCountStaysWithinTheGridsFiveLevels) {
    // With 4100 widened to 0..9, six steps up from 3 stop at 5 and nine steps down stop at 1, not
    // 0.
    ReopenChanged("UPDATE Val_Num SET Val_Min = 0, Val_Max = 9 WHERE Val_Ref = "
                  "(SELECT P_DataRef FROM Param_Description WHERE P_Key = 4100);");
    auto page = OpenPage<CPressureDiagnosisPage>();
    for (int i = 0; i < 6; ++i) {
        UpDown(*page)->Step(1);
    }
    EXPECT_EQ(Text(*page, 1829), "5");
    for (int i = 0; i < 9; ++i) {
        UpDown(*page)->Step(-1);
    }
    EXPECT_EQ(Text(*page, 1829), "1");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4100), 1);
}

// 4100 held as 0, below the up-down range: a step starts from the count shown, on the first load and
// after a re-read, and no arrow moves the count against its direction.
TEST_F(PressureDiagnosis, AStepStartsFromTheCountShown) {
    // Down on a count of 0 leaves 0 instead of jumping up to the minimum, and Up then gives 1 with
    // only 1445's column enabled.
    SetDbValue(4100, 0);
    auto page = OpenPage<CPressureDiagnosisPage>();
    page->show();
    QLineEdit* levels = EditOf(*page, 1829);
    levels->setFocus();
    QTest::keyClick(levels, Qt::Key_Down);
    EXPECT_EQ(Text(*page, 1829), "0");
    QTest::keyClick(levels, Qt::Key_Up);
    EXPECT_EQ(Text(*page, 1829), "1");
    EXPECT_TRUE(Enabled(*page, 1445));
    EXPECT_FALSE(Enabled(*page, 1655));
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4100), 1);

    // The reload shows 0 again, so Step(-1) keeps 0 and Step(1) gives 1 rather than 2.
    SetDbValue(4100, 0);
    ASSERT_TRUE(page->ReloadValues());
    EXPECT_EQ(Text(*page, 1829), "0");
    UpDown(*page)->Step(-1);
    EXPECT_EQ(Text(*page, 1829), "0");
    UpDown(*page)->Step(1);
    EXPECT_EQ(Text(*page, 1829), "1");
}

// After a read the grid follows the new count; edits of parameters no longer editable turn read-only.
TEST_F(PressureDiagnosis, AReloadEnablesTheGridAgainAndLocksWhatMayNotBeEdited) {
    auto page = OpenPage<CPressureDiagnosisPage>();
    EXPECT_FALSE(EditOf(*page, 1445)->isReadOnly());
    SetDbValue(4100, 5);
    // ReloadValues after EndPartialRead reads count 5, so the fifth column is enabled but its
    // edits, like 1814, turn read-only.
    g_ParamDatabase.EndPartialRead();
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(Text(*page, 1829), "5");
    for (int id : kLevel5) {
        EXPECT_TRUE(Enabled(*page, id)) << id;
        EXPECT_TRUE(EditOf(*page, id)->isReadOnly()) << id;
    }
    EXPECT_TRUE(EditOf(*page, 1814)->isReadOnly());
}

TEST_F(PressureDiagnosis, TheBoxChangesOnlyBit0x10Of1020) {
    // 0x18 checks 1812 through bit 0x10, and storing before any click leaves 1020 unmarked.
    SetDbValue(1020, 0x18);
    auto page = OpenPage<CPressureDiagnosisPage>();
    EXPECT_TRUE(Checked(*page, 1812));
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(1020)) << "an unchanged box writes nothing";
    // Clearing the box disables the minimal-pressure controls but not the box itself.
    Click(*page, 1812);
    for (int id : {1813, 1814, 1815, 1822, 1824, 1811}) {
        EXPECT_FALSE(Enabled(*page, id)) << id;
    }
    EXPECT_TRUE(Enabled(*page, 1812));
    // Trace: 0x10018 written behind the page stores as 0x0008, because 0x10000 is dropped, the box
    // clears 0x10 and 0x08 is kept.
    SetDbValue(1020, 0x10018);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1020), 0x0008);
}

TEST_F(PressureDiagnosis, ABoxOfALockedBitSpringsBack) {
    // Without key 1025 the click undoes itself and 1814 stays disabled.
    ReopenChanged("DELETE FROM Param_Description WHERE P_Key = 1025;");
    SetDbValue(1020, 0);
    auto page = OpenPage<CPressureDiagnosisPage>();
    Click(*page, 1812);
    EXPECT_FALSE(Checked(*page, 1812));
    EXPECT_FALSE(Enabled(*page, 1814));
}

TEST_F(PressureDiagnosis, TheLoadShowsTheWaitCursorAndTakesItDownBeforeAMessage) {
    auto page = OpenPage<CPressureDiagnosisPage>();
    // A good load shows the wait cursor and removes it once.
    EXPECT_EQ(m_ui.Calls(), (std::vector<std::string>{"BeginWaitCursor", "EndWaitCursor"}));
    ReopenChanged("DELETE FROM Param_Description WHERE P_Key = 4110;");
    // With key 4110 gone the second load fails. Its calls start at index 2, and the cursor is
    // taken down before message 10070 appears.
    auto failed = OpenPage<CPressureDiagnosisPage>();
    EXPECT_FALSE(failed->AreValuesLoaded());
    const auto calls = m_ui.Calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[2], "BeginWaitCursor");
    EXPECT_EQ(calls[3], "EndWaitCursor");
    EXPECT_EQ(calls[4], "MessageBox: " + TextOf(10070));
}

TEST_F(PressureDiagnosis, TheLanguageModeValidatesNothing) {
    // In language edit mode, 999 in 1380 passes ValidateAll.
    g_LanguageEditMode = TRUE;
    auto page = OpenPage<CPressureDiagnosisPage>();
    ASSERT_TRUE(page->AreValuesLoaded());
    Type(*page, 1380, "999");
    EXPECT_TRUE(page->ValidateAll());
}

TEST_F(PressureDiagnosis, APageNeverOpenedPrintsEveryLevel) {
    // Bit 0x10 prints Minimal pressure as enabled, and all five levels are printed although the
    // count is 3.
    SetDbValue(1020, 0x10);
    CPressureDiagnosisPage page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + ReportStarLines() + "\r\n\t\t\tPressure diagnosis\r\n" +
                          "\r\nAmount of pressure levels  3"
                          "\r\nPressure difference for diagnosis:  20 bar\r\n"
                          "\r\nPressure part:\t40\t60\t80\t100\t120\tbar"
                          "\r\nBending angle gradient:\t5\t10\t15\t20\t25\tDegrees/s"
                          "\r\nDelay time:\t1.0\t1.5\t2.0\t2.5\t3.0\ts"
                          "\r\nMinimal pressure\t => Enabled"
                          "\r\nMin. speed for detect min. pressure:  20 km/h"
                          "\r\nTime observing min. pressure:  10.0 s"
                          "\r\nPressure target value for observing min. pressure:  30 bar"
                          "\r\nPressure value to be exceeded after act. function:  40 bar"
                          "\r\n\r\n\r\n\r\n" +
                          ReportStarLines());
}

} // namespace
