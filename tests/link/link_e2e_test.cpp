// The link end to end against the controller simulator on a pseudo-terminal, both families.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "Globals.h"
#include "MessageRecorder.h"
#include "Messages.h"
#include "ScriptedUiServices.h"
#include "SlowInit.h"

#include "Simulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr UINT kDone = 0x7000;
constexpr auto kWait = 10s;

// Descriptors of this process that refer to the device.
int OpenDescriptorsOf(const std::string& device) {
    const fs::path target = fs::canonical(device);
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) == target) {
            ++count;
        }
    }
    return count;
}

// Bytes the simulator received, in order, from its byte log.
std::vector<BYTE> ReceivedOnTheLine(const std::string& logPath) {
    std::ifstream log(logPath);
    std::vector<BYTE> bytes;
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        std::string time;
        std::string kind;
        fields >> time >> kind;
        std::string hex;
        while (kind == "RX" && fields >> hex) {
            bytes.push_back(static_cast<BYTE>(std::stoi(hex, nullptr, 16)));
        }
    }
    return bytes;
}

class LinkTest : public ::testing::Test {
  protected:
    void Start(sim::Family family, bool fast = true) {
        ResetGlobals();
        g_DeviceFamily = family == sim::Family::Kelm ? kFamilyKelm : kFamilyMor;
        std::strcpy(g_PortName, "COM1");
        char pattern[] = "/tmp/kelmcom-link-XXXXXX";
        m_Folder = mkdtemp(pattern);
        fs::create_directory(m_Folder / "ports");
        sim::SimOptions options;
        options.family = family;
        options.fast = fast;
        options.linkPath = (m_Folder / "ports" / "COM1").string();
        options.logPath = (m_Folder / "line.log").string();
        auto started = sim::Simulator::Start(options);
        ASSERT_TRUE(started.simulator) << started.error;
        m_Sim = std::move(started.simulator);
        m_Previous = fs::current_path();
        fs::current_path(m_Folder);
        SetUi(&m_Ui);
        SetSlowInitBitTime(1ms);
        m_Comm = std::make_unique<CommunicationClass>();
        ASSERT_TRUE(m_Comm->OpenDriver());
    }

    void TearDown() override {
        if (m_Comm) {
            m_Comm->CloseConnection();
            m_Comm->CloseDriver();
        }
        m_Comm.reset();
        m_Sim.reset();
        SetUi(nullptr);
        SetSlowInitBitTime(kSlowInitBitTime);
        if (!m_Previous.empty()) {
            fs::current_path(m_Previous);
            fs::remove_all(m_Folder);
        }
    }

    void Connect() {
        ASSERT_TRUE(m_Comm->EstablishSerialConnection()) << ::testing::PrintToString(m_Ui.MessageTexts());
        ASSERT_TRUE(m_Comm->IsConnected());
    }

    // Runs the queued transfer to its completion message.
    void Transfer(MessageRecorder& window) {
        ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
        ASSERT_TRUE(window.WaitFor(kDone, kWait)) << "no completion";
    }

    std::vector<BYTE> Received() {
        std::vector<BYTE> data(static_cast<std::size_t>(m_Comm->GetReceivedLength()));
        m_Comm->GetReceivedData(data.data(), static_cast<int>(data.size()));
        return data;
    }

    std::vector<WPARAM> Progress(MessageRecorder& window) {
        std::vector<WPARAM> percents;
        for (const auto& m : window.Messages()) {
            if (m.msg == WM_COMM_PROGRESS) {
                percents.push_back(m.wParam);
            }
        }
        return percents;
    }

    // The transfer queued last ends the link after three attempts at `service`.
    void ExpectLinkEndsAfterThreeAttempts(BYTE service, WPARAM error) {
        MessageRecorder window;
        ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
        ASSERT_TRUE(window.WaitFor(WM_LINK_TERMINATED, kWait));
        const auto failure = window.WaitFor(WM_LINK_ERROR, kWait);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->wParam, error);
        const auto received = m_Sim->ReceivedTelegrams();
        EXPECT_EQ(std::count_if(received.begin(), received.end(),
                                [service](const auto& t) { return t.service == service; }),
                  3);
        EXPECT_EQ(Count(window, kDone), 0);
    }

    int Count(MessageRecorder& window, UINT msg) {
        const auto all = window.Messages();
        return static_cast<int>(
            std::count_if(all.begin(), all.end(), [msg](const auto& m) { return m.msg == msg; }));
    }

    fs::path m_Folder;
    fs::path m_Previous;
    ScriptedUiServices m_Ui;
    std::unique_ptr<sim::Simulator> m_Sim;
    std::unique_ptr<CommunicationClass> m_Comm;
};

} // namespace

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

TEST_F(LinkTest, MorSilentControllerAndWrongSyncFailAsSpecified) {
    Start(sim::Family::Mor);
    {
        ScopedDelayScale quick(0.1);
        m_Sim->SetFault({sim::FaultKind::Silent, std::nullopt});
        EXPECT_FALSE(m_Comm->EstablishSerialConnection());
    }
    m_Sim->ClearFaults();
    m_Sim->SetFault({sim::FaultKind::WrongSync, std::nullopt});
    EXPECT_FALSE(m_Comm->EstablishSerialConnection());
    EXPECT_EQ(m_Ui.MessageTexts(),
              (std::vector<std::string>{"Communication layer error:1", "Error getting SYNC Byte!"}));
    EXPECT_EQ(m_Comm->GetInitError(), 1001);
    EXPECT_FALSE(m_Comm->IsConnected());
    MessageRecorder window;
    m_Comm->BuildReadVersion();
    EXPECT_FALSE(m_Comm->StartTransfer(window.Handle(), kDone));
}

TEST_F(LinkTest, MorLineDroppedMidTransferEndsTheLinkAndReconnectWorks) {
    Start(sim::Family::Mor);
    m_Sim->SetBlock(500, sim::Bytes(200, 0));
    const int simOwn = OpenDescriptorsOf(m_Sim->SlavePath());
    Connect();
    MessageRecorder window;
    m_Comm->BuildParameterModeRequest(0);
    Transfer(window);
    m_Sim->SetFault({sim::FaultKind::DropAfter, 2});
    std::vector<BYTE> data(200, 7);
    m_Comm->BuildWriteParameterBlock(500, data.data(), 200);
    ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
    ASSERT_TRUE(window.WaitFor(WM_LINK_TERMINATED, kWait));
    ASSERT_TRUE(window.WaitFor(WM_LINK_ERROR, kWait));
    const auto all = window.Messages();
    EXPECT_EQ(all.back().msg, WM_LINK_ERROR);
    EXPECT_EQ(all[all.size() - 2].msg, WM_LINK_TERMINATED);
    EXPECT_FALSE(m_Comm->IsConnected());
    EXPECT_EQ(OpenDescriptorsOf(m_Sim->SlavePath()), simOwn);
    m_Sim->ClearFaults();
    Connect();
    m_Comm->BuildReadVersion();
    Transfer(window);
}

TEST_F(LinkTest, KelmStartupBytesTesterPresentAndParameterRead) {
    Start(sim::Family::Kelm);
    Connect();
    const std::vector<BYTE> startup = ReceivedOnTheLine((m_Folder / "line.log").string());
    ASSERT_GE(startup.size(), 2u);
    EXPECT_EQ(startup[0], 0x4E);
    EXPECT_EQ(startup[1], 0x26);
    ASSERT_TRUE(m_Sim->WaitForTelegram(0x3E, kWait));
    MessageRecorder window;
    m_Comm->BuildReadKelmParameters();
    Transfer(window);
    const std::vector<BYTE> data = Received();
    ASSERT_EQ(data.size(), 297u);
    const sim::Bytes image = m_Sim->KelmImage();
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 5, data.begin() + 5));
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
    Connect();
    m_Sim->SetFault({sim::FaultKind::ShortAnswer, 0x1A});
    m_Comm->BuildReadVersion();
    ExpectLinkEndsAfterThreeAttempts(0x1A, 1);
}

TEST_F(LinkTest, KelmSilentControllerAndWrongSyncFailAsSpecified) {
    Start(sim::Family::Kelm);
    {
        ScopedDelayScale quick(0.1);
        m_Sim->SetFault({sim::FaultKind::Silent, std::nullopt});
        EXPECT_FALSE(m_Comm->EstablishSerialConnection());
    }
    m_Sim->ClearFaults();
    m_Sim->SetFault({sim::FaultKind::WrongSync, std::nullopt});
    // Short enough waits for a quick test, long enough for the sync byte 230 ms after the wake-up.
    ScopedDelayScale quick(0.25);
    EXPECT_FALSE(m_Comm->EstablishSerialConnection());
    EXPECT_EQ(m_Ui.MessageTexts(),
              (std::vector<std::string>{"Communication layer error:1", "Error getting SYNC Byte!"}));
    EXPECT_EQ(m_Comm->GetInitError(), 1001);
}

TEST_F(LinkTest, KelmLineDroppedMidTransferEndsTheLinkAndReconnectWorks) {
    Start(sim::Family::Kelm);
    const int simOwn = OpenDescriptorsOf(m_Sim->SlavePath());
    Connect();
    m_Sim->SetFault({sim::FaultKind::DropAfter, 5});
    MessageRecorder window;
    m_Comm->BuildReadKelmParameters();
    ASSERT_TRUE(m_Comm->StartTransfer(window.Handle(), kDone));
    ASSERT_TRUE(window.WaitFor(WM_LINK_TERMINATED, kWait));
    const auto error = window.WaitFor(WM_LINK_ERROR, kWait);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->wParam, 1u);
    EXPECT_EQ(window.Messages().back().msg, WM_LINK_ERROR);
    EXPECT_FALSE(m_Comm->IsConnected());
    EXPECT_EQ(OpenDescriptorsOf(m_Sim->SlavePath()), simOwn);
    m_Sim->ClearFaults();
    Connect();
    m_Comm->BuildReadVersion();
    Transfer(window);
}
