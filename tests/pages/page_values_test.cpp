// Values nobody touched keep what was read, on every kind of control; order rules wait for a typed
// value and never trap the user on a field that fails its own check.
#include "Angles1Page.h"
#include "Can1Page.h"
#include "ParamDatabase.h"
#include "PressureDiagnosisPage.h"
#include "UpDownControl.h"
#include "page_fixture.h"

namespace {

class PageValues : public PageTest {};

// Keys 24 and 25 (1680 > 1684) as a controller may hold them: equal.
TEST_F(PageValues, OrderRulesApplyOnceAFieldOfThePairWasTyped) {
    SetDbValue(24, 40);
    SetDbValue(25, 40);
    auto page = OpenPage<CAngles1Page>();
    EXPECT_TRUE(page->ValidateAll()) << "the controller's pair as it came";
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(24));
    EXPECT_FALSE(Changed(25));
    Type(*page, 1684, "40");
    EXPECT_TRUE(page->ValidateAll()) << "the same text is no change";
    Type(*page, 1684, "45");
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, 1684, "39");
    EXPECT_TRUE(page->ValidateAll());
}

// 1696 must stay between 1700 and 1692: with 1692 emptied only 1692 is refused (an empty field is no
// 0 for 1696's order), and typing it frees the page.
TEST_F(PageValues, AnOrderNeverRefusesBecauseTheOtherFieldFailsItsOwnCheck) {
    auto page = OpenPage<CAngles1Page>();
    const QString warning = Text(*page, 1692);
    Type(*page, 1692, "");
    EXPECT_TRUE(page->CheckAlarmAngleBackward());
    EXPECT_FALSE(page->CheckWarningAngleBackward());
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, 1692, warning);
    EXPECT_TRUE(page->ValidateAll());
}

// A CAN enable flag held as 2 shows checked and stays 2 until the box is clicked.
TEST_F(PageValues, ASwitchKeepsTheNumberTheControllerHoldsUntilClicked) {
    SetDbValue(4207, 2);
    auto page = OpenPage<CCan1Page>();
    EXPECT_TRUE(Checked(*page, 1761));
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(4207));
    EXPECT_EQ(DbValue(4207), 2);
    Click(*page, 1761);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4207), 0);
    Click(*page, 1761);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4207), 1);
}

TEST_F(PageValues, ALevelCountOutsideTheUpDownRangeIsShownAndKept) {
    SetDbValue(4100, 0);
    auto page = OpenPage<CPressureDiagnosisPage>();
    EXPECT_EQ(Text(*page, 1829), "0");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(4100));
    EXPECT_EQ(DbValue(4100), 0);
}

TEST_F(PageValues, TheLevelCountFollowsTheEditLockOfEveryRead) {
    auto page = OpenPage<CPressureDiagnosisPage>();
    auto* upDown = page->findChild<CUpDownControl*>(QString::number(1083));
    ASSERT_NE(upDown, nullptr);
    EXPECT_TRUE(upDown->isEnabled());
    g_ParamDatabase.EndPartialRead();
    EXPECT_TRUE(page->ReloadValues());
    EXPECT_FALSE(upDown->isEnabled()) << "a broken-off read locks 4100";
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(4100));
}

} // namespace
