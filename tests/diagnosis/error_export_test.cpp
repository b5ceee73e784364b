// Export and printout of the error-memory sheet, read from the simulated KELM controller.
#include "DialogTestSupport.h"
#include "CommentDlg.h"
#include "ErrorMemoryFixture.h"
#include "FileIo.h"

#include <QProcess>
#include <QRegularExpression>

#include <fstream>

namespace {

// Returns a file's bytes as a string; the check expects ReadWholeFile to return false on a
// successful read, and it names the path if the read fails.
std::string FileText(const std::string& path) {
    std::vector<BYTE> bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes)) << path;
    return {bytes.begin(), bytes.end()};
}

// Arms a handler for the next comment dialog that types the chassis into field 1870 and presses
// OK; it must be called before the click that opens the dialog.
void FillComment(const QString& chassis) {
    OnNextDialog<CCommentDlg>([chassis](CCommentDlg& dialog) {
        Find<QLineEdit>(&dialog, 1870)->setText(chassis);
        ClickOk(&dialog);
    });
}

// Runs against the simulated KELM controller, with a user id that the file header later shows.
class KelmExportTest : public ErrorMemoryTest {
  protected:
    void SetUp() override {
        Open(sim::Family::Kelm);
        std::strcpy(g_UserId, "Technician 7");
    }

    // Becomes true once the reread command is enabled again, which marks the end of the error
    // read; it holds the sheet by reference, so the sheet must outlive the run.
    std::function<bool()> ReadDone(CESPSheet& sheet) {
        return [&sheet] { return Button(sheet, kCmdRereadErrors)->isEnabled(); };
    }
};

// Three exports run in one sitting. The first saves first.err. The second picks the existing
// old.err, answers No and then saves second.err. The third picks old.err again and answers Yes,
// which replaces it.
TEST_F(KelmExportTest, ExportWritesTheErrorFileAndAsksBeforeReplacing) {
    // Creates old.err beforehand so both later exports find it already there.
    std::ofstream(Path("old.err")) << "old";
    CESPSheet sheet("Error memory", nullptr, 0);
    QString offered;
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          FillComment("WBUS 4711");
                          m_Ui.QueueSaveFileName(Path("first.err"));
                          Button(sheet, kCmdExportErrors)->click();

                          OnNextDialog<CCommentDlg>([&](CCommentDlg& dialog) {
                              offered = Find<QLineEdit>(&dialog, 1870)->text();
                              ClickOk(&dialog);
                          });
                          m_Ui.QueueSaveFileName(Path("old.err"));
                          m_Ui.QueueSaveFileName(Path("second.err"));
                          m_Ui.QueueAnswer(MsgAnswer::No);
                          Button(sheet, kCmdExportErrors)->click();

                          FillComment("WBUS 4711");
                          m_Ui.QueueSaveFileName(Path("old.err"));
                          m_Ui.QueueAnswer(MsgAnswer::Yes);
                          Button(sheet, kCmdExportErrors)->click();
                      }}});
    const std::string first = FileText(Path("first.err"));
    // rfind with position 0 can only match at the start, so this checks that the file begins with
    // the maker and user lines.
    EXPECT_EQ(first.rfind("\t\t Tolmerk GmbH\r\n\r\nUsername:  Technician 7  (Admin)\r\n", 0), 0u) << first;
    EXPECT_NE(first.find("Chassis no:WBUS 4711\r\n"), std::string::npos);
    EXPECT_EQ(first.find("Current Operation hour:"), std::string::npos) << "no operating time for KELM";
    const auto damping =
        first.find("\r\n\t\t* 3 Damping error\r\nDisruption proportional valve  (5 ,    16 , 20.0)\r\n");
    const auto dkr =
        first.find("\r\n\t\t# 11 DKR Interface error\r\nDKR input not plausible  (2 , 10.0 , 25.0)\r\n"
                   "DKR input constantly low  (1 , 0.0 , 0.0)\r\n");
    EXPECT_NE(damping, std::string::npos) << first;
    EXPECT_NE(dkr, std::string::npos) << first;
    // Damping is kind 3 and DKR is kind 11, so the damping report must come first.
    EXPECT_LT(damping, dkr) << "reports in kind order";

    EXPECT_EQ(offered, "WBUS 4711") << "the second export offers the first header";
    // The files are compared from the bus description onward, because the lines above it include
    // the date, which can differ between exports.
    EXPECT_EQ(FileText(Path("second.err")).substr(first.find("Bus description:")),
              first.substr(first.find("Bus description:")));
    EXPECT_EQ(FileText(Path("old.err")).substr(first.find("Bus description:")),
              first.substr(first.find("Bus description:")));
    // The refused replacement and the accepted replacement of old.err each ask the question once.
    const auto questions = m_Ui.MessageTexts();
    EXPECT_EQ(std::count(questions.begin(), questions.end(),
                         "The file already exists! Would you like to overwrite the existing file?"),
              2);

    // Four save dialogs open: one for the first export, two for the second because No reopens the
    // dialog, and one for the third.
    const auto requests = m_Ui.SaveRequests();
    ASSERT_EQ(requests.size(), 4u);
    // The default name is three two-digit date fields followed by _mor_com.err, which the KELM
    // export uses as well.
    EXPECT_TRUE(QRegularExpression(R"(^\d\d-\d\d-\d\d_mor_com\.err$)")
                    .match(QString::fromStdString(requests[0].fileName))
                    .hasMatch())
        << requests[0].fileName;
    EXPECT_EQ(requests[0].filter, "MOR Error files (*.err)");
    EXPECT_EQ(requests[0].extension, "err");
    EXPECT_EQ(requests[2].fileName, Path("old.err")) << "No reopens the dialog on the same name";
    // The file dialog is told not to confirm, so one replacement never asks the user twice.
    for (const FileDialogRequest& request : requests) {
        EXPECT_FALSE(request.confirmOverwrite) << "one overwrite question: the export's own";
    }
}

// The first export is cancelled in the comment dialog. The second gets a comment and opens the
// save dialog, but no file name is queued for it.
TEST_F(KelmExportTest, CancelledCommentOrSaveWritesNothing) {
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          OnNextDialog<CCommentDlg>([](CCommentDlg& dialog) {
                              Find<QPushButton>(&dialog, kButtonCancel)->click();
                          });
                          Button(sheet, kCmdExportErrors)->click();
                          FillComment("x");
                          Button(sheet, kCmdExportErrors)->click();
                      }}});
    EXPECT_EQ(m_Ui.SaveRequests().size(), 1u) << "the cancelled comment ends the command";
    EXPECT_TRUE(m_Ui.MessageTexts().empty());
}

// The target's folder does not exist, so the write fails and the message joins the path with the
// system's error text. The wait cursor must be released on this path too.
TEST_F(KelmExportTest, UnwritableTargetShowsTheFileError) {
    CESPSheet sheet("Error memory", nullptr, 0);
    const std::string target = Path("missing/errors.err");
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          FillComment("x");
                          m_Ui.QueueSaveFileName(target);
                          Button(sheet, kCmdExportErrors)->click();
                      }}});
    EXPECT_EQ(m_Ui.MessageTexts(), (std::vector<std::string>{target + ": No such file or directory"}));
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

// The version text set here must show on the printed page; pdftotext must be installed and on the
// path to read the PDF back.
TEST_F(KelmExportTest, PrintoutHasTheVersionAndPageNumberButNoMakerLine) {
    g_ControllerVersionText = "KEL253";
    m_Ui.SetPrintToPdf(Path("errors.pdf"));
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          FillComment("WBUS 4711");
                          Button(sheet, kCmdPrintErrors)->click();
                      }}});
    QProcess pdftotext;
    pdftotext.start("pdftotext", {QString::fromStdString(Path("errors.pdf")), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("KEL253")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Page: 1"));
    EXPECT_TRUE(printed.contains("Chassis no:WBUS 4711"));
    EXPECT_TRUE(printed.contains("Disruption proportional valve"));
    EXPECT_FALSE(printed.contains("Tolmerk"));
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

// A missing folder, and a full disk that the PDF output itself does not notice.
TEST_F(KelmExportTest, PrintoutThatCannotBeWrittenShowsWhy) {
    // Each case pairs a target with the system error text expected after its path.
    const std::pair<std::string, std::string> cases[] = {
        {Path("missing/errors.pdf"), "No such file or directory"},
        {"/dev/full", "No space left on device"},
    };
    // The message list is not cleared between cases, so only the last message is compared.
    for (const auto& [target, reason] : cases) {
        m_Ui.SetPrintToPdf(target);
        CESPSheet sheet("Error memory", nullptr, 0);
        RunSheet(sheet, {{ReadDone(sheet), [&] {
                              FillComment("x");
                              Button(sheet, kCmdPrintErrors)->click();
                          }}});
        ASSERT_FALSE(m_Ui.MessageTexts().empty());
        EXPECT_EQ(m_Ui.MessageTexts().back(), target + ": " + reason);
        EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
    }
}

} // namespace
