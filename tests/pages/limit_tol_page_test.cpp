// The Limits and error tolerances page: its checks in key order, its count edit, and its printout.
#include "LimitTolPage.h"
#include "page_fixture.h"

#include <QTest>

namespace {

// Opens the Limits and error tolerances page and checks its validation order, the character filter
// of its count edit and its printout. ValidateAll runs the checks by parameter key, selects the
// text of the first failing edit and beeps once for each refusal. AppendReport prints the edits'
// current text.
class LimitTolPage : public PageTest {};

TEST_F(LimitTolPage, ChecksInKeyOrder) {
    auto page = OpenPage<CLimitTolPage>();
    Type(*page, 1405, "21");   // key 12, above 20
    Type(*page, 1412, "25.6"); // key 10, above 25.5
    // 1405 was typed first, but key 10 on 1412 is checked before key 12, so 1412's text is the one
    // selected.
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(EditOf(*page, 1412)->selectedText(), "25.6") << "key 10 comes first";
    Type(*page, 1412, "25.5");
    EXPECT_FALSE(page->ValidateAll());
    EXPECT_EQ(EditOf(*page, 1405)->selectedText(), "21");
    // The single check refuses 21 on its own too, which adds the third beep.
    EXPECT_FALSE(page->CheckMaxAngleTolerance());
    Type(*page, 1405, "20");
    EXPECT_TRUE(page->ValidateAll());
    // Three refusals give three beeps, from two ValidateAll calls and CheckMaxAngleTolerance; the
    // calls that pass add none.
    EXPECT_EQ(m_ui.Beeps(), 3);
}

TEST_F(LimitTolPage, TheNumberOfDetectionsTakesFourDigitsOnly) {
    auto page = OpenPage<CLimitTolPage>();
    QLineEdit* edit = EditOf(*page, 1366);
    edit->clear();
    // The letter and the dot are rejected and input stops at four digits, so 1, 2, 3 and 4 are
    // kept and 5, 6 and 7 are dropped.
    QTest::keyClicks(edit, "1a2.34567");
    EXPECT_EQ(edit->text(), "1234");
}

// The typed text is printed as it stands; the last line has no unit.
TEST_F(LimitTolPage, PrintsItsEdits) {
    auto page = OpenPage<CLimitTolPage>();
    // The report takes 25 straight from the edit, with no store in between.
    Type(*page, 1405, "25");
    std::string report;
    EXPECT_TRUE(page->AppendReport(report));
    const std::string stars(76, '*');
    const std::string starLines = stars + "\r\n" + stars + "\r\n";
    EXPECT_EQ(report, "\r\n\r\n" + starLines + "\r\n\t\t\tLimits && error tolerances\r\n" +
                          "\r\nAllowable tolerance of maximum angle:  25 Degrees"
                          "\r\nAllowable tolerance of pressure sensor:  0.25 Volts"
                          "\r\nAcceleration to check brake signal:  8 km/h/s"
                          "\r\nSpeed limit for identification of reverse error:  10 km/h"
                          "\r\nMinimum angle for activation:  10 Degrees"
                          "\r\nMinimum value for bending angle difference:  5 Degrees"
                          "\r\nTest time for activation:  10.0 s"
                          "\r\nMinimum speed for bending angle difference:  20 km/h"
                          "\r\nDetect angle velocity over:  30 Degrees/s"
                          "\r\nLoss of speed pulses:  2.0 s"
                          "\r\nMin. number of detections:  3"
                          "\r\n\r\n" +
                          starLines);
}

} // namespace
