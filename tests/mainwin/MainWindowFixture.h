#pragma once
// A fresh working folder with the simulator linked as ports/COM1, the demo data source, scripted
// UI services and shortened delays; the program or its main window run there, and a watcher
// answers the modal dialogs as the test says.
#include "DiagnosisDlg.h"
#include "ScriptedUiServices.h"
#include "Simulator.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainWindowTest : public ::testing::Test {
  public:
    using WindowAction = std::function<void(CDiagnosisDlg&)>;

    void SetUp() override;
    void TearDown() override;

    // Starts the simulated controller of a family on ports/COM1 (again after it was stopped).
    void StartController(sim::Family family, int latencyMs = sim::profile::kDefaultLatencyMs);
    // Runs the whole program; `inWindow` runs once the main window's modal run is going, after
    // which the test chooses Exit unless the window is closing already.
    void RunProgram(const std::vector<std::string>& args, const WindowAction& inWindow);
    // Runs only the main window, with a text server and the settings as they are; its result.
    int RunMainWindow(const WindowAction& inWindow);
    // The modal dialog of class `className` ends with `result` when it shows.
    void AnswerDialog(const std::string& className, int result) { m_answers[className] = result; }
    // Before it is answered, `inspect` sees the modal dialog of class `className`.
    void InspectDialog(const std::string& className, std::function<void(QDialog&)> inspect) {
        m_inspections[className] = std::move(inspect);
    }
    // Writes a configuration file with the settings as they are.
    void WriteConfiguration();

    std::vector<std::string> Messages() const { return m_ui.MessageTexts(); }
    bool WindowRan() const { return m_windowRan; }
    const std::vector<std::string>& DialogsSeen() const { return m_dialogsSeen; }

    std::filesystem::path m_folder;
    std::unique_ptr<sim::Simulator> m_sim;
    ScriptedUiServices m_ui;

  private:
    void Watch(const WindowAction& inWindow);
    void OnPoll(const WindowAction& inWindow);
    void ExpectLinkIdleAtTheEnd();

    std::filesystem::path m_previous;
    std::optional<std::string> m_previousOdbcIni;
    std::map<std::string, int> m_answers;
    std::map<std::string, std::function<void(QDialog&)>> m_inspections;
    std::vector<std::string> m_dialogsSeen;
    // Held weakly: a later dialog may take the place of one that was destroyed.
    std::vector<QPointer<QDialog>> m_handled;
    bool m_windowRan = false;
    bool m_inPoll = false;
    std::unique_ptr<QTimer> m_poll;
};

// Runs the event loop until `done` holds or a generous limit has passed; true when done.
bool ProcessEventsUntil(const std::function<bool()>& done);
