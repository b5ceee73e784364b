#pragma once
// The fixture of the current-values and set-outputs tests: a working folder whose ports/COM1 is the
// simulated controller, the link object, the demo parameter database, a text server, scripted UI
// services, shortened delays and a recorder in place of the main window.
#include "CommunicationClass.h"
#include "Globals.h"
#include "MessageRecorder.h"
#include "ScriptedUiServices.h"
#include "Simulator.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QString>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Counts the times a control is shown.
class ShowCounter : public QObject {
  public:
    explicit ShowCounter(QWidget* control) { control->installEventFilter(this); }
    int Count() const { return m_count; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_count += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }

  private:
    int m_count = 0;
};

class LiveValuesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The simulated controller of the family on ports/COM1 and a link object with its driver open.
    void StartController(sim::Family family, int latencyMs = 0);
    // The start-up handshake; the controller runs its application.
    void Connect();

    // Runs the dialog modally with the script inside its loop; a dialog the script leaves open is
    // ended with -1.
    static int Run(QDialog& dialog, const std::function<void()>& script);
    // Runs the dialog: start, then, once working holds, the controller falls silent; the dialog's
    // result once it has ended.
    int RunUntilLinkLost(
        QDialog& dialog, const std::function<bool()>& working, const std::function<void()>& start = [] {});
    // The "did not respond" warning was the only message and the main window was told.
    void ExpectLinkLossReported();
    // Processes events until done holds or a generous limit has passed; true when done.
    static bool WaitUntil(const std::function<bool()>& done);
    // Processes events for a nominal time.
    static void Pump(std::chrono::milliseconds nominal);
    // Processes events until every timer of the program with at most the nominal interval that
    // runs at the call has fired `ticks` times, and what it posted has been handled: before an
    // assertion that such a timer did nothing.
    static void AwaitProgramTimers(std::chrono::milliseconds nominal, int ticks = 1);

    // The data bytes of the telegrams the controller received with that service id, in order.
    std::vector<std::vector<BYTE>> Requests(BYTE service) const;
    // The data bytes of the last one, or nothing.
    std::optional<std::vector<BYTE>> LastRequest(BYTE service) const;

    static QString Shown(QDialog& dialog, int id);
    static bool IsChecked(QDialog& dialog, int id);
    static bool IsShown(QDialog& dialog, int id);
    static bool IsEnabled(QDialog& dialog, int id);
    static void Click(QDialog& dialog, int id);
    static void PressKey(QDialog& dialog, int key);

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    ScriptedUiServices m_ui;
    MessageRecorder m_mainWindow;
    std::unique_ptr<sim::Simulator> m_sim;
    sim::Family m_family = sim::Family::Mor;
};
