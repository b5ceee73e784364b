#pragma once
// The angle-initialisation and misuse tests: a fresh working folder with the simulated controller as
// ports/COM1, the demo parameter database of the family, a connected link (g_pComm), a text server,
// scripted UI services and shortened delays.
#include "Globals.h"
#include "ScriptedUiServices.h"
#include "Simulator.h"

#include "ModalScript.h"

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ControllerDialogTest : public ::testing::Test {
  protected:
    // The controller of the family, its parameter data and the link up; the program is running.
    void Start(sim::Family family);
    void TearDown() override;

    // The text of control id (a line edit, label or group box).
    static std::string Text(QWidget* dialog, int id);
    static bool Enabled(QWidget* dialog, int id);
    static bool Visible(QWidget* dialog, int id);
    // The text of the built-in or language text id.
    static std::string LoadText(unsigned id);

    // Processes events until the control shows text.
    static bool WaitForText(QWidget* dialog, int id, const std::string& text);
    // Processes events until the simulator has received n telegrams with the service id.
    bool WaitForTelegrams(std::uint8_t service, std::size_t n);
    // The MOR block reads and writes and the parameter modes received, in order: "A0 20", "A2 0", ...
    std::vector<std::string> BlockTraffic() const;
    std::size_t Count(std::uint8_t service) const;

    std::vector<std::string> Messages() const { return m_ui.MessageTexts(); }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    std::optional<std::string> m_previousOdbcIni;
    ScriptedUiServices m_ui;
    std::unique_ptr<sim::Simulator> m_sim;
};
