// The KELM set-outputs dialog against the simulated controller.
#include "LiveValuesFixture.h"
#include "Messages.h"
#include "SetOutputsKelm.h"
#include "UpDownControl.h"

#include <QLineEdit>

using namespace std::chrono_literals;

namespace {

// Request byte of output frames; LastRequest and Requests pick these out of what the simulator
// received, and faults aim at it.
constexpr BYTE kIoControl = 0x30;
constexpr BYTE kValue = 120;

// Up-down controls are found by their object name, the control id in decimal.
CUpDownControl* UpDown(QDialog& dialog, int id) {
    return dialog.findChild<CUpDownControl*>(QString::number(id));
}

// A KELM frame carries an output code and a value, padded with four 0xFF bytes.
std::vector<BYTE> Frame(BYTE first, BYTE second) {
    return {first, second, 0xFF, 0xFF, 0xFF, 0xFF};
}

} // namespace

TEST_F(LiveValuesTest, KelmOutputsAreSwitchedOneFrameAChange) {
    StartController(sim::Family::Kelm);
    Connect();
    CSetOutputsKelmDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        EXPECT_FALSE(IsEnabled(dialog, 1034));
        EXPECT_FALSE(IsEnabled(dialog, 1033));
        // Box 1014 is sent as code 2, with 01 to switch on and 00 to switch off; after switching
        // off the global output kind is reset.
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().kelmCode == 2; }));
        EXPECT_EQ(LastRequest(kIoControl), Frame(0x02, 0x01));
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().kelmCode == 0; }));
        EXPECT_EQ(LastRequest(kIoControl), Frame(0x02, 0x00));
        EXPECT_EQ(g_OutputKind, kNoOutput);

        // Box 1021 enables only the level field 1034. Setting its up-down to 50 sends 07 32, since
        // 50 is 0x32, and records the duty globally.
        Click(dialog, 1021);
        EXPECT_TRUE(IsEnabled(dialog, 1034));
        EXPECT_FALSE(IsEnabled(dialog, 1033));
        UpDown(dialog, 1932)->SetPos(50);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().kelmValue == 50; }));
        EXPECT_EQ(LastRequest(kIoControl), Frame(0x07, 0x32));
        EXPECT_EQ(g_OutputDuty, 50);
        // Box 1020 is sent with code 8 and the level already set, 0x32.
        Click(dialog, 1020);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().kelmCode == 8; }));
        EXPECT_EQ(LastRequest(kIoControl), Frame(0x08, 0x32));
        EXPECT_FALSE(IsChecked(dialog, 1021)) << "one output at a time";

        // Box 1939 enables only field 1033; its up-down value 35 goes out as 0x23 and is kept in
        // g_OutputCycle.
        Click(dialog, 1939);
        EXPECT_TRUE(IsEnabled(dialog, 1033));
        EXPECT_FALSE(IsEnabled(dialog, 1034));
        UpDown(dialog, 1931)->SetPos(35);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().kelmValue == 35; }));
        EXPECT_EQ(LastRequest(kIoControl), Frame(0x01, 0x23));
        EXPECT_EQ(g_OutputCycle, 35);
        Click(dialog, 1);
    });
    EXPECT_EQ(m_sim->Outputs().kelmCode, 1) << "closing does not switch the output off";
    EXPECT_EQ(g_OutputKind, 1);
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    EXPECT_TRUE(m_ui.MessageTexts().empty());

    // A second dialog restores box 1939 and the value 35 from what the first left behind.
    CSetOutputsKelmDlg again(nullptr, m_mainWindow.Handle(), kValue);
    Run(again, [&] {
        EXPECT_TRUE(IsChecked(again, 1939));
        EXPECT_EQ(again.findChild<QLineEdit*>("1033")->text(), "35");
        EXPECT_TRUE(IsEnabled(again, 1033));
        EXPECT_FALSE(IsEnabled(again, 1034));
        Click(again, 1);
    });
}

// A refused frame is shown, the boxes show what the controller runs and the next click sends again.
TEST_F(LiveValuesTest, KelmRefusedOutputIsShownAndTheControllersOutputStays) {
    StartController(sim::Family::Kelm);
    Connect();
    CSetOutputsKelmDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        // The fault is set after opening, so only the click's frame is refused. The dialog shows
        // the message, unchecks the box, keeps the level field disabled and clears the wait
        // cursor.
        m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
        Click(dialog, 1021);
        ASSERT_TRUE(WaitUntil([&] { return !m_ui.MessageTexts().empty(); }));
        EXPECT_FALSE(IsChecked(dialog, 1021));
        EXPECT_FALSE(IsEnabled(dialog, 1034));
        EXPECT_EQ(g_OutputKind, kNoOutput);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
        m_sim->ClearFaults();
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().kelmCode == 2; }));
        EXPECT_EQ(g_OutputKind, 2);
        ASSERT_TRUE(WaitUntil([&] { return m_ui.WaitCursorDepth() == 0; }));
        // A refused switch-off leaves the output on.
        m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return m_ui.MessageTexts().size() == 2; }));
        // The box stays checked and the kind stays 2 because the controller still runs code 2.
        EXPECT_TRUE(IsChecked(dialog, 1014));
        EXPECT_EQ(g_OutputKind, 2);
        EXPECT_EQ(m_sim->Outputs().kelmCode, 2);
        Click(dialog, 1);
    });
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>(2, "Unable to set output!"));
}

// A refused level change leaves the controller's level: the field shows it again, nothing is sent
// for it, and the next step starts from it.
TEST_F(LiveValuesTest, KelmRefusedLevelChangeShowsTheControllersLevelAgain) {
    struct Case {
        int box;
        BYTE code;
        int upDown;
        int field;
        int level;
        int refused;
        const char* shown;
    };
    // Each case gives the box, its frame code, its up-down, the field it fills, an accepted level,
    // a refused level, and what the field must show after the refusal.
    const Case cases[] = {
        {1021, 7, 1932, 1034, 50, 60, "50"}, // DKR
        {1939, 1, 1931, 1033, 35, 20, "35"}, // damping
    };
    StartController(sim::Family::Kelm);
    Connect();
    CSetOutputsKelmDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            // Waits until the given frame is the last one sent and its answer has cleared the wait
            // cursor.
            const auto answered = [&](const std::vector<BYTE>& frame) {
                return WaitUntil(
                    [&] { return LastRequest(kIoControl) == frame && m_ui.WaitCursorDepth() == 0; });
            };
            Click(dialog, c.box);
            // Checking the box sends its code with the up-down's current position before any level
            // is set.
            ASSERT_TRUE(answered(Frame(c.code, static_cast<BYTE>(UpDown(dialog, c.upDown)->GetPos()))));
            UpDown(dialog, c.upDown)->SetPos(c.level);
            ASSERT_TRUE(answered(Frame(c.code, static_cast<BYTE>(c.level))));
            const std::size_t sent = Requests(kIoControl).size();
            const std::size_t texts = m_ui.MessageTexts().size();
            m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
            // In the DKR case 50 was accepted and 60 is refused; the field goes back to 50 and the
            // simulator still holds 50.
            UpDown(dialog, c.upDown)->SetPos(c.refused);
            ASSERT_TRUE(WaitUntil([&] { return m_ui.MessageTexts().size() > texts; }));
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QString::number(c.field))->text().toStdString(), c.shown);
            EXPECT_TRUE(IsChecked(dialog, c.box));
            EXPECT_TRUE(IsEnabled(dialog, c.field));
            EXPECT_EQ(m_sim->Outputs().kelmValue, c.level);
            m_sim->ClearFaults();
            // Stepping from the restored level sends 51 for DKR and 36 for damping. The count
            // rises by two: the refused frame and this one.
            UpDown(dialog, c.upDown)->Step(1);
            ASSERT_TRUE(answered(Frame(c.code, static_cast<BYTE>(c.level + 1))));
            EXPECT_EQ(Requests(kIoControl).size(), sent + 2) << "nothing was sent for the level put back";
        }
        Click(dialog, 1);
    });
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>(2, "Unable to set output!"));
}

// A click while a refused frame's answer is outstanding is sent as the user left it; the refusal
// does not put the boxes back first. Afterwards the boxes show the output the controller runs.
TEST_F(LiveValuesTest, KelmClickWhileARefusalIsOutstandingIsSentAsClicked) {
    StartController(sim::Family::Kelm);
    Connect();
    CSetOutputsKelmDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    Run(dialog, [&] {
        // The output of box 1014 is first switched on and confirmed, so the refused switch-off
        // below leaves code 2 running.
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return m_sim->Outputs().kelmCode == 2 && m_ui.WaitCursorDepth() == 0; }));
        m_sim->SetFault({sim::FaultKind::Refuse, kIoControl});
        // Refuse plus HoldAnswer keeps the switch-off's refusal back, so the click on 1016 happens
        // while it is outstanding.
        m_sim->SetFault({sim::FaultKind::HoldAnswer, kIoControl});
        Click(dialog, 1014);
        ASSERT_TRUE(WaitUntil([&] { return Requests(kIoControl).size() == 2; }));
        ASSERT_FALSE(g_pComm->IsIdle()) << "the answer is outstanding";
        Click(dialog, 1016);
        m_sim->ClearFault(sim::FaultKind::HoldAnswer);
        ASSERT_TRUE(WaitUntil([&] {
            return Requests(kIoControl).size() >= 3 && m_ui.MessageTexts().size() >= 2 &&
                   m_ui.WaitCursorDepth() == 0;
        }));
        ASSERT_EQ(Requests(kIoControl).size(), 3u) << "each frame sent once";
        EXPECT_EQ(Requests(kIoControl)[1], Frame(0x02, 0x00));
        // Box 1016 goes out as code 3 with 01, as clicked. Once both refusals have come, the boxes
        // match code 2 again.
        EXPECT_EQ(Requests(kIoControl)[2], Frame(0x03, 0x01)) << "the click during the refusal";
        EXPECT_TRUE(IsChecked(dialog, 1014)) << "the output the controller runs";
        EXPECT_FALSE(IsChecked(dialog, 1016));
        EXPECT_EQ(g_OutputKind, 2);
        EXPECT_EQ(m_sim->Outputs().kelmCode, 2);
        m_sim->ClearFaults();
        Click(dialog, 1);
    });
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>(2, "Unable to set output!"));
}

TEST_F(LiveValuesTest, KelmSetOutputsForwardALostLink) {
    StartController(sim::Family::Kelm);
    Connect();
    CSetOutputsKelmDlg dialog(nullptr, m_mainWindow.Handle(), kValue);
    // Box 1019 is code 6. Once the link is lost the dialog ends rejected and the output kind is
    // cleared.
    const int result = RunUntilLinkLost(
        dialog, [&] { return m_sim->Outputs().kelmCode == 6; }, [&] { Click(dialog, 1019); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(g_OutputKind, kNoOutput);
    ExpectLinkLossReported();
}
