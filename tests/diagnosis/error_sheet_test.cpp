// The error-memory sheet against the simulated controllers on a pseudo-terminal.
#include "ErrorMemoryFixture.h"
#include "Messages.h"
#include "ProcessUntil.h"
#include "WindowHandle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// Text the transfer page shows while data are fetched; a test that finds it after the read knows
// no result replaced that page.
const QString kTransferData = "Transfer data................";
// Text that replaces the transfer text once a read finds no entries; the delete tests wait for it.
const QString kNoErrors = "No errors in the MOR!";
// The tests wait twice Delay(kFetchWait), so a wait before a read that had not been cancelled
// would have run out by then.
constexpr auto kFetchWait = 2000ms; // the sheet's wait before each read

// Step condition that holds at once, so its action runs at the first poll.
bool Always() {
    return true;
}

// A button the sheet does not have counts as disabled instead of being dereferenced, so a
// condition can ask for buttons of either view.
bool Enabled(QWidget& sheet, int id) {
    QPushButton* button = Button(sheet, id);
    return button != nullptr && button->isEnabled();
}

// The sheet has read the memory: the re-read button is enabled again.
std::function<bool()> ReadDone(CESPSheet& sheet) {
    // Captures the sheet by reference; the sheet must outlive the RunSheet call that polls this
    // condition.
    return [&sheet] { return Enabled(sheet, kCmdRereadErrors); };
}

// Counts exact matches of one call name among the recorded UI calls; std::count gives a difference
// type, narrowed to int for the comparisons.
int CallCount(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Reads the text of the line edit with this id on one page of the sheet.
QString ValueOf(QWidget& page, int id) {
    return Control_<QLineEdit>(page, id)->text();
}

class MorSheetTest : public ErrorMemoryTest {
  protected:
    // Every test of this fixture starts against a simulated MOR controller with a working link.
    void SetUp() override { Open(sim::Family::Mor); }
};

TEST_F(MorSheetTest, ReadShowsOneCompactPagePerErrorAndTheOperatingTime) {
    // The simulator's count is 1234 * 12 and the global is 1234 * 3600; the test expects both to
    // show as 1234:00 in the window title.
    m_Sim->SetOperatingTime(1234 * 12);
    g_OperatingSeconds = 1234 * 3600;
    CESPSheet sheet("Error memory", nullptr, 0);
    // Each step pairs a condition with an action run once the condition holds; RunSheet returns
    // the sheet's dialog result.
    const int result = RunSheet(
        sheet,
        {{ReadDone(sheet), [&] {
              // The three default MOR records give three compact tabs, titled in the order the
              // records come.
              EXPECT_EQ(TabTitles(sheet),
                        (std::vector<QString>{"* # 1 Bending angle sensor error", "* 16 Battery voltage",
                                              "23 Pressure range cylinder 2 error"}));
              // After the read no transfer page remains: the record pages have replaced it.
              EXPECT_TRUE(sheet.findChildren<CEDTPage*>().empty()) << "no transfer page";
              EXPECT_EQ(sheet.windowTitle(), "Error memory   (Current Operation hour:1234:00)");
              for (int id : {kCmdDeleteErrors, kCmdRereadErrors, kCmdOverviewDocument, kCmdErrorDocument}) {
                  EXPECT_TRUE(Enabled(sheet, id)) << id;
              }
              // The compact view has no export button at all, so Button returns nullptr rather
              // than a disabled button.
              EXPECT_EQ(Button(sheet, kCmdExportErrors), nullptr) << "no export in the compact view";
              // qobject_cast yields nullptr unless the first tab is a compact page; the ASSERT
              // then ends only this action.
              auto* page = qobject_cast<CEMDataPage_Short*>(Tabs(sheet)->widget(0));
              ASSERT_NE(page, nullptr);
              EXPECT_EQ(ValueOf(*page, 1257), "Bending angle sensor error");
              EXPECT_EQ(ValueOf(*page, 1259), "256.00");
              EXPECT_EQ(ValueOf(*page, 1266), "288.00");
              EXPECT_EQ(ValueOf(*page, 1261), "3");
              EXPECT_EQ(ValueOf(*page, 1284), "40");
              EXPECT_EQ(Control_<QCheckBox>(*page, 2369)->text(), "Short circuit to GND");
          }}});
    EXPECT_EQ(result, QDialog::Accepted);
    // Each BeginWaitCursor was matched by an EndWaitCursor.
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
    EXPECT_TRUE(m_Ui.MessageTexts().empty());
}

TEST_F(MorSheetTest, DetailViewReadsAgainIntoFullPagesAndGrowsOnce) {
    // A single record, so the detail view has exactly one tab to check.
    m_Sim->SetMorErrorRecords(
        {{0x0C, 0x98, 0x04, 0x00, 0x01, 0x00, 0xF6, 0x65, 0x03, 0x28, 0x23, 0x07, 0x41, 0x09}});
    CESPSheet sheet("Error memory", nullptr, 0);
    QSize compact;
    QSize grown;
    RunSheet(sheet,
             {{ReadDone(sheet),
               [&] {
                   compact = sheet.size();
                   // Control 1928 on the compact page asks for the detail view; the next step
                   // waits for the print button, which the test takes as the end of the detail
                   // read.
                   Control_<QPushButton>(*Tabs(sheet)->widget(0), 1928)->click();
               }},
              {[&] { return Enabled(sheet, kCmdPrintErrors); },
               [&] {
                   // Kept to compare with the compact size and with the size after a second read.
                   grown = sheet.size();
                   ASSERT_EQ(Tabs(sheet)->count(), 1);
                   auto* page = qobject_cast<CEMDataPage*>(Tabs(sheet)->widget(0));
                   ASSERT_NE(page, nullptr);
                   // The page is a full CEMDataPage and not its compact subclass.
                   EXPECT_EQ(qobject_cast<CEMDataPage_Short*>(page), nullptr);
                   EXPECT_EQ(Tabs(sheet)->tabText(0), "* # 12 Backward signal error");
                   EXPECT_EQ(ValueOf(*page, 1259), "21.33");
                   EXPECT_EQ(ValueOf(*page, 1272), "-10.00");
                   EXPECT_EQ(ValueOf(*page, 1281), "50.50");
                   EXPECT_EQ(ValueOf(*page, 1286), "31.37");
                   // Field 1266 is empty for this record, though the compact page of the first
                   // test fills it.
                   EXPECT_EQ(ValueOf(*page, 1266), "") << "short form";
                   EXPECT_FALSE(Control_<QLineEdit>(*page, 1301)->isEnabled());
                   EXPECT_FALSE(Control_<QLabel>(*page, 1263)->isEnabled());
                   // Expected checked state of each indicator for this one record.
                   const std::pair<int, bool> indicators[] = {{2353, true},  {2351, true}, {2352, false},
                                                              {2364, false}, {2383, true}, {2394, false},
                                                              {2399, true},  {2368, true}, {2369, true}};
                   for (const auto& [id, on] : indicators) {
                       EXPECT_EQ(Control_<QCheckBox>(*page, id)->isChecked(), on) << id;
                   }
                   EXPECT_EQ(Control_<QCheckBox>(*page, 2368)->text(), "Error static");
                   EXPECT_EQ(Control_<QCheckBox>(*page, 2369)->text(), "Plausibilitätsfehler 1");
                   // A click must not change an indicator: the indicators show the entry and take
                   // no input.
                   Control_<QCheckBox>(*page, 2364)->click();
                   EXPECT_FALSE(Control_<QCheckBox>(*page, 2364)->isChecked())
                       << "indicators follow the entry";
                   EXPECT_TRUE(sheet.windowTitle().startsWith("Error memory   (Current Operation hour:"));
                   // A re-read from the detail view; the third step checks that the sheet keeps
                   // its grown size, so it grows only once.
                   Button(sheet, kCmdRereadErrors)->click();
               }},
              {[&] { return Enabled(sheet, kCmdPrintErrors); }, [&] { EXPECT_EQ(sheet.size(), grown); }}});
    // The detail view must be larger in both directions, not only in one.
    EXPECT_GT(grown.width(), compact.width());
    EXPECT_GT(grown.height(), compact.height());
}

TEST_F(MorSheetTest, DeleteAsksAndNoChangesNothing) {
    // Answers are consumed in queue order: the first delete click gets No, the second Yes.
    m_Ui.QueueAnswer(MsgAnswer::No);
    m_Ui.QueueAnswer(MsgAnswer::Yes);
    // Set beforehand so the test can see the confirmed delete clear it.
    g_ControllerError = TRUE;
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet),
                      [&] {
                          // The first click takes No; the question and its default-No buttons are
                          // checked, and both tabs and simulator still hold three records.
                          Button(sheet, kCmdDeleteErrors)->click();
                          EXPECT_EQ(m_Ui.MessageBoxes().back().text,
                                    "Do you really want to delete all entries of the error memory?");
                          EXPECT_EQ(m_Ui.MessageBoxes().back().buttons, MsgButtons::YesNoDefaultNo);
                          EXPECT_EQ(Tabs(sheet)->count(), 3);
                          EXPECT_EQ(m_Sim->MorErrorRecords().size(), 3u);
                          // The second click takes Yes; the re-read button is disabled at once
                          // while the delete and the following read run.
                          Button(sheet, kCmdDeleteErrors)->click();
                          EXPECT_FALSE(Enabled(sheet, kCmdRereadErrors));
                      }},
                     {[&] { return Enabled(sheet, kCmdRereadErrors) && TransferText(sheet) == kNoErrors; },
                      [&] {
                          // After the delete the read finds nothing: one page with the no-errors
                          // text.
                          EXPECT_EQ(Tabs(sheet)->count(), 1);
                          EXPECT_TRUE(m_Sim->MorErrorRecords().empty());
                          EXPECT_FALSE(g_ControllerError);
                      }}});
    // Exactly one clear telegram (service 0x14) went out, so the No answer sent none.
    const auto received = m_Sim->ReceivedTelegrams();
    const auto clears =
        std::count_if(received.begin(), received.end(), [](const auto& t) { return t.service == 0x14; });
    EXPECT_EQ(clears, 1);
}

TEST_F(MorSheetTest, RefusedReadLeavesTheTransferPage) {
    // The simulator refuses every read request (service 0x21).
    m_Sim->SetFault({sim::FaultKind::Refuse, 0x21});
    // Held by unique_ptr so the test can destroy the sheet after RunSheet and then check the link.
    auto sheet = std::make_unique<CESPSheet>("Error memory", nullptr, 0);
    // Holds once a read has reached the simulator, the wait cursor is down to depth 0 and
    // BeginWaitCursor has been called twice.
    const auto refused = [&] {
        return m_Sim->WaitForTelegram(0x21, 0ms).has_value() && m_Ui.WaitCursorDepth() == 0 &&
               CallCount(m_Ui.Calls(), "BeginWaitCursor") == 2;
    };
    // After the refusal the sheet still shows the transfer page alone, with re-read disabled.
    const int result = RunSheet(*sheet, {{refused, [&] {
                                              EXPECT_EQ(TransferText(*sheet), kTransferData);
                                              EXPECT_EQ(Tabs(*sheet)->count(), 1);
                                              EXPECT_FALSE(Enabled(*sheet, kCmdRereadErrors));
                                          }}});
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(m_Ui.MessageTexts().empty());
    // Destroying the sheet, not accepting it, is what frees the link here.
    sheet.reset();
    EXPECT_TRUE(g_pComm->IsIdle()) << "closing cancels the refused transfer";
}

TEST_F(MorSheetTest, DroppedLineEndsTheSheetWithTheFetchError) {
    m_Sim->SetFault({sim::FaultKind::DropAfter, 1});
    CESPSheet sheet("Error memory", nullptr, 0);
    // The condition never holds, so the action never runs; the sheet has to end itself, with
    // Rejected.
    const int result = RunSheet(sheet, {{[] { return false; }, [] {}}});
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(m_Ui.MessageTexts(), (std::vector<std::string>{kErrorFetchFailed}));
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

TEST_F(MorSheetTest, NoApplicationOnTheControllerEndsTheSheet) {
    // With no application on the controller the sheet ends at once with the install message.
    g_ControllerAppPresent = FALSE;
    CESPSheet sheet("Error memory", nullptr, 0);
    EXPECT_EQ(RunSheet(sheet, {{[] { return false; }, [] {}}}), QDialog::Rejected);
    EXPECT_EQ(m_Ui.MessageTexts(),
              (std::vector<std::string>{"The programm on your MOR is not installed yet! \n Please "
                                        "reboot your MOR and program it with the latest version!"}));
}

class PacedMorSheetTest : public ErrorMemoryTest {
  protected:
    // Opens the MOR simulation with a link and a further flag; the test below relies on reads that
    // outlast the step's poll period.
    void SetUp() override { Open(sim::Family::Mor, true, true); }
};

// The paced read takes far longer than the step's poll period.
TEST_F(PacedMorSheetTest, ClosingWhileReadingCancelsTheTransfer) {
    auto sheet = std::make_unique<CESPSheet>("Error memory", nullptr, 0);
    // Accepts the sheet after the second BeginWaitCursor, while the paced read is still running.
    RunSheet(*sheet,
             {{[&] { return CallCount(m_Ui.Calls(), "BeginWaitCursor") == 2; }, [&] { sheet->accept(); }}});
    // Accepting alone leaves the read open; only destroying the sheet cancels it.
    EXPECT_FALSE(g_pComm->IsIdle()) << "the read is still outstanding";
    // The handle is taken before the reset so the test can check afterwards that the window is
    // gone.
    const HWND handle = sheet->Handle();
    sheet.reset();
    EXPECT_TRUE(g_pComm->IsIdle());
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

TEST_F(MorSheetTest, DocumentsOpenByLanguageAndErrorCode) {
    // The language number is the prefix of every document name.
    g_LanguageNumber = 49;
    std::filesystem::create_directory(Path("documents"));
    // Only the error document for code 16 exists; the overview file 49MORSP.PDF does not.
    std::ofstream(Path("documents/49MOR_ERR16.pdf")) << "%PDF";
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          // The overview click finds no file and reports it; tab 1 is "* 16
                          // Battery voltage", so the error document is 49MOR_ERR16.pdf.
                          Button(sheet, kCmdOverviewDocument)->click();
                          Tabs(sheet)->setCurrentIndex(1);
                          Button(sheet, kCmdErrorDocument)->click();
                          // With a failing launch the second click still records the path but
                          // shows kDocumentLaunchFailed.
                          m_Ui.SetLaunchResult(false);
                          Button(sheet, kCmdErrorDocument)->click();
                      }}});
    EXPECT_EQ(m_Ui.MessageTexts(),
              (std::vector<std::string>{Path("documents/49MORSP.PDF") + ": No such file or directory",
                                        kDocumentLaunchFailed}));
    EXPECT_EQ(m_Ui.LaunchedDocuments(), (std::vector<std::string>{Path("documents/49MOR_ERR16.pdf"),
                                                                  Path("documents/49MOR_ERR16.pdf")}));
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

// Closing the sheet during the wait before a read (at opening, after a re-read, after a delete)
// ends the wait cursor, and the read that was due never goes out.
TEST_F(MorSheetTest, ClosingDuringTheWaitBeforeAReadEndsTheWaitCursor) {
    // The three cases run in one test; received telegrams are cleared at the start of each pass.
    enum class Before { Opening, Reread, Delete };
    for (const Before before : {Before::Opening, Before::Reread, Before::Delete}) {
        SCOPED_TRACE(static_cast<int>(before));
        m_Sim->ClearReceived();
        auto sheet = std::make_unique<CESPSheet>("Error memory", nullptr, 0);
        // Baseline for Opening; the Reread and Delete cases take a new one just before their
        // click.
        int begun = CallCount(m_Ui.Calls(), "BeginWaitCursor");
        std::vector<SheetStep> steps;
        // When opening, no step comes first: the first BeginWaitCursor after construction starts
        // the wait.
        if (before != Before::Opening) {
            steps.push_back(
                {ReadDone(*sheet), [&] {
                     begun = CallCount(m_Ui.Calls(), "BeginWaitCursor");
                     Button(*sheet, before == Before::Reread ? kCmdRereadErrors : kCmdDeleteErrors)->click();
                 }});
        }
        // The next BeginWaitCursor after the baseline marks the wait before the read, when the
        // depth must be 1.
        steps.push_back({[&] { return CallCount(m_Ui.Calls(), "BeginWaitCursor") == begun + 1; },
                         [&] {
                             ASSERT_EQ(m_Ui.WaitCursorDepth(), 1) << "the wait before the read";
                             sheet->accept();
                         }});
        RunSheet(*sheet, steps);
        EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
        const auto reads = [&] {
            const auto received = m_Sim->ReceivedTelegrams();
            return std::count_if(received.begin(), received.end(),
                                 [](const auto& t) { return t.service == 0x21; });
        };
        // Opening closes before any read; Reread and Delete close after the single read the
        // opening made.
        const auto readsAtClose = reads();
        EXPECT_EQ(readsAtClose, before == Before::Opening ? 0 : 1);
        // By then the wait, had it gone on, would have ended.
        ASSERT_TRUE(ProcessUntilTimerFired(2 * Delay(kFetchWait)));
        // The comm object must hold no started request, not just have sent none.
        EXPECT_FALSE(m_Comm->HasStartedTelegrams()) << "a read was asked for after the close";
        EXPECT_EQ(reads(), readsAtClose) << "no read after the close";
        // After destruction the cursor stays balanced and the link is free for the next pass.
        sheet.reset();
        EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
        EXPECT_TRUE(m_Comm->IsIdle()) << "the link is free for the next window";
    }
}

// An empty log shows only the no-errors page: the error document names no error and starts nothing.
TEST_F(MorSheetTest, ErrorDocumentOfAnEmptyLogStartsNothing) {
    // No records at all, so the sheet shows only the no-errors page.
    m_Sim->SetMorErrorRecords({});
    std::filesystem::create_directory(Path("documents"));
    // A document for error 0 exists, so launching one for the no-errors page would succeed and be
    // recorded; the test expects no launch.
    std::ofstream(Path("documents/1MOR_ERR0.pdf")) << "%PDF";
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          ASSERT_EQ(TransferText(sheet), kNoErrors);
                          Button(sheet, kCmdErrorDocument)->click();
                      }}});
    EXPECT_TRUE(m_Ui.LaunchedDocuments().empty());
    EXPECT_TRUE(m_Ui.MessageTexts().empty());
    EXPECT_EQ(m_Ui.WaitCursorDepth(), 0);
}

TEST_F(MorSheetTest, ToolTipsOfTheButtonRow) {
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          EXPECT_EQ(Button(sheet, kButtonOk)->toolTip(),
                                    "Leave dialog with accepting the previous actions");
                          EXPECT_EQ(Button(sheet, kCmdRereadErrors)->toolTip(),
                                    "Requerys the entries of the error log within the MOR");
                          EXPECT_EQ(Button(sheet, kCmdDeleteErrors)->toolTip(),
                                    "Delete all entries of the error log within the MOR");
                          // The overview-document button has no tool tip, unlike the rest of the
                          // row.
                          EXPECT_TRUE(Button(sheet, kCmdOverviewDocument)->toolTip().isEmpty());
                      }}});
}

class NoLinkTest : public ErrorMemoryTest {
  protected:
    // Opens the simulation without a link; the sheet must refuse to read.
    void SetUp() override { Open(sim::Family::Mor, false); }
};

TEST_F(NoLinkTest, OpeningWithoutALinkEndsTheSheetAfterTheWaitCursor) {
    CESPSheet sheet("Error memory", nullptr, 0);
    EXPECT_EQ(RunSheet(sheet, {{[] { return false; }, [] {}}}), QDialog::Rejected);
    EXPECT_EQ(m_Ui.MessageTexts(),
              (std::vector<std::string>{
                  "Warning: 12 \r\nCommunication is not running! Please start communication to MOR first!"}));
    const auto calls = m_Ui.Calls();
    // The wait cursor is begun and ended before the warning, which makes the third call.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "BeginWaitCursor");
    EXPECT_EQ(calls[1], "EndWaitCursor");
}

TEST_F(MorSheetTest, LanguageGenerationModeReadsNothingAndEditsLabels) {
    // In label-edit mode the sheet reads nothing and shows pages whose texts can be edited.
    g_LanguageEditMode = TRUE;
    CESPSheet sheet("Error memory", nullptr, 0);
    // No read is awaited, so the step runs at the first poll.
    RunSheet(sheet, {{Always, [&] {
                          // Two tabs: the big transfer page and a page of editable indicator
                          // labels.
                          ASSERT_EQ(Tabs(sheet)->count(), 2);
                          EXPECT_NE(qobject_cast<CEDTPage_Big*>(Tabs(sheet)->widget(0)), nullptr);
                          Tabs(sheet)->setCurrentIndex(1);
                          auto* page = Tabs(sheet)->widget(1);
                          auto* indicator = Control_<QCheckBox>(*page, 2383);
                          const bool before = indicator->isChecked();
                          // In edit mode a click picks the label for editing and leaves the
                          // checked state as it was.
                          indicator->click();
                          EXPECT_EQ(indicator->isChecked(), before);
                          // The editor is found by its object name, the number of kLabelEditorId.
                          QLineEdit* editor = page->findChild<QLineEdit*>(QString::number(kLabelEditorId));
                          ASSERT_NE(editor, nullptr);
                          // The typed text must end up on indicator 2383 once the click on 2394
                          // moves on from it.
                          editor->setText("Betriebsbremse");
                          Control_<QCheckBox>(*page, 2394)->click();
                          EXPECT_EQ(indicator->text(), "Betriebsbremse");
                          EXPECT_FALSE(Enabled(sheet, kCmdRereadErrors));
                          // A read the opening had begun to wait for would be asked for by now.
                          ASSERT_TRUE(DeliverPosted());
                          ASSERT_TRUE(ProcessUntilTimerFired(2 * Delay(kFetchWait)));
                          // Asks for idleness after the fetch wait has had time to run out, so a
                          // read started late would show.
                          EXPECT_TRUE(m_Comm->IsIdle()) << "a request is open";
                      }}});
    EXPECT_TRUE(m_Ui.MessageTexts().empty());
    // The edited label is stored in the text server under id 10364 after the sheet closes.
    EXPECT_EQ(g_pTextServer->LoadText(10364), "Betriebsbremse");
    // No read telegram went out during the whole run.
    EXPECT_EQ(SentWithService(0x21), 0);
}

class KelmSheetTest : public ErrorMemoryTest {
  protected:
    // Every test of this fixture uses the simulated KELM controller.
    void SetUp() override { Open(sim::Family::Kelm); }
};

// KELM shows one page per error kind that has entries, and its window title carries no operating
// hour.
TEST_F(KelmSheetTest, ReadShowsOnePagePerKindWithEntries) {
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          EXPECT_EQ(TabTitles(sheet),
                                    (std::vector<QString>{"* 3 Damping error", "# 11 DKR Interface error"}));
                          EXPECT_EQ(sheet.windowTitle(), "Error memory");
                          EXPECT_TRUE(Enabled(sheet, kCmdPrintErrors));
                          EXPECT_TRUE(Enabled(sheet, kCmdExportErrors));
                          Tabs(sheet)->setCurrentIndex(1);
                          // The list on the page of kind 11 holds one row per entry of that kind,
                          // here two.
                          auto* list = Control_<QTreeWidget>(*Tabs(sheet)->widget(1), 1948);
                          ASSERT_EQ(list->topLevelItemCount(), 2);
                          EXPECT_EQ(list->headerItem()->text(0), "Status");
                          EXPECT_EQ(list->topLevelItem(0)->text(0), "DKR input not plausible");
                          EXPECT_EQ(list->topLevelItem(0)->text(1), "2");
                          EXPECT_EQ(list->topLevelItem(0)->text(2), "10.0");
                          EXPECT_EQ(list->topLevelItem(0)->text(3), "25.0");
                          EXPECT_EQ(list->topLevelItem(1)->text(0), "DKR input constantly low");
                      }}});
}

TEST_F(KelmSheetTest, DeleteClearsTheBlockAndReadsItEmpty) {
    m_Ui.QueueAnswer(MsgAnswer::Yes);
    CESPSheet sheet("Error memory", nullptr, 0);
    // A single Yes is queued; the second step waits for the read after the delete to show no
    // errors.
    RunSheet(sheet, {{ReadDone(sheet), [&] { Button(sheet, kCmdDeleteErrors)->click(); }},
                     {[&] { return Enabled(sheet, kCmdRereadErrors) && TransferText(sheet) == kNoErrors; },
                      [&] {
                          EXPECT_EQ(Tabs(sheet)->count(), 1);
                          EXPECT_FALSE(Enabled(sheet, kCmdPrintErrors)) << "nothing to print";
                      }}});
    // The delete leaves the whole 432-byte block zeroed in the simulator.
    EXPECT_EQ(m_Sim->KelmErrorBlock(), sim::Bytes(432, 0));
}

TEST_F(KelmSheetTest, RefusedReadLeavesTheTransferPage) {
    // For KELM the refused request is service 0x13, not 0x21.
    m_Sim->SetFault({sim::FaultKind::Refuse, 0x13});
    CESPSheet sheet("Error memory", nullptr, 0);
    // The second EndWaitCursor marks the end of the refused attempt.
    RunSheet(sheet, {{[&] { return CallCount(m_Ui.Calls(), "EndWaitCursor") == 2; },
                      [&] {
                          EXPECT_EQ(TransferText(sheet), kTransferData);
                          EXPECT_EQ(Tabs(sheet)->count(), 1) << "no pages from negative answers";
                      }}});
    EXPECT_TRUE(m_Ui.MessageTexts().empty());
}

TEST_F(KelmSheetTest, DroppedLineEndsTheSheetWithTheFetchError) {
    // The line drops later here than in the MOR test; the same fetch error must still end the
    // sheet.
    m_Sim->SetFault({sim::FaultKind::DropAfter, 10});
    CESPSheet sheet("Error memory", nullptr, 0);
    EXPECT_EQ(RunSheet(sheet, {{[] { return false; }, [] {}}}), QDialog::Rejected);
    EXPECT_EQ(m_Ui.MessageTexts(), (std::vector<std::string>{kErrorFetchFailed}));
}

// Tab 1 is "# 11 DKR Interface error", so the error document uses code 11 and the KELM prefix:
// 1KELM_ERR11.pdf.
TEST_F(KelmSheetTest, ErrorDocumentIsTheKindOfTheActivePage) {
    std::filesystem::create_directory(Path("documents"));
    std::ofstream(Path("documents/1KELM_ERR11.pdf")) << "%PDF";
    CESPSheet sheet("Error memory", nullptr, 0);
    RunSheet(sheet, {{ReadDone(sheet), [&] {
                          Tabs(sheet)->setCurrentIndex(1);
                          Button(sheet, kCmdErrorDocument)->click();
                      }}});
    EXPECT_EQ(m_Ui.LaunchedDocuments(), (std::vector<std::string>{Path("documents/1KELM_ERR11.pdf")}));
}

} // namespace
