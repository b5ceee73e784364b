// The Damping III page: its speed function boxes before and after the load, and its printout.
#include "DampingGroups.h"
#include "LabelEditor.h"
#include "SOD3Page.h"
#include "SODPagesFixture.h"

namespace {

class SOD3Page : public SODPageTest {};

// The edits and labels that either speed function box enables; 1503 and 1773 stay enabled when
// both boxes are off.
const int kBaseFunction[] = {1505, 1506, 1507, 1508, 1509, 1659, 1660};

// The page is only activated, not loaded. After posted events run, two clicks on 1504 leave it
// checked and 1510 unchecked. The base function stays enabled, and a store leaves the flag word
// unchanged.
TEST_F(SOD3Page, ABoxClickedBeforeTheLoadChangesNothingButTheBox) {
    SetDbValue(kDampingFlags, 0x0008);
    CSOD3Page page;
    page.Activate();
    Click(page, 1504);
    Click(page, 1504);
    EXPECT_TRUE(page.GetDlgItem(1506)->isEnabled());
    ProcessPosted();
    EXPECT_TRUE(Checked(page, 1504));
    EXPECT_FALSE(Checked(page, 1510));
    // Cleared here so that Changed reports only what this store writes.
    ClearChanged();
    EXPECT_TRUE(page.StoreValues());
    EXPECT_FALSE(Changed(kDampingFlags));
}

TEST_F(SOD3Page, EitherSpeedFunctionBoxEnablesTheBaseFunction) {
    SetDbValue(kDampingFlags, 0x0008);
    auto page = OpenPage<CSOD3Page>();
    Click(*page, 1504);
    for (int id : kBaseFunction) {
        EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(page->GetDlgItem(1503)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(1773)->isEnabled());
    // Checking 1510 alone enables every base function item again; storing then turns flags 0x0008
    // into 0x0800.
    Click(*page, 1510);
    for (int id : kBaseFunction) {
        EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(kDampingFlags), 0x0800);
}

// In language mode a click on 1504 opens the caption editor instead of toggling the box.
// CommitLabelEdit then writes the typed caption to text 11847.
TEST_F(SOD3Page, InTheLanguageModeABoxEditsItsCaptionAlsoBeforeTheLoad) {
    g_LanguageEditMode = TRUE;
    CSOD3Page page;
    page.Activate();
    Click(page, 1504);
    EXPECT_FALSE(Checked(page, 1504));
    auto* editor = page.findChild<QLineEdit*>(QString::number(kLabelEditorId));
    ASSERT_NE(editor, nullptr);
    editor->setText("Speed forward");
    page.CommitLabelEdit();
    EXPECT_EQ(TextOf(11847), "Speed forward");
}

TEST_F(SOD3Page, APageNeverOpenedPrintsTheDatabase) {
    SetDbValue(kDampingFlags, 0x0800);
    CSOD3Page page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    // Single values of the release ramp section print after two spaces with their unit, unlike the
    // curve rows above them.
    EXPECT_EQ(report, "\r\n\r\n" + StarLines() + "\r\n\t\t\tDamping III\r\n" +
                          "\r\nDamping component of speed"
                          "\r\nSpeed function forward active\t => Disabled"
                          "\r\nSpeed function backward active\t => Enabled"
                          "\r\nBase function:"
                          "\r\n\t\t20\t80\tkm/h"
                          "\r\n\t\t10\t50\t%\r\n"
                          "\r\nAngle veloctiy for release ramp function"
                          "\r\nAngle veloctiy forward:  10 Degrees/s"
                          "\r\nAngle veloctiy backward:  10 Degrees/s"
                          "\r\nVelocity for hold on valve:  5 Degrees/s"
                          "\r\n\r\n\r\n\r\n" +
                          StarLines());
}

} // namespace
