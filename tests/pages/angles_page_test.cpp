// The Angles page: order rules between the angle ranges, per-cent rows stored as a whole, and two
// flag parameters written from the page's boxes alone.
#include "Angles1Page.h"
#include "IoPages.h"
#include "SheetPages.h"
#include "page_fixture.h"

namespace {

// Adds a helper that finds which edit a refused check left selected.
class AnglesPage : public PageTest {
  protected:
    // The edit that a refused check left with its text selected; 0 when none.
    static int RefusedEdit(CParamPage& page, const std::vector<int>& edits) {
        // Edits are scanned in kEdits order, so if several hold a selection, the one listed first
        // is returned.
        for (int id : edits) {
            if (EditOf(page, id)->hasSelectedText()) {
                return id;
            }
        }
        return 0;
    }
};

// The edits RefusedEdit scans, in scan order.
const std::vector<int> kEdits{1680, 1684, 1692, 1696, 1700, 1344, 1345, 1347, 1348, 1349,
                              1350, 1683, 1687, 1695, 1699, 1703, 1707, 1691, 1346};

// Each case opens a fresh page on demo values. Equal angles are refused at the edit typed, but
// equal throttle shares pass. A share or collision value that breaks the order is refused at its
// neighbour: for example, 10 at 1345 is refused at 1344.
TEST_F(AnglesPage, ValidateAllRefusesTheFirstEditThatBreaksItsColumnsOrder) {
    const struct {
        const char* what;
        std::vector<std::pair<int, const char*>> typed;
        int refused; // 0: accepted
    } cases[] = {
        {"demo values", {}, 0},
        {"warning forward equal to alarm forward", {{1680, "10"}}, 1680},
        {"alarm backward equal to stop backward", {{1696, "10"}}, 1696},
        {"stop angle below its minimum", {{1700, "-1"}}, 1700},
        {"equal throttle shares", {{1345, "20"}, {1346, "20"}}, 0},
        {"alarm throttle below warning", {{1345, "10"}}, 1344},
        {"damping collision forward below alarm", {{1691, "50"}}, 1687},
        {"damping collision backward below stop", {{1707, "60"}}, 1703},
        {"throttle collision forward below alarm", {{1346, "30"}}, 1345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = OpenPage<CAngles1Page>();
        for (const auto& [edit, text] : c.typed) {
            Type(*page, edit, text);
        }
        // Beeps add up across the cases, so only the difference made by ValidateAll is compared.
        const int beeps = m_ui.Beeps();
        EXPECT_EQ(page->ValidateAll(), c.refused == 0);
        EXPECT_EQ(RefusedEdit(*page, kEdits), c.refused);
        EXPECT_EQ(m_ui.Beeps() - beeps, c.refused == 0 ? 0 : 1);
    }
}

// With 20, 15 and 15 the warning check passes, while the alarm and stop checks both fail because
// each sees the other's equal value.
TEST_F(AnglesPage, BothAnglesOfAnEqualPairAreRefused) {
    auto page = OpenPage<CAngles1Page>();
    Type(*page, 1692, "20");
    Type(*page, 1696, "15");
    Type(*page, 1700, "15");
    EXPECT_TRUE(page->CheckWarningAngleBackward());
    EXPECT_FALSE(page->CheckAlarmAngleBackward());
    EXPECT_FALSE(page->CheckStopAngleBackward());
}

// Leaving 1680 with 99 gives no beep, yet ValidateAll still refuses the page.
TEST_F(AnglesPage, LeavingAnEditChecksNothing) {
    auto page = OpenPage<CAngles1Page>();
    Type(*page, 1680, "99");
    MoveFocus(*page, 1680, 1684);
    EXPECT_EQ(m_ui.Beeps(), 0);
    EXPECT_FALSE(page->ValidateAll());
}

// The mode is set after typing, so ValidateAll passes with the same refused 99 and without a beep.
TEST_F(AnglesPage, TheLanguageGenerationModeValidatesNothing) {
    auto page = OpenPage<CAngles1Page>();
    Type(*page, 1680, "99");
    g_LanguageEditMode = TRUE;
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_EQ(m_ui.Beeps(), 0);
}

// A changed share writes its whole row, also the values another writer changed meanwhile.
TEST_F(AnglesPage, AChangedShareWritesItsWholeRow) {
    // The database values change after the load. Typing 45 at 1345 and storing writes 4002, sets
    // 4001 back to the page's 20 and sets 4060 to 100, while 4005 on an untouched row keeps 25.
    auto page = OpenPage<CAngles1Page>();
    SetDbValue(4001, 25);
    SetDbValue(4060, 90);
    SetDbValue(4005, 25);
    Type(*page, 1345, "45");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4001), 20);
    EXPECT_EQ(DbValue(4002), 45);
    EXPECT_EQ(DbValue(4060), 100);
    EXPECT_EQ(DbValue(4005), 25) << "an unchanged row is not written";
    EXPECT_EQ(DbValue(4010), 30);
}

// Bits 0x80 of 23 and 0xF0F4 of 82 have no box on the page: they keep their value.
TEST_F(AnglesPage, SupervisionAndBuzzerWordsKeepTheBitsThePageDoesNotShow) {
    // 23 and 82 are all ones before the load; 1000 is changed only afterwards.
    SetDbValue(23, 0xFF);
    SetDbValue(82, 0xFFFF);
    auto page = OpenPage<CAngles1Page>();
    SetDbValue(1000, 0x10C3);
    Click(*page, 1416);
    Click(*page, 1706);
    ClearChanged();
    // The two clicks clear one shown bit each: 0xFF becomes 0xFE and 0xFFFF becomes 0xF7FF, and
    // both keys are marked changed. 1000 is not written because its switches stayed as loaded.
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(23), 0xFE);
    EXPECT_EQ(DbValue(82), 0xF7FF);
    EXPECT_EQ(DbValue(1000), 0x10C3) << "the switches of 1000 did not change";
    EXPECT_TRUE(Changed(23));
    EXPECT_TRUE(Changed(82));
    EXPECT_FALSE(Changed(1000));
}

TEST_F(AnglesPage, TheSwitchesChangeOnlyTheirBitsOf1000) {
    auto page = OpenPage<CAngles1Page>();
    // The store starts from this 0x8001, not from the loaded 0x10C3. 1711 clears a bit that 0x8001
    // already lacks, so the only difference is the 0x0200 that 1714 adds.
    SetDbValue(1000, 0x8001);
    Click(*page, 1711); // was set by the demo value 0x10C3
    Click(*page, 1714);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1000), 0x8201);
}

// Range tooltips read "Range: (Minimum: x  Maximum: y)", with two spaces before Maximum.
TEST_F(AnglesPage, ItsLabelsAndRanges) {
    auto page = OpenPage<CAngles1Page>();
    EXPECT_EQ(LabelText(*page, 1693), "Degrees");
    EXPECT_EQ(LabelText(*page, 1419), "Damping\n[%]");
    EXPECT_EQ(page->GetDlgItem(1421)->property("text").toString(), "Collision angle forward");
    EXPECT_EQ(page->GetDlgItem(1706)->property("text").toString(), "Activate");
    EXPECT_EQ(page->GetDlgItem(1700)->toolTip(), "Range: (Minimum: 0  Maximum: 60)");
    EXPECT_EQ(page->GetDlgItem(1350)->toolTip(), "Range: (Minimum: 0  Maximum: 100)");
}

// The page is never loaded. 23 and 82 are set first, and every other line of the printout comes
// from the database, with its texts printed as stored.
TEST_F(AnglesPage, APageNeverOpenedPrintsTheDatabasesValues) {
    SetDbValue(23, 0x3F);
    SetDbValue(82, 0x30B);
    CAngles1Page page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    // Boxes print a tab and " => Enabled" or " => Disabled"; numbers follow their text after two
    // spaces, then their unit.
    EXPECT_EQ(report, "\r\n\r\n" + starLines + "\r\n\t\t\tAngles\r\n" +
                          "\r\nWarning angle forward\t => Enabled"
                          "\r\nWarnwinkel vor Anschlag vorwärts  15 Degrees"
                          "\r\nAktivierung des Warnsummers im Warnwinkelbereich vorwärts\t => Enabled"
                          "\r\nDruck im Warnwinkelbereich vorwärts  30 %"
                          "\r\nGasreduzierung vorwärts im Warnwinkelbereich  20 %\r\n"
                          "\r\nAlarm angle forward\t => Enabled"
                          "\r\nAlarmwinkel vor Anschlag vorwärts  10 Degrees"
                          "\r\nAktivierung des Warnsummers im Alarmwinkelbereich vorwärts\t => Enabled"
                          "\r\nDruck im Alarmwinkelbereich vorwärts  60 %"
                          "\r\nGasreduzierung vorwärts im Alarmwinkelbereich  40 %\r\n"
                          "\r\nCollision angle forward\t => Disabled"
                          "\r\nAktivierung des Warnsummers im Kollisionswinkelbereich vorwärts\t => Enabled"
                          "\r\nDruck im Kollisionswinkelbereich vorwärts  100 %"
                          "\r\nGasreduzierung vorwärts im Kollisionswinkelbereich  100 %\r\n"
                          "\r\nWarning angle backward\t => Enabled"
                          "\r\nWarnwinkel vor Anschlag rückwärts  20 Degrees"
                          "\r\nAktivierung des Warnsummers im Warnwinkelbereich rückwärts\t => Enabled"
                          "\r\nDruck im Warnwinkelbereich rückwärts  30 %"
                          "\r\nGasreduzierung rückwärts im Warnwinkelbereich  20 %\r\n"
                          "\r\nAlarm angle backward\t => Enabled"
                          "\r\nAlarmwinkel vor Anschlag rückwärts  15 Degrees"
                          "\r\nAktivierung des Warnsummers im Alarmwinkelbereich rückwärts\t => Enabled"
                          "\r\nDruck im Alarmwinkelbereich rückwärts  50 %"
                          "\r\nGasreduzierung rückwärts im Alarmwinkelbereich  40 %\r\n"
                          "\r\nStop angle backward\t => Enabled"
                          "\r\nHaltewinkel vor Anschlag rückwärts  10 Degrees"
                          "\r\nAktivierung des Warnsummers im Haltewinkelbereich rückwärts\t => Disabled"
                          "\r\nDruck im Haltewinkelbereich rückwärts  70 %"
                          "\r\nGasreduzierung rückwärts im Haltewinkelbereich  60 %\r\n"
                          "\r\nCollision angle backward\t => Enabled"
                          "\r\nAktivierung des Warnsummers im Kollisionswinkelbereich rückwärts\t => Disabled"
                          "\r\nDruck im Kollisionswinkelbereich rückwärts  100 %"
                          "\r\nGasreduzierung rückwärts im Kollisionswinkelbereich  100 %\r\n"
                          "\r\nSteering angle used\t => Enabled"
                          "\r\nBending angle via synchron interface\t => Disabled"
                          "\r\n\r\n" +
                          starLines);
}

TEST_F(AnglesPage, IsTheSheetsPageOfItsTab) {
    // Registration runs before the lookup so that a factory for the Angles tab can be found.
    RegisterIoPages();
    const PageFactory factory = GetPageFactory(SheetPage::Angles);
    ASSERT_NE(factory, nullptr);
    // The factory returns a new page that unique_ptr now owns; it must be a CAngles1Page titled
    // Angles.
    std::unique_ptr<CParamPage> created(factory());
    EXPECT_NE(dynamic_cast<CAngles1Page*>(created.get()), nullptr);
    EXPECT_EQ(created->Title().toStdString(), "Angles");
}

} // namespace
