// The three CAN message pages: hexadecimal identifiers and bit masks, the enable boxes of the
// groups, fields read but not shown, and the printout of each page.
#include "Can1Page.h"
#include "Can2Page.h"
#include "Can3Page.h"
#include "LabelEditor.h"
#include "page_fixture.h"

#include <QTest>

namespace {

class CanPages : public PageTest {};

// The frame of two 76-star lines that opens and closes each printout.
std::string StarLines() {
    const std::string stars(76, '*');
    return stars + "\r\n" + stars + "\r\n";
}

// Only "0x" (or nothing) and hexadecimal digits are an identifier.
TEST_F(CanPages, IdentifiersAreReadInHexadecimalAsTyped) {
    // A leading blank, either case of the digits and an optional 0x or 0X prefix are accepted. A
    // trailing non-hex character, a bare prefix, other letters and empty text are refused.
    const struct {
        const char* typed;
        bool accepted;
        double value;
    } cases[] = {
        {"7ff", true, 2047}, {"0x7FF", true, 2047}, {" 0X7ff", true, 2047}, {"7FFZ", false}, {"0x", false},
        {"xyz", false},      {"", false},
    };
    auto page = OpenPage<CCan1Page>();
    // One page serves all cases. 4208 is reset to 5 and reloaded before each case, so every
    // accepted text is a real change the store must write.
    for (const auto& c : cases) {
        SetDbValue(4208, 5);
        ASSERT_TRUE(page->ReloadValues());
        Type(*page, 1751, c.typed);
        EXPECT_EQ(page->CheckSteeringAngleIdentifier(), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(page->StoreValues()) << c.typed;
            EXPECT_EQ(DbValue(4208), c.value) << c.typed;
            // After the store the edit shows the value in upper case with a 0x prefix, whatever
            // form was typed.
            EXPECT_EQ(Text(*page, 1751), "0x7FF") << "shown as stored";
        }
    }
}

// 2047 loads as 0x7FF and 0 as 0x0. A store without edits does not rewrite 4200, even though its
// text was formatted from the number.
TEST_F(CanPages, AStoredIdentifierShowsInHexadecimalAndIsNotWrittenAgain) {
    SetDbValue(4200, 2047);
    SetDbValue(4201, 0);
    auto page = OpenPage<CCan1Page>();
    EXPECT_EQ(Text(*page, 1749), "0x7FF");
    EXPECT_EQ(Text(*page, 1406), "0x0");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(4200));
}

// An identifier has at most eight hexadecimal digits.
TEST_F(CanPages, AnIdentifierOfMoreThan32BitsIsRefused) {
    auto page = OpenPage<CCan1Page>();
    Type(*page, 1749, "100000000");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(m_ui.Beeps(), 1);
    // 1749 is set back to 0 so that the next refusal can only come from 1406. There, 1FFFFFFFF
    // fails, and FFFFFFFF passes and is stored as 4294967295.
    Type(*page, 1749, "0");
    Type(*page, 1406, "1FFFFFFFF");
    EXPECT_FALSE(page->ValidateAll());
    Type(*page, 1406, "FFFFFFFF");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4201), 0xFFFFFFFF);
}

// Each group is checked against its own limits and shows them.
TEST_F(CanPages, EachGroupShowsAndChecksItsOwnRanges) {
    // Only the maximum of 4208 is lowered to 2047 before the load. Its edit 1751 and also 1753
    // show the new limit, while 1746 keeps its own.
    ReopenChanged("UPDATE Val_Num SET Val_Max = 2047 WHERE Val_Ref = (SELECT P_DataRef FROM "
                  "Param_Description WHERE P_Key = 4208);");
    auto page = OpenPage<CCan1Page>();
    EXPECT_EQ(page->GetDlgItem(1753)->toolTip(), "Range: (Minimum: 0  Maximum: 2047)");
    EXPECT_EQ(page->GetDlgItem(1751)->toolTip(), "Range: (Minimum: 0  Maximum: 2047)");
    EXPECT_EQ(page->GetDlgItem(1746)->toolTip(), "Range: (Minimum: 0  Maximum: 536870911)");
    // 0x800 is 2048. The speed identifier at 1749 accepts it, while the steering angle identifier
    // at 1751, whose maximum is now 2047, refuses it.
    Type(*page, 1749, "0x800");
    Type(*page, 1751, "0x800");
    EXPECT_TRUE(page->CheckSpeedIdentifier());
    EXPECT_FALSE(page->CheckSteeringAngleIdentifier());
    Type(*page, 1751, "0x7FF");
    EXPECT_TRUE(page->ValidateAll());
}

TEST_F(CanPages, TheEnableBoxSwitchesItsGroupButNotItsChecks) {
    // With 4239 at 1, clicking 1761 disables the group's edits while 1761 and 1392 stay enabled.
    // The disabled 1402 still refuses 64 and accepts 63, and the store writes 0 to 4239 and 63 to
    // 4236.
    SetDbValue(4239, 1);
    auto page = OpenPage<CCan3Page>();
    Click(*page, 1761);
    for (int id : {1746, 1749, 1747, 1750, 1403, 1402, 1763, 1764, 1407, 1406, 1748}) {
        EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(page->GetDlgItem(1761)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(1392)->isEnabled());
    Type(*page, 1402, "64");
    EXPECT_FALSE(page->ValidateAll()) << "a group switched off is still checked";
    EXPECT_FALSE(page->CheckReverseSignalOffset());
    Type(*page, 1402, "63");
    EXPECT_TRUE(page->StoreValues());
    EXPECT_EQ(DbValue(4239), 0);
    EXPECT_EQ(DbValue(4236), 63);
}

TEST_F(CanPages, AMissingFieldThatIsNotShownStopsTheLoad) {
    // Removing the value row of 4234 makes the load show message text 10070 once and leaves the
    // page unloaded.
    ReopenChanged("DELETE FROM Val_Num WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE "
                  "P_Key = 4234);");
    auto page = OpenPage<CCan3Page>();
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{TextOf(10070)});
    EXPECT_FALSE(page->AreValuesLoaded());
}

// The fields a page does not show are read with the others but never written, even where their
// value has more digits than their decimals show.
TEST_F(CanPages, FieldsNotShownAreNeverWritten) {
    // 7.4 is set on two fields the pages load but do not show. After two stores with no edits,
    // both keep 7.4 and no key from 4216 to 4239 is marked changed.
    SetDbValue(4222, 7.4);
    SetDbValue(4238, 7.4);
    auto page2 = OpenPage<CCan2Page>();
    auto page3 = OpenPage<CCan3Page>();
    ClearChanged();
    EXPECT_TRUE(page2->StoreValues());
    EXPECT_TRUE(page3->StoreValues());
    EXPECT_EQ(DbValue(4222), 7.4);
    EXPECT_EQ(DbValue(4238), 7.4);
    for (int key = 4216; key < 4240; ++key) {
        EXPECT_FALSE(Changed(key)) << key;
    }
}

TEST_F(CanPages, TheScalingEditTakesSixCharacters) {
    auto page = OpenPage<CCan1Page>();
    EXPECT_EQ(EditOf(*page, 1408)->maxLength(), 6);
    EXPECT_EQ(EditOf(*page, 1416)->maxLength(), 6);
    // 32767 is the QLineEdit default maximum length, so 1749 has no length limit of its own.
    EXPECT_EQ(EditOf(*page, 1749)->maxLength(), 32767) << "no other limit";
}

// The enable box has no caption: in the language-generation mode it is clicked as usual.
TEST_F(CanPages, InTheLanguageModeTheEnableBoxStillSwitchesItsGroup) {
    // In language mode, clicking 1761 unchecks it and disables 1749 without opening a caption
    // editor, while a click on label 1755 opens one. ValidateAll then commits the typed caption to
    // text 12501, which label 1748 also shows.
    g_LanguageEditMode = TRUE;
    SetDbValue(4207, 1);
    auto page = OpenPage<CCan1Page>();
    page->show();
    Click(*page, 1761);
    EXPECT_FALSE(Checked(*page, 1761));
    EXPECT_FALSE(page->GetDlgItem(1749)->isEnabled());
    EXPECT_EQ(page->findChild<QLineEdit*>(QString::number(kLabelEditorId)), nullptr);
    QTest::mouseClick(page->GetDlgItem(1755), Qt::LeftButton, {}, QPoint(3, 3));
    QLineEdit* editor = page->findChild<QLineEdit*>(QString::number(kLabelEditorId));
    ASSERT_NE(editor, nullptr);
    editor->setText("msec");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_EQ(TextOf(12501), "msec");
    EXPECT_EQ(LabelText(*page, 1748), "msec");
}

TEST_F(CanPages, APageNeverOpenedPrintsTheDatabasesValues) {
    // The page is never loaded. The 0.5 of 4210 prints as the steering angle group's scaling with
    // four decimals, 0.5000.
    SetDbValue(4207, 1);
    SetDbValue(4215, 0);
    SetDbValue(4210, 0.5);
    CCan1Page page;
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    // Builds the lines both groups share; only the identifier and scaling differ.
    const auto group = [](const std::string& identifier, const std::string& scaling) {
        return "\r\nIdentifier:  " + identifier +
               "\r\nTiming framework:  100 ms"
               "\r\nOffset in message:  8"
               "\r\nData block length:  16"
               "\r\nMessage length:  8"
               "\r\nBitmask:  0x1FFFFFFF"
               "\r\nScaling SAEJ1939:  " +
               scaling;
    };
    EXPECT_EQ(report, "\r\n\r\n" + StarLines() + "\r\n\t\t\tCAN Messages I\r\n" +
                          "\r\nSpeed over CAN \t => Enabled" + group("0x18FEF100", "0.0039") + "\r\n" +
                          "\r\nSteering angle over CAN \t => Disabled" + group("0x18FF010B", "0.5000") +
                          "\r\n\r\n" + StarLines());
}

TEST_F(CanPages, ALoadedPagePrintsWhatItsControlsShow) {
    // 12345 is typed but never validated or stored, yet it prints as the second group's timing.
    // These groups print no message length or scaling line, unlike those of CAN Messages I.
    auto page = OpenPage<CCan2Page>();
    Type(*page, 1752, "12345");
    Click(*page, 1761);
    std::string report;
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + StarLines() + "\r\n\t\t\tCAN Messages II\r\n" +
                          "\r\nBrake over CAN \t => Enabled"
                          "\r\nIdentifier:  0x18FEF10B"
                          "\r\nTiming framework:  100 ms"
                          "\r\nOffset in message:  8"
                          "\r\nData block length:  16"
                          "\r\nBitmask:  0x1FFFFFFF\r\n"
                          "\r\nEmergency release over CAN \t => Disabled"
                          "\r\nIdentifier:  0x18FF0127"
                          "\r\nTiming framework:  12345 ms"
                          "\r\nOffset in message:  8"
                          "\r\nData block length:  16"
                          "\r\nBitmask:  0x1FFFFFFF\r\n\r\n" +
                          StarLines());
}

TEST_F(CanPages, TheReverseSignalPrintoutHasOneGroup) {
    // CAN Messages III prints a single group, also without message length or scaling.
    auto page = OpenPage<CCan3Page>();
    std::string report;
    EXPECT_TRUE(page->AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + StarLines() + "\r\n\t\t\tCAN Messages III\r\n" +
                          "\r\nReverse signal over CAN\t => Disabled"
                          "\r\nIdentifier:  0x18FEF127"
                          "\r\nTiming framework:  100 ms"
                          "\r\nOffset in message:  8"
                          "\r\nData block length:  16"
                          "\r\nBitmask:  0x1FFFFFFF\r\n\r\n" +
                          StarLines());
}

} // namespace
