// The Pulse function page: one box (bit 0x08 of 1020) switches the whole page; the printout lists
// the values in the order of the dialog.
#include "PulsePage.h"
#include "page_fixture.h"

namespace {

const int kEdits[] = {1845, 1839, 1854, 1857, 1833, 1848, 1836, 1861, 1852, 1842};

class Pulse : public PageTest {};

// With the box off every control but the box is disabled; the values are still checked and stored.
TEST_F(Pulse, TheBoxSwitchesThePageAndOnlyBit0x08) {
    SetDbValue(1020, 0x10);
    auto page = OpenPage<CPulsePage>();
    EXPECT_FALSE(Checked(*page, 1830));
    for (int id : {1831, 1859, 1860, 1832, 1833, 1834, 1857, 1858}) {
        EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(page->GetDlgItem(1830)->isEnabled());
    Type(*page, 1845, "10");
    EXPECT_FALSE(page->ValidateAll()) << "144 ends at 9.9";
    Type(*page, 1845, "9.9");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(144), 9.9);
    EXPECT_FALSE(Changed(1020));
    Click(*page, 1830);
    for (int id : kEdits) {
        EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    SetDbValue(1020, 0x12);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(1020), 0x1A);
}

TEST_F(Pulse, ABoxOfALockedBitSpringsBack) {
    ReopenChanged("DELETE FROM Param_Description WHERE P_Key = 1024;");
    SetDbValue(1020, 0);
    auto page = OpenPage<CPulsePage>();
    Click(*page, 1830);
    EXPECT_FALSE(Checked(*page, 1830));
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(1020));
}

// The read-only marking comes with the enabling, so a reload after a shorter read repeats it.
TEST_F(Pulse, AReloadLocksTheEditsOfParametersNoLongerEditable) {
    auto page = OpenPage<CPulsePage>();
    EXPECT_FALSE(EditOf(*page, 1833)->isReadOnly());
    g_ParamDatabase.EndPartialRead();
    EXPECT_TRUE(page->ReloadValues());
    for (int id : kEdits) {
        EXPECT_TRUE(EditOf(*page, id)->isReadOnly()) << id;
    }
}

TEST_F(Pulse, APageNeverOpenedPrintsTheValuesInTheOrderOfTheDialog) {
    CPulsePage page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + ReportStarLines() + "\r\n\t\t\tPulse function\r\n" +
                          "\r\nMin speed for pulse function:  10 km/h"
                          "\r\nMin. target pressure for activating pulse function:  30 bar"
                          "\r\nPause between  two pulse functions:  30.0 s"
                          "\r\nMin. gradient for activating pulse function:  10 Degrees/s"
                          "\r\nActivating time of pressure pulse:  0.5 s"
                          "\r\nDamping while active pulse function:  50 %"
                          "\r\nTime between pulses while error:  60.0 s"
                          "\r\nMinimum pressure after pressure pulse:  20 bar"
                          "\r\nCheck time after activating Halteventil:  2.0 s"
                          "\r\nFactor for calculating pressure while active Halteventil:  1.0   --"
                          "\r\n\r\n" +
                          ReportStarLines());
}

} // namespace
