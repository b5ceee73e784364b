/*
 * Runs each parameter-sheet test in a scratch folder with the demo database, a text server and
 * scripted UI services, and can connect a link to the simulated MOR controller. TearDown undoes
 * SetUp's steps: it closes the link before dropping the simulator, restores the previous folder
 * and ODBCINI, and deletes the folder. RunSheet starts a poll timer before the sheet's modal loop.
 * The poll then meets each modal dialog once: the sheet gets the test's action, other dialogs get
 * the action registered for their class, and an unknown dialog fails the test and is rejected.
 */
#include "SheetFixture.h"

#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamPage.h"
#include "SimulatorOnCom1.h"
#include "SlowInit.h"
#include "WindowsServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Bounds every wait, so a wait that never finishes returns false instead of hanging the test.
constexpr auto kEventLimit = 20s;
constexpr auto kPollPeriod = 10ms;

} // namespace

// Each processEvents call runs at most 10 ms, so done is checked again at least that often.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void SheetTest::SetUp() {
    // Globals are cleared first so no state from an earlier test reaches this one.
    ResetGlobals();
    Windows().Reset();
    m_folder = MakePortsFolder("/tmp/kelmcom-sheet-XXXXXX");
    m_previous = fs::current_path();
    fs::current_path(m_folder);
    g_BaseDir = m_folder.string();
    // The old ODBCINI is kept so TearDown can restore it, or unset it when there was none.
    if (const char* odbcIni = std::getenv("ODBCINI")) {
        m_previousOdbcIni = odbcIni;
    }
    setenv("ODBCINI", KELMCOM_ODBCINI, 1);
    SetUi(&m_ui);
    TestStartup();
    m_texts = std::make_unique<CTextServer>();
    g_pTextServer = m_texts.get();
    g_DeviceFamily = kFamilyMor;
    ASSERT_TRUE(g_ParamDatabase.Open());
    g_ParamDatabase.ResetTransferState();
}

void SheetTest::TearDown() {
    // The link must be idle before it is closed, or the check would not see a transfer the test
    // left running.
    ExpectLinkLeftIdle(m_comm.get());
    if (m_comm) {
        m_comm->CloseConnection();
        m_comm->CloseDriver();
    }
    // The global pointer is cleared before the object is freed, so it never points at a destroyed
    // link.
    g_pComm = nullptr;
    m_comm.reset();
    m_sim.reset();
    g_pTextServer = nullptr;
    m_texts.reset();
    RestoreStartup();
    SetUi(nullptr);
    if (m_previousOdbcIni) {
        setenv("ODBCINI", m_previousOdbcIni->c_str(), 1);
    } else {
        unsetenv("ODBCINI");
    }
    fs::current_path(m_previous);
    fs::remove_all(m_folder);
    Windows().Reset();
    ResetGlobals();
}

void SheetTest::ConnectController() {
    sim::SimOptions options;
    options.family = sim::Family::Mor;
    options.fast = true;
    options.latencyMs = 0;
    ASSERT_NO_FATAL_FAILURE(StartSimulatorOnCom1(m_folder, options, m_sim));
    std::strcpy(g_PortName, "COM1");
    m_comm = std::make_unique<CommunicationClass>();
    ASSERT_TRUE(m_comm->OpenDriver());
    ASSERT_TRUE(m_comm->EstablishSerialConnection()) << ::testing::PrintToString(m_ui.MessageTexts());
    g_pComm = m_comm.get();
    g_ControllerAppPresent = TRUE;
    // Clears the telegrams from the connection handshake, so Received returns only what the test
    // caused.
    m_sim->ClearReceived();
}

int SheetTest::RunSheet(const SheetAction& inSheet, char editMode, HWND parentWindow) {
    QTimer poll;
    // The timer fires inside the sheet's modal loop and inside any nested dialog loops, which is
    // how OnPoll reaches them.
    QObject::connect(&poll, &QTimer::timeout, [this, &inSheet] { OnPoll(inSheet); });
    poll.start(kPollPeriod);
    CParamSheet sheet(QString::fromStdString(g_pTextServer->LoadText(10631)), nullptr, 0, editMode,
                      parentWindow);
    const int result = sheet.exec();
    // After exec returns, a write may still be running, and TearDown expects an idle link. The
    // wait's own result is not checked.
    ProcessEventsUntil([&sheet] { return !sheet.IsWriting(); });
    return result;
}

void SheetTest::OnPoll(const SheetAction& inSheet) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // QPointer entries become null when their dialog is destroyed, so a new dialog at a reused
    // address is not taken for one already handled.
    if (dialog == nullptr || std::find(m_handled.begin(), m_handled.end(), dialog) != m_handled.end()) {
        return;
    }
    const std::string className = dialog->metaObject()->className();
    // Progress dialogs are left alone and are not recorded in m_dialogsSeen.
    if (className == "CProgressDlg") {
        return;
    }
    m_handled.emplace_back(dialog);
    m_dialogsSeen.push_back(className);
    if (auto* sheet = qobject_cast<CParamSheet*>(dialog)) {
        // Outside the poll's own timer event, so that the poll answers the dialogs the action opens.
        QTimer::singleShot(0, sheet, [sheet, &inSheet] {
            inSheet(*sheet);
            // If the action left the sheet open, rejecting it ends exec so RunSheet can return.
            if (sheet->isVisible()) {
                sheet->done(QDialog::Rejected);
            }
        });
    } else if (auto action = m_dialogActions.find(className); action != m_dialogActions.end()) {
        action->second(*dialog);
    } else {
        // Rejecting the unexpected dialog keeps the test from blocking in its modal loop.
        ADD_FAILURE() << "unexpected dialog " << className;
        dialog->done(QDialog::Rejected);
    }
}

std::vector<sim::ReceivedTelegram> SheetTest::Received(std::uint8_t service) const {
    std::vector<sim::ReceivedTelegram> telegrams = m_sim->ReceivedTelegrams();
    std::erase_if(telegrams, [service](const sim::ReceivedTelegram& t) { return t.service != service; });
    return telegrams;
}

std::string SheetTest::ValueText(int key) {
    NumValueRec value;
    std::string text;
    // A missing key fails the test but still returns empty text, so the caller goes on.
    EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &value, &text)) << key;
    return text;
}

QLineEdit* SheetTest::Edit(CParamSheet& sheet, SheetPage page, int id) {
    CParamPage* pageObject = sheet.Page(page);
    // Null when the sheet has not created that page.
    return pageObject ? qobject_cast<QLineEdit*>(pageObject->GetDlgItem(id)) : nullptr;
}

QPushButton* SheetTest::Button(CParamSheet& sheet, int id) {
    // Buttons are found by an object name equal to their id number.
    return sheet.findChild<QPushButton*>(QString::number(id));
}

void SheetTest::ClickAndWait(CParamSheet& sheet, int id) {
    Button(sheet, id)->click();
    // The transfer counts as ended only when no write runs, the save-file button is enabled again
    // and, if a link exists, the link is idle.
    EXPECT_TRUE(ProcessEventsUntil([&sheet] {
        return !sheet.IsWriting() && Button(sheet, kIdSaveFile)->isEnabled() &&
               (!g_pComm || g_pComm->IsIdle());
    }));
}
