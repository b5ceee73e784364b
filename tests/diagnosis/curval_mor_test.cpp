// The MOR current-values dialog against the simulated controller.
#include "CurrentValuesMor.h"
#include "DelayClock.h"
#include "LiveValuesFixture.h"
#include "Messages.h"
#include "ModalBoxUi.h"
#include "ParamDatabase.h"

#include <QGroupBox>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The poll request for the current values.
constexpr BYTE kReadLocalId = 0x21;
// The parameter block read made when the dialog opens, if the parameters have not been read yet.
constexpr BYTE kReadBlock = 0xA0;
// One blink step; waiting two of them covers one on and one off.
constexpr auto kBlinkPeriod = 1000ms;

// The simulator's current values (the data bytes after the local id) with the changes applied.
sim::Bytes CurrentValues(std::initializer_list<std::pair<int, BYTE>> changes) {
    // Offsets are given as in the answer, 3 more than the index here, so they must lie between 3
    // and 21; for example {4, 0x14} makes the first pair 0x00 0x14 = 20, shown in 1047 as 10.00.
    sim::Bytes values{0x00, 0x0A, 0x00, 0x08, 0x00, 0x50, 0x28, 0x00, 0x0C, 0x00,
                      0x03, 0x39, 0x00, 0x08, 0x00, 0x64, 0x02, 0xFF, 0xFF};
    for (const auto& [answerOffset, byte] : changes) {
        values[static_cast<std::size_t>(answerOffset - 3)] = byte;
    }
    return values;
}

void SetSteeringSensor(bool fitted) {
    NumValueRec flags;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(1000, &flags, nullptr));
    // Bit 7 of parameter 1000 marks the steering sensor; only that bit is set or cleared.
    const int value =
        fitted ? (static_cast<int>(flags.Val_Data) | 0x80) : (static_cast<int>(flags.Val_Data) & ~0x80);
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(1000, flags.Val_Ref, value, FALSE));
    // Marking the parameters read stops the dialog from reading block 1 when it opens.
    g_ParamDatabase.SetParametersRead(TRUE);
}

QPoint InsideErrorGroup(QDialog& dialog) {
    return dialog.findChild<QGroupBox*>("1073")->geometry().center();
}

} // namespace

TEST_F(LiveValuesTest, MorCurrentValuesNeedTheLinkAndTheApplication) {
    StartController(sim::Family::Mor);
    CCurrentValuesMorDlg linkDown(nullptr, m_mainWindow.Handle());
    // Without a link the dialog refuses to open, and the same happens afterwards without the
    // application.
    EXPECT_EQ(linkDown.exec(), QDialog::Rejected);
    Connect();
    g_ControllerAppPresent = FALSE;
    CCurrentValuesMorDlg noApplication(nullptr, m_mainWindow.Handle());
    EXPECT_EQ(noApplication.exec(), QDialog::Rejected);
    EXPECT_EQ(
        m_ui.MessageTexts(),
        (std::vector<std::string>{"Warning: 12 \r\nCommunication is not running! Please start communication "
                                  "to MOR first!",
                                  "The programm on your MOR is not installed yet! \n Please reboot your MOR "
                                  "and program it with the latest version!"}));
    // Neither refused dialog reads a block.
    EXPECT_TRUE(Requests(kReadBlock).empty());
}

TEST_F(LiveValuesTest, MorCurrentValuesReadBlockOneThenShowAndRefreshTheValues) {
    StartController(sim::Family::Mor);
    Connect();
    CCurrentValuesMorDlg dialog(nullptr, m_mainWindow.Handle());
    const int result = Run(dialog, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "5.00"; }));
        // With the parameters not yet read, the dialog first reads parameter block 1, exactly
        // once.
        EXPECT_EQ(Requests(kReadBlock), (std::vector<std::vector<BYTE>>{{0x00, 0x01}}))
            << "parameter block 1";
        EXPECT_EQ(Shown(dialog, 1049), "4.00");
        EXPECT_EQ(Shown(dialog, 1074), "1.00");
        EXPECT_EQ(Shown(dialog, 1051), "40.00");
        EXPECT_EQ(Shown(dialog, 1053), "20.00");
        EXPECT_EQ(Shown(dialog, 1054), "12.43");
        EXPECT_EQ(Shown(dialog, 1057), "256.00");
        EXPECT_EQ(Shown(dialog, 1059), "24.40");
        EXPECT_EQ(Shown(dialog, 1061), "0.00");
        EXPECT_EQ(Shown(dialog, 1077), "50");
        EXPECT_TRUE(IsChecked(dialog, 1043)) << "brake";
        EXPECT_FALSE(IsChecked(dialog, 1040));
        EXPECT_FALSE(IsShown(dialog, 1079)) << "no second pressure sensor";
        EXPECT_FALSE(IsShown(dialog, 1069));
        EXPECT_TRUE(IsEnabled(dialog, 1049));

        m_sim->SetCurrentValues(
            CurrentValues({{3, 0xFF}, {4, 0xF6}, {16, 0x21}, {17, 0x08}, {20, 0xFF}, {21, 0xFE}}));
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "-5.00"; }));
        EXPECT_TRUE(IsChecked(dialog, 1040)) << "pressure switch 1";
        EXPECT_TRUE(IsChecked(dialog, 1045)) << "warning lamp";
        EXPECT_FALSE(IsChecked(dialog, 1043));
        EXPECT_TRUE(IsChecked(dialog, 1067)) << "emergency damping";
        EXPECT_EQ(Shown(dialog, 1079), "32767.00");
        EXPECT_TRUE(IsShown(dialog, 1079));
        EXPECT_TRUE(IsShown(dialog, 1068));
        PressKey(dialog, Qt::Key_Escape);
    });
    // Escape closes the dialog as OK does.
    EXPECT_EQ(result, QDialog::Accepted) << "Esc closes as OK does";
    // Closing cancels the transfer, so the link is idle afterwards.
    EXPECT_TRUE(g_pComm->IsIdle()) << "the transfer was cancelled";
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

TEST_F(LiveValuesTest, MorCurrentValuesWithoutSteeringSensorShowZeroAndDisableTheRows) {
    StartController(sim::Family::Mor);
    Connect();
    SetSteeringSensor(false);
    CCurrentValuesMorDlg dialog(nullptr, m_mainWindow.Handle());
    Run(dialog, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "5.00"; }));
        // With no steering sensor the steering value and the difference show a plain 0.
        EXPECT_EQ(Shown(dialog, 1049), "0");
        EXPECT_EQ(Shown(dialog, 1074), "0");
        for (const int id : {1072, 1074, 1075, 1034, 1049, 1050}) {
            EXPECT_FALSE(IsEnabled(dialog, id)) << id;
        }
        Click(dialog, 1);
    });
    // No block read, because SetSteeringSensor has already marked the parameters as read.
    EXPECT_TRUE(Requests(kReadBlock).empty()) << "the parameters were read already";
}

// Ticks that come while an answer is outstanding are skipped: a slow controller still gets one
// request at a time, and the window keeps up with its values.
TEST_F(LiveValuesTest, MorCurrentValuesSkipTicksWhileAnAnswerIsOutstanding) {
    constexpr int kLatencyMs = 300;
    StartController(sim::Family::Mor, kLatencyMs);
    Connect();
    SetSteeringSensor(true);
    // Timers run at real speed here, so the elapsed wall time can be turned into a count of
    // exchanges.
    SetDelayScale(1.0);
    CCurrentValuesMorDlg dialog(nullptr, m_mainWindow.Handle());
    Run(dialog, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "5.00"; }));
        m_sim->ClearReceived();
        const auto start = std::chrono::steady_clock::now();
        m_sim->SetCurrentValues(CurrentValues({{4, 0x14}}));
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "10.00"; }));
        m_sim->SetCurrentValues(CurrentValues({{4, 0x1E}}));
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "15.00"; }));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Each exchange takes at least 300 ms; 1.5 s, for example, allows 5 exchanges and so at
        // most 6 requests, where ticks every 100 ms would give 15.
        const auto exchanges = elapsed / std::chrono::milliseconds(kLatencyMs);
        EXPECT_LE(static_cast<long>(Requests(kReadLocalId).size()), exchanges + 1)
            << "one request per exchange, not one per 100 ms tick";
        Click(dialog, 1);
    });
}

TEST_F(LiveValuesTest, MorErrorIndicatorBlinksAndItsGroupOpensTheErrorMemory) {
    StartController(sim::Family::Mor);
    Connect();
    SetSteeringSensor(true);
    CCurrentValuesMorDlg dialog(nullptr, m_mainWindow.Handle());
    const int result = Run(dialog, [&] {
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "5.00"; }));
        // With no error active, a click on the error group does nothing.
        dialog.OnLButtonDown(InsideErrorGroup(dialog));
        ASSERT_TRUE(dialog.isVisible()) << "no error active: the click does nothing";

        m_sim->SetErrorActive(true);
        ASSERT_TRUE(WaitUntil([&] { return IsShown(dialog, 1926); }));
        // Label 1925 appears along with the blinking indicator.
        EXPECT_TRUE(IsShown(dialog, 1925));
        EXPECT_EQ(Shown(dialog, 1926), "Error active!");
        ASSERT_TRUE(WaitUntil([&] { return !IsShown(dialog, 1926); })) << "off again a second later";
        ASSERT_TRUE(WaitUntil([&] { return IsShown(dialog, 1926); }));
        QTest::mouseClick(dialog.findChild<QGroupBox*>("1073"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(m_mainWindow.WaitFor(WM_OPEN_ERROR_MEMORY, 1s));
    // Opening the error memory does not report the link as terminated.
    EXPECT_FALSE(m_mainWindow.WaitFor(WM_LINK_TERMINATED, 0ms));
}

// A refused poll frees the link, clears the values so that none looks live, is said once, and the
// polling goes on; values come back once the controller answers again.
TEST_F(LiveValuesTest, MorRefusedValuesAreSaidOnceAndPollingGoesOn) {
    StartController(sim::Family::Mor);
    Connect();
    // Boxes stay open for 300 ms, so several refused polls arrive while one is shown.
    ModalBoxUi ui(300ms);
    SetUi(&ui);
    CCurrentValuesMorDlg dialog(nullptr, m_mainWindow.Handle());
    const int result = Run(dialog, [&] {
        m_sim->SetErrorActive(true);
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "5.00" && IsChecked(dialog, 1043); }));
        ASSERT_TRUE(WaitUntil([&] { return IsShown(dialog, 1926); })) << "the error indicator blinks";
        m_sim->SetFault({sim::FaultKind::Refuse, kReadLocalId});
        const std::size_t before = Requests(kReadLocalId).size();
        ASSERT_TRUE(WaitUntil([&] { return Requests(kReadLocalId).size() > before + 10; }))
            << "polling goes on";
        // Refused polls clear the values, so nothing stale looks live.
        EXPECT_TRUE(Shown(dialog, 1047).isEmpty());
        EXPECT_TRUE(Shown(dialog, 1053).isEmpty());
        EXPECT_FALSE(IsChecked(dialog, 1043)) << "no switch state stays";
        EXPECT_TRUE(WaitUntil([&] { return !IsShown(dialog, 1926); }));
        const ShowCounter indicator(dialog.findChild<QWidget*>("1926"));
        AwaitProgramTimers(kBlinkPeriod, 2); // on and off again
        // The indicator is no longer shown at all while the refusals last.
        EXPECT_EQ(indicator.Count(), 0) << "the indicator no longer blinks";
        m_sim->ClearFaults();
        ASSERT_TRUE(WaitUntil([&] { return Shown(dialog, 1047) == "5.00"; }));
        Click(dialog, 1);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Exactly one message for the whole run of refusals.
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"Error code: 37 \r\nError receiving the current values!"}));
    EXPECT_EQ(ui.MaxDepth(), 1);
    // A refused poll leaves the link up, with no termination posted.
    EXPECT_FALSE(m_mainWindow.WaitFor(WM_LINK_TERMINATED, 0ms));
}

TEST_F(LiveValuesTest, MorCurrentValuesForwardALostLink) {
    StartController(sim::Family::Mor);
    Connect();
    SetSteeringSensor(true);
    CCurrentValuesMorDlg dialog(nullptr, m_mainWindow.Handle());
    // RunUntilLinkLost waits for the first value before it drops the link.
    EXPECT_EQ(RunUntilLinkLost(dialog, [&] { return Shown(dialog, 1047) == "5.00"; }), QDialog::Accepted);
    ExpectLinkLossReported();
}
