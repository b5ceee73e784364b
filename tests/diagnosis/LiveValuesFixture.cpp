/*
 * Provides the setup and the helpers of the current-values tests. SetUp prepares the globals, a
 * scratch working folder, the scripted UI services, shortened delays and a text server.
 * StartController then puts the simulated controller on ports/COM1 and opens the link's driver,
 * and Connect runs the handshake; the three must come in that order. Run, RunUntilLinkLost,
 * WaitUntil, Pump and AwaitProgramTimers all process Qt events on the test's thread, so the
 * dialog's timers and the link's posted work advance while a test waits. Requests strips the
 * framing, which differs between the two families, and TearDown undoes SetUp in reverse order.
 */
#include "LiveValuesFixture.h"

#include "DelayClock.h"
#include "DriverLoading.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "SimulatorOnCom1.h"
#include "SlowInit.h"
#include "TextServer.h"
#include "WinDriver.h"
#include "WindowsServices.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// SetUp sets this scale for the whole test; Connect lifts it back to 1.0 for the handshake alone.
constexpr double kDelayScale = 0.1;
// Every wait made through WaitUntil gives up after this time, including the waits in
// RunUntilLinkLost and AwaitProgramTimers.
constexpr auto kEventLimit = 15s;

} // namespace

void LiveValuesTest::SetUp() {
    ResetGlobals();
    Windows().Reset();
    ASSERT_EQ(DetectWindowsVersion(), 1);
    m_folder = MakePortsFolder("/tmp/kelmcom-livevalues-XXXXXX");
    // The old directory is saved before the switch, so TearDown can return to it before removing
    // the folder.
    m_previous = fs::current_path();
    fs::current_path(m_folder);
    g_BaseDir = m_folder.string();
    std::strcpy(g_PortName, "COM1");
    // This is set before StartController calls g_ParamDatabase.Open, so that call finds the demo
    // database.
    setenv("ODBCINI", KELMCOM_ODBCINI, 1);
    SetUi(&m_ui);
    SetDelayScale(kDelayScale);
    TestStartup();
    g_pTextServer = new CTextServer;
}

void LiveValuesTest::TearDown() {
    // The link is deleted first and the simulator it was connected to second; SetDelayScale(1.0)
    // below restores nominal timing for later tests.
    DeleteProgramLink();
    m_sim.reset();
    g_ParamDatabase.ResetTransferState();
    delete g_pTextServer;
    g_pTextServer = nullptr;
    RestoreStartup();
    SetDelayScale(1.0);
    SetUi(nullptr);
    Windows().Reset();
    WinDriverReset();
    fs::current_path(m_previous);
    fs::remove_all(m_folder);
    ResetGlobals();
}

void LiveValuesTest::StartController(sim::Family family, int latencyMs) {
    m_family = family;
    // Any family other than Kelm runs as MOR.
    g_DeviceFamily = family == sim::Family::Kelm ? kFamilyKelm : kFamilyMor;
    ASSERT_TRUE(g_ParamDatabase.Open());
    sim::SimOptions options;
    options.family = family;
    options.fast = true;
    options.latencyMs = latencyMs;
    ASSERT_NO_FATAL_FAILURE(StartSimulatorOnCom1(m_folder, options, m_sim));
    g_pComm = new CommunicationClass;
    ASSERT_TRUE(g_pComm->OpenDriver());
}

void LiveValuesTest::Connect() {
    // The handshake runs at nominal timing while this object lives; the shortened scale applies
    // again once Connect returns.
    const ScopedDelayScale realTime(1.0);
    ASSERT_TRUE(g_pComm->EstablishSerialConnection()) << ::testing::PrintToString(m_ui.MessageTexts());
    // This is reached only when the handshake succeeded, because ASSERT_TRUE returns from Connect
    // first on failure.
    g_ControllerAppPresent = TRUE;
}

int LiveValuesTest::Run(QDialog& dialog, const std::function<void()>& script) {
    // The single shot fires once exec has started its loop. The script is copied into the lambda,
    // and a dialog already closed by then is not scripted.
    QTimer::singleShot(0, &dialog, [&dialog, script] {
        if (!dialog.isVisible()) {
            return;
        }
        script();
        if (dialog.isVisible()) {
            dialog.done(-1);
        }
    });
    return dialog.exec();
}

int LiveValuesTest::RunUntilLinkLost(QDialog& dialog, const std::function<bool()>& working,
                                     const std::function<void()>& start) {
    // A failing ASSERT inside this lambda returns only from the lambda; Run then ends the
    // still-open dialog with -1.
    return Run(dialog, [&] {
        start();
        ASSERT_TRUE(WaitUntil(working));
        // Once the controller falls silent, the dialog is expected to close on its own; if it is
        // still visible after kEventLimit, Run ends it with -1.
        m_sim->SetFault({sim::FaultKind::Silent, {}});
        WaitUntil([&] { return !dialog.isVisible(); });
    });
}

void LiveValuesTest::ExpectLinkLossReported() {
    EXPECT_EQ(m_ui.MessageTexts(),
              (std::vector<std::string>{"Warning: 9 \r\nThe MOR did not respond! Device is probably off!"}));
    EXPECT_TRUE(m_mainWindow.WaitFor(WM_LINK_TERMINATED, 1s));
}

bool LiveValuesTest::WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
    // done is tested before the deadline, so a condition that already holds returns true without
    // processing any events.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void LiveValuesTest::Pump(std::chrono::milliseconds nominal) {
    // The loop keeps processing events until the delayed time has passed, even when there are no
    // events to handle.
    const auto end = std::chrono::steady_clock::now() + Delay(nominal);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Timers fire in the order they fall due, and a program timer's coarse interval errs by 5 % at most;
// what it posts is handled before what this timer posts after it. A timer that is late fires once,
// so each tick has a wait of its own.
void LiveValuesTest::AwaitProgramTimers(std::chrono::milliseconds nominal, int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
        // Each tick gets its own context object. Destroying it at the end of the iteration cancels
        // a timer or queued call left over from a tick that timed out, so nothing can write to a
        // handled flag that is gone.
        QObject context;
        bool handled = false;
        // Twice the delayed interval plus 1 ms covers a program timer that started just before the
        // call and runs up to 5 % long. The precise timer keeps this wait itself from being
        // coarse, and the queued call makes handled true only after events posted earlier have
        // run.
        QTimer::singleShot(2 * Delay(nominal) + 1ms, Qt::PreciseTimer, &context, [&] {
            QMetaObject::invokeMethod(
                &context, [&handled] { handled = true; }, Qt::QueuedConnection);
        });
        ASSERT_TRUE(WaitUntil([&] { return handled; }));
    }
}

std::vector<std::vector<BYTE>> LiveValuesTest::Requests(BYTE service) const {
    std::vector<std::vector<BYTE>> requests;
    for (const sim::ReceivedTelegram& telegram : m_sim->ReceivedTelegrams()) {
        if (telegram.service != service) {
            continue;
        }
        // MOR: format byte, service, data, sum; KELM: three header bytes, service, six data bytes, sum.
        const std::size_t first = m_family == sim::Family::Kelm ? 4 : 2;
        requests.emplace_back(telegram.bytes.begin() + static_cast<long>(first), telegram.bytes.end() - 1);
    }
    return requests;
}

std::optional<std::vector<BYTE>> LiveValuesTest::LastRequest(BYTE service) const {
    auto requests = Requests(service);
    if (requests.empty()) {
        return std::nullopt;
    }
    return requests.back();
}

QString LiveValuesTest::Shown(QDialog& dialog, int id) {
    auto* label = dialog.findChild<QLabel*>(QString::number(id));
    // A missing label gives a placeholder text instead of a null dereference, so the failure
    // message names the id.
    return label ? label->text() : QString("<no control %1>").arg(id);
}

bool LiveValuesTest::IsChecked(QDialog& dialog, int id) {
    return dialog.findChild<QAbstractButton*>(QString::number(id))->isChecked();
}

bool LiveValuesTest::IsShown(QDialog& dialog, int id) {
    return dialog.findChild<QWidget*>(QString::number(id))->isVisible();
}

bool LiveValuesTest::IsEnabled(QDialog& dialog, int id) {
    return dialog.findChild<QWidget*>(QString::number(id))->isEnabled();
}

// Near the left edge, where a check box or radio button has its box.
void LiveValuesTest::Click(QDialog& dialog, int id) {
    auto* control = dialog.findChild<QWidget*>(QString::number(id));
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
}

void LiveValuesTest::PressKey(QDialog& dialog, int key) {
    // The key goes where a user's key press would: to the focus widget, or to the dialog when
    // nothing has focus.
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}
