// The MOR link over the UART variant (Windows 95 and NT 4) end to end against the simulator.
#include "LinkFixture.h"

#include <numeric>

namespace {

// The reported version is set before Start in each test, and WinDriverUart on g_UartBase shows
// whether a UART was registered for the link.
constexpr OsVersion kWindows95{OsPlatform::Windows9x, 4, 0};
constexpr OsVersion kWindowsNt4{OsPlatform::NT, 4, 0};

} // namespace

TEST_F(LinkTest, UartStartupTransfersAndTesterPresentWhileIdle) {
    Windows().ReportVersion(kWindows95);
    Start(sim::Family::Mor);
    m_Sim->SetBlock(500, sim::Bytes(100, 0));
    Connect();
    ASSERT_NE(WinDriverUart(static_cast<DWORD>(g_UartBase)), nullptr);
    const std::vector<BYTE> startup = ReceivedOnTheLine((m_Folder / "line.log").string());
    // The line log starts with the bytes 0x10 0x26 the link sends on connecting.
    ASSERT_GE(startup.size(), 2u);
    EXPECT_EQ(startup[0], 0x10);
    EXPECT_EQ(startup[1], 0x26);

    MessageRecorder window;
    m_Comm->BuildReadVersion();
    Transfer(window);
    const std::vector<BYTE> version = Received();
    EXPECT_NE(std::string(version.begin(), version.end()).find("MOR2X V3.12"), std::string::npos);

    // 47-byte write telegrams: the interrupt handler sends all but their first three bytes.
    m_Comm->BuildParameterModeRequest(0);
    Transfer(window);
    std::vector<BYTE> data(100);
    std::iota(data.begin(), data.end(), BYTE{1});
    // 100 bytes go out as write telegrams of 47, 47 and 27 bytes, followed by a tester present.
    m_Comm->BuildWriteParameterBlock(500, data.data(), 100);
    Transfer(window);
    EXPECT_EQ(m_Sim->Block(500), sim::Bytes(data.begin(), data.end()));
    // Three completions: the version read, the mode request and the block write.
    EXPECT_EQ(Count(window, kDone), 3);

    // Clearing first means the awaited 0x3E must be a tester present sent after the transfers,
    // while idle.
    m_Sim->ClearReceived();
    EXPECT_TRUE(m_Sim->WaitForTelegram(0x3E, kWait));
    EXPECT_TRUE(m_Comm->IsConnected());
}

TEST_F(LinkTest, UartMultiFrameReadAndCurrentValuesWhileIdle) {
    Windows().ReportVersion(kWindowsNt4);
    Start(sim::Family::Mor);
    sim::Bytes block(90);
    std::iota(block.begin(), block.end(), std::uint8_t{3});
    m_Sim->SetBlock(501, block);
    m_Sim->SetErrorActive(true);
    g_ControllerAppPresent = TRUE;
    Connect();
    MessageRecorder window;
    // 90 bytes is more than 40, so the read arrives in several frames. The result is 4 header
    // bytes, the 90 block bytes and one trailing byte, with the block starting at offset 4.
    m_Comm->BuildReadParameterBlock(501, 90);
    Transfer(window);
    const std::vector<BYTE> data = Received();
    ASSERT_EQ(data.size(), 4u + 90u + 1u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + 4));
    // Two tester presents, then the current values, whose whole answer is taken in: the link goes on
    // to the next tester present, where bytes of that answer left over would have ended it first.
    ASSERT_TRUE(m_Sim->WaitForTelegram(0x21, kWait));
    m_Sim->ClearReceived();
    ASSERT_TRUE(m_Sim->WaitForTelegram(0x3E, kWait));
    EXPECT_EQ(Count(window, WM_LINK_ERROR), 0);
    EXPECT_TRUE(m_Comm->IsConnected());
    EXPECT_EQ(g_ControllerError.load(), TRUE);
    // The error flag and the operating time come from the idle current-values answer; the
    // simulator's time gives 256 h.
    EXPECT_EQ(g_OperatingSeconds.load(), 256u * 3600);
}

TEST_F(LinkTest, UartSilentControllerIsDeviceOff) {
    Windows().ReportVersion(kWindows95);
    Start(sim::Family::Mor);
    m_Sim->SetFault({sim::FaultKind::Silent, std::nullopt});
    {
        // The delay scale lasts only for this attempt; the later Connect uses normal delays.
        ScopedDelayScale quick(0.1);
        EXPECT_FALSE(m_Comm->EstablishSerialConnection());
    }
    EXPECT_EQ(m_Ui.MessageTexts(), std::vector<std::string>{"Device off!"});
    // A silent controller reports "Device off!" with init error 0, and no UART stays registered.
    EXPECT_EQ(m_Comm->GetInitError(), 0);
    EXPECT_EQ(WinDriverUart(static_cast<DWORD>(g_UartBase)), nullptr);
    m_Sim->ClearFaults();
    Connect();
}

TEST_F(LinkTest, UartLineDroppedMidTransferEndsTheLinkAndReconnectWorks) {
    Windows().ReportVersion(kWindows95);
    MessageRecorder window;
    int simOwn = 0;
    // The helper's own assertions stop the test here if they fail; simOwn receives the simulator's
    // descriptor count for the later check.
    ASSERT_NO_FATAL_FAILURE(QueueMorWriteThatDrops(window, simOwn));
    {
        ScopedDelayScale quick(0.2);
        ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
        ASSERT_TRUE(window.WaitFor(WM_LINK_TERMINATED, kWait));
    }
    const auto error = window.WaitFor(WM_LINK_ERROR, kWait);
    ASSERT_TRUE(error);
    // 10037 is the same code the short-answer case below reports; the error is also the last
    // message recorded.
    EXPECT_EQ(error->wParam, 10037u);
    EXPECT_EQ(window.Messages().back().msg, WM_LINK_ERROR);
    ExpectClosedAndReconnects(window, simOwn);
}

// A wrong answer to a request ends or retries the transfer; the link never waits for ever.
TEST_F(LinkTest, UartWrongAnswersEndOrRetryTheTransfer) {
    struct Case {
        sim::FaultKind fault;
        UINT message;
        WPARAM code;
        int sendings;
    };
    // A refused service is sent once and keeps the link up. A wrong service or short answer is
    // sent three times, while a bad checksum is sent once; each of those three ends the link.
    const Case cases[] = {
        {sim::FaultKind::Refuse, WM_SERVICE_NOT_SUPPORTED, 0, 1},
        {sim::FaultKind::WrongService, WM_LINK_ERROR, 10024, 3},
        {sim::FaultKind::ShortAnswer, WM_LINK_ERROR, 10037, 3},
        {sim::FaultKind::BadChecksum, WM_LINK_ERROR, 10036, 1},
    };
    Windows().ReportVersion(kWindows95);
    Start(sim::Family::Mor);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // An earlier case may have ended the link, so it is reconnected before the next fault is
        // set.
        if (!m_Comm->IsConnected()) {
            Connect();
        }
        m_Sim->ClearReceived();
        // The fault affects only service 0x21, the hardware-description request; the clear on each
        // pass keeps it from reaching the next case.
        m_Sim->SetFault({c.fault, 0x21});
        MessageRecorder window;
        m_Comm->BuildReadHardwareDescription();
        {
            ScopedDelayScale quick(0.2);
            ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
            const auto got = window.WaitFor(c.message, kWait);
            ASSERT_TRUE(got);
            EXPECT_EQ(got->wParam, c.code);
        }
        EXPECT_EQ(SentWithService(0x21), c.sendings);
        EXPECT_EQ(Count(window, kDone), 0);
        // A refused service leaves the link up; the others end it.
        EXPECT_EQ(m_Comm->IsConnected(), c.message == WM_SERVICE_NOT_SUPPORTED);
        m_Sim->ClearFaults();
    }
    // With the faults cleared, a fresh connection and a normal version read must complete.
    Connect();
    MessageRecorder window;
    m_Comm->BuildReadVersion();
    Transfer(window);
}
