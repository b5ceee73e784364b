/*
 * ControllerDialogTest builds a full program environment around a simulated controller on COM1,
 * and TearDown takes it down again. Start switches to a temporary folder, points ODBCINI at the
 * test database, opens the parameter database, creates the text server and simulator, then
 * connects. Its helpers read dialog controls by their numeric object name and count or list the
 * telegrams the simulator received. Start must succeed before the helpers run, since they use
 * m_sim and g_pTextServer.
 */
#include "AngleMisuseFixture.h"

#include "CommunicationClass.h"
#include "DelayClock.h"
#include "DriverLoading.h"
#include "ParamDatabase.h"
#include "SimulatorOnCom1.h"
#include "SlowInit.h"
#include "TextServer.h"
#include "WindowsServices.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Dialog timers run at a tenth of their normal duration.
constexpr double kDelayScale = 0.1;
constexpr WORD kSimulatedKelmVersion = 253;

// These service ids are the ones BlockTraffic formats: block read, block write and parameter mode.
constexpr std::uint8_t kReadBlock = 0xA0;
constexpr std::uint8_t kWriteBlock = 0xA1;
constexpr std::uint8_t kParameterMode = 0xA2;

bool IsBlockService(std::uint8_t service) {
    return service == kReadBlock || service == kWriteBlock;
}

} // namespace

void ControllerDialogTest::Start(sim::Family family) {
    ResetGlobals();
    Windows().Reset();
    ASSERT_EQ(DetectWindowsVersion(), 1);
    g_DeviceFamily = family == sim::Family::Kelm ? kFamilyKelm : kFamilyMor;
    // The working directory changes to the new folder, and the old one is kept so TearDown can
    // return to it.
    m_folder = MakePortsFolder("/tmp/kelmcom-diagnosis-XXXXXX");
    m_previous = fs::current_path();
    fs::current_path(m_folder);
    g_BaseDir = m_folder.string();
    std::strcpy(g_PortName, "COM1");
    // Any existing ODBCINI is remembered so TearDown can restore it instead of just unsetting it.
    if (const char* odbcIni = std::getenv("ODBCINI")) {
        m_previousOdbcIni = odbcIni;
    }
    setenv("ODBCINI", KELMCOM_ODBCINI, 1);
    SetUi(&m_ui);
    TestStartup();
    ASSERT_TRUE(g_ParamDatabase.Open());
    g_ParamDatabase.ResetTransferState();
    // The text server exists before the connection, so dialogs and LoadText find it.
    g_pTextServer = new CTextServer;

    sim::SimOptions options;
    options.family = family;
    options.fast = true;
    ASSERT_NO_FATAL_FAILURE(StartSimulatorOnCom1(m_folder, options, m_sim));

    g_pComm = new CommunicationClass;
    ASSERT_TRUE(g_pComm->OpenDriver());
    ASSERT_TRUE(g_pComm->EstablishSerialConnection()) << ::testing::PrintToString(Messages());
    g_ControllerAppPresent = TRUE;
    g_KelmVersion = kSimulatedKelmVersion; // as the main window takes it from the version answer
    // The received list is emptied so Count and BlockTraffic see only telegrams sent by the test
    // itself.
    m_sim->ClearReceived();
    SetDelayScale(kDelayScale); // the dialogs' timers; the start-up above keeps the line's own times
}

void ControllerDialogTest::TearDown() {
    // The program link and simulator go first, before the text server and globals they may still
    // use.
    DeleteProgramLink();
    m_sim.reset();
    delete g_pTextServer;
    g_pTextServer = nullptr;
    RestoreStartup();
    SetDelayScale(1.0);
    SetUi(nullptr);
    if (m_previousOdbcIni) {
        setenv("ODBCINI", m_previousOdbcIni->c_str(), 1);
    } else {
        unsetenv("ODBCINI");
    }
    // m_previous stays empty if Start stopped before changing directory. The folder is then
    // neither left nor removed.
    if (!m_previous.empty()) {
        fs::current_path(m_previous);
        fs::remove_all(m_folder);
    }
    Windows().Reset();
    ResetGlobals();
}

// A control is found by its id as object name. A group box yields its title, and other controls
// their "text" property. A missing control records a test failure and yields an empty string.
std::string ControllerDialogTest::Text(QWidget* dialog, int id) {
    QWidget* control = dialog->findChild<QWidget*>(QString::number(id));
    if (control == nullptr) {
        ADD_FAILURE() << "no control " << id;
        return {};
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        return group->title().toStdString();
    }
    return control->property("text").toString().toStdString();
}

bool ControllerDialogTest::Enabled(QWidget* dialog, int id) {
    return dialog->findChild<QWidget*>(QString::number(id))->isEnabled();
}

bool ControllerDialogTest::Visible(QWidget* dialog, int id) {
    return dialog->findChild<QWidget*>(QString::number(id))->isVisible();
}

std::string ControllerDialogTest::LoadText(unsigned id) {
    return g_pTextServer->LoadText(id);
}

bool ControllerDialogTest::WaitForText(QWidget* dialog, int id, const std::string& text) {
    return ProcessUntil([&] { return Text(dialog, id) == text; });
}

bool ControllerDialogTest::WaitForTelegrams(std::uint8_t service, std::size_t n) {
    return ProcessUntil([&] { return Count(service) >= n; });
}

// Counts every telegram with that service id received since the last ClearReceived.
std::size_t ControllerDialogTest::Count(std::uint8_t service) const {
    std::size_t n = 0;
    for (const auto& telegram : m_sim->ReceivedTelegrams()) {
        n += telegram.service == service ? 1 : 0;
    }
    return n;
}

std::vector<std::string> ControllerDialogTest::BlockTraffic() const {
    std::vector<std::string> services;
    for (const auto& telegram : m_sim->ReceivedTelegrams()) {
        const std::uint8_t* body =
            telegram.bytes.data() + 1; // MOR requests: format byte, then the service id
        char text[16];
        if (IsBlockService(telegram.service)) {
            // For block services, the next two bytes form a big-endian number. For example, 0x01
            // 0x02 after A0 gives "A0 258" (1 << 8 | 2).
            std::snprintf(text, sizeof text, "%02X %d", telegram.service, body[1] << 8 | body[2]);
        } else if (telegram.service == kParameterMode) {
            std::snprintf(text, sizeof text, "A2 %d", body[1]);
        } else {
            // Telegrams other than block and parameter-mode requests are left out of the list.
            continue;
        }
        services.emplace_back(text);
    }
    return services;
}
