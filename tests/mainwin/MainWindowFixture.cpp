/*
 * Gives each main-window test an isolated world. SetUp resets the globals and the window registry,
 * moves into a fresh folder, points ODBCINI at the test data source and installs the scripted UI
 * with shortened delays; TearDown undoes these steps in reverse. While a modal run is going,
 * Watch's timer calls OnPoll every 10 ms. OnPoll takes each modal dialog once: the main window
 * runs the test's action and is then exited, other dialogs end with their registered answer, and
 * any other dialog fails the test.
 */
#include "MainWindowFixture.h"

#include "Commands.h"
#include "ConfigFile.h"
#include "DelayClock.h"
#include "DiagnosisApp.h"
#include "Globals.h"
#include "SimulatorOnCom1.h"
#include "SlowInit.h"
#include "TextServer.h"
#include "WindowsServices.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Program delays run at a tenth of their length, unless a test sets its own scale.
constexpr double kDelayScale = 0.1;
constexpr auto kPollPeriod = 10ms;
constexpr auto kEventLimit = 15s;

} // namespace

// Each pass runs pending events for up to 10 ms; after kEventLimit (15 s) with `done` still false,
// it returns false.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void MainWindowTest::SetUp() {
    ResetGlobals();
    Windows().Reset();
    m_folder = MakePortsFolder("/tmp/kelmcom-mainwin-XXXXXX");
    // The previous directory is saved so that TearDown can return there before the folder is
    // removed.
    m_previous = fs::current_path();
    fs::current_path(m_folder);
    // The old value is copied into the optional, because the pointer from getenv may not survive
    // the setenv below.
    if (const char* odbcIni = std::getenv("ODBCINI"))
        m_previousOdbcIni = odbcIni;
    setenv("ODBCINI", KELMCOM_ODBCINI, 1);
    SetUi(&m_ui);
    SetDelayScale(kDelayScale);
    TestStartup();
}

void MainWindowTest::TearDown() {
    // The poll timer and the simulator go first, so no poll or simulated controller runs while the
    // rest is restored.
    m_poll.reset();
    m_sim.reset();
    RestoreStartup();
    SetDelayScale(1.0);
    SetUi(nullptr);
    if (m_previousOdbcIni)
        setenv("ODBCINI", m_previousOdbcIni->c_str(), 1);
    else
        unsetenv("ODBCINI");
    fs::current_path(m_previous);
    fs::remove_all(m_folder);
    Windows().Reset();
    ResetGlobals();
}

void MainWindowTest::StartController(sim::Family family, int latencyMs) {
    sim::SimOptions options;
    options.family = family;
    options.fast = true;
    options.latencyMs = latencyMs;
    ASSERT_NO_FATAL_FAILURE(StartSimulatorOnCom1(m_folder, options, m_sim));
}

void MainWindowTest::WriteConfiguration() {
    g_BaseDir = m_folder.string();
    ASSERT_TRUE(WriteConfigFile());
}

void MainWindowTest::Watch(const WindowAction& inWindow) {
    m_poll = std::make_unique<QTimer>();
    // The lambda captures inWindow by copy, so the action outlives Watch's reference parameter.
    QObject::connect(m_poll.get(), &QTimer::timeout, [this, inWindow] { OnPoll(inWindow); });
    m_poll->start(kPollPeriod);
}

void MainWindowTest::OnPoll(const WindowAction& inWindow) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // m_inPoll stops a nested event loop started inside the action from handling dialogs again.
    // m_handled makes each dialog be handled only once.
    if (m_inPoll || dialog == nullptr ||
        std::find(m_handled.begin(), m_handled.end(), dialog) != m_handled.end())
        return;
    const std::string className = dialog->metaObject()->className();
    if (className == "CAboutDlg")
        return; // the splash closes itself
    m_inPoll = true;
    m_handled.push_back(dialog);
    m_dialogsSeen.push_back(className);
    if (auto* window = qobject_cast<CDiagnosisDlg*>(dialog)) {
        m_windowRan = true;
        inWindow(*window);
        ExpectLinkIdleAtTheEnd();
        // Exit is chosen only when the action has not already started closing the window.
        if (!window->IsClosing())
            window->OnCommand(ID_EXIT);
    } else if (auto answer = m_answers.find(className); answer != m_answers.end()) {
        if (auto inspect = m_inspections.find(className); inspect != m_inspections.end())
            inspect->second(*dialog);
        dialog->done(answer->second);
    } else {
        ADD_FAILURE() << "unexpected dialog " << className;
        // An unexpected dialog is rejected so that its modal run ends and the test does not hang.
        dialog->done(QDialog::Rejected);
    }
    m_inPoll = false;
}

// The main window's own requests still running are answered first; then no window waits.
void MainWindowTest::ExpectLinkIdleAtTheEnd() {
    // The wait is skipped after a failure; otherwise events run until there is no link, it is
    // disconnected, or it is idle.
    if (!HasFailure())
        ProcessEventsUntil(
            [] { return g_pComm == nullptr || !g_pComm->IsConnected() || g_pComm->IsIdle() == TRUE; });
    ExpectLinkLeftIdle(g_pComm);
}

void MainWindowTest::RunProgram(const std::vector<std::string>& args, const WindowAction& inWindow) {
    Watch(inWindow);
    fs::create_directory(m_folder / "instance");
    CDiagnosisApp app(args, QString::fromStdString((m_folder / "instance").string()));
    // The program's start is expected to return false, with no text server left set.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(g_pTextServer, nullptr);
    m_poll.reset();
}

int MainWindowTest::RunMainWindow(const WindowAction& inWindow) {
    g_BaseDir = m_folder.string();
    CTextServer texts;
    g_pTextServer = &texts;
    Watch(inWindow);
    int result = 0;
    {
        CDiagnosisDlg window;
        result = window.DoModal();
    }
    m_poll.reset();
    g_pTextServer = nullptr;
    EXPECT_TRUE(m_windowRan) << ::testing::PrintToString(Messages());
    return result;
}
