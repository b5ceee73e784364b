// The sheet's commands without the controller's link: parameter files saved and loaded through the
// pages, the print file and the printer, validation order, and the OK button.
#include "SheetFixture.h"

#include "FileIo.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamPage.h"
#include "PrintOutput.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int kCycleSpeedEdit = 1604; // General II, parameter 17, 0..50
// The database key of the parameter shown in kCycleSpeedEdit; SetValue and ValueText take this
// key, while the page helpers take the edit's number.
constexpr int kCycleSpeed = 17;
constexpr int kSubstituteAngleEdit = 1532; // Expert, parameter 85, -60..60

// The tests make a page active before they wait on it here, and they assert on the result because
// it is false when the wait gives up.
bool WaitLoaded(CParamSheet& sheet, SheetPage page) {
    return ProcessEventsUntil([&sheet, page] { return sheet.Page(page)->AreValuesLoaded() == TRUE; });
}

// Writes a value straight into the database and bypasses the pages; the current record is fetched
// first to get the Val_Ref that SetNumValue takes with the key. A failed ASSERT here returns only
// from this helper, not from the calling test.
void SetValue(int key, double value) {
    NumValueRec record;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(key, &record, nullptr));
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(key, record.Val_Ref, value, FALSE));
}

// Reads in binary mode so that the "\r\n" line ends reach the comparisons unchanged; a file that
// cannot be opened gives an empty string, so the golden file is checked for emptiness before use.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Sets up no controller link, so these tests see the sheet as it is without one; SheetPrint below
// adds the link.
class SheetFiles : public SheetTest {
  protected:
    // The print-to dialog chooses the file; the comment dialog takes a fixed header.
    void AnswerPrintDialogs() {
        // The "1870" field holds the chassis number: the PDF test finds it printed as "Chassis
        // no:WDB 4711", and the second-print test reads it back as the chassis offered.
        OnDialog("CCommentDlg", [](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("1870")->setText("WDB 4711");
            dialog.findChild<QLineEdit*>("1345")->setText("Articulated bus 18 m");
            dialog.accept();
        });
        OnDialog("CPrintToDlg", [](QDialog& dialog) {
            // With this box clicked, the print goes to a print file and asks for a save name; the
            // printer test registers a plain accept instead and gets the PDF.
            dialog.findChild<QCheckBox*>("22988")->click();
            dialog.accept();
        });
    }
};

TEST_F(SheetFiles, OpeningWithoutLinkOffersTheParameterFileFirst) {
    RunSheet([this](CParamSheet& sheet) {
        // Checked while the sheet is shown: the open-file request came when the sheet opened,
        // before any click.
        EXPECT_EQ(m_ui.OpenRequests().size(), 1u);
        EXPECT_TRUE(Button(sheet, kIdReadFromController)->isEnabled());
    });
    // The count is still one after closing, so the sheet offered the parameter file only once.
    ASSERT_EQ(m_ui.OpenRequests().size(), 1u);
    EXPECT_EQ(m_ui.OpenRequests()[0].extension, "PAR");
    EXPECT_EQ(m_ui.OpenRequests()[0].filter, "Parameter files (*.par)");
}

TEST_F(SheetFiles, SavedParameterFileLoadsBackThroughThePages) {
    const fs::path file = m_folder / "set.par";
    RunSheet([&](CParamSheet& sheet) {
        sheet.SetActivePage(SheetPage::GeneralII);
        ASSERT_TRUE(WaitLoaded(sheet, SheetPage::GeneralII));
        // 12 lies within the parameter's 0..50 range, so the save's validation lets it through.
        Edit(sheet, SheetPage::GeneralII, kCycleSpeedEdit)->setText("12");
        m_ui.QueueSaveFileName(file.string());
        m_ui.QueueAnswer(MsgAnswer::No); // plain text
        Button(sheet, kIdSaveFile)->click();
        ASSERT_TRUE(fs::exists(file));
        EXPECT_NE(ReadText(file).find("Tolmerk"), std::string::npos) << "written in plain text";

        // Changes the value behind the page's back and reloads the page, so a "12" seen after the
        // load can only come from the file and not from an edit still holding its text.
        SetValue(kCycleSpeed, 40);
        sheet.Page(SheetPage::GeneralII)->ReloadValues();
        EXPECT_EQ(Edit(sheet, SheetPage::GeneralII, kCycleSpeedEdit)->text(), "40");
        m_ui.QueueOpenFileName(file.string());
        Button(sheet, kIdLoadFile)->click();
        EXPECT_EQ(Edit(sheet, SheetPage::GeneralII, kCycleSpeedEdit)->text(), "12");
    });
    // Checked after the sheet closes: the loaded value reached the database, not only the page.
    EXPECT_EQ(ValueText(kCycleSpeed), "12");
    // The whole run, save and load together, left exactly this one message text.
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10095)}));
}

TEST_F(SheetFiles, RefusedFieldStopsSaveAndOkAtTheFirstPageInTheFixedOrder) {
    const fs::path file = m_folder / "set.par";
    RunSheet([&](CParamSheet& sheet) {
        // Expert is shown first and General II last, so both pages have loaded their values and
        // the save starts with General II active.
        sheet.SetActivePage(SheetPage::Expert);
        ASSERT_TRUE(WaitLoaded(sheet, SheetPage::Expert));
        sheet.SetActivePage(SheetPage::GeneralII);
        ASSERT_TRUE(WaitLoaded(sheet, SheetPage::GeneralII));
        // 51 and 61 each lie one past the ranges noted above (0..50 and -60..60), so each of the
        // two pages holds a refused field.
        Edit(sheet, SheetPage::GeneralII, kCycleSpeedEdit)->setText("51");
        Edit(sheet, SheetPage::Expert, kSubstituteAngleEdit)->setText("61");

        m_ui.QueueSaveFileName(file.string());
        m_ui.QueueAnswer(MsgAnswer::No);
        Button(sheet, kIdSaveFile)->click();
        // The refused field stopped the save before the file was created.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(sheet.ActivePage(), sheet.Page(SheetPage::Expert))
            << "Expert is validated before General II";

        sheet.SetActivePage(SheetPage::GeneralII);
        // Button 1 is the sheet's OK; General II is made active again so that the jump to Expert
        // shows the fixed order once more.
        Button(sheet, 1)->click();
        EXPECT_TRUE(sheet.isVisible()) << "OK with a refused field keeps the sheet open";
        EXPECT_EQ(sheet.ActivePage(), sheet.Page(SheetPage::Expert));
        Edit(sheet, SheetPage::Expert, kSubstituteAngleEdit)->setText("60");
        Button(sheet, 1)->click();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.ActivePage(), sheet.Page(SheetPage::GeneralII));
        Edit(sheet, SheetPage::GeneralII, kCycleSpeedEdit)->setText("50");
        Button(sheet, 1)->click();
        EXPECT_FALSE(sheet.isVisible());
    });
    // One beep per refusal: the save and the first two OKs.
    EXPECT_EQ(m_ui.Beeps(), 3);
    EXPECT_EQ(ValueText(kCycleSpeed), "50");
    // 85 is the Expert parameter noted beside kSubstituteAngleEdit; both corrected values were
    // stored by the OK that closed the sheet.
    EXPECT_EQ(ValueText(85), "60");
}

TEST_F(SheetFiles, ButtonsOfTheEditModeAndTheirTooltips) {
    RunSheet([](CParamSheet& sheet) {
        EXPECT_EQ(Button(sheet, kIdWriteToController)->toolTip().toStdString(),
                  g_pTextServer->LoadText(10262));
        // The button exists but has an empty tooltip, unlike the write button.
        EXPECT_TRUE(Button(sheet, kIdTransferSettings)->toolTip().isEmpty());
        EXPECT_NE(Button(sheet, kIdLoadFile), nullptr);
    });
    // The second run passes '\0' as RunSheet's last argument: that sheet has no write or load
    // button, yet still has a save button.
    RunSheet(
        [](CParamSheet& sheet) {
            EXPECT_EQ(Button(sheet, kIdWriteToController), nullptr);
            EXPECT_EQ(Button(sheet, kIdLoadFile), nullptr);
            EXPECT_NE(Button(sheet, kIdSaveFile), nullptr);
        },
        '\0');
}

TEST_F(SheetFiles, TransferSettingsChosenOnTheSheetHoldUntilItIsOpenedAgain) {
    // Clicking "1732" turns g_TransferAll on, as the transfer settings test also shows.
    OnDialog("CTransferSettingsDlg", [](QDialog& dialog) {
        dialog.findChild<QCheckBox*>("1732")->click();
        dialog.accept();
    });
    RunSheet([](CParamSheet& sheet) {
        Button(sheet, kIdTransferSettings)->click();
        EXPECT_TRUE(g_TransferAll);
    });
    // A new opening finds the global back at FALSE, so the choice lasts for one opening only.
    RunSheet([](CParamSheet&) { EXPECT_FALSE(g_TransferAll); });
}

class SheetPrint : public SheetFiles {
  protected:
    void SetUp() override {
        SheetFiles::SetUp();
        ConnectController();
        // The user id and controller version appear in the printout; the golden file and the PDF
        // checks expect these very strings.
        std::strcpy(g_UserId, "Service 7");
        g_ControllerVersionText = "MOR2X V3.12";
        // Both print dialogs are answered for every print test; a test that wants the printer
        // replaces the print-to answer after this.
        AnswerPrintDialogs();
    }
};

// The lines pdftotext reads from a PDF, each with its blanks reduced to single ones and ligatures
// written out; empty lines left out.
QStringList PdfLines(const fs::path& pdf) {
    QProcess text;
    // -layout keeps each printed line on one text line, and "-" sends the text to standard output,
    // which is read once the process ends within 20 seconds.
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    EXPECT_TRUE(text.waitForFinished(20000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
        // NFKC writes ligatures such as "fi" out as separate letters, and simplified() trims the
        // line and reduces each run of blanks to one space.
        const QString simple = line.normalized(QString::NormalizationForm_KC).simplified();
        if (!simple.isEmpty()) {
            lines << simple;
        }
    }
    return lines;
}

// Every printed line is a whole line of the printout (or a band's text): nothing split off.
void ExpectWholeLines(const QStringList& printed, const std::string& printout) {
    QStringList expected;
    // The printout is split on its "\r\n" line ends, and its blanks are reduced like the printed
    // ones, so tabs compare as single spaces.
    for (const QString& line : QString::fromStdString(printout).split("\r\n")) {
        expected << line.simplified();
    }
    for (const QString& line : printed) {
        // A line beginning "=>" would be the tail of a line such as "Pressure switch 1 =>
        // Disabled" that was pushed onto a line of its own.
        EXPECT_FALSE(line.startsWith("=>")) << line.toStdString();
        // The version, the page numbers and the date come from the header band and the footer, not
        // from the printout text, so they are left out of the check.
        if (line != "MOR2X V3.12" && !line.startsWith("Page: ") && !line.startsWith("Date:")) {
            EXPECT_TRUE(expected.contains(line)) << line.toStdString();
        }
    }
}

// The date line shows the time of printing; the golden file has "<date>" there.
std::string WithoutDate(std::string text) {
    // Matches a line such as "Date:06-07-14  10.30\r\n", with two blanks between the date and the
    // time.
    const std::regex date("Date:\\d\\d-\\d\\d-\\d\\d  \\d\\d\\.\\d\\d\r\n");
    // Checked first, so a printout with no date line fails rather than being compared as it is.
    EXPECT_TRUE(std::regex_search(text, date));
    // Only the first match is replaced, so any later text that looks like a date stays as written.
    return std::regex_replace(text, date, "Date:<date>\r\n", std::regex_constants::format_first_only);
}

TEST_F(SheetPrint, PrintFileHoldsTheHeaderAndThePagesReportsInPrintOrder) {
    const fs::path file = m_folder / "out.apf";
    m_ui.QueueSaveFileName(file.string());
    m_ui.QueueAnswer(MsgAnswer::No); // without the error definitions
    RunSheet([](CParamSheet& sheet) {
        ASSERT_TRUE(ProcessEventsUntil(
            [&sheet] { return sheet.Page(SheetPage::General)->AreValuesLoaded() == TRUE; }));
        Button(sheet, kIdPrint)->click();
    });
    ASSERT_EQ(m_ui.SaveRequests().size(), 1u);
    EXPECT_EQ(m_ui.SaveRequests()[0].extension, "APF");
    EXPECT_EQ(m_ui.SaveRequests()[0].filter, "MOR Parameter-Print Files (*.apf)");
    // The proposed name is built from the date, e.g. "06-07-14_mor_com.apf"; the queued name
    // decides where the file goes.
    EXPECT_TRUE(
        std::regex_match(m_ui.SaveRequests()[0].fileName, std::regex("\\d\\d-\\d\\d-\\d\\d_mor_com\\.apf")));
    EXPECT_EQ(m_ui.MessageTexts(), (std::vector<std::string>{g_pTextServer->LoadText(10094)}));
    // The golden printout matches the user and the version set in SetUp and the comment dialog's
    // answers.
    const std::string golden = ReadText(fs::path(KELMCOM_SHEET_DATA) / "printout.apf");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(WithoutDate(ReadText(file)), golden);
}

TEST_F(SheetPrint, PrinterGetsTheVersionInTheHeaderBandAndNumberedPages) {
    const fs::path pdf = m_folder / "out.pdf";
    const fs::path file = m_folder / "out.apf";
    // The first print answers the print-to dialog with a plain accept, so it goes to the printer,
    // which is redirected to the PDF.
    OnDialog("CPrintToDlg", [](QDialog& dialog) { dialog.accept(); });
    m_ui.SetPrintToPdf(pdf.string());
    RunSheet([&](CParamSheet& sheet) {
        Button(sheet, kIdPrint)->click();
        // The file answer is put back for the second print, whose .apf text is the reference for
        // the PDF's lines.
        AnswerPrintDialogs();
        m_ui.QueueSaveFileName(file.string());
        Button(sheet, kIdPrint)->click();
    });
    ASSERT_TRUE(fs::exists(pdf));
    const QStringList printed = PdfLines(pdf);
    EXPECT_TRUE(printed.contains("MOR2X V3.12"));
    EXPECT_TRUE(printed.contains("Chassis no:WDB 4711"));
    EXPECT_TRUE(printed.contains("Page: 1"));
    EXPECT_TRUE(printed.contains(QString::fromStdString(g_pTextServer->LoadText(10301))));
    // The tab before "=>" comes out as blanks inside the same PDF line.
    EXPECT_TRUE(printed.contains("Pressure switch 1 => Disabled")) << "the tab stays within the line";
    ExpectWholeLines(printed, ReadText(file));
}

// A missing folder, a full disk that the PDF output itself does not notice, and a pipe that nobody
// reads, which is told at once instead of stopping the window.
TEST_F(SheetPrint, PrintoutThatCannotBeWrittenShowsWhy) {
    // The test needs /dev/full, a device on which every write fails for lack of space.
    ASSERT_TRUE(fs::is_character_file("/dev/full"));
    const std::string fifo = (m_folder / "pipe.pdf").string();
    // No process opens this FIFO for reading; the expected reason is the one POSIX gives for a
    // non-blocking open for writing of such a FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    OnDialog("CPrintToDlg", [](QDialog& dialog) { dialog.accept(); });
    // Each case pairs the PDF path with the system's text for its error, shown after the path and
    // a colon.
    const std::pair<std::string, std::string> cases[] = {
        {(m_folder / "missing" / "out.pdf").string(), "No such file or directory"},
        {"/dev/full", "No space left on device"},
        {fifo, "No such device or address"},
    };
    for (const auto& [pdf, reason] : cases) {
        m_ui.SetPrintToPdf(pdf);
        // Queued for each case, because every run of the sheet asks the question again.
        m_ui.QueueAnswer(MsgAnswer::No); // without the error definitions
        RunSheet([](CParamSheet& sheet) { Button(sheet, kIdPrint)->click(); });
        ASSERT_FALSE(m_ui.MessageTexts().empty());
        EXPECT_EQ(m_ui.MessageTexts().back(), pdf + ": " + reason);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    }
    // The output opened the device and the FIFO as they are; no regular file took their place.
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << "a device is written, not replaced";
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(SheetPrint, SectionsSplitAcrossPagesKeepEveryLineWhole) {
    std::vector<std::string> sections;
    std::string lines;
    // Forty pairs of lines per section, each with a tab before "=>"; the first section also starts
    // with a tabbed title.
    for (int i = 0; i < 40; ++i) {
        lines += "\r\nPressure switch " + std::to_string(i) + "\t => Enabled\r\nRamp " + std::to_string(i) +
                 ": 0.90 bar\r\n";
    }
    sections = {"\r\n\t\t\tTitle\r\n" + lines, lines, lines};
    const fs::path pdf = m_folder / "small.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // A 120 by 100 mm page holds few lines, so three sections of eighty lines each must run over
    // several pages.
    printer.setPageSize(QPageSize(QSizeF(120, 100), QPageSize::Millimeter));
    ASSERT_TRUE(PrintSections(printer, sections));
    const QStringList printed = PdfLines(pdf);
    EXPECT_TRUE(printed.contains("Page: 4")) << "the sections are split across pages";
    ExpectWholeLines(printed, JoinSections(sections));
}

TEST_F(SheetPrint, SecondPrintOffersTheHeaderEnteredFirst) {
    // Rejecting the print-to dialog ends each print without a save request or any output.
    OnDialog("CPrintToDlg", [](QDialog& dialog) { dialog.reject(); });
    std::vector<std::string> chassisOffered;
    RunSheet([&](CParamSheet& sheet) {
        Button(sheet, kIdPrint)->click();
        // Replaced after the first print, whose comment dialog the SetUp answer filled with "WDB
        // 4711"; this handler records what the second print offers and then rejects it.
        OnDialog("CCommentDlg", [&](QDialog& dialog) {
            chassisOffered.push_back(dialog.findChild<QLineEdit*>("1870")->text().toStdString());
            dialog.reject();
        });
        Button(sheet, kIdPrint)->click();
    });
    // One entry: the comment dialog came up once, on the second print, and already held the
    // chassis number entered in the first.
    EXPECT_EQ(chassisOffered, (std::vector<std::string>{"WDB 4711"}));
    EXPECT_TRUE(m_ui.SaveRequests().empty());
}

} // namespace
