// The Outputs page: rising collision speeds checked from the bottom of the page upwards, the
// termination-impulse bit taken only once loaded, and its printout.
#include "LabelEditor.h"
#include "OutputPage.h"
#include "page_fixture.h"

#include <QApplication>

namespace {

// Opens the Outputs page and checks its unit labels and tooltip, and the order in which
// ValidateAll walks the collision fields and the speed limit. It also checks what StoreValues
// writes for curve 62 and bit 0x0100 of 1000, the box before a successful load, and the report of
// a page never opened. kStars and kStarLines build the two 76-star lines that frame every report.
const std::string kStars(76, '*');
const std::string kStarLines = kStars + "\r\n" + kStars + "\r\n";

class OutputPage : public PageTest {};

TEST_F(OutputPage, EachUnitLabelShowsItsOwnParametersUnit) {
    // Format 4 on key 19's number turns label 1592 to s, while the other labels keep their own
    // units.
    ReopenChanged(
        "UPDATE Val_Num SET Val_Format = 4 WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE "
        "P_Key = 19);");
    auto page = OpenPage<COutputPage>();
    EXPECT_EQ(LabelText(*page, 1591), "km/h");
    EXPECT_EQ(LabelText(*page, 1592), "s") << "the unit of 19";
    EXPECT_EQ(LabelText(*page, 1588), "km/h");
    EXPECT_EQ(LabelText(*page, 1590), "Degrees");
    // The tooltip of 1451 lists two ranges, one on each line.
    EXPECT_EQ(page->GetDlgItem(1451)->toolTip(),
              "Range: (Minimum: 0  Maximum: 30)\nRange: (Minimum: 0  Maximum: 60)");
}

// The collision speeds come first; the speeds must rise, the angles need not.
TEST_F(OutputPage, EqualCollisionSpeedsAreRefusedBeforeAWrongSpeedLimit) {
    auto page = OpenPage<COutputPage>();
    page->show();
    QApplication::setActiveWindow(page.get());
    Type(*page, 1448, "31");
    Type(*page, 1452, "20");
    Type(*page, 1453, "50");
    Type(*page, 1455, "40");
    EXPECT_FALSE(page->CheckCollisionSpeed2());
    // The single speed check refuses on its own and moves focus to 1454.
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1454));
    EXPECT_FALSE(page->ValidateAll());
    // ValidateAll stops at 1452 before it reaches the 31 typed into the speed limit 1448.
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1452));
    Type(*page, 1452, "19");
    // Lowering 1452 to 19 clears the speed order, so only 1448 is left to be refused.
    EXPECT_TRUE(page->CheckCollisionAngle2());
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(QApplication::focusWidget(), EditOf(*page, 1448));
    // One beep for each refusal: the single check and two ValidateAll calls.
    EXPECT_EQ(m_ui.Beeps(), 3);
}

TEST_F(OutputPage, SameAnglesWriteNoCurveAndTheBoxOnlyBitEight) {
    // Trace: 0x10001 is stored back as 0x0101, because bit 0x10000 is dropped, 0x0001 is kept and
    // the box adds 0x0100.
    SetDbValue(1000, 0x10001);
    auto page = OpenPage<COutputPage>();
    ClearChanged();
    // 20.0 equals the stored 20, so curve 62 keeps 10;20; and is not marked changed.
    Type(*page, 1455, "20.0");
    Click(*page, 1920);
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(62));
    EXPECT_EQ(DbCurve(62).Val_Data_Dim2, "10;20;");
    EXPECT_EQ(DbValue(1000), 0x0101);
}

// A click on a page whose load failed toggles the box on screen and nothing else, also in the
// language-generation mode.
TEST_F(OutputPage, TheBoxIsIgnoredUntilTheLoad) {
    // Deleting key 19's number makes the page's load fail.
    ReopenChanged(
        "DELETE FROM Val_Num WHERE Val_Ref = (SELECT P_DataRef FROM Param_Description WHERE P_Key = 19);");
    g_LanguageEditMode = TRUE;
    auto page = OpenPage<COutputPage>();
    page->show();
    ASSERT_FALSE(page->AreValuesLoaded());
    Click(*page, 1920);
    // The box flips on screen, yet no label editor opens in spite of language edit mode.
    EXPECT_TRUE(Checked(*page, 1920));
    EXPECT_EQ(page->findChild<QLineEdit*>(QString::number(kLabelEditorId)), nullptr);
}

TEST_F(OutputPage, APageNeverOpenedPrintsTheDatabasesValues) {
    COutputPage page;
    // The value is set after the page is built, and the report still prints Enabled because it
    // reads 1000 when printing.
    SetDbValue(1000, 0x0100);
    std::string report;
    EXPECT_TRUE(page.AppendReport(report));
    EXPECT_EQ(report, "\r\n\r\n" + kStarLines + "\r\n\t\t\tOutputs\r\n" +
                          "\r\nSpeed limit to activate interlock / parkbrake:  3 km/h"
                          "\r\nSpeed limit to deactivate interlock / parkbrake:  5 km/h"
                          "\r\nTermination impulse for park brake\t => Enabled"
                          "\r\nCollision angle to activate:"
                          "\r\n\t\tSpeed: 5\t20\tkm/h"
                          "\r\n\t\tAngle: 10\t20\tDegrees"
                          "\r\n\r\n\r\n" +
                          kStarLines);
}

} // namespace
