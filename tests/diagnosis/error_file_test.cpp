// The error file's bytes, its default name, the documentation paths and the printout's pages.
#include "ErrorFile.h"
#include "ErrorPrintout.h"
#include "Globals.h"
#include "TextServer.h"

#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets fresh globals and a text server from which names and status texts are loaded;
// TearDown deletes the server and leaves the pointer null.
class ErrorFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        g_pTextServer = new CTextServer;
    }
    void TearDown() override {
        delete g_pTextServer;
        g_pTextServer = nullptr;
    }
};

// Chassis, bus description, user, date and a comment whose own CRLF is kept in the file.
const DocumentHeader kHeader{"WBUS 4711", "Line 12", "Technician 7", "06-06-21  14.05", "joint\r\nsqueaks"};
// One row of 56 stars ending in CRLF; each report is framed by two such rows.
const std::string kStars = std::string(56, '*') + "\r\n";

// An entry with known values. The first occurrence 256/12 is about 21.333 and the last 512/12
// about 42.667, which the report cuts to 21.33 and 42.66 rather than rounding to 42.67.
ErrorMemoryEntry BackwardSignalError() {
    ErrorMemoryEntry e;
    e.code = 12;
    e.status = 0x98;
    e.count = 4;
    e.firstOccurrence = 256.0f / 12;
    e.bendingAngle = -10;
    e.speed = 50.5f;
    e.steeringAngle = 3;
    e.pressureTarget = 40;
    e.pressure = 35;
    e.gradient = 7;
    e.inputs = 0x41;
    e.batteryVoltage = 24;
    e.backwardCounter = 9;
    e.lastOccurrence = 512.0f / 12;
    return e;
}

std::string AsText(const std::vector<BYTE>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST_F(ErrorFileTest, MorFileBytes) {
    const std::string text = ErrorFileHeader(kHeader, kFamilyMor, 1234 * 3600 + 5 * 60, true) +
                             MorErrorReport(BackwardSignalError(), false);
    const std::string expected = "\t\t Tolmerk GmbH\r\n\r\n"
                                 "Username:  Technician 7  (Admin)\r\n"
                                 "Date:06-06-21  14.05\r\n"
                                 "Chassis no:WBUS 4711\r\n"
                                 "Bus description:Line 12\r\n"
                                 "Current Operation hour:1234:05\r\n"
                                 "Comment:joint\r\nsqueaks\r\n\r\n\r\n"
                                 "\r\n\r\n" +
                                 kStars + kStars +
                                 "\r\n\t\t* # 12 Backward signal error\r\n"
                                 "First occured at operation hour:  21.33\r\n"
                                 "Last occured at operation hour:   42.66\r\n"
                                 "Active until now:  4 times \r\n"
                                 "Backward counter:  9\r\n"
                                 "Error after filtering\r\n"
                                 "Error function active\r\n"
                                 "Error static\r\n"
                                 "Plausibilit\xE4tsfehler 1\r\n"
                                 "\r\n\r\n\r\nCondition at first occurance:\r\n\r\n"
                                 "Bending angle -10.00 Degrees\r\n"
                                 "Stering angle 3.00 Degrees\r\n"
                                 "Bending angle gradient 7.00 Degrees/s\r\n"
                                 "Battery voltage:   24.00 Volts\r\n"
                                 "Speed: 50.50 km/h     (31.37 mph)\r\n"
                                 "Pressure target value: 40.00 bar\r\n"
                                 "Pressure: 35.00 bar\r\n"
                                 "\r\n"
                                 "Service brake\r\n"
                                 "Throttle reduction\r\n"
                                 "\r\n" +
                                 kStars + kStars;
    EXPECT_EQ(AsText(ErrorFileBytes(text)), expected);
}

// 0x27 sets bits 0, 1, 2 and 5. The short form drops the last-occurrence and battery lines, and
// with no inputs set the pressure line runs straight into the closing blank lines and stars. The
// title here has no "* # " prefix.
TEST_F(ErrorFileTest, ShortFormReportLeavesOutLastOccurrenceAndBattery) {
    ErrorMemoryEntry e = BackwardSignalError();
    e.status = 0x27; // bits 0, 1, 2 and sporadic
    e.inputs = 0;
    const std::string report = MorErrorReport(e, true);
    EXPECT_EQ(report.find("Last occured"), std::string::npos);
    EXPECT_EQ(report.find("Battery voltage"), std::string::npos);
    EXPECT_NE(report.find("\r\n\t\t12 Backward signal error\r\n"), std::string::npos);
    EXPECT_NE(report.find("Backward counter:  9\r\n"
                          "Test status reached\r\n"
                          "Error before filtering\r\n"
                          "Error at current drive cycle\r\n"
                          "Error sporadic\r\n"
                          "Short circuit to GND\r\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Pressure: 35.00 bar\r\n\r\n\r\n" + kStars), std::string::npos) << "no input lines";
}

// Only slots 1 and 3 of kind 3 hold data; the empty slots 0 and 2 give no rows. No operating-time
// line appears even though 1234 hours are passed in.
TEST_F(ErrorFileTest, KelmFileHasNoOperatingTimeLine) {
    KelmKindRecords records{};
    records[1] = {5, 0x82, 0x0010, 0x04B0};
    records[3] = {1, 0x01, 0x0000, 0x0000};
    const std::string text =
        ErrorFileHeader(kHeader, kFamilyKelm, 1234 * 3600, true) + KelmErrorReport(records, 3);
    const std::string expected = "\t\t Tolmerk GmbH\r\n\r\n"
                                 "Username:  Technician 7  (Admin)\r\n"
                                 "Date:06-06-21  14.05\r\n"
                                 "Chassis no:WBUS 4711\r\n"
                                 "Bus description:Line 12\r\n"
                                 "Comment:joint\r\nsqueaks\r\n\r\n\r\n"
                                 "\r\n\r\n" +
                                 kStars + kStars +
                                 "\r\n\t\t3 Damping error\r\n"
                                 "Disruption proportional valve  (5 ,    16 , 20.0)\r\n"
                                 "Short circuit proportional valve  (1 ,     0 , 0.0)\r\n"
                                 "\r\n" +
                                 kStars + kStars;
    EXPECT_EQ(AsText(ErrorFileBytes(text)), expected);
}

// false drops the maker line, so the header starts with the user line; zero seconds show as 0:00.
TEST_F(ErrorFileTest, PrintoutHeaderLeavesOutTheMakerLine) {
    const std::string header = ErrorFileHeader(kHeader, kFamilyMor, 0, false);
    EXPECT_EQ(header.rfind("Username:  Technician 7  (Admin)\r\n", 0), 0u) << header;
    EXPECT_NE(header.find("Current Operation hour:0:00\r\n"), std::string::npos);
}

// Leftover seconds are dropped, not rounded, so 59 extra seconds still give 1234:05. For
// 0xFFFFFFFF, 4294967295 / 3600 is 1193046 hours with 1695 seconds left, which is 28 whole
// minutes.
TEST_F(ErrorFileTest, OperatingTimeIsHoursAndTwoDigitMinutes) {
    EXPECT_EQ(FormatOperatingTime(1234 * 3600 + 5 * 60 + 59), "1234:05");
    EXPECT_EQ(FormatOperatingTime(3599), "0:59");
    EXPECT_EQ(FormatOperatingTime(12 * 3600 + 10 * 60), "12:10");
    EXPECT_EQ(FormatOperatingTime(0xFFFFFFFFu), "1193046:28"); // beyond 31 bits of seconds
}

// tm_year counts from 1900 and tm_mon from 0, so 106 and 5 come out as 06 and 06 in the name,
// followed by the day 21. A tm_isdst of -1 lets mktime decide on daylight saving.
TEST_F(ErrorFileTest, DefaultNameIsTheDateOfTheExport) {
    std::tm day{};
    day.tm_year = 106;
    day.tm_mon = 5;
    day.tm_mday = 21;
    day.tm_hour = 14;
    day.tm_isdst = -1;
    EXPECT_EQ(DefaultErrorFileName(std::mktime(&day)), "06-06-21_mor_com.err");
}

// Each path joins the base, documents, the language number, the family tag, and _ERR with the
// error number, ending in lowercase pdf. The overview file has no family or number and ends in
// upper-case MORSP.PDF.
TEST_F(ErrorFileTest, DocumentPathsByLanguageAndFamily) {
    struct Case {
        int language;
        BYTE family;
        int number;
        const char* path;
    };
    for (const Case& c : {Case{1, kFamilyMor, 12, "/base/documents/1MOR_ERR12.pdf"},
                          Case{49, kFamilyMor, 0, "/base/documents/49MOR_ERR0.pdf"},
                          Case{1, kFamilyKelm, 11, "/base/documents/1KELM_ERR11.pdf"},
                          Case{95, kFamilyKelm, 3, "/base/documents/95KELM_ERR3.pdf"}}) {
        EXPECT_EQ(ErrorDocumentPath("/base", c.language, c.family, c.number), c.path);
    }
    EXPECT_EQ(OverviewDocumentPath("/base", 1), "/base/documents/1MORSP.PDF");
    EXPECT_EQ(OverviewDocumentPath("/base", 33), "/base/documents/33MORSP.PDF");
}

// Each page is the longest prefix the predicate accepts, and the newline that would overflow it
// starts the next page. "a\nb\nc" has two newlines and adding the third fails, so page two begins
// with "\nd". A single character is taken even when refused, so every step advances, and empty
// text gives no pages.
TEST(ErrorPrintout, PagesTakeTheLongestFittingPrefix) {
    const auto atMostThreeLines = [](const QString& prefix) { return prefix.count('\n') < 3; };
    const std::vector<QString> pages = PaginateText("a\nb\nc\nd\ne\nf\ng", atMostThreeLines);
    EXPECT_EQ(pages, (std::vector<QString>{"a\nb\nc", "\nd\ne", "\nf\ng"}));
    EXPECT_EQ(PaginateText("abc", [](const QString&) { return false; }).size(), 3u)
        << "a character that never fits still goes on a page of its own";
    EXPECT_TRUE(PaginateText("", atMostThreeLines).empty());
}

// Runs pdftotext with the extra options, sends the text to standard output, and waits up to 30
// seconds.
QString PdfText(const QString& pdf, QStringList options = {}) {
    QProcess process;
    process.start("pdftotext", options << pdf << "-");
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// 150 lines need at least two pages. The check takes the count of the version text as the page
// total, and the page numbers must run from 1 to that total with none past it. The trailing
// newline in each search keeps line1 from matching inside line10.
TEST(ErrorPrintout, LongTextGoesOnNumberedPagesWithTheVersionOnTop) {
    QTemporaryDir folder;
    const QString pdf = folder.filePath("errors.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString text;
    for (int i = 1; i <= 150; ++i) {
        text += QString("line%1\r\n").arg(i);
    }
    ASSERT_TRUE(PrintErrorText(printer, text, {"Printout of MOR errors", "MOR2X V3.12", "Page: "}));
    const QString printed = PdfText(pdf);
    const int pages = static_cast<int>(printed.count("MOR2X V3.12"));
    ASSERT_GE(pages, 2) << printed.toStdString();
    for (int page = 1; page <= pages; ++page) {
        EXPECT_TRUE(printed.contains(QString("Page: %1").arg(page))) << page;
    }
    EXPECT_FALSE(printed.contains(QString("Page: %1").arg(pages + 1)));
    for (int i = 1; i <= 150; ++i) {
        EXPECT_TRUE(printed.contains(QString("line%1\n").arg(i))) << "line " << i << " lost";
    }
}

// Tab stops on a printer lie where the screen puts them: every line of the printout stays whole.
TEST(ErrorPrintout, TabsKeepEachLineWholeOnThePrinter) {
    QTemporaryDir folder;
    const QString pdf = folder.filePath("tabs.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString text = "\t\t Maker\r\n\r\n";
    QStringList expected{"Maker"};
    for (int i = 1; i <= 30; ++i) {
        text += QString("\t\tError %1\r\nActive\t%1 times\tBackward\t%2\r\n").arg(i).arg(100 - i);
        expected << QString("Error %1").arg(i) << QString("Active %1 times Backward %2").arg(i).arg(100 - i);
    }
    ASSERT_TRUE(PrintErrorText(printer, text, {"Printout of MOR errors", "MOR2X V3.12", "Page: "}));
    QStringList printed;
    // -layout keeps each printed line on one output line, and simplified collapses the spaces that
    // tabs became, so a line broken at a tab stop would show as two entries. Lines holding only
    // the version or a page number are dropped before the comparison.
    for (const QString& line : PdfText(pdf, {"-layout"}).split('\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty() && simple != "MOR2X V3.12" && !simple.startsWith("Page: ")) {
            printed << simple;
        }
    }
    EXPECT_EQ(printed, expected);
}

} // namespace
