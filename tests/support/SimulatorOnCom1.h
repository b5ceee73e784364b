#pragma once
// The controller simulator as a working folder's ports/COM1, where the link looks for the port, and
// the end of the program's link object to it.
#include "CommunicationClass.h"
#include "Globals.h"
#include "Simulator.h"

#include <gtest/gtest.h>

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

// Starts the simulator of the options on folder/ports/COM1 into simulator.
inline void StartSimulatorOnCom1(const std::filesystem::path& folder, sim::SimOptions options,
                                 std::unique_ptr<sim::Simulator>& simulator) {
    options.linkPath = (folder / "ports" / "COM1").string();
    auto started = sim::Simulator::Start(options);
    ASSERT_TRUE(started.simulator) << started.error;
    simulator = std::move(started.simulator);
}

// Closes the connection and the driver of the program's link object (g_pComm) and deletes it.
inline void DeleteProgramLink() {
    if (g_pComm == nullptr) {
        return;
    }
    g_pComm->CloseConnection();
    g_pComm->CloseDriver();
    delete g_pComm;
    g_pComm = nullptr;
}
