#pragma once
// The controller simulator as a working folder's ports/COM1, where the link looks for the port, and
// the end of the program's link object to it.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "Globals.h"
#include "Simulator.h"
#include "SlowInit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// A fresh folder made from the mkdtemp pattern (ending in XXXXXX), with an empty ports/ folder.
inline std::filesystem::path MakePortsFolder(std::string pattern) {
    const std::filesystem::path folder = mkdtemp(pattern.data());
    std::filesystem::create_directory(folder / "ports");
    return folder;
}

// The link's receive windows in tests whose subject is not the line timing: wide enough that a busy
// machine does not miss them.
inline constexpr double kBusyMachineLineWindows = 10;

// Links as tests run them: the 5-baud address at a bit time of 1 ms and the link's receive windows
// at windowScale. Such tests also start the simulator patient (HandshakeOptions::patient), so that neither
// side's start-up hangs on the machine's pace; the bytes on the line stay the same.
inline void TestStartup(double windowScale = kBusyMachineLineWindows) {
    SetSlowInitBitTime(std::chrono::milliseconds{1});
    SetLineWindowScale(windowScale);
}

// The line's own times again.
inline void RestoreStartup() {
    SetSlowInitBitTime(kSlowInitBitTime);
    SetLineWindowScale(1);
}

// Starts the simulator of the options, patient, on folder/ports/COM1 into simulator.
inline void StartSimulatorOnCom1(const std::filesystem::path& folder, sim::SimOptions options,
                                 std::unique_ptr<sim::Simulator>& simulator) {
    options.linkPath = (folder / "ports" / "COM1").string();
    options.handshake.patient = true;
    auto started = sim::Simulator::Start(options);
    ASSERT_TRUE(started.simulator) << started.error;
    simulator = std::move(started.simulator);
}

// Where a test's link is torn down no window waits any more: a link that is still up must be idle,
// or every later window's transfer would wait for it in vain. A link that was lost is not checked:
// the next connect starts it idle.
inline void ExpectLinkLeftIdle(const CommunicationClass* comm) {
    if (comm == nullptr || !comm->IsConnected() || comm->IsIdle()) {
        return;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ADD_FAILURE() << test->test_suite_name() << "." << test->name()
                  << " left the link busy: a transfer that no window waits for was never taken or cancelled";
}

// Closes the connection and the driver of the program's link object (g_pComm) and deletes it,
// after checking that the test left it idle.
inline void DeleteProgramLink() {
    ExpectLinkLeftIdle(g_pComm);
    if (g_pComm == nullptr) {
        return;
    }
    g_pComm->CloseConnection();
    g_pComm->CloseDriver();
    delete g_pComm;
    g_pComm = nullptr;
}
