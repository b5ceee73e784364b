#pragma once
// The fixture of the link's end-to-end tests: the controller simulator on a pseudo-terminal reached
// as the working folder's ports/COM1, the link object with its driver open, a scripted UI.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "DriverLoading.h"
#include "Globals.h"
#include "MessageRecorder.h"
#include "Messages.h"
#include "ScriptedUiServices.h"
#include "SlowInit.h"
#include "WinDriver.h"
#include "WindowsServices.h"

#include "Simulator.h"
#include "SimulatorOnCom1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr UINT kDone = 0x7000;
inline constexpr auto kWait = 10s;

// Descriptors of this process that refer to the device.
inline int OpenDescriptorsOf(const std::string& device) {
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
inline std::vector<BYTE> ReceivedOnTheLine(const std::string& logPath) {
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
    // The link as on the Windows version that the version layer reports (Windows XP unless a test set
    // another).
    void Start(sim::Family family, bool fast = true) {
        ResetGlobals();
        ASSERT_EQ(DetectWindowsVersion(), 1);
        g_DeviceFamily = family == sim::Family::Kelm ? kFamilyKelm : kFamilyMor;
        std::strcpy(g_PortName, "COM1");
        m_Folder = MakePortsFolder("/tmp/kelmcom-link-XXXXXX");
        sim::SimOptions options;
        options.family = family;
        options.fast = fast;
        options.logPath = (m_Folder / "line.log").string();
        ASSERT_NO_FATAL_FAILURE(StartSimulatorOnCom1(m_Folder, options, m_Sim));
        m_Previous = fs::current_path();
        fs::current_path(m_Folder);
        SetUi(&m_Ui);
        TestStartup();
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
        RestoreStartup();
        Windows().Reset();
        WinDriverReset();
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
        return m_Comm->GetReceivedData().data;
    }

    // Reads the KELM parameter image; every frame must carry its five bytes of the controller's image.
    void ExpectImageRead(MessageRecorder& window) {
        m_Comm->BuildReadKelmParameters();
        Transfer(window);
        const std::vector<BYTE> data = Received();
        ASSERT_EQ(data.size(), 297u);
        const sim::Bytes image = m_Sim->KelmImage();
        for (std::size_t frame = 0; frame < 26; ++frame) {
            EXPECT_TRUE(std::equal(image.begin() + 5 * frame, image.begin() + 5 * frame + 5,
                                   data.begin() + 11 * frame + 5))
                << "frame " << frame;
        }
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
        EXPECT_EQ(SentWithService(service), 3);
        EXPECT_EQ(Count(window, kDone), 0);
    }

    // A silent controller, then one whose sync byte is wrong: neither connects and the wrong sync
    // byte is reported. The second attempt runs at wrongSyncScale.
    void ExpectSilentAndWrongSyncFail(double wrongSyncScale) {
        {
            ScopedDelayScale quick(0.1);
            m_Sim->SetFault({sim::FaultKind::Silent, std::nullopt});
            EXPECT_FALSE(m_Comm->EstablishSerialConnection());
        }
        m_Sim->ClearFaults();
        m_Sim->SetFault({sim::FaultKind::WrongSync, std::nullopt});
        const ScopedDelayScale scale(wrongSyncScale);
        EXPECT_FALSE(m_Comm->EstablishSerialConnection());
        EXPECT_EQ(m_Ui.MessageTexts(),
                  (std::vector<std::string>{"Communication layer error:1", "Error getting SYNC Byte!"}));
        EXPECT_EQ(m_Comm->GetInitError(), 1001);
    }

    // A MOR link in parameter mode with the write of a 200-byte block queued, during which the line
    // drops; simOwn: the simulator's own descriptors of the device.
    void QueueMorWriteThatDrops(MessageRecorder& window, int& simOwn) {
        Start(sim::Family::Mor);
        m_Sim->SetBlock(500, sim::Bytes(200, 0));
        simOwn = OpenDescriptorsOf(m_Sim->SlavePath());
        Connect();
        m_Comm->BuildParameterModeRequest(0);
        Transfer(window);
        m_Sim->SetFault({sim::FaultKind::DropAfter, 2});
        std::vector<BYTE> data(200, 7);
        m_Comm->BuildWriteParameterBlock(500, data.data(), 200);
    }

    // After a dropped line: the link is down, the device holds only the simulator's own
    // descriptors (simOwn), and a new connection carries a transfer again.
    void ExpectClosedAndReconnects(MessageRecorder& window, int simOwn) {
        EXPECT_FALSE(m_Comm->IsConnected());
        EXPECT_EQ(OpenDescriptorsOf(m_Sim->SlavePath()), simOwn);
        m_Sim->ClearFaults();
        Connect();
        m_Comm->BuildReadVersion();
        Transfer(window);
    }

    // Telegrams with this service the simulator received.
    int SentWithService(BYTE service) {
        const auto received = m_Sim->ReceivedTelegrams();
        return static_cast<int>(std::count_if(received.begin(), received.end(),
                                              [service](const auto& t) { return t.service == service; }));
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
