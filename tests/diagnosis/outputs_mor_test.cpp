// The MOR set-outputs dialog against the simulated controller.
#include "DelayClock.h"
#include "LiveValuesFixture.h"
#include "Messages.h"
#include "SetOutputsMor.h"
#include "UpDownControl.h"

#include <QLineEdit>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Request bytes for output frames and for the live-value poll; continuing polls are the tests'
// sign that the link is free.
constexpr BYTE kIoControl = 0x30;
constexpr BYTE kReadLocalId = 0x21;
constexpr BYTE kValue = 120;
// Delay after a switch-on before the dialog asks the controller for the output's state.
constexpr auto kStateQueryDelay = 3000ms;
// Message texts the dialog shows for a refused command and for a refused state query.
const std::string kRefused = "Unable to set output! \n Please reduce speed first!";
const std::string kQueryFailed = "Error code: 40 \r\nError while updating the output state of the MOR!";

CUpDownControl* UpDown(QDialog& dialog, int id) {
    return dialog.findChild<CUpDownControl*>(QString::number(id));
}

// Current values (data bytes after the local id) with a speed in km/h x 2 and the second pressure.
sim::Bytes CurrentValues(BYTE speedRaw, BYTE pressure2High, BYTE pressure2Low, BYTE switches = 0x08) {
    // Nineteen bytes: speedRaw sits at index 6, the switch byte at 13, and the second pressure,
    // high then low, at 17 and 18; the rest is fixed.
    return {0x00, 0x0A, 0x00, 0x08,     0x00, 0x50, speedRaw, 0x00,          0x0C,        0x00,
            0x03, 0x39, 0x00, switches, 0x00, 0x64, 0x02,     pressure2High, pressure2Low};
}

// A MOR frame is kind, action, cycle, duty and a last byte. Action 01 switches on, 00 switches off
// and 02 asks for the state, so a 02 in the second byte marks a query.
bool IsQuery(const std::vector<BYTE>& request) {
    return request[1] == 0x02;
}

// The IO-control requests without the state queries.
std::vector<std::vector<BYTE>> Commands(std::vector<std::vector<BYTE>> requests) {
    // Queries run on a delay and can fall between commands, so tests compare commands with the
    // queries removed.
    std::erase_if(requests, IsQuery);
    return requests;
}

} // namespace

TEST_F(LiveValuesTest, MorOutputIsSwitchedOnQueriedAndOffAgain) {
    StartController(sim::Family::Mor);
    Connect();
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        EXPECT_FALSE(IsEnabled(dialog, 1026)) << "nothing checked: both groups disabled";
        EXPECT_FALSE(IsEnabled(dialog, 1033));
        // Box 1015 is kind 2. Switching on sends cycle and duty 100 each (0x64) with last byte 00,
        // and enables the cycle field 1026 and the duty up-down 1030.
        Click(dialog, 1015);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morKind == 2; }));
        EXPECT_EQ(Commands(Requests(kIoControl)).back(), (std::vector<BYTE>{0x02, 0x01, 0x64, 0x64, 0x00}));
        EXPECT_EQ(g_OutputKind, 2);
        EXPECT_TRUE(IsEnabled(dialog, 1026));
        EXPECT_TRUE(IsEnabled(dialog, 1030));
        EXPECT_FALSE(IsEnabled(dialog, 1033));
        ASSERT_TRUE(WaitUntil([&] { return LastRequest(kIoControl)->at(1) == 2; }))
            << "state query 3 s later";
        // The state query repeats the kind with action 02 and zeroes.
        EXPECT_EQ(LastRequest(kIoControl), (std::vector<BYTE>{0x02, 0x02, 0x00, 0x00, 0x00}));
        ASSERT_TRUE(WaitUntil([&] { return m_ui.WaitCursorDepth() == 0; }));

        // Switching off sends the same frame with action 00 and resets the global kind.
        Click(dialog, 1015);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morKind == 0; }));
        EXPECT_EQ(Requests(kIoControl).back(), (std::vector<BYTE>{0x02, 0x00, 0x64, 0x64, 0x00}));
        EXPECT_EQ(g_OutputKind, kNoOutput);
        EXPECT_FALSE(IsEnabled(dialog, 1026));
        ASSERT_TRUE(WaitUntil([&] { return m_ui.WaitCursorDepth() == 0; })) << "the reply is handled";
        const std::size_t commands = Requests(kIoControl).size();
        // After the 3 s delay has passed, more than five further polls show that the link was idle
        // long enough for a query, yet no output frame was added.
        AwaitProgramTimers(kStateQueryDelay);
        const std::size_t polls = Requests(kReadLocalId).size();
        ASSERT_TRUE(WaitUntil([&] { return Requests(kReadLocalId).size() > polls + 5; }))
            << "the link was idle for a query";
        EXPECT_EQ(Requests(kIoControl).size(), commands) << "no state query once nothing is on";
        Click(dialog, 1);
    });
    EXPECT_TRUE(m_ui.MessageTexts().empty()) << ::testing::PrintToString(m_ui.MessageTexts());
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(LiveValuesTest, MorOutputStaysOnAfterClosingAndIsShownAgain) {
    StartController(sim::Family::Mor);
    Connect();
    {
        CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
        Run(dialog, [&] {
            Click(dialog, 1023);
            ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morKind == 10; }));
            // Box 1023 is kind 10; the user's duty 30 reaches the simulator as 70, that is 100 -
            // 30.
            UpDown(dialog, 1030)->SetPos(30);
            ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morDuty == 70; }))
                << "emergency damping inverts";
            PressKey(dialog, Qt::Key_Escape);
        });
    }
    EXPECT_EQ(m_sim->Outputs().morKind, 10) << "closing does not switch the output off";
    EXPECT_EQ(g_OutputKind, 10);
    // Clearing the log leaves only the reopened dialog's requests, the first of which is a state
    // query for kind 10.
    m_sim->ClearReceived();
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        EXPECT_TRUE(IsChecked(dialog, 1023));
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1027")->text(), "30") << "the duty the user set";
        // The cycle field shows 1000 where the frames carry 100.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1026")->text(), "1000");
        EXPECT_TRUE(IsEnabled(dialog, 1026));
        EXPECT_FALSE(IsEnabled(dialog, 1033));
        ASSERT_TRUE(WaitUntil([&] { return !Requests(kIoControl).empty(); }));
        EXPECT_EQ(Requests(kIoControl).front(), (std::vector<BYTE>{10, 0x02, 0, 0, 0}))
            << "its state at once";
        Click(dialog, 1);
    });
}

TEST_F(LiveValuesTest, MorAnalogOutputCarriesTheLevel) {
    StartController(sim::Family::Mor);
    Connect();
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        // Box 1022 is kind 9. It enables only the level field 1033, and level 40 goes out as 0x28
        // in the duty place with last byte 01.
        Click(dialog, 1022);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morKind == 9; }));
        EXPECT_TRUE(IsEnabled(dialog, 1033));
        EXPECT_FALSE(IsEnabled(dialog, 1026));
        UpDown(dialog, 1931)->SetPos(40);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morDuty == 40; }));
        EXPECT_EQ(Commands(Requests(kIoControl)).back(), (std::vector<BYTE>{0x09, 0x01, 0x64, 0x28, 0x01}));
        EXPECT_EQ(g_OutputDuty, 40);
        Click(dialog, 1);
    });
}

TEST_F(LiveValuesTest, MorOutputRefusedByTheControllerIsForgotten) {
    StartController(sim::Family::Mor);
    Connect();
    // Speed raw 100 is 50 km/h at two per km/h, and the second pressure is FF FF. With these
    // values the switch-on of box 1014 is refused with the reduce-speed text.
    m_sim->SetCurrentValues(CurrentValues(100, 0xFF, 0xFF));
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return !m_ui.MessageTexts().empty(); }));
        EXPECT_EQ(m_ui.MessageTexts().front(), "Unable to set output! \n Please reduce speed first!");
        EXPECT_FALSE(IsChecked(dialog, 1014));
        EXPECT_EQ(g_OutputKind, kNoOutput);
        Click(dialog, 1);
    });
}

// A refused command: one box, the link is free, the dialog goes on working and shows the output the
// controller still runs. A refused state query leaves the state last confirmed and the asking goes
// on; a run of refused queries is said once.
TEST_F(LiveValuesTest, MorRefusedOutputCommandLeavesTheDialogUsable) {
    StartController(sim::Family::Mor);
    Connect();
    const auto queries = [&] {
        const auto requests = Requests(kIoControl);
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), IsQuery));
    };
    // A query may come before a command, so the boxes are counted by their texts.
    const auto said = [&](const std::string& text) {
        const auto texts = m_ui.MessageTexts();
        return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
    };
    {
        CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
        Run(dialog, [&] {
            m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
            Click(dialog, 1015);
            ASSERT_TRUE(WaitUntil([&] { return !m_ui.MessageTexts().empty(); }));
            EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{kRefused});
            EXPECT_FALSE(IsChecked(dialog, 1015));
            EXPECT_EQ(g_OutputKind, kNoOutput);
            EXPECT_FALSE(IsEnabled(dialog, 1026));
            EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
            const std::size_t polls = Requests(kReadLocalId).size();
            ASSERT_TRUE(WaitUntil([&] { return Requests(kReadLocalId).size() > polls + 3; }))
                << "the link is free";

            m_sim->ClearFaults();
            Click(dialog, 1015);
            ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morKind == 2; })) << "the next click sends";
            ASSERT_TRUE(WaitUntil([&] { return m_ui.WaitCursorDepth() == 0; }));
            // The fault is set while the output is on and confirmed, so the switch-off is refused,
            // and so are the timed state queries that follow.
            m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
            const std::size_t asked = queries();
            Click(dialog, 1015);
            ASSERT_TRUE(WaitUntil([&] { return said(kRefused) == 2; })) << "a refused switch-off";
            EXPECT_TRUE(IsChecked(dialog, 1015)) << "the controller's output is still on";
            EXPECT_EQ(g_OutputKind, 2);
            EXPECT_EQ(m_sim->Outputs().morKind, 2);

            ASSERT_TRUE(WaitUntil([&] { return said(kQueryFailed) == 1; })) << "the state query";
            const auto requests = Requests(kIoControl);
            // The latest query frame is searched from the back, since commands and queries
            // interleave.
            EXPECT_EQ(*std::find_if(requests.rbegin(), requests.rend(), IsQuery),
                      (std::vector<BYTE>{0x02, 0x02, 0x00, 0x00, 0x00}));
            EXPECT_TRUE(IsChecked(dialog, 1015)) << "the state the controller last confirmed";
            EXPECT_TRUE(IsEnabled(dialog, 1026));
            EXPECT_EQ(g_OutputKind, 2);
            ASSERT_TRUE(WaitUntil([&] { return queries() >= asked + 3; })) << "the asking goes on";
            EXPECT_EQ(said(kQueryFailed), 1U) << "one box for the run";

            m_sim->ClearFaults();
            // Waiting for two queries beyond the current count means the first of them was sent
            // after the fault was cleared and was answered. That ends the run, so the next refusal
            // shows a new box.
            const std::size_t answered = queries() + 1;
            ASSERT_TRUE(WaitUntil([&] { return queries() > answered; })) << "a query was answered";
            m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
            ASSERT_TRUE(WaitUntil([&] { return said(kQueryFailed) == 2; })) << "a new run";
            EXPECT_TRUE(IsChecked(dialog, 1015));
            m_sim->ClearFaults();
            Click(dialog, 1);
        });
    }
    // Four boxes in all: two refused commands and two runs of refused queries.
    EXPECT_EQ(m_ui.MessageTexts().size(), 4U) << ::testing::PrintToString(m_ui.MessageTexts());
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    EXPECT_EQ(g_OutputKind, 2);
    // The reopened dialog shows 1015 checked from the kind 2 still recorded.
    CSetOutputsMorDlg reopened(nullptr, m_mainWindow.Handle(), kValue);
    Run(reopened, [&] {
        EXPECT_TRUE(IsChecked(reopened, 1015)) << "a reopened window shows the output on";
        Click(reopened, 1);
    });
}

// A refused change of cycle, duty or level leaves the controller's value: the field shows it again,
// nothing is sent for it, and the next step starts from it.
TEST_F(LiveValuesTest, MorRefusedLevelChangeShowsTheControllersValueAgain) {
    struct Case {
        int box;
        BYTE kind;
        int upDown;
        int field;
        int refused;
        const char* shown;
        int step;
        std::vector<BYTE> stepped;
    };
    // Each case gives the box, kind, up-down, field, a refused value, the field text after the
    // refusal, a step, and the frame that step must produce. The cases run in order on one dialog,
    // so values carry over: the first leaves duty 99, the second leaves cycle 99, and the third's
    // frame keeps cycle 99 with level 1.
    const Case cases[] = {
        {1015, 2, 1030, 1027, 40, "100", -1, {0x02, 0x01, 100, 99, 0x00}},
        {1015, 2, 1028, 1026, 1500, "1000", -1, {0x02, 0x01, 99, 99, 0x00}},
        {1021, 8, 1931, 1033, 40, "0", 1, {0x08, 0x01, 99, 1, 0x01}},
    };
    StartController(sim::Family::Mor);
    Connect();
    const auto commands = [&] { return Commands(Requests(kIoControl)); };
    const auto refusals = [&] {
        const auto texts = m_ui.MessageTexts();
        return std::count(texts.begin(), texts.end(), kRefused);
    };
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            // Cases 1 and 2 share box 1015; clicking it again would switch the output off.
            if (!IsChecked(dialog, c.box)) {
                Click(dialog, c.box);
            }
            ASSERT_TRUE(
                WaitUntil([&] { return m_sim->Outputs().morKind == c.kind && m_ui.WaitCursorDepth() == 0; }));
            const std::size_t sent = commands().size();
            const auto refused = refusals();
            m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
            // In the duty case 40 is refused and the field goes back to 100; a step of -1 then
            // sends duty 99.
            UpDown(dialog, c.upDown)->SetPos(c.refused);
            ASSERT_TRUE(WaitUntil([&] { return refusals() > refused; }));
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QString::number(c.field))->text().toStdString(), c.shown);
            EXPECT_EQ(g_OutputKind, c.kind);
            m_sim->ClearFaults();
            UpDown(dialog, c.upDown)->Step(c.step);
            ASSERT_TRUE(
                WaitUntil([&] { return commands().back() == c.stepped && m_ui.WaitCursorDepth() == 0; }));
            EXPECT_EQ(commands().size(), sent + 2) << "nothing was sent for the value put back";
        }
        Click(dialog, 1);
    });
}

// A click while the answer to a command or to a state query is outstanding is sent as the user
// left it: the answer does not check the box again. Afterwards the box shows what the controller
// confirmed.
TEST_F(LiveValuesTest, MorClickWhileAnAnswerIsOutstandingIsSentAsClicked) {
    StartController(sim::Family::Mor);
    Connect();
    const std::vector<BYTE> on = {0x02, 0x01, 0x64, 0x64, 0x00};
    const std::vector<BYTE> off = {0x02, 0x00, 0x64, 0x64, 0x00};
    // Waits for the given number of commands and a cleared wait cursor, that is, until the last
    // answer is handled.
    const auto answered = [&](std::size_t commands) {
        return WaitUntil(
            [&] { return Commands(Requests(kIoControl)).size() == commands && m_ui.WaitCursorDepth() == 0; });
    };
    // While a frame is held, clicks the box with its answer outstanding, checks that the click is
    // not undone yet, then lets the answer through.
    const auto clickWhileHeld = [&](QDialog& dialog, int box) {
        ASSERT_TRUE(WaitUntil([&] { return !Requests(kIoControl).empty(); }));
        ASSERT_FALSE(g_pComm->IsIdle()) << "the answer is outstanding";
        Click(dialog, box);
        EXPECT_FALSE(IsChecked(dialog, box));
        m_sim->ClearFault(sim::FaultKind::HoldAnswer);
    };
    {
        CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
        Run(dialog, [&] {
            m_sim->SetFault({sim::FaultKind::HoldAnswer, kIoControl});
            // The on frame is held and the box is clicked off meanwhile; the off frame follows the
            // on frame, and the output ends off.
            Click(dialog, 1015);
            clickWhileHeld(dialog, 1015);
            ASSERT_TRUE(answered(2));
            EXPECT_EQ(Commands(Requests(kIoControl)), (std::vector<std::vector<BYTE>>{on, off}))
                << "the click during the command";
            EXPECT_FALSE(IsChecked(dialog, 1015));
            EXPECT_EQ(m_sim->Outputs().morKind, 0);
            EXPECT_EQ(g_OutputKind, kNoOutput);

            // Clicking once more switches on again, and the confirmed answer checks the box.
            Click(dialog, 1015);
            ASSERT_TRUE(answered(3));
            EXPECT_TRUE(IsChecked(dialog, 1015)) << "the controller confirmed";
            Click(dialog, 1);
        });
    }
    // The output is left on, and the log is cleared only once the link is idle.
    ASSERT_EQ(m_sim->Outputs().morKind, 2);
    ASSERT_TRUE(WaitUntil([] { return g_pComm->IsIdle(); })) << "no query of the closed window is left";
    m_sim->ClearReceived();
    m_sim->SetFault({sim::FaultKind::HoldAnswer, kIoControl});
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        // Here the held frame is the opening's state query, and the click switches the still-on
        // output off.
        clickWhileHeld(dialog, 1015);
        ASSERT_EQ(Requests(kIoControl).front(), (std::vector<BYTE>{0x02, 0x02, 0x00, 0x00, 0x00}))
            << "the opening's state query was held";
        ASSERT_TRUE(answered(1));
        EXPECT_EQ(Commands(Requests(kIoControl)), std::vector<std::vector<BYTE>>{off})
            << "the click during the state query";
        EXPECT_FALSE(IsChecked(dialog, 1015));
        EXPECT_EQ(m_sim->Outputs().morKind, 0);
        EXPECT_EQ(g_OutputKind, kNoOutput);
        Click(dialog, 1);
    });
    EXPECT_TRUE(m_ui.MessageTexts().empty()) << ::testing::PrintToString(m_ui.MessageTexts());
}

TEST_F(LiveValuesTest, MorSetOutputsShowThePressures) {
    StartController(sim::Family::Mor);
    Connect();
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        // With the default values, field 1051 shows 40.00 and the second-pressure fields are
        // hidden.
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1051) == "40.00"; }));
        EXPECT_FALSE(IsShown(dialog, 1079));
        EXPECT_FALSE(IsShown(dialog, 1037));
        EXPECT_FALSE(IsChecked(dialog, 1067));
        // Second pressure 0x0051 is 81 and appears as 40.50. Switch byte 0x0A adds bit 0x02 to the
        // default 0x08 and checks box 1067.
        m_sim->SetCurrentValues(CurrentValues(40, 0x00, 0x51, 0x0A));
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1079) == "40.50"; }));
        EXPECT_TRUE(IsShown(dialog, 1079));
        EXPECT_TRUE(IsShown(dialog, 1053));
        EXPECT_TRUE(IsChecked(dialog, 1067)) << "pressure switch 2";
        Click(dialog, 1);
    });
}

// A change while a command is outstanding waits for the idle link and is not lost.
TEST_F(LiveValuesTest, MorCycleStepsWhileBusyAreSentOnceTheLinkIsIdle) {
    StartController(sim::Family::Mor);
    Connect();
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        m_sim->SetFault({sim::FaultKind::HoldAnswer, kIoControl});
        // Box 1014's on frame is held, and two cycle steps are made while its answer is
        // outstanding.
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return !Requests(kIoControl).empty(); }));
        ASSERT_FALSE(g_pComm->IsIdle()) << "the command's answer is outstanding";
        auto* cycle = UpDown(dialog, 1028);
        cycle->Step(1);
        Pump(50ms);
        cycle->Step(1);
        Pump(50ms);
        m_sim->ClearFault(sim::FaultKind::HoldAnswer);
        // Cycle 102 is the starting 100 plus the two steps.
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().morCycle == 102; }));
        std::vector<int> cycles;
        // Collects the cycle byte of every switch-on frame. The first carries 100 and later ones
        // rise to 102; steps may merge into one frame, so there are at most three.
        for (const auto& request : Requests(kIoControl)) {
            if (request[1] == 1) {
                cycles.push_back(request[2]);
            }
        }
        EXPECT_EQ(cycles.front(), 100);
        EXPECT_TRUE(std::is_sorted(cycles.begin(), cycles.end())) << ::testing::PrintToString(cycles);
        EXPECT_EQ(cycles.back(), 102);
        EXPECT_LE(cycles.size(), 3U);
        Click(dialog, 1);
    });
}

TEST_F(LiveValuesTest, MorSetOutputsForwardALostLinkAndForgetTheOutput) {
    StartController(sim::Family::Mor);
    Connect();
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    // Box 1016 is kind 3; the link is lost once the simulator runs it.
    const int result = RunUntilLinkLost(
        dialog, [&] { return m_sim->Outputs().morKind == 3; }, [&] { Click(dialog, 1016); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(g_OutputKind, kNoOutput);
    ExpectLinkLossReported();
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(LiveValuesTest, MorSetOutputsNeedTheLink) {
    StartController(sim::Family::Mor);
    CSetOutputsMorDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    // Without Connect the dialog returns Accepted on its own and only warns that communication is
    // not running.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{"Warning: 12 \r\nCommunication is not running! Please "
                                        "start communication to MOR first!"}));
}
