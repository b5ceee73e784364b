// The link end to end against the controller simulator on a pseudo-terminal, both families.
#include "IntelHex.h"
#include "LinkFixture.h"
#include "LinkSession.h"

#include <numeric>
#include <thread>

TEST_F(LinkTest, MorStartupBytesAndTesterPresentWhileIdle) {
    Start(sim::Family::Mor);
    Connect();
    EXPECT_TRUE(m_Sim->WaitForHandshakes(1, kWait));
    const std::vector<BYTE> startup = ReceivedOnTheLine((m_Folder / "line.log").string());
    ASSERT_GE(startup.size(), 2u);
    EXPECT_EQ(startup[0], 0x10);
    EXPECT_EQ(startup[1], 0x26);
    const auto tp = m_Sim->WaitForTelegram(0x3E, kWait);
    ASSERT_TRUE(tp);
    EXPECT_EQ(tp->bytes, (sim::Bytes{0x01, 0x3E, 0x3F}));
    EXPECT_TRUE(m_Comm->IsConnected());
}

TEST_F(LinkTest, MorBlockWriteGoesInPiecesWithProgressAndOneCompletion) {
    Start(sim::Family::Mor);
    m_Sim->SetBlock(500, sim::Bytes(100, 0));
    Connect();
    MessageRecorder window;
    m_Comm->BuildParameterModeRequest(0);
    Transfer(window);
    std::vector<BYTE> data(100);
    std::iota(data.begin(), data.end(), BYTE{1});
    m_Comm->BuildWriteParameterBlock(500, data.data(), 100);
    Transfer(window);
    EXPECT_EQ(Progress(window), (std::vector<WPARAM>{100, 25, 50, 75, 100}));
    EXPECT_EQ(Count(window, kDone), 2);
    EXPECT_EQ(m_Sim->Block(500), sim::Bytes(data.begin(), data.end()));
    std::vector<std::size_t> pieces;
    for (const auto& t : m_Sim->ReceivedTelegrams()) {
        if (t.service == 0xA1) {
            pieces.push_back(t.bytes.size() - 7);
        }
    }
    EXPECT_EQ(pieces, (std::vector<std::size_t>{40, 40, 20}));
    EXPECT_TRUE(m_Comm->IsIdle() == FALSE);
    Received();
    EXPECT_TRUE(m_Comm->IsIdle());
}

TEST_F(LinkTest, MorMultiFrameBlockReadCollectsEveryFrame) {
    Start(sim::Family::Mor);
    sim::Bytes block(90);
    std::iota(block.begin(), block.end(), std::uint8_t{3});
    m_Sim->SetBlock(501, block);
    Connect();
    MessageRecorder window;
    m_Comm->BuildReadParameterBlock(501, 90);
    Transfer(window);
    const std::vector<BYTE> data = Received();
    ASSERT_EQ(data.size(), 4u + 90u + 1u);
    EXPECT_EQ(data[1], 0xE0);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + 4));
}

TEST_F(LinkTest, MorNegativeAnswerIsReportedAndTheLinkGoesOn) {
    Start(sim::Family::Mor);
    Connect();
    m_Sim->SetFault({sim::FaultKind::Refuse, 0x21});
    MessageRecorder window;
    m_Comm->BuildReadCurrentValues();
    ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
    EXPECT_TRUE(window.WaitFor(WM_SERVICE_NOT_SUPPORTED, kWait));
    m_Sim->ClearFaults();
    m_Comm->BuildReadVersion();
    Transfer(window);
    const std::vector<BYTE> data = Received();
    EXPECT_NE(std::string(data.begin(), data.end()).find("MOR2X V3.12"), std::string::npos);
    EXPECT_EQ(Count(window, kDone), 1);
    EXPECT_EQ(Count(window, WM_LINK_TERMINATED), 0);
}

TEST_F(LinkTest, MorBadChecksumIsRetriedAndThenEndsTheLink) {
    Start(sim::Family::Mor);
    Connect();
    m_Sim->SetFault({sim::FaultKind::BadChecksum, 0x21});
    m_Comm->BuildReadCurrentValues();
    ExpectLinkEndsAfterThreeAttempts(0x21, 10024);
}

// A flash download lets the line lose or garble part of each echo: the answers that follow are
// taken all the same, and the flash builders leave the idle flag as it is.
TEST_F(LinkTest, MorFlashDownloadGoesThroughACutOrGarbledEcho) {
    Start(sim::Family::Mor);
    std::vector<BYTE> first(16);
    std::iota(first.begin(), first.end(), BYTE{0x40});
    const std::vector<BYTE> second(16, 0x5A);
    const std::string hex = HexRecordLine(kHexData, 0x8000, first) + HexRecordLine(kHexData, 0x8010, second) +
                            kHexEndRecord + kHexLineEnd;
    for (const sim::Fault fault :
         {sim::Fault{sim::FaultKind::CutEcho, 2}, sim::Fault{sim::FaultKind::GarbledEcho, 5}}) {
        SCOPED_TRACE(std::string(sim::FaultName(fault.kind)));
        m_Sim->ClearFaults();
        m_Sim->ClearReceived();
        Connect();
        m_Sim->SetFault(fault);
        ASSERT_TRUE(m_Comm->IsIdle());
        ASSERT_TRUE(m_Comm->BuildFlashDownload(hex.data(), static_cast<int>(hex.size())));
        EXPECT_TRUE(m_Comm->IsIdle());
        MessageRecorder window;
        Transfer(window);
        m_Comm->BuildRequestTransferExit();
        EXPECT_TRUE(m_Comm->IsIdle());
        Transfer(window);
        const sim::FlashArea area = m_Sim->FlashAreas().front();
        ASSERT_EQ(area.start, 0x8000u);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), area.bytes.begin()));
        EXPECT_TRUE(std::equal(second.begin(), second.end(), area.bytes.begin() + 16));
        EXPECT_EQ(SentWithService(0x36), 3) << "each record at its first sending";
        EXPECT_EQ(SentWithService(0x31), 1) << "the segment check passed at its first sending";
        m_Comm->CloseConnection();
    }
}

// Start-up failures of the kit path: one the link reports ends the start-up wait at once, the others
// leave it to run out (three attempts, each its whole wait) with the step the handshake reached. A
// garbled key byte needs the line's own pace (its waits at full length).
TEST_F(LinkTest, KitStartupFailuresEndAtTheirStep) {
    struct Case {
        sim::FaultKind fault;
        double delayScale;
        const char* message;
        bool waitRunsOut;
    };
    const Case cases[] = {
        {sim::FaultKind::Silent, 0.1, "Communication layer error:1", true},
        {sim::FaultKind::GarbledKeyByte, 1, "Communication layer error:6", true},
        {sim::FaultKind::WrongInvertedAddress, 1, "Communication layer error:8", false},
    };
    Start(sim::Family::Mor);
    SetLineWindowScale(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ScopedDelayScale scale(c.delayScale);
        m_Sim->ClearFaults();
        m_Sim->SetFault({c.fault, std::nullopt});
        m_Ui.ClearRecord();
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(m_Comm->EstablishSerialConnection());
        const auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_EQ(m_Ui.MessageTexts(), std::vector<std::string>{c.message});
        if (c.waitRunsOut) {
            EXPECT_GE(took, 3 * Delay(5000ms));
        }
    }
    // The controller of the last case is still in its session: it takes the next address only after a
    // pause that the link's own windows do not wait for.
    m_Sim->ClearFaults();
    SetLineWindowScale(kBusyMachineLineWindows);
    Connect();
}

TEST_F(LinkTest, MorSilentOrWrongSyncControllerReportsTheSyncErrorAndTakesNoTransfer) {
    Start(sim::Family::Mor);
    ExpectSilentAndWrongSyncFail(1.0);
    EXPECT_FALSE(m_Comm->IsConnected());
    MessageRecorder window;
    m_Comm->BuildReadVersion();
    EXPECT_FALSE(m_Comm->StartTransfer(window.Handle(), kDone));
}

TEST_F(LinkTest, MorLineDroppedMidTransferEndsTheLinkAndReconnectWorks) {
    MessageRecorder window;
    int simOwn = 0;
    ASSERT_NO_FATAL_FAILURE(QueueMorWriteThatDrops(window, simOwn));
    ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
    ASSERT_TRUE(window.WaitFor(WM_LINK_TERMINATED, kWait));
    ASSERT_TRUE(window.WaitFor(WM_LINK_ERROR, kWait));
    const auto all = window.Messages();
    EXPECT_EQ(all.back().msg, WM_LINK_ERROR);
    EXPECT_EQ(all[all.size() - 2].msg, WM_LINK_TERMINATED);
    ExpectClosedAndReconnects(window, simOwn);
}

TEST_F(LinkTest, KelmStartupBytesTesterPresentAndParameterRead) {
    Start(sim::Family::Kelm);
    Connect();
    // The link keeps the family it was started with.
    g_DeviceFamily = kFamilyMor;
    const std::vector<BYTE> startup = ReceivedOnTheLine((m_Folder / "line.log").string());
    ASSERT_GE(startup.size(), 2u);
    EXPECT_EQ(startup[0], 0x4E);
    EXPECT_EQ(startup[1], 0x26);
    ASSERT_TRUE(m_Sim->WaitForTelegram(0x3E, kWait));
    MessageRecorder window;
    ExpectImageRead(window);
    const auto progress = Progress(window);
    ASSERT_EQ(progress.size(), 27u);
    EXPECT_EQ(progress.front(), 3u);
    EXPECT_EQ(progress.back(), 100u);
    EXPECT_EQ(Count(window, kDone), 1);
}

TEST_F(LinkTest, KelmWriteStoresTheImage) {
    Start(sim::Family::Kelm);
    Connect();
    std::vector<BYTE> image(130);
    std::iota(image.begin(), image.end(), BYTE{9});
    MessageRecorder window;
    m_Comm->BuildWriteKelmParameters(image.data(), 130);
    Transfer(window);
    EXPECT_EQ(m_Sim->KelmImage(), sim::Bytes(image.begin(), image.end()));
}

TEST_F(LinkTest, KelmShortAnswerIsDroppedAndResentThenEndsTheLink) {
    Start(sim::Family::Kelm);
    SetLineWindowScale(1);
    Connect();
    m_Sim->SetFault({sim::FaultKind::ShortAnswer, 0x1A});
    m_Comm->BuildReadVersion();
    ExpectLinkEndsAfterThreeAttempts(0x1A, 1);
}

TEST_F(LinkTest, KelmSilentOrWrongSyncControllerReportsTheSyncError) {
    Start(sim::Family::Kelm);
    // Short enough waits for a quick test, long enough for the sync byte 230 ms after the wake-up.
    ExpectSilentAndWrongSyncFail(0.25);
}

TEST_F(LinkTest, KelmLineDroppedMidTransferEndsTheLinkAndReconnectWorks) {
    Start(sim::Family::Kelm);
    const int simOwn = OpenDescriptorsOf(m_Sim->SlavePath());
    Connect();
    m_Sim->SetFault({sim::FaultKind::DropAfter, 5});
    MessageRecorder window;
    m_Comm->BuildReadKelmParameters();
    ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
    // Three widened answer windows, about 9 s.
    ASSERT_TRUE(window.WaitFor(WM_LINK_TERMINATED, 3 * kWait));
    const auto error = window.WaitFor(WM_LINK_ERROR, kWait);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->wParam, 1u);
    EXPECT_EQ(window.Messages().back().msg, WM_LINK_ERROR);
    ExpectClosedAndReconnects(window, simOwn);
}

// A stop ends the KELM start-up's wait for the sync and key bytes at once (2 s, here 8 s).
TEST_F(LinkTest, KelmStartupWaitEndsAtOnceOnStop) {
    Start(sim::Family::Kelm);
    m_Sim->SetFault({sim::FaultKind::Silent, std::nullopt});
    const ScopedDelayScale slow(4);
    LinkSession session(kFamilyKelm, false, kNoWinDriver);
    std::jthread link([&](std::stop_token stop) { KelmCommThreadProc(stop, *m_Comm, session); });
    const std::string log = (m_Folder / "line.log").string();
    const auto deadline = std::chrono::steady_clock::now() + 3 * kWait;
    while (ReceivedOnTheLine(log).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(ReceivedOnTheLine(log), std::vector<BYTE>{0x4E});
    const auto stopped = std::chrono::steady_clock::now();
    link.request_stop();
    link.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, Delay(2000ms) / 2);
    EXPECT_NE(session.linkState, kStateConnected);
}

// The tick driven by hand: the tester-present frame goes at the 11th tick after the start-up, and a
// missing answer to it ends the link at the last tick of its window: the 46th at the line's own
// windows, the 447th at ten times that. Our own pace does not widen.
TEST_F(LinkTest, KelmMissingTesterPresentAnswerEndsTheLinkAtTheLastTickOfItsWindow) {
    struct Case {
        double windowScale;
        int windowTicks;
    };
    const Case cases[] = {{1, 46}, {10, 447}};
    const std::vector<BYTE> testerPresent{0x87, 0x1C, 0xF1, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xCC};
    const auto endsWithTesterPresent = [&] {
        const std::vector<BYTE> sent = ReceivedOnTheLine((m_Folder / "line.log").string());
        return sent.size() >= testerPresent.size() &&
               std::equal(testerPresent.rbegin(), testerPresent.rend(), sent.rbegin());
    };
    Start(sim::Family::Kelm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowScale);
        SetLineWindowScale(c.windowScale);
        m_Sim->ClearFaults();
        LinkSession session(kFamilyKelm, false, kNoWinDriver);
        std::atomic<bool> ended{false};
        std::jthread link([&](std::stop_token stop) {
            MarkLinkThread();
            KelmCommThreadProc(stop, *m_Comm, session);
            ended = true;
        });
        ASSERT_TRUE(session.initEvent.Wait(kWait));
        ASSERT_EQ(session.linkState, kStateConnected);
        m_Sim->SetFault({sim::FaultKind::DropAfter, 0});
        int ticks = 0;
        while (!ended && ticks < 11 + c.windowTicks + 10) {
            session.tick.Set();
            ++ticks;
            while (session.tick.IsSet() && !ended) {
                std::this_thread::yield();
            }
        }
        const int taken = ticks - (session.tick.IsSet() ? 1 : 0);
        EXPECT_EQ(taken, 11 + c.windowTicks);
        // The tester-present frame is the last thing sent (the line's log may take a moment to show it).
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!endsWithTesterPresent() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(endsWithTesterPresent());
    }
}

// The version answer 1.5 s late: later than three of the link's own answer windows (about 0.9 s),
// within one widened window (about 2.8 s).
constexpr int kLateAnswerMs = 1500;

TEST_F(LinkTest, KelmAnswerLaterThanItsOwnWindowIsAskedThreeTimesThenEndsTheLink) {
    Start(sim::Family::Kelm);
    SetLineWindowScale(1);
    Connect();
    m_Sim->SetFault({sim::FaultKind::Late, kLateAnswerMs});
    MessageRecorder window;
    m_Comm->BuildReadVersion();
    ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
    ASSERT_TRUE(window.WaitFor(WM_LINK_TERMINATED, kWait));
    const auto failure = window.WaitFor(WM_LINK_ERROR, kWait);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->wParam, 1u) << "retries exceeded";
    EXPECT_EQ(Count(window, kDone), 0);
    // The controller reads the frames sent again only after each late answer.
    const auto deadline = std::chrono::steady_clock::now() + 3 * kWait;
    while (SentWithService(0x1A) < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(SentWithService(0x1A), 3);
}

TEST_F(LinkTest, KelmLateAnswerIsTakenInTheWidenedWindow) {
    Start(sim::Family::Kelm);
    Connect();
    m_Sim->SetFault({sim::FaultKind::Late, kLateAnswerMs});
    MessageRecorder window;
    m_Comm->BuildReadVersion();
    const auto begin = std::chrono::steady_clock::now();
    Transfer(window);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(kLateAnswerMs));
    const std::vector<BYTE> data = Received();
    EXPECT_NE(std::string(data.begin(), data.end()).find("KEL253"), std::string::npos);
    EXPECT_EQ(SentWithService(0x1A), 1);
}

namespace {

// The link at its own receive windows against a controller that keeps the line's pace and its own
// timing: a regression in the link's windows fails here.
class OwnWindowsTest : public LinkTest {
  protected:
    void StartAtOwnWindows(sim::Family family) {
        Start(family, false);
        SetLineWindowScale(1);
        m_Sim->SetHandshake({});
        Connect();
    }
};

} // namespace

TEST_F(OwnWindowsTest, KitStartupBlockWriteAndBlockRead) {
    sim::Bytes block(60);
    std::iota(block.begin(), block.end(), std::uint8_t{7});
    StartAtOwnWindows(sim::Family::Mor);
    m_Sim->SetBlock(502, sim::Bytes(60, 0));
    MessageRecorder window;
    m_Comm->BuildParameterModeRequest(0);
    Transfer(window);
    m_Comm->BuildWriteParameterBlock(502, block.data(), 60);
    Transfer(window);
    m_Comm->BuildParameterModeRequest(1);
    Transfer(window);
    EXPECT_EQ(m_Sim->Block(502), block);
    m_Comm->BuildReadParameterBlock(502, 60);
    Transfer(window);
    const std::vector<BYTE> data = Received();
    ASSERT_EQ(data.size(), 4u + 60u + 1u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + 4));
    EXPECT_EQ(Count(window, WM_LINK_TERMINATED), 0);
}

TEST_F(OwnWindowsTest, KelmStartupAndImageRead) {
    StartAtOwnWindows(sim::Family::Kelm);
    MessageRecorder window;
    ExpectImageRead(window);
}
