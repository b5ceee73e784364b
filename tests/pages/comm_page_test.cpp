// The Communication page: the baud-rate list, hexadecimal identifiers and the throttle reduction
// over CAN.
#include "CommPage.h"
#include "IoPages.h"
#include "SheetPages.h"
#include "page_fixture.h"

#include <QComboBox>

namespace {

// Fixture for the Communication page tests; its only addition is a helper that collects a page's
// printout.
class CommPage : public PageTest {
  protected:
    // Appends the printout to an empty string and expects AppendReport to succeed. On failure the
    // test is marked failed, but the helper still returns whatever text was appended, so later
    // comparisons still run.
    static std::string Report(CParamPage& page) {
        std::string report;
        EXPECT_TRUE(page.AppendReport(report));
        return report;
    }
};

TEST_F(CommPage, TheBaudRateListShowsAndStoresTheSixRates) {
    // Each row gives the rate put into parameter 5, the item text the list shows after opening, an
    // item index to pick or -1, and the value parameter 5 must hold after the store. In the row
    // {250, "250 kBd", 5, 1000}, item 5 is the 1 MBd entry, so 1000 is written. In the row {50,
    // "50 kBd", 0, 10}, item 0 stores 10.
    const struct {
        double stored;
        const char* shown;
        int chosen; // item chosen before the store; -1: none
        double written;
    } cases[] = {
        {250, "250 kBd", -1, 250},
        {1000, "1 MBd", -1, 1000},
        {250, "250 kBd", 5, 1000},
        {50, "50 kBd", 0, 10},
        // A rate that is none of the six selects nothing, and nothing is written for it.
        {33, "", -1, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The rate goes into the database before the page opens, so the list selection comes from
        // the load.
        SetDbValue(5, c.stored);
        auto page = OpenPage<CCommPage>();
        EXPECT_EQ(Selection(*page, 1336), c.shown);
        if (c.chosen >= 0) {
            qobject_cast<QComboBox*>(page->GetDlgItem(1336))->setCurrentIndex(c.chosen);
        }
        // Marks are cleared just before the store, so Changed(5) reflects only this store. It must
        // be true exactly when the written value differs from the stored one: 250 to 250 leaves no
        // mark, 250 to 1000 leaves one.
        ClearChanged();
        EXPECT_TRUE(page->StoreValues());
        EXPECT_EQ(DbValue(5), c.written);
        EXPECT_EQ(Changed(5), c.written != c.stored);
    }
}

// A read that brings a rate without an item takes the earlier selection away: 20 kBd stays 20.
TEST_F(CommPage, ARateWithoutAnItemIsNotOverwrittenByTheEarlierSelection) {
    // The 250 item is selected first. After the reload brings 20, which has no item, the list
    // shows nothing and the store leaves 20 in place with no mark.
    SetDbValue(5, 250);
    auto page = OpenPage<CCommPage>();
    SetDbValue(5, 20);
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_EQ(Selection(*page, 1336), "");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(5), 20);
    EXPECT_FALSE(Changed(5));
}

// Edit 1340 stores into parameter 1121. "1A" and "0x1a" both give 26. "0x1FFFFFFF" is 536870911,
// the maximum shown in the tooltip. "20000000" is read as hexadecimal, one above that maximum, so
// it is refused. A bare prefix, empty text, non-hex digits and trailing text are refused too.
TEST_F(CommPage, IdentifiersAreHexadecimalWithOrWithoutPrefix) {
    auto page = OpenPage<CCommPage>();
    EXPECT_EQ(Text(*page, 1340), "0x18FF4F27");
    EXPECT_EQ(Text(*page, 1344), "0xC000027");
    const struct {
        const char* typed;
        double value;
        bool accepted;
    } cases[] = {
        {"1A", 26, true},       {"0x1a", 26, true}, {"0x", 0, false},
        {"", 0, false},         {"zz", 0, false},   {"0x1FFFFFFF", 536870911, true},
        {"20000000", 0, false}, {"1A z", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(*page, 1340, c.typed);
        EXPECT_EQ(page->CheckCan1Identifier(), c.accepted);
        // ValidateAll must give the same answer as CheckCan1Identifier for every typed text.
        EXPECT_EQ(page->ValidateAll(), c.accepted) << "the sheet stores the page only once it passes";
        // Only accepted text is stored. A refused text stays in the edit until the next row types
        // over it.
        if (c.accepted) {
            EXPECT_TRUE(page->StoreValues());
            EXPECT_EQ(DbValue(1121), c.value);
        }
    }
}

// Edits 1878 and 1879 are the x points and 1880 and 1881 the y points of curve 161. Two equal x
// points (50, 50) fail both internal checks, while both CAN checks still pass. Raising the second
// point to 60 lets the page validate and store "50;60;" against "100;0;".
TEST_F(CommPage, TheInternalReductionPointsMustRiseStrictly) {
    auto page = OpenPage<CCommPage>();
    Type(*page, 1878, "50");
    Type(*page, 1879, "50");
    Type(*page, 1880, "100");
    Type(*page, 1881, "0");
    EXPECT_FALSE(page->CheckInternalReduction1());
    EXPECT_FALSE(page->CheckInternalReduction2());
    EXPECT_TRUE(page->CheckCanReduction1());
    EXPECT_TRUE(page->CheckCanReduction2());
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, 1879, "60");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbCurve(161).Val_Data_Dim1, "50;60;");
    EXPECT_EQ(DbCurve(161).Val_Data_Dim2, "100;0;");
}

// The two baud-rate controls show the kBd unit in their range text; the identifier range shows no
// unit.
TEST_F(CommPage, TheBaudRateRangeCarriesItsUnit) {
    auto page = OpenPage<CCommPage>();
    EXPECT_EQ(page->GetDlgItem(1336)->toolTip(), "Range: (Minimum: 10kBd  Maximum: 1000kBd)");
    EXPECT_EQ(page->GetDlgItem(1335)->toolTip(), "Range: (Minimum: 10kBd  Maximum: 1000kBd)");
    EXPECT_EQ(page->GetDlgItem(1340)->toolTip(), "Range: (Minimum: 0  Maximum: 536870911)");
    EXPECT_EQ(LabelText(*page, 1580), "ms");
    EXPECT_EQ(LabelText(*page, 1877), "%");
}

TEST_F(CommPage, ThePrintoutShowsTheRateAndIdentifiersAsThePageDoes) {
    // The printout is framed by two rows of 76 stars before and after. The title is tab-indented,
    // and each value takes its own line.
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    const std::string expected = "\r\n\r\n" + starLines + "\r\n\t\t\tCommunication\r\n" +
                                 "\r\nCAN baudrate:  250 kBd"
                                 "\r\nIdentifier MOR message:  0x18FF4F27"
                                 "\r\nTime cycle MOR message:  100 ms"
                                 "\r\nIdentifier TSC1:  0xC000027"
                                 "\r\nTime cycle TSC1:  10 ms"
                                 "\r\nThrottle reduction over CAN: "
                                 "\r\n\t\tInternal reduction:  0\t100\t%"
                                 "\r\n\t\tCAN reduction:  0\t100\t%\r\n"
                                 "\r\nMOR address:  16"
                                 "\r\n\r\n" +
                                 starLines;
    // A page never opened prints the database values exactly as the opened page does. Once the
    // rate is 33, which has no item, the unopened page prints an empty rate.
    CCommPage unopened;
    EXPECT_EQ(Report(unopened), expected);
    auto page = OpenPage<CCommPage>();
    EXPECT_EQ(Report(*page), expected);
    SetDbValue(5, 33);
    EXPECT_NE(Report(unopened).find("\r\nCAN baudrate:  \r\n"), std::string::npos);
}

TEST_F(CommPage, IsTheSheetsPageOfItsTab) {
    // RegisterIoPages must install the Communication tab's factory before it is looked up; the
    // created page must be a CCommPage titled "Communication".
    RegisterIoPages();
    const PageFactory factory = GetPageFactory(SheetPage::Communication);
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<CParamPage> created(factory());
    EXPECT_NE(dynamic_cast<CCommPage*>(created.get()), nullptr);
    EXPECT_EQ(created->Title().toStdString(), "Communication");
}

} // namespace
