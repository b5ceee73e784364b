// The page engine as every parameter page uses it, shown on the General II and Expert pages.
#include "ExpertPage.h"
#include "GeneralIIPage.h"
#include "page_fixture.h"

#include <QApplication>

namespace {

// Two lines of 76 stars open and close each page's printed section.
const std::string kStars(76, '*');
const std::string kStarLines = kStars + "\r\n" + kStars + "\r\n";

// Builds the General II printout expected from the loaded image; only the pulse count and the
// check box's state text vary between tests.
std::string GeneralIIReport(const std::string& pulses, const std::string& phase) {
    return "\r\n\r\n" + kStarLines + "\r\n\t\t\tGeneral II\r\n" +
           "\r\nAngle velocity below:  5 Degrees/s"
           "\r\nBending angle below:  3 Degrees"
           "\r\nSpeed over:  15 km/h"
           "\r\nTime of activation:  10.0 s"
           "\r\nBreak between two cycles:  60.0 s"
           "\r\nNumber of speed pulses:  " +
           pulses + "\r\nSpeed limit for detection of driving cycle:  5 km/h" +
           "\r\nRelate speed signal with high phase\t => " + phase + "\r\n\r\n" + kStarLines;
}

class PageEngine : public PageTest {};

// Activate builds the controls and tooltips, but values arrive only once the posted message is
// processed; until then the edits are empty and label 1309 shows its key in braces before its
// text.
TEST_F(PageEngine, TheLoadWaitsForThePostedMessageAfterTheControlsExist) {
    CGeneralIIPage page;
    EXPECT_FALSE(page.HasWindow());
    page.Activate();
    EXPECT_TRUE(page.IsTooltipCreated());
    EXPECT_FALSE(page.AreValuesLoaded());
    EXPECT_EQ(Text(page, 1602), "");
    EXPECT_EQ(page.GetDlgItem(1309)->property("text").toString(), "{46} Angle velocity below:");
    ProcessPosted();
    EXPECT_TRUE(page.AreValuesLoaded());
    EXPECT_EQ(Text(page, 1602), "2800");
}

TEST_F(PageEngine, TheLoadShowsValuesLabelsUnitsAndRanges) {
    // Each label and its edit carry the same range tooltip, and the range is written in the
    // value's decimals, as 600.0 next to the shown 10.0.
    auto page = OpenPage<CGeneralIIPage>();
    const struct {
        int edit;
        const char* value;
        int label;
        const char* labelText;
        int unit;
        const char* unitText;
        const char* range;
    } cases[] = {
        {1310, "5", 1309, "Angle velocity below:", 1318, "Degrees/s", "Range: (Minimum: 0  Maximum: 50)"},
        {1312, "3", 1311, "Bending angle below:", 1319, "Degrees", "Range: (Minimum: 0  Maximum: 30)"},
        {1314, "15", 1313, "Speed over:", 1322, "km/h", "Range: (Minimum: 0  Maximum: 100)"},
        {1316, "10.0", 1315, "Time of activation:", 1323, "s", "Range: (Minimum: 0.0  Maximum: 600.0)"},
        {1320, "60.0", 1317, "Break between two cycles:", 1321, "s", "Range: (Minimum: 0.0  Maximum: 600.0)"},
        {1604, "5", 1603, "Speed limit for detection of driving cycle:", 1679, "km/h",
         "Range: (Minimum: 0  Maximum: 50)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        EXPECT_EQ(Text(*page, c.edit), c.value);
        EXPECT_EQ(LabelText(*page, c.label), c.labelText);
        EXPECT_EQ(LabelText(*page, c.unit), c.unitText);
        EXPECT_EQ(page->GetDlgItem(c.label)->toolTip(), c.range);
        EXPECT_EQ(page->GetDlgItem(c.edit)->toolTip(), c.range);
    }
    EXPECT_EQ(page->GetDlgItem(1667)->property("text").toString(), "Relate speed signal with high phase");
    // A complete load shows no message box.
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

// Expert shows its ranges on labels (a curve's label joins both axes) and on edits.
TEST_F(PageEngine, ACurveHasOneRangePerAxis) {
    // Label 1795 belongs to a curve, so its tooltip joins the X and Y ranges with a line break;
    // 1539 holds text and gets no range tooltip.
    auto page = OpenPage<CExpertPage>();
    EXPECT_EQ(Text(*page, 1800), "10");
    EXPECT_EQ(Text(*page, 1803), "1.0");
    EXPECT_EQ(Text(*page, 1539), "MOR2.10");
    EXPECT_EQ(page->GetDlgItem(1795)->toolTip(),
              "Range: (Minimum: 0  Maximum: 100)\nRange: (Minimum: 0.0  Maximum: 10.0)");
    EXPECT_EQ(page->GetDlgItem(1802)->toolTip(), "Range: (Minimum: 0.0  Maximum: 10.0)");
    EXPECT_EQ(page->GetDlgItem(1539)->toolTip(), "");
    EXPECT_EQ(LabelText(*page, 1798), "km/h");
    EXPECT_EQ(LabelText(*page, 1799), "Degrees");
}

struct EntryCase {
    int edit;
    const char* text;
    bool accepted;
};

// Parameterised over an edit, a typed text and whether ValidateAll should accept it.
class PageRangeCheck : public PageTest, public ::testing::WithParamInterface<EntryCase> {};

// A refused value beeps, takes the focus back and selects its text; no message box.
TEST_P(PageRangeCheck, RefusesOnlyOutsideTheRange) {
    const EntryCase c = GetParam();
    auto page = OpenPage<CGeneralIIPage>();
    page->show();
    QApplication::setActiveWindow(page.get());
    // The focus starts on 1602, so a refusal of any other edit has to move the focus for the check
    // below to see it.
    EditOf(*page, 1602)->setFocus();
    Type(*page, c.edit, c.text);
    EXPECT_EQ(page->ValidateAll(), c.accepted);
    EXPECT_EQ(m_ui.Beeps(), c.accepted ? 0 : 1);
    EXPECT_TRUE(m_ui.MessageTexts().empty());
    if (!c.accepted) {
        EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, c.edit));
        EXPECT_EQ(EditOf(*page, c.edit)->selectedText(), c.text);
    }
}

// Limits are inclusive, so 100 and 600.0 pass while 101 and 600.1 do not; a minus sign, trailing
// letters and an empty text are refused, and 1602 refuses 0 because its minimum lies above it.
INSTANTIATE_TEST_SUITE_P(Entries, PageRangeCheck,
                         ::testing::Values(EntryCase{1314, "100", true}, EntryCase{1314, "101", false},
                                           EntryCase{1314, "0", true}, EntryCase{1316, "600.0", true},
                                           EntryCase{1316, "600.1", false}, EntryCase{1310, "-0.1", false},
                                           EntryCase{1310, "12a", false}, EntryCase{1310, "", false},
                                           EntryCase{1602, "0", false}));

TEST_F(PageEngine, LeavingARefusedEditTakesTheFocusBack) {
    auto page = OpenPage<CGeneralIIPage>();
    Type(*page, 1314, "500");
    // Moving the focus away runs the edit's own check, which beeps once and pulls the focus back
    // with the text selected.
    MoveFocus(*page, 1314, 1316);
    EXPECT_EQ(m_ui.Beeps(), 1);
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1314));
    EXPECT_EQ(EditOf(*page, 1314)->selectedText(), "500");
    // Deactivate fails while an edit holds a refused value, so the page cannot be left.
    EXPECT_FALSE(page->Deactivate());
}

// Expert's 1511 is checked only when the page is left or stored.
TEST_F(PageEngine, AnEditWithoutAFocusCheckIsCheckedOnlyByValidateAll) {
    // The focus leaving 1511 with 31 gives no beep; the refusal and its one beep come only from
    // ValidateAll.
    auto page = OpenPage<CExpertPage>();
    Type(*page, 1511, "31");
    MoveFocus(*page, 1511, 1532);
    EXPECT_EQ(m_ui.Beeps(), 0);
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(m_ui.Beeps(), 1);
}

// The sheet stores a page only once its ValidateAll passed; then the changed values are written.
TEST_F(PageEngine, StoreWritesOnlyChangedValuesOnceTheyPassTheChecks) {
    auto page = OpenPage<CGeneralIIPage>();
    // Trace: 60 in 1604 fails the check and blocks the store; after 50 it passes, key 3 takes
    // 3000, key 17 takes 50, and "05" equals the stored 5, so key 46 is not written.
    ClearChanged();
    Type(*page, 1602, "3000"); // changed
    Type(*page, 1604, "60");   // beyond 50
    Type(*page, 1310, "05");   // the same number
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, 1604, "50");
    ASSERT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(3), 3000);
    EXPECT_TRUE(Changed(3));
    EXPECT_EQ(DbValue(17), 50);
    EXPECT_TRUE(Changed(17));
    EXPECT_EQ(Text(*page, 1310), "5") << "a typed text of the stored number shows the stored text";
    for (int key : {46, 47, 48, 49, 50, 1000}) {
        EXPECT_FALSE(Changed(key)) << key;
    }
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(3)) << "a stored value is not written again";
}

// A database limit wider than the wire type: the range shows the wire's limit, and a value the packer
// cannot send is refused at the edit as one outside the limits is, for numbers (key 48, one byte) and
// curve points (142's Y axis, tenths in 16 bits).
TEST_F(PageEngine, AValueThePackerCannotSendIsRefusedAtTheEdit) {
    // Raising the database limits makes the wire type the tighter bound: one byte caps key 48 at
    // 255, and 16 bits of tenths cap 142's Y axis at 65535 / 10 = 6553.5.
    ReopenChanged("UPDATE Val_Num SET Val_Max = 1000 WHERE Val_Ref = "
                  "(SELECT P_DataRef FROM Param_Description WHERE P_Key = 48);"
                  "UPDATE Val_Kl SET Val_Max_Y = 10000 WHERE Val_Ref = "
                  "(SELECT P_DataRef FROM Param_Description WHERE P_Key = 142);");
    auto general = OpenPage<CGeneralIIPage>();
    auto expert = OpenPage<CExpertPage>();
    const struct {
        CParamPage* page;
        int edit;
        const char* text;
        bool accepted;
        const char* range;
    } cases[] = {
        {general.get(), 1314, "256", false, "Range: (Minimum: 0  Maximum: 255)"},
        {general.get(), 1314, "255", true, "Range: (Minimum: 0  Maximum: 255)"},
        {expert.get(), 1803, "6553.6", false, "Range: (Minimum: 0.0  Maximum: 6553.5)"},
        {expert.get(), 1803, "6553.5", true, "Range: (Minimum: 0.0  Maximum: 6553.5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.page->GetDlgItem(c.edit)->toolTip(), c.range);
        c.page->show();
        QApplication::setActiveWindow(c.page);
        // Beeps are counted from before each case, since all four cases share one fixture.
        const int beeps = m_ui.Beeps();
        Type(*c.page, c.edit, c.text);
        EXPECT_EQ(c.page->ValidateAll(), c.accepted);
        EXPECT_EQ(m_ui.Beeps() - beeps, c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(QApplication::focusWidget(), EditOf(*c.page, c.edit));
            EXPECT_EQ(EditOf(*c.page, c.edit)->selectedText(), c.text);
        }
        c.page->hide();
    }
    EXPECT_TRUE(m_ui.MessageTexts().empty());
    // Both stores write the largest accepted values, 255 and 6553.5, which replaced the refused
    // ones in the loop.
    ASSERT_TRUE(general->StoreValues());
    ASSERT_TRUE(expert->StoreValues());
    EXPECT_EQ(DbValue(48), 255);
    EXPECT_EQ(DbCurve(142).Val_Data_Dim2, "2.0;6553.5;");
}

// The store goes in the page's order and stops at the first failed write, without a message.
TEST_F(PageEngine, StoreStopsAtTheFirstFailedWrite) {
    auto page = OpenPage<CGeneralIIPage>();
    ReopenChanged(
        "DELETE FROM Val_Num WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = 47);");
    // Key 47 is gone, so the store writes 46, fails at 47 and never reaches 48, which keeps 15
    // although 16 was typed.
    Type(*page, 1310, "6");
    Type(*page, 1312, "4");
    Type(*page, 1314, "16");
    EXPECT_FALSE(page->StoreValues());
    EXPECT_EQ(DbValue(46), 6);
    EXPECT_EQ(DbValue(48), 15);
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

// Bits of the flag word that other pages own stay; the word is cut to 16 bits.
TEST_F(PageEngine, StoreChangesOnlyThePagesBitsOfAFlagWord) {
    auto page = OpenPage<CGeneralIIPage>();
    // Box 1667 owns bit 0x4000: from 0x10401 a click sets it and the store drops bit 16, giving
    // 0x4401; from 0xFFFF a click clears it, giving 0xBFFF.
    SetDbValue(1000, 0x10000 | 0x0401);
    Click(*page, 1667);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0x4401);
    SetDbValue(1000, 0xFFFF);
    Click(*page, 1667);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0xBFFF);
}

TEST_F(PageEngine, ACurveIsStoredWhenAPointDiffers) {
    auto page = OpenPage<CExpertPage>();
    ClearChanged();
    // "2.00" reads as the stored 2.0, so no point differs and the curve is not written.
    Type(*page, 1802, "2.00"); // the same point with another form
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(142));
    // Once the second Y point differs, the whole curve is written, both lists in their axis's
    // decimals.
    Type(*page, 1803, "0.5");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_TRUE(Changed(142));
    EXPECT_EQ(DbCurve(142).Val_Data_Dim1, "10;50;") << "the list is written in the axis's decimals";
    EXPECT_EQ(DbCurve(142).Val_Data_Dim2, "2.0;0.5;");
}

// Values with more decimals than shown: shown and printed rounded, kept as they are until typed; a
// typed text that rounds to the stored value then shows the stored value's text.
TEST_F(PageEngine, ValuesKeepWhatWasReadAndShowRounded) {
    // 12.34 and the points 0.48 and 4.49 have more decimals than their fields show, so the edits
    // show 12.3, 0.5 and 4.5.
    SetDbValue(49, 12.34);
    ASSERT_TRUE(g_ParamDatabase.SetCurve(142, "10;50;", "0.48;4.49;", FALSE));
    auto expert = OpenPage<CExpertPage>();
    auto general = OpenPage<CGeneralIIPage>();
    EXPECT_EQ(Text(*general, 1316), "12.3");
    EXPECT_EQ(Text(*expert, 1802), "0.5");
    EXPECT_EQ(Text(*expert, 1803), "4.5");
    std::string report;
    ASSERT_TRUE(expert->AppendReport(report));
    EXPECT_NE(report.find("0.5\t4.5"), std::string::npos) << report;
    ClearChanged();
    // An untouched value is not written back, so the stored extra decimals survive the store.
    EXPECT_TRUE(general->StoreValues());
    EXPECT_TRUE(expert->StoreValues());
    EXPECT_FALSE(Changed(49));
    EXPECT_FALSE(Changed(142));
    EXPECT_EQ(DbValue(49), 12.34);
    EXPECT_EQ(DbCurve(142).Val_Data_Dim2, "0.48;4.49;");

    // A typed value is stored in the field's decimals: 12.34 becomes 12.3 and 4.54 becomes 4.5,
    // while the untouched first point keeps 0.48.
    Type(*general, 1316, "12.34");
    Type(*expert, 1803, "4.54");
    EXPECT_TRUE(general->StoreValues());
    EXPECT_TRUE(expert->StoreValues());
    EXPECT_EQ(DbValue(49), 12.3);
    EXPECT_EQ(Text(*general, 1316), "12.3");
    EXPECT_EQ(DbCurve(142).Val_Data_Dim2, "0.48;4.5;");
    EXPECT_EQ(Text(*expert, 1803), "4.5");
    // 12.31 rounds to the stored 12.3, so the edit takes the stored value's text rather than the
    // typed one.
    Type(*general, 1316, "12.31");
    EXPECT_TRUE(general->StoreValues());
    EXPECT_EQ(Text(*general, 1316), "12.3") << "the stored value's text, not the typed one";
}

// An empty stored point is refused while it can be typed into, and passes once it is locked.
TEST_F(PageEngine, AnEmptyPointThatCannotBeTypedIntoIsNotChecked) {
    // The second Y item is empty, so edit 1803 shows nothing and ValidateAll refuses it while it
    // can be typed into.
    ASSERT_TRUE(g_ParamDatabase.SetCurve(142, "10;50;", "2.0;;", FALSE));
    auto page = OpenPage<CExpertPage>();
    EXPECT_EQ(Text(*page, 1803), "");
    EXPECT_FALSE(page->ValidateAll());
    // Ending the partial read and reloading makes the edit read-only, after which the empty point
    // passes the check and is not written.
    g_ParamDatabase.EndPartialRead();
    ASSERT_TRUE(page->ReloadValues());
    ASSERT_TRUE(EditOf(*page, 1803)->isReadOnly());
    EXPECT_TRUE(page->ValidateAll());
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(142));
}

TEST_F(PageEngine, ReloadShowsTheDatabasesValuesAgain) {
    auto page = OpenPage<CGeneralIIPage>();
    // The reload drops the typed 7 in 1604 and shows the database's values, and 0x4000 in key 1000
    // checks box 1667.
    Type(*page, 1604, "7");
    SetDbValue(3, 1234);
    SetDbValue(1000, 0x4000);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(Text(*page, 1602), "1234");
    EXPECT_EQ(Text(*page, 1604), "5");
    EXPECT_TRUE(Checked(*page, 1667));
    ClearChanged();
    // After the reload nothing differs from the database, so the store writes nothing.
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(1000));
}

TEST_F(PageEngine, AMissingParameterEndsTheLoadWithMessage10070) {
    // Key 47 is read after 46, so the load stops there with message 10070, keeps 46's value shown
    // and leaves the page not loaded.
    ReopenChanged(
        "DELETE FROM Val_Num WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = 47);");
    auto page = OpenPage<CGeneralIIPage>();
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{TextOf(10070)});
    EXPECT_FALSE(page->AreValuesLoaded());
    EXPECT_EQ(Text(*page, 1310), "5") << "what was read stays";
    Type(*page, 1314, "500");
    // With the load incomplete, 500 in 1314 still passes ValidateAll and the store still reports
    // success.
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
}

TEST_F(PageEngine, AMissingParameterEndsTheReloadWithMessage10070) {
    auto page = OpenPage<CGeneralIIPage>();
    ReopenChanged(
        "UPDATE Val_Num SET Val_Data = 99 WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE "
        "P_Key = 3); DELETE FROM Val_Num WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE "
        "P_Key = 47);");
    // The reload shows key 3's new 99 before it stops at the missing key 47.
    EXPECT_FALSE(page->ReloadValues());
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{TextOf(10070)});
    EXPECT_EQ(Text(*page, 1602), "99");
    std::string report;
    EXPECT_TRUE(page->AppendReport(report)) << "a loaded page prints its controls";
}

TEST_F(PageEngine, APrintoutShowsTheControls) {
    // The printout follows what the controls show, not the database: the typed 77777 and the
    // clicked 1667 appear in it.
    auto page = OpenPage<CGeneralIIPage>();
    std::string report = "before";
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_EQ(report, "before" + GeneralIIReport("2800", "Disabled"));
    Type(*page, 1602, "77777");
    Click(*page, 1667);
    report.clear();
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_EQ(report, GeneralIIReport("77777", "Enabled"));
}

// A page never opened: TRUE without touching the database, and a printout of the database's values.
TEST_F(PageEngine, APageNeverOpenedPrintsTheDatabase) {
    // A page never activated has no window, so its checks, store and reload return TRUE without
    // writes, and its report comes from the database: 1234 and bit 0x4000 as Enabled.
    CGeneralIIPage page;
    SetDbValue(3, 1234);
    SetDbValue(1000, 0x4000);
    ClearChanged();
    EXPECT_TRUE(page.ValidateAll());
    EXPECT_TRUE(page.StoreValues());
    EXPECT_TRUE(page.ReloadValues());
    EXPECT_FALSE(page.AreValuesLoaded());
    for (int key : {3, 17, 46, 47, 48, 49, 50, 1000}) {
        EXPECT_FALSE(Changed(key)) << key;
    }
    std::string report;
    CParamPageBase& base = page;
    // The report is taken through a base-class reference.
    EXPECT_TRUE(base.AppendReport(report));
    EXPECT_EQ(report, GeneralIIReport("1234", "Enabled"));
}

TEST_F(PageEngine, APrintoutWithAMissingParameterAppendsNothing) {
    CExpertPage page;
    // Key 142 is missing, so AppendReport returns FALSE, leaves the text untouched and shows
    // message 10070.
    ReopenChanged(
        "DELETE FROM Val_Kl WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = 142);");
    std::string report = "kept";
    EXPECT_FALSE(page.AppendReport(report));
    EXPECT_EQ(report, "kept");
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{TextOf(10070)});
}

TEST_F(PageEngine, TheBasesOwnOperations) {
    // A page that overrides nothing: its printout says it is not implemented, its reload fails and
    // its default hooks return TRUE and 0.
    class BarePage : public CParamPageBase {};
    BarePage bare;
    std::string report = "x";
    EXPECT_TRUE(bare.AppendReport(report));
    const std::string stars(46, '*');
    EXPECT_EQ(report, "x\r\n" + stars + "\r\n\t\t\t Not yet implemented!\r\n" + stars + "\r\n\r\n");
    EXPECT_FALSE(bare.ReloadValues());
    EXPECT_TRUE(bare.DefaultTrue(7));
    EXPECT_EQ(bare.DefaultZero(), 0);
    EXPECT_FALSE(bare.IsTooltipCreated());
    EXPECT_FALSE(bare.AreValuesLoaded());
}

// A box whose bit may not be edited springs back.
TEST_F(PageEngine, ABoxOfALockedBitSpringsBack) {
    // Without the description of key 1015, a click on 1667 is undone, the box stays unchecked and
    // the flag word is not written.
    ReopenChanged("DELETE FROM Param_Description WHERE P_Key = 1015;");
    auto page = OpenPage<CGeneralIIPage>();
    Click(*page, 1667);
    EXPECT_FALSE(Checked(*page, 1667));
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(1000));
}

TEST_F(PageEngine, EditsOfLockedParametersAreReadOnly) {
    // With key 83 missing, the Expert load stays incomplete.
    ReopenChanged("DELETE FROM Param_Description WHERE P_Key = 83;");
    auto page = OpenPage<CExpertPage>();
    EXPECT_FALSE(page->AreValuesLoaded()) << "83 cannot be read";
    // Giving key 142 a subkey of 9999 makes its four point edits read-only, while 1511 stays
    // editable.
    ReopenChanged("UPDATE Param_Description SET P_Subkey = 9999 WHERE P_Key = 142;");
    auto locked = OpenPage<CExpertPage>();
    for (int id : {1800, 1801, 1802, 1803}) {
        EXPECT_TRUE(EditOf(*locked, id)->isReadOnly()) << id;
    }
    EXPECT_FALSE(EditOf(*locked, 1511)->isReadOnly());
}

} // namespace
