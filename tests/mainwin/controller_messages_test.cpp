// The main window and the controller against the simulator: version and hardware reads after a
// connect, link loss, the reconnection after programming and the write-back of the angle values.
#include "Commands.h"
#include "CommunicationClass.h"
#include "ControllerTransfer.h"
#include "DelayClock.h"
#include "DialogTestSupport.h"
#include "Globals.h"
#include "IntelHex.h"
#include "KelmParameterDlg.h"
#include "LedStatusBar.h"
#include "MainToolBar.h"
#include "MainWindowFixture.h"
#include "Messages.h"
#include "MisuseSheet.h"
#include "ParamDatabase.h"
#include "ProcessUntil.h"
#include "ScopedPostPause.h"
#include "SelectPortDlg.h"
#include "WindowHandle.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t kReadService = 0x21;
constexpr std::uint8_t kVersionLocalId = 0x03;
constexpr std::uint8_t kHardwareLocalId = 0x09;
constexpr std::uint8_t kWriteBlockService = 0xA1;
constexpr std::uint8_t kModeService = 0xA2;
constexpr std::uint8_t kStopService = 0x82;
constexpr std::uint8_t kKelmReadParametersService = 0x23;
constexpr std::uint8_t kDownloadRecordService = 0x36;
constexpr std::uint8_t kReadBlockService = 0xA0;
constexpr WPARAM kReconnectDelay = 300; // ms; the flash dialog asks for 3000
constexpr std::chrono::milliseconds kReconnectTime{kReconnectDelay};
constexpr auto kTelegramWait = 5s;
constexpr WORD kAngleBlock = 20;

const char* const kMorVersionBox = "The version of the connected MOR is: MOR2X V3.12";
const char* const kKelmVersionBox = "The version of the attached KELM is:KEL253";
const char* const kWriteBackQuestion =
    "Would you like to transfer the angle initialisation values to the MOR which "
    "were used before your latest programming?";
const char* const kNotTransferred =
    "Unable to transfer the requested parameters to the MOR! Probably the software "
    "versions of MOR and Diagnosi software is different!";
const char* const kImageNotRead =
    "Error code: 25 \r\nError while loading a telegramm out of the communication object!";
const char* const kLinkTerminated =
    "Communication to MOR terminated! \r\n Please restart communication first!";
const char* const kNoResponse = "Warning: 9 \r\nThe MOR did not respond! Device is probably off!";

bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

int CountStartingWith(const std::vector<std::string>& texts, const std::string& head) {
    return static_cast<int>(
        std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return StartsWith(t, head); }));
}

// The requests of the MOR controller's log, tester present left out and the pieces of one block
// written as one line: "21 03" for a read by local id, "A2 00" for a mode, "A1 20" for block 20.
std::vector<std::string> Wire(const sim::Simulator& controller) {
    std::vector<std::string> lines;
    for (const sim::ReceivedTelegram& t : controller.ReceivedTelegrams()) {
        char line[16] = {};
        const auto& b = t.bytes;
        if (t.service == kReadService && b.at(2) != kVersionLocalId && b.at(2) != kHardwareLocalId)
            continue; // the link's own current-values reads
        if (t.service == kReadService || t.service == kModeService)
            std::snprintf(line, sizeof line, "%02X %02X", t.service, b.at(2));
        else if (t.service == kWriteBlockService)
            std::snprintf(line, sizeof line, "A1 %d", b.at(2) << 8 | b.at(3));
        else
            continue;
        if (lines.empty() || lines.back() != line || t.service != kWriteBlockService)
            lines.emplace_back(line);
    }
    return lines;
}

class ControllerMessagesTest : public MainWindowTest {
  protected:
    // Connects with F2 and waits until the version answer (and the hardware answer that a MOR
    // application gives) has been taken.
    void Connect(CDiagnosisDlg& window, bool hardware = true) {
        const int boxes = CountStartingWith(Messages(), "The version of");
        QTest::keyClick(&window, Qt::Key_F2);
        ASSERT_TRUE(g_pComm->IsConnected()) << ::testing::PrintToString(Messages());
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return CountStartingWith(Messages(), "The version of") > boxes && AnswersIn() &&
                   (!hardware || !window.StatusBar()->Text(kStatusPartHardware).isEmpty());
        })) << ::testing::PrintToString(Messages());
    }
    // The MOR controller and the main window connected to it; the action runs at the link's own pace.
    void RunConnectedToMor(const WindowAction& action) {
        StartController(sim::Family::Mor);
        RunMainWindow([&](CDiagnosisDlg& window) {
            ScopedDelayScale linkTimes(1.0);
            Connect(window);
            action(window);
        });
    }
    // The window has read what it asked for and holds no wait cursor.
    bool AnswersIn() const { return g_pComm->IsIdle() && m_ui.WaitCursorDepth() == 0; }
    // The request was sent and its refusal has ended the window's wait.
    bool RefusalTaken(const std::string& request) const {
        const auto wire = Wire(*m_sim);
        return std::find(wire.begin(), wire.end(), request) != wire.end() && m_ui.WaitCursorDepth() == 0;
    }
    bool Shown(const std::string& text) const {
        const auto texts = Messages();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Show Parameters on a KELM controller: the image is read, then the list opens (and is closed).
    static bool ShowKelmList(CDiagnosisDlg& window) {
        bool listShown = false;
        OnNextDialog<CKelmParameterDlg>([&listShown](CKelmParameterDlg& list) {
            listShown = true;
            list.reject();
        });
        window.OnCommand(ID_SHOW_PARAMETERS);
        return ProcessEventsUntil([&listShown] { return listShown; });
    }
    bool WaitShown(const std::string& text) {
        return ProcessEventsUntil([&] { return Shown(text); });
    }
    // The window runs until the line is among the requests the controller received.
    bool WaitOnWire(const std::string& line) {
        return ProcessEventsUntil([&] {
            const auto wire = Wire(*m_sim);
            return std::find(wire.begin(), wire.end(), line) != wire.end();
        });
    }
    void Post(CDiagnosisDlg& window, UINT msg, WPARAM wParam = 0) {
        PostMessage(window.Handle(), msg, wParam, 0);
    }
    // The display of a window without a link.
    // The controller goes; returns as soon as the link is down. No event runs meanwhile, so the
    // window has not heard of it yet.
    void LoseTheControllerUnheard(CDiagnosisDlg& window) {
        m_sim.reset();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (g_pComm->IsConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_FALSE(g_pComm->IsConnected());
        ASSERT_TRUE(window.StatusBar()->IsConnected()) << "not yet handled";
    }
    static void ExpectDisconnectedDisplay(CDiagnosisDlg& window) {
        EXPECT_FALSE(window.StatusBar()->IsLedLit(kStatusPartConnectedLed));
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartVersion), QString());
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartHardware), QString());
        EXPECT_TRUE(window.ToolBar()->IsButtonChecked(ID_TOOL_DISCONNECT));
        EXPECT_FALSE(g_ControllerAppPresent);
    }
};

TEST_F(ControllerMessagesTest, MorConnectShowsVersionBoxOnceAndFillsTheStatusBar) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        CLedStatusBar& bar = *window.StatusBar();
        EXPECT_TRUE(Shown(kMorVersionBox)) << ::testing::PrintToString(Messages());
        EXPECT_EQ(bar.Text(kStatusPartVersion), QString("MOR2X V3.12"));
        EXPECT_EQ(bar.Text(kStatusPartHardware), QString("MOR2X HW04"));
        EXPECT_TRUE(bar.IsLedLit(kStatusPartConnectedLed));
        EXPECT_TRUE(g_ControllerAppPresent);
        EXPECT_EQ(g_ControllerVersionText, "MOR2X V3.12");
        EXPECT_EQ(Wire(*m_sim), (std::vector<std::string>{"21 03", "21 09"}));

        // A version read of its own (as after the parameter sheet) shows no box.
        m_sim->SetVersionText("MOR2X V3.13");
        Post(window, WM_VERSION_REQUEST);
        ASSERT_TRUE(ProcessEventsUntil([&] { return bar.Text(kStatusPartVersion) == "MOR2X V3.13"; }));
        ASSERT_TRUE(ProcessEventsUntil([this] { return AnswersIn(); }));
        EXPECT_EQ(CountStartingWith(Messages(), "The version of"), 1);

        // A controller without a description to show leaves the one shown.
        m_sim->SetHardwareDescription("\xFF");
        m_sim->ClearReceived();
        Post(window, WM_HARDWARE_REQUEST);
        ASSERT_TRUE(WaitOnWire("21 09"));
        ASSERT_TRUE(ProcessEventsUntil([this] { return AnswersIn(); }));
        EXPECT_EQ(bar.Text(kStatusPartHardware), QString("MOR2X HW04"));
        m_sim->SetHardwareDescription("MOR2X HW05");

        QTest::keyClick(&window, Qt::Key_F3);
        ExpectDisconnectedDisplay(window);
        ASSERT_TRUE(ProcessEventsUntil([] { return !g_pComm->IsConnected(); }));
        Connect(window);
        EXPECT_EQ(CountStartingWith(Messages(), "The version of"), 2) << "each connect shows the box";
        EXPECT_EQ(bar.Text(kStatusPartHardware), QString("MOR2X HW05"));
    });
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(ControllerMessagesTest, BootBlockControllerIsNotAskedForItsHardwareAndHoldsThePostProgrammingSteps) {
    StartController(sim::Family::Mor);
    m_sim->SetBootBlockMode(true);
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        window.AfterWriteFlash(FALSE, IDOK);
        Connect(window, false);
        EXPECT_TRUE(Shown("The version of the connected MOR is: MOR_BOOTBLOCK V1.02"));
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartVersion), QString("MOR_BOOTBLOCK V1.02"));
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartHardware), QString());
        EXPECT_FALSE(g_ControllerAppPresent);
        // A hardware request the answer had posted is under way now, and its answer comes in.
        ASSERT_TRUE(DeliverPosted());
        ASSERT_TRUE(ProcessEventsUntil([this] { return AnswersIn(); }));
        EXPECT_EQ(Wire(*m_sim), (std::vector<std::string>{"21 03"})) << "no hardware request";
        EXPECT_EQ(Messages().size(), 1u) << "no question yet";

        // The application runs after the next connect: its hardware answer asks.
        m_sim->SetBootBlockMode(false);
        QTest::keyClick(&window, Qt::Key_F3);
        ASSERT_TRUE(ProcessEventsUntil([] { return !g_pComm->IsConnected(); }));
        m_ui.QueueAnswer(MsgAnswer::Ok);
        m_ui.QueueAnswer(MsgAnswer::No);
        Connect(window);
        EXPECT_TRUE(g_ControllerAppPresent);
        EXPECT_TRUE(StartsWith(Messages().back(), "Please remember that the error memory"))
            << ::testing::PrintToString(Messages());
    });
}

TEST_F(ControllerMessagesTest, KelmConnectParsesTheVersionNumberAndReadsTheParameters) {
    StartController(sim::Family::Kelm);
    g_DeviceFamily = kFamilyKelm;
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        Connect(window, false);
        EXPECT_TRUE(Shown(kKelmVersionBox)) << ::testing::PrintToString(Messages());
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartVersion), QString("KEL253"));
        EXPECT_EQ(g_KelmVersion, 253);
        EXPECT_TRUE(g_ControllerAppPresent);

        ASSERT_TRUE(ShowKelmList(window));
        EXPECT_TRUE(g_ParamDatabase.AreParametersRead());
        const sim::Bytes image = m_sim->KelmImage();
        EXPECT_EQ(g_ParamDatabase.GetImageSum(), std::accumulate(image.begin(), image.end(), 0) % 65536);

        m_sim->SetVersionText("KEL");
        Post(window, WM_VERSION_REQUEST);
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return window.StatusBar()->Text(kStatusPartVersion) == "KEL"; }));
        EXPECT_EQ(g_KelmVersion, 0) << "three characters";
    });
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

// A refused image read is told before the list opens, and nothing of it is stored.
TEST_F(ControllerMessagesTest, RefusedKelmImageReadIsToldAndStoresNothing) {
    StartController(sim::Family::Kelm);
    g_DeviceFamily = kFamilyKelm;
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        Connect(window, false);
        m_sim->SetFault({sim::FaultKind::Refuse, kKelmReadParametersService});
        ASSERT_TRUE(ShowKelmList(window));
        EXPECT_TRUE(Shown(kImageNotRead)) << ::testing::PrintToString(Messages());
        EXPECT_FALSE(g_ParamDatabase.AreParametersRead());
        EXPECT_EQ(g_ParamDatabase.GetImageSum(), 0);
    });
}

// The link thread is held after each message it posts, as on a busy machine.
TEST_F(ControllerMessagesTest, ControllerGoneWhileConnectedResetsTheDisplayAndALaterConnectWorks) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        const ScopedPostPause held(10ms);
        m_sim.reset();
        ASSERT_TRUE(ProcessEventsUntil([] { return !g_pComm->IsConnected(); }));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusBar()->IsConnected(); }));
        ExpectDisconnectedDisplay(window);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);

        StartController(sim::Family::Mor);
        Connect(window);
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartHardware), QString("MOR2X HW04"));
        EXPECT_EQ(CountStartingWith(Messages(), "The version of"), 2);
    });
}

TEST_F(ControllerMessagesTest, ControllerGoneMidTransferResetsTheDisplayAndALaterConnectWorks) {
    StartController(sim::Family::Kelm);
    g_DeviceFamily = kFamilyKelm;
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        const ScopedPostPause held(10ms);
        Connect(window, false);
        window.OnCommand(ID_SHOW_PARAMETERS);
        ASSERT_TRUE(m_sim->WaitForTelegram(kKelmReadParametersService, kTelegramWait));
        m_sim.reset();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusBar()->IsConnected(); }));
        ExpectDisconnectedDisplay(window);
        EXPECT_FALSE(g_ParamDatabase.AreParametersRead()) << "the read did not complete";
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);

        StartController(sim::Family::Kelm);
        Connect(window, false);
        OnNextDialog<CKelmParameterDlg>([](CKelmParameterDlg& list) { list.reject(); });
        window.OnCommand(ID_SHOW_PARAMETERS);
        EXPECT_TRUE(ProcessEventsUntil([] { return g_ParamDatabase.AreParametersRead() == TRUE; }));
    });
}

struct LineLoss {
    const char* name;
    std::uint8_t service; // the request the controller leaves unanswered
    bool erased;          // the download had begun
};

class LineLostWhileProgramming : public ControllerMessagesTest,
                                 public ::testing::WithParamInterface<LineLoss> {};

// The line goes dead during Write Flash while the link thread is held after each post: the flash
// dialog tells the failure once and the main window shows the link down. After the reconnect, the
// questions about the angle values come only when the controller was erased.
TEST_P(LineLostWhileProgramming, IsToldOnceAndAsksAfterTheReconnectOnlyWhenErased) {
    const LineLoss& loss = GetParam();
    RunConnectedToMor([&](CDiagnosisDlg& window) {
        const ScopedPostPause held(10ms);
        m_sim->SetFlashAreas({{0x8000, 0x8100}});
        const std::string file = (m_folder / "image.hex").string();
        std::ofstream(file, std::ios::binary)
            << HexRecordLine(kHexData, 0x8000, std::vector<BYTE>(16, 0x5A)) << kHexEndRecord;
        m_sim->SetFault(sim::Fault{sim::FaultKind::HoldAnswer, loss.service});
        m_ui.QueueOpenFileName(file);
        m_ui.SetDefaultAnswer(MsgAnswer::No);
        std::vector<std::string> told = Messages();

        window.OnCommand(ID_WRITE_FLASH);

        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusBar()->IsConnected(); }));
        ExpectDisconnectedDisplay(window);
        EXPECT_FALSE(g_pComm->IsConnected());
        told.push_back("Error code: 18 \r\nInvalid response data received!");
        EXPECT_EQ(Messages(), told);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);

        m_sim.reset(); // the controller is started again
        StartController(sim::Family::Mor);
        Connect(window);
        EXPECT_EQ(CountStartingWith(Messages(), kWriteBackQuestion), loss.erased ? 1 : 0);
        EXPECT_EQ(CountStartingWith(Messages(), "Please remember that the error memory"), loss.erased ? 1 : 0)
            << ::testing::PrintToString(Messages());
    });
}

INSTANTIATE_TEST_SUITE_P(Flash, LineLostWhileProgramming,
                         ::testing::Values(LineLoss{"AngleBlockSave", kReadBlockService, false},
                                           LineLoss{"Download", kDownloadRecordService, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The controller is gone and the user connects again before the old link's failure is handled: that
// failure, handled after the connect, leaves the new link up.
TEST_F(ControllerMessagesTest, TheOldLinksFailureLeavesTheNextLinkUp) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        const ScopedPostPause held(10ms);
        const LPARAM oldLink = g_pComm->LinkNumber();
        ASSERT_NO_FATAL_FAILURE(LoseTheControllerUnheard(window));

        StartController(sim::Family::Mor);
        Connect(window);
        ASSERT_TRUE(DeliverPosted());
        EXPECT_NE(g_pComm->LinkNumber(), oldLink);
        EXPECT_TRUE(g_pComm->IsConnected());
        EXPECT_TRUE(window.StatusBar()->IsConnected());
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartHardware), QString("MOR2X HW04"));
        for (const sim::ReceivedTelegram& t : m_sim->ReceivedTelegrams())
            EXPECT_NE(t.service, kStopService) << "the new link was stopped";
    });
}

// The controller is gone and the user presses F2 before the window has heard of it, with the line
// still dead: the link thread, held after its failure's post, is still ending when the connect
// starts. That failure then names the link before the failed connect and is dropped, yet the
// window shows the link down.
TEST_F(ControllerMessagesTest, AFailedConnectBeforeTheOldLinksFailureShowsTheLinkDown) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        const ScopedPostPause held(50ms);
        const LPARAM oldLink = g_pComm->LinkNumber();
        ASSERT_NO_FATAL_FAILURE(LoseTheControllerUnheard(window));

        {
            const ScopedDelayScale nobodyAnswers(0.1);
            QTest::keyClick(&window, Qt::Key_F2);
        }
        ASSERT_TRUE(DeliverPosted());
        EXPECT_NE(g_pComm->LinkNumber(), oldLink);
        EXPECT_FALSE(g_pComm->IsConnected());
        ExpectDisconnectedDisplay(window);
        EXPECT_EQ(Messages().back(), kNoResponse);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    });
}

// Another window's read of a parameter block, to its end.
TransferResult ReadBlockAsAnotherWindow() {
    ControllerTransfer other;
    std::optional<TransferResult> result;
    other.ReadBlock(kAngleBlock, [&result](TransferResult r, const std::vector<BYTE>&) { result = r; });
    EXPECT_TRUE(ProcessEventsUntil([&result] { return result.has_value(); }));
    return result.value_or(TransferResult::NotStarted);
}

// The refused read of the version, then of the hardware description (the version answered): each
// answer is taken, so that the next window's transfer runs.
TEST_F(ControllerMessagesTest, RefusedVersionOrHardwareReadLeavesTheLinkFreeForTheNextWindow) {
    StartController(sim::Family::Mor);
    m_sim->SetFault({sim::FaultKind::Refuse, kReadService});
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        QTest::keyClick(&window, Qt::Key_F2);
        ASSERT_TRUE(g_pComm->IsConnected()) << ::testing::PrintToString(Messages());
        ASSERT_TRUE(ProcessEventsUntil([this] { return RefusalTaken("21 03"); }));
        EXPECT_EQ(CountStartingWith(Messages(), "The version of"), 0);
        EXPECT_FALSE(g_ControllerAppPresent);
        EXPECT_EQ(ReadBlockAsAnotherWindow(), TransferResult::Done) << "after the refused version read";

        m_sim->ClearFaults();
        Post(window, WM_VERSION_REQUEST);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return !window.StatusBar()->Text(kStatusPartHardware).isEmpty() && AnswersIn(); }));
        m_sim->SetFault({sim::FaultKind::Refuse, kReadService});
        m_sim->ClearReceived();
        Post(window, WM_HARDWARE_REQUEST);
        ASSERT_TRUE(ProcessEventsUntil([this] { return RefusalTaken("21 09"); }));
        m_sim->ClearFaults();
        EXPECT_EQ(window.StatusBar()->Text(kStatusPartHardware), QString("MOR2X HW04"));
        EXPECT_EQ(ReadBlockAsAnotherWindow(), TransferResult::Done) << "after the refused hardware read";
    });
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

// A refused stop request still ends the link the user disconnected, so that the next connect runs.
TEST_F(ControllerMessagesTest, RefusedStopRequestStillClosesTheLink) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        m_sim->SetFault({sim::FaultKind::Refuse, kStopService});
        QTest::keyClick(&window, Qt::Key_F3);
        ExpectDisconnectedDisplay(window);
        ASSERT_TRUE(ProcessEventsUntil([] { return !g_pComm->IsConnected(); }));
        ASSERT_TRUE(m_sim->WaitForTelegram(kStopService, 0ms));
        m_sim->ClearFaults();
        Connect(window);
        EXPECT_EQ(CountStartingWith(Messages(), "The version of"), 2);
    });
}

class PostProgrammingTest : public ControllerMessagesTest {
  protected:
    static constexpr std::array kAngleBlocks{20, 60, 61};

    // The controller's angle blocks are cleared, so that the write-back shows in them.
    void ClearAngleBlocks() {
        for (int block : kAngleBlocks) {
            m_saved[block] = *m_sim->Block(block);
            m_sim->SetBlock(block, sim::Bytes(m_saved[block].size(), 0));
        }
    }
    bool AngleBlocksWrittenBack() const {
        return std::all_of(kAngleBlocks.begin(), kAngleBlocks.end(),
                           [this](int block) { return *m_sim->Block(block) == m_saved.at(block); });
    }
    // The flash dialog ended with OK (`programmed`: after a completed download), the angle values
    // were saved before it, then the dialog's request.
    void ProgrammingDone(CDiagnosisDlg& window, BOOL programmed = FALSE) {
        window.AfterWriteFlash(programmed, IDOK);
        g_AngleValuesSaved = TRUE;
        m_sim->ClearReceived();
        Post(window, WM_RECONNECT_LATER, kReconnectDelay);
    }

    std::map<int, sim::Bytes> m_saved;
};

TEST_F(PostProgrammingTest, YesWritesTheAngleBlocksBackAfterTheReconnect) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        ClearAngleBlocks();
        ProgrammingDone(window);
        ASSERT_TRUE(ProcessEventsUntil([&] { return window.IsReconnectPending(); }));
        EXPECT_FALSE(g_pComm->IsConnected()) << "closed at once";
        EXPECT_FALSE(window.ToolBar()->IsButtonEnabled(ID_TOOL_CONNECT));
        EXPECT_FALSE(window.ToolBar()->IsButtonEnabled(ID_TOOL_DISCONNECT));
        EXPECT_EQ(m_ui.WaitCursorDepth(), 1);

        ASSERT_TRUE(ProcessEventsUntil([this] { return Wire(*m_sim).size() == 9 && AnswersIn(); }))
            << ::testing::PrintToString(Wire(*m_sim));
        EXPECT_EQ(Wire(*m_sim), (std::vector<std::string>{"21 03", "21 09", "A2 00", "A1 20", "A1 60",
                                                          "A1 61", "A2 01", "21 03", "21 09"}));
        EXPECT_FALSE(m_sim->WaitForTelegram(kStopService, 0ms)) << "closed without the stop request";
        EXPECT_TRUE(AngleBlocksWrittenBack());
        EXPECT_TRUE(window.ToolBar()->IsButtonEnabled(ID_TOOL_CONNECT));
        EXPECT_TRUE(window.ToolBar()->IsButtonChecked(ID_TOOL_CONNECT));
        EXPECT_EQ(CountStartingWith(Messages(), "The version of"), 2) << "the last read shows no box";
        EXPECT_EQ(Messages().back(), kWriteBackQuestion);
        EXPECT_FALSE(g_AngleValuesSaved);
    });
}

// The first download erases the controller and fails its check; the second programs it. The angle
// values saved before the first erase go back after the second.
TEST_F(PostProgrammingTest, AFailedDownloadAndAGoodOneWriteTheSavedAngleValuesBack) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        m_sim->SetFlashAreas({{0x8000, 0x8100}});
        const std::vector<BYTE> data(16, 0x5A);
        const std::string file = (m_folder / "image.hex").string();
        std::ofstream(file, std::ios::binary) << HexRecordLine(kHexData, 0x8000, data) << kHexEndRecord;
        m_sim->SetFault(sim::Fault{sim::FaultKind::Refuse, 0x31});
        m_ui.QueueOpenFileName(file);
        m_ui.QueueAnswer(MsgAnswer::Ok);
        m_ui.QueueAnswer(MsgAnswer::No); // no retry
        window.OnCommand(ID_WRITE_FLASH);
        ASSERT_TRUE(g_AngleValuesSaved);
        ASSERT_FALSE(g_ControllerAppPresent);

        ClearAngleBlocks(); // the new program starts with blank blocks
        m_sim->ClearFaults();
        m_sim->ClearReceived();
        OnNextDialog<CMisuseSheet>([](CMisuseSheet& sheet) { sheet.reject(); });
        m_ui.QueueOpenFileName(file);
        window.OnCommand(ID_WRITE_FLASH);

        ASSERT_TRUE(ProcessEventsUntil([this] { return AngleBlocksWrittenBack() && AnswersIn(); }))
            << ::testing::PrintToString(Wire(*m_sim)) << ::testing::PrintToString(Messages());
        EXPECT_EQ(CountStartingWith(Messages(), kWriteBackQuestion), 1);
        EXPECT_FALSE(g_AngleValuesSaved);
        EXPECT_EQ(m_sim->FlashAreas()[0].bytes[0], 0x5A);
    });
}

TEST_F(PostProgrammingTest, NoToBothQuestionsWritesNothing) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        m_ui.QueueAnswer(MsgAnswer::Ok);
        m_ui.QueueAnswer(MsgAnswer::No);
        m_ui.QueueAnswer(MsgAnswer::No);
        ProgrammingDone(window);
        ASSERT_TRUE(ProcessEventsUntil(
            [this] { return StartsWith(Messages().back(), "Please remember that the error memory"); }));
        // A write-back the answers had started is on the line now, and it runs to its end.
        ASSERT_TRUE(DeliverPosted());
        ASSERT_TRUE(ProcessEventsUntil([this] { return AnswersIn(); }));
        EXPECT_EQ(Wire(*m_sim), (std::vector<std::string>{"21 03", "21 09"}));
        const auto texts = Messages();
        EXPECT_EQ(texts.at(texts.size() - 2), kWriteBackQuestion);
    });
}

TEST_F(PostProgrammingTest, ACompletedDownloadOpensTheMisusePagesAtTheEnd) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        m_ui.QueueAnswer(MsgAnswer::Ok);
        m_ui.QueueAnswer(MsgAnswer::No);
        m_ui.QueueAnswer(MsgAnswer::No);
        bool misuseShown = false;
        OnNextDialog<CMisuseSheet>([&misuseShown](CMisuseSheet& sheet) {
            misuseShown = true;
            sheet.reject();
        });
        ProgrammingDone(window, TRUE);
        EXPECT_TRUE(ProcessEventsUntil([&misuseShown] { return misuseShown; }));
    });
}

TEST_F(PostProgrammingTest, RefusedBlockWriteClosesTheWriteModeAndSaysSo) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        m_sim->SetFault(sim::Fault{sim::FaultKind::Refuse, kWriteBlockService});
        ProgrammingDone(window);
        ASSERT_TRUE(WaitShown(kNotTransferred)) << ::testing::PrintToString(Messages());
        ASSERT_TRUE(ProcessEventsUntil([this] { return Wire(*m_sim).size() == 7 && AnswersIn(); }))
            << ::testing::PrintToString(Wire(*m_sim));
        EXPECT_EQ(Wire(*m_sim),
                  (std::vector<std::string>{"21 03", "21 09", "A2 00", "A1 20", "A2 01", "21 03", "21 09"}));
        EXPECT_TRUE(g_pComm->IsConnected());
    });
}

TEST_F(PostProgrammingTest, LinkLostDuringTheWriteBackStopsTheChain) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        ProgrammingDone(window);
        ASSERT_TRUE(WaitOnWire("A2 00"));
        const std::vector<std::string> shown = Messages();
        m_sim->SetFault(sim::Fault{sim::FaultKind::Silent, std::nullopt});
        ASSERT_TRUE(ProcessEventsUntil([&] { return !window.StatusBar()->IsConnected(); }));
        ExpectDisconnectedDisplay(window);
        m_sim->ClearFaults();
        // The lost link's thread posts its last message before it ends; the write-back passes it on
        // to the window.
        g_pComm->CloseConnection();
        ASSERT_TRUE(DeliverPosted());
        EXPECT_FALSE(g_pComm->IsConnected()) << "no reconnect";
        EXPECT_EQ(m_sim->HandshakeCount(), 2);
        EXPECT_EQ(Messages(), shown) << "nothing more to tell";
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    });
}

TEST_F(PostProgrammingTest, FatalErrorCancelsThePendingReconnect) {
    RunConnectedToMor([this](CDiagnosisDlg& window) {
        ProgrammingDone(window);
        Post(window, WM_COMM_FATAL_ERROR, 10027);
        ASSERT_TRUE(WaitShown(kNoResponse));
        EXPECT_FALSE(window.IsReconnectPending());
        EXPECT_TRUE(window.ToolBar()->IsButtonEnabled(ID_TOOL_CONNECT));
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
        // By then the reconnect timer, had it still run, would have fired.
        ASSERT_TRUE(ProcessUntilTimerFired(2 * kReconnectTime));
        EXPECT_FALSE(g_pComm->IsConnected()) << "no reconnect";
        EXPECT_EQ(m_sim->HandshakeCount(), 1);
    });
}

TEST_F(ControllerMessagesTest, WaitForAnIdleLinkGivesUpWithoutFreezingTheWindow) {
    StartController(sim::Family::Mor, 0);
    RunMainWindow([this](CDiagnosisDlg& window) {
        {
            ScopedDelayScale linkTimes(1.0);
            Connect(window);
        }
        // A transfer of another window whose answer is never taken keeps the link busy.
        bool otherDone = false;
        const HWND other = RegisterReceiver([&](UINT, WPARAM, LPARAM) { otherDone = true; });
        g_pComm->BuildReadVersion();
        g_pComm->StartTransfer(other, WM_VERSION_REPLY);
        ASSERT_TRUE(ProcessEventsUntil([&] { return otherDone; }));
        m_sim->ClearReceived();

        Post(window, WM_PARAM_WRITE_BEGIN);
        ASSERT_TRUE(WaitShown(kNotTransferred)) << ::testing::PrintToString(Messages());
        UnregisterWindow(other);

        QTest::keyClick(&window, Qt::Key_F3);
        ASSERT_TRUE(ProcessEventsUntil([] { return !g_pComm->IsConnected(); }));
        ASSERT_TRUE(m_sim->WaitForTelegram(kStopService, 0ms)) << "closed on the stop answer";
        EXPECT_FALSE(m_sim->WaitForTelegram(kModeService, 0ms)) << "the write mode was not asked for";
        Post(window, WM_PARAM_WRITE_BEGIN);
        EXPECT_TRUE(WaitShown(kLinkTerminated)) << "the link is gone";
    });
}

// The message ends the cursor of the version request, whose answer is a second away, before its box.
TEST_F(ControllerMessagesTest, NoResponseMessageEndsTheWaitCursor) {
    StartController(sim::Family::Mor, 1000);
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        QTest::keyClick(&window, Qt::Key_F2);
        ASSERT_TRUE(g_pComm->IsConnected()) << ::testing::PrintToString(Messages());
        ASSERT_TRUE(ProcessEventsUntil([this] { return m_ui.WaitCursorDepth() == 1; }));
        Post(window, WM_COMM_NO_RESPONSE, 10027);
        ASSERT_TRUE(WaitShown(kNoResponse));
        const std::vector<std::string> calls = m_ui.Calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
                  (std::vector<std::string>{"BeginWaitCursor", "EndWaitCursor",
                                            std::string("MessageBox: ") + kNoResponse}));
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    });
}

// Disconnecting while the version request is under way ends its wait cursor.
TEST_F(ControllerMessagesTest, DisconnectWhileTheVersionIsAwaitedEndsTheWaitCursor) {
    StartController(sim::Family::Mor, 1000);
    RunMainWindow([this](CDiagnosisDlg& window) {
        ScopedDelayScale linkTimes(1.0);
        QTest::keyClick(&window, Qt::Key_F2);
        ASSERT_TRUE(g_pComm->IsConnected()) << ::testing::PrintToString(Messages());
        ASSERT_TRUE(ProcessEventsUntil([this] { return m_ui.WaitCursorDepth() == 1; }));
        QTest::keyClick(&window, Qt::Key_F3);
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
        ExpectDisconnectedDisplay(window);
        ASSERT_TRUE(ProcessEventsUntil([] { return !g_pComm->IsConnected(); }));
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    });
}

// A port change while a controller without its application is connected closes the link through the
// main window, whose display then shows no link.
TEST_F(ControllerMessagesTest, PortChangeWhileConnectedShowsTheWindowDisconnected) {
    StartController(sim::Family::Mor);
    m_sim->SetBootBlockMode(true);
    RunMainWindow([this](CDiagnosisDlg& window) {
        {
            ScopedDelayScale linkTimes(1.0);
            Connect(window, false);
        }
        ASSERT_FALSE(window.StatusBar()->Text(kStatusPartVersion).isEmpty());
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSelectPortDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ClickBox(dialog, 1003);
            ClickOk(dialog);
            answered = true;
        });
        window.OnCommand(ID_SERIAL_INTERFACE);
        ASSERT_TRUE(answered);
        EXPECT_STREQ(g_PortName, "COM2");
        EXPECT_FALSE(g_pComm->IsConnected());
        ExpectDisconnectedDisplay(window);
        EXPECT_FALSE(window.ToolBar()->IsButtonChecked(ID_TOOL_CONNECT));
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
    });
}

} // namespace
