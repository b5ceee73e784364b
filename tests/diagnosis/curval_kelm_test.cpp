// The KELM current-values dialog against the simulated controller, online over the link and offline
// through the controller's own stream.
#include "CurrentValuesKelm.h"
#include "DelayClock.h"
#include "LabelEditor.h"
#include "LiveValuesFixture.h"
#include "Messages.h"
#include "ModalBoxUi.h"
#include "TextServer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Service id of the requests that Requests(kIoControl) collects from the simulator.
constexpr BYTE kIoControl = 0x30;
// How long AwaitProgramTimers waits after OK while an answer is held back, long enough for the
// dialog's timers to run.
constexpr auto kBusyRetest = 100ms;
// One blink step; waiting two of them covers one on and one off.
constexpr auto kBlinkPeriod = 1000ms;

// Rows shown only offline: hidden while polling online, visible when the stream is read.
const std::vector<int> kOfflineOnlyRows = {1950, 1951, 1071, 1076, 1943, 1941, 1942, 1944, 1945};
// The input check boxes, which are disabled offline.
const std::vector<int> kInputs = {1946, 1042, 1044, 1947, 1948, 1949};

// geometry() is relative to the box's parent, so the centre is passed to OnLButtonDown in those
// coordinates.
QPoint InsideErrorGroup(QDialog& dialog) {
    return dialog.findChild<QGroupBox*>("1073")->geometry().center();
}

} // namespace

TEST_F(LiveValuesTest, KelmCurrentValuesOnlineAskForOneValueAtATime) {
    StartController(sim::Family::Kelm);
    Connect();
    // Sets bits 0, 1 and 4 of the simulated inputs.
    m_sim->SetKelmInputs(0x13);
    m_sim->SetOfflineValues({0, 50, -10, 5, 100, 0, 2, 0});
    CCurrentValuesKelmDlg dialog(nullptr, m_mainWindow.Handle());
    const std::vector<std::pair<int, QString>> values = {
        {1047, "-10"}, {1049, "5"}, {1074, "15"}, {1053, "100.00"}, {1054, "62.14"}};
    const int result = Run(dialog, [&] {
        EXPECT_FALSE(dialog.IsOffline());
        // Each value comes in an answer of its own.
        EXPECT_TRUE(WaitUntil([&] {
            // Waits until every value has arrived, because each one comes in a separate answer.
            return IsChecked(dialog, 1946) &&
                   std::all_of(values.begin(), values.end(),
                               [&](const auto& value) { return Shown(dialog, value.first) == value.second; });
        }));
        EXPECT_EQ(Shown(dialog, 1047), "-10");
        EXPECT_EQ(Shown(dialog, 1049), "5");
        // Steering 5 minus bending −10 gives 15.
        EXPECT_EQ(Shown(dialog, 1074), "15") << "steering minus the bending angle shown";
        EXPECT_EQ(Shown(dialog, 1053), "100.00");
        EXPECT_EQ(Shown(dialog, 1054), "62.14");
        EXPECT_TRUE(IsChecked(dialog, 1044)) << "bit 0 reverse";
        EXPECT_TRUE(IsChecked(dialog, 1042)) << "bit 1 emergency release";
        EXPECT_FALSE(IsChecked(dialog, 1947));
        for (const int id : kOfflineOnlyRows) {
            EXPECT_FALSE(IsShown(dialog, id)) << id;
        }
        Click(dialog, 1);
        // The dialog only goes away once no answer is outstanding, so the test waits for it to
        // close.
        WaitUntil([&] { return !dialog.isVisible(); }); // once no answer is outstanding
    });
    EXPECT_EQ(result, QDialog::Accepted);
    std::vector<int> ids;
    for (const auto& request : Requests(kIoControl)) {
        // Each request is six bytes: an id byte followed by five 0xFF.
        ASSERT_EQ(request, (std::vector<BYTE>{request[0], 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        ids.push_back(request[0]);
    }
    ASSERT_GE(ids.size(), 6U);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Ids cycle through 9 to 14: request i carries 9 + i mod 6, so the seventh request (i = 6)
        // carries 9 again.
        EXPECT_EQ(ids[i], 9 + static_cast<int>(i % 6)) << "request " << i;
    }
    // The wait cursor must be fully released after closing.
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(LiveValuesTest, KelmCurrentValuesCloseOnlyOnceNoAnswerIsOutstanding) {
    StartController(sim::Family::Kelm);
    Connect();
    // Holds the 0x30 answers back so that a request is still open when OK is pressed.
    m_sim->SetFault({sim::FaultKind::HoldAnswer, kIoControl});
    CCurrentValuesKelmDlg dialog(nullptr, m_mainWindow.Handle());
    bool busyAtOk = false;
    Run(dialog, [&] {
        ASSERT_TRUE(WaitUntil([&] { return !Requests(kIoControl).empty(); }));
        // Records that the link was busy at the moment OK was clicked, so the test covers a close
        // with an answer still open.
        busyAtOk = g_pComm->IsBusy();
        Click(dialog, 1);
        AwaitProgramTimers(kBusyRetest);
        EXPECT_TRUE(dialog.isVisible()) << "waits for the answer";
        // While the dialog waits to close it holds exactly one wait cursor.
        EXPECT_EQ(m_ui.WaitCursorDepth(), 1);
        // Releasing the held answer lets the dialog finish closing.
        m_sim->ClearFault(sim::FaultKind::HoldAnswer);
        WaitUntil([&] { return !dialog.isVisible(); });
        EXPECT_FALSE(g_pComm->IsBusy());
    });
    EXPECT_TRUE(busyAtOk);
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    EXPECT_TRUE(g_pComm->IsIdle());
}

// A refused request comes back with the service id where the transaction id belongs. A run of them
// clears the values and shows one box, which holds the polling while it is shown; the polling goes
// on after it without further boxes, and the next run shows its own.
TEST_F(LiveValuesTest, KelmRefusalsShowOneBoxPerRunAndPollingGoesOn) {
    StartController(sim::Family::Kelm);
    Connect();
    // Message boxes of this UI stay open for 300 ms, so polling has time to go on while one is
    // shown.
    ModalBoxUi ui(300ms);
    SetUi(&ui);
    // The probe samples the request count when each box opens and when it closes.
    ui.SetProbe([&] { return Requests(kIoControl).size(); });
    m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
    CCurrentValuesKelmDlg dialog(nullptr, m_mainWindow.Handle());
    const int result = Run(dialog, [&] {
        ASSERT_TRUE(WaitUntil([&] { return ui.MessageTexts().size() == 1; }));
        const std::size_t polls = Requests(kIoControl).size();
        ASSERT_TRUE(WaitUntil([&] { return Requests(kIoControl).size() > polls + 10; })) << "polling goes on";
        EXPECT_EQ(ui.MessageTexts().size(), 1u) << "one box for the run";
        m_sim->ClearFaults();
        ASSERT_TRUE(WaitUntil([&] { return !Shown(dialog, 1053).isEmpty(); })) << "values come back";
        m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
        ASSERT_TRUE(WaitUntil([&] { return ui.MessageTexts().size() == 2; })) << "a new run";
        // The values cleared by the new run stay empty while the refusals last.
        EXPECT_TRUE(Shown(dialog, 1053).isEmpty()) << "nothing stale looks live";
        Click(dialog, 1);
        WaitUntil([&] { return !dialog.isVisible(); }); // once no answer is outstanding
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Never more than one box is open at any time.
    EXPECT_EQ(ui.MaxDepth(), 1);
    for (const auto& [opened, closed] : ui.Probed()) {
        // Equal counts at opening and closing mean no request went out while the box was shown.
        EXPECT_EQ(opened, closed) << "no request while a box is shown";
    }
    for (const std::string& text : ui.MessageTexts()) {
        EXPECT_EQ(text, "Invalid transaction identifier received!");
    }
    const auto requests = Requests(kIoControl);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0][0], 9);
    // The id after a refusal is 10, not 9 again.
    EXPECT_EQ(requests[1][0], 10) << "after an invalid id the next request carries 10";
    EXPECT_EQ(ui.WaitCursorDepth(), 0);
}

TEST_F(LiveValuesTest, KelmCurrentValuesForwardALostLink) {
    StartController(sim::Family::Kelm);
    Connect();
    CCurrentValuesKelmDlg dialog(nullptr, m_mainWindow.Handle());
    // RunUntilLinkLost waits for the first value (field 1053) before it drops the link, and a
    // dialog closed by a lost link still returns Accepted.
    EXPECT_EQ(RunUntilLinkLost(dialog, [&] { return !Shown(dialog, 1053).isEmpty(); }), QDialog::Accepted);
    ExpectLinkLossReported();
}

// Without a link the controller's own stream is shown; the reader frees the port when the dialog
// closes, so the link can be started afterwards.
TEST_F(LiveValuesTest, KelmCurrentValuesOfflineShowTheStreamAndTheErrorCode) {
    StartController(sim::Family::Kelm);
    // The stream fields in order: error code, then the values shown in 1943, 1047, 1049, 1053,
    // 1944, 1074 and 1951.
    m_sim->SetOfflineValues({12, 35, -10, 5, 100, 7, 15, 3});
    CCurrentValuesKelmDlg dialog(nullptr, m_mainWindow.Handle());
    const int result = Run(dialog, [&] {
        EXPECT_TRUE(dialog.IsOffline());
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "-10"; }));
        EXPECT_EQ(Shown(dialog, 1943), "35");
        EXPECT_EQ(Shown(dialog, 1049), "5");
        EXPECT_EQ(Shown(dialog, 1053), "100.00");
        EXPECT_EQ(Shown(dialog, 1054), "62.14");
        EXPECT_EQ(Shown(dialog, 1944), "7");
        EXPECT_EQ(Shown(dialog, 1074), "15");
        EXPECT_EQ(Shown(dialog, 1951), "3");
        for (const int id : kOfflineOnlyRows) {
            EXPECT_TRUE(IsShown(dialog, id)) << id;
        }
        for (const int id : kInputs) {
            EXPECT_FALSE(IsEnabled(dialog, id)) << id;
        }
        // The text is already set even while the blinking indicator is hidden.
        EXPECT_EQ(Shown(dialog, 1926), "Error active (12)");
        ASSERT_TRUE(WaitUntil([&] { return IsShown(dialog, 1926); }));
        ASSERT_TRUE(WaitUntil([&] { return !IsShown(dialog, 1926); })) << "blinks";

        // Only the error code and 1943 change, so the wait on 1943 shows the line with code 0 has
        // arrived.
        m_sim->SetOfflineValues({0, 36, -10, 5, 100, 7, 15, 3});
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1943) == "36"; })) << "the line with code 0";
        EXPECT_FALSE(IsShown(dialog, 1926)) << "code 0: hidden";
        // Counts how often the indicator is shown from now on.
        const ShowCounter indicator(dialog.findChild<QWidget*>("1926"));
        AwaitProgramTimers(kBlinkPeriod, 2); // on and off again
        EXPECT_EQ(indicator.Count(), 0) << "and stays hidden";
        dialog.OnLButtonDown(InsideErrorGroup(dialog));
        ASSERT_TRUE(dialog.isVisible()) << "no error active: the click does nothing";

        m_sim->SetOfflineValues({4, 35, -10, 5, 100, 7, 15, 3});
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1926) == "Error active (4)"; }));
        // With an error active, a click on the group closes the dialog and asks the main window to
        // open the error memory.
        QTest::mouseClick(dialog.findChild<QGroupBox*>("1073"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(m_mainWindow.WaitFor(WM_OPEN_ERROR_MEMORY, 1s));
    // Offline nothing is sent over the link.
    EXPECT_TRUE(Requests(kIoControl).empty()) << "nothing goes over the link offline";
    // Connecting after the close shows that the offline reader has freed the port.
    Connect();
}

TEST_F(LiveValuesTest, KelmCurrentValuesOfflineEndWhenThePortFails) {
    StartController(sim::Family::Kelm);
    // COM2 is pointed at /dev/null and selected as the port, so the offline reader opens that
    // instead of the simulator's stream.
    std::filesystem::create_symlink("/dev/null", m_folder / "ports" / "COM2");
    std::strcpy(g_PortName, "COM2");
    CCurrentValuesKelmDlg dialog(nullptr, m_mainWindow.Handle());
    // The dialog is expected to close itself once the port fails.
    const int result = Run(dialog, [&] { WaitUntil([&] { return !dialog.isVisible(); }); });
    EXPECT_EQ(result, QDialog::Accepted);
    const auto texts = m_ui.MessageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Communication terminated"), texts.end())
        << ::testing::PrintToString(texts);
}

TEST_F(LiveValuesTest, KelmCurrentValuesEditTheirTextsInLanguageGenerationMode) {
    g_LanguageEditMode = TRUE;
    CCurrentValuesKelmDlg dialog(nullptr, m_mainWindow.Handle());
    Run(dialog, [&] {
        struct Case {
            int button;
            int textId;
        };
        // Each input button is paired with the text id its label is stored under.
        for (const Case c : {Case{1946, 13391}, Case{1947, 13394}, Case{1949, 13396}}) {
            Click(dialog, c.button);
            auto* editor = dialog.findChild<QLineEdit*>(QString::number(kLabelEditorId));
            ASSERT_NE(editor, nullptr);
            editor->setText(QString("Input %1").arg(c.button));
            // Committing writes the edited label into the text server under the case's text id.
            dialog.LabelEditor().CommitLabelEdit();
            EXPECT_EQ(g_pTextServer->LoadText(c.textId), "Input " + std::to_string(c.button));
        }
        // A right click on the dialog itself edits the caption, stored under 13390 and applied to
        // the window title.
        QTest::mouseClick(&dialog, Qt::RightButton);
        auto* editor = dialog.findChild<QLineEdit*>(QString::number(kLabelEditorId));
        ASSERT_NE(editor, nullptr);
        editor->setText("Caption");
        dialog.LabelEditor().CommitLabelEdit();
        EXPECT_EQ(g_pTextServer->LoadText(13390), "Caption");
        EXPECT_EQ(dialog.windowTitle(), "Caption");
        Click(dialog, 1);
    });
}
