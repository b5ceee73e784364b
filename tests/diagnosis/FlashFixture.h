#pragma once
// The flash dialog against the simulated MOR controller: the simulator on ports/COM1 of a scratch
// working folder, the link connected as g_pComm, the demo parameter database, a text server,
// scripted UI services and shortened delays. A recorder stands for the main window.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "FlashDlg.h"
#include "Globals.h"
#include "MessageRecorder.h"
#include "ParamDatabase.h"
#include "ScriptedUiServices.h"
#include "SlowInit.h"
#include "TextServer.h"

#include "Simulator.h"
#include "SimulatorOnCom1.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace flashtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr auto kDialogLimit = 60s;
inline constexpr double kDelayScale = 0.05;

// Scripted UI services that let a test act as a message box opens.
class FlashUi : public ScriptedUiServices {
  public:
    std::function<void(const std::string& text)> onMessageBox;

    MsgAnswer MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override {
        if (onMessageBox) {
            onMessageBox(text);
        }
        return ScriptedUiServices::MessageBox(text, buttons, icon);
    }
};

struct DialogRun {
    int result = -1;
    BOOL programmed = FALSE;
};

class FlashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        g_DeviceFamily = kFamilyMor;
        std::strcpy(g_PortName, "COM1");
        m_Folder = MakePortsFolder("/tmp/kelmcom-flash-XXXXXX");
        sim::SimOptions options;
        options.fast = true;
        options.latencyMs = 0;
        ASSERT_NO_FATAL_FAILURE(StartSimulatorOnCom1(m_Folder, options, m_Sim));
        m_Previous = fs::current_path();
        fs::current_path(m_Folder);
        SetUi(&m_Ui);
        TestStartup();
        g_pTextServer = &m_Texts;
        m_Comm = std::make_unique<CommunicationClass>();
        g_pComm = m_Comm.get();
        ASSERT_TRUE(m_Comm->OpenDriver());
        Connect();
    }

    void TearDown() override {
        ExpectLinkLeftIdle(m_Comm.get());
        g_pComm = nullptr;
        if (m_Comm) {
            m_Comm->CloseConnection();
            m_Comm->CloseDriver();
        }
        m_Comm.reset();
        m_Sim.reset();
        g_pTextServer = nullptr;
        SetUi(nullptr);
        RestoreStartup();
        fs::current_path(m_Previous);
        fs::remove_all(m_Folder);
        ResetGlobals();
    }

    // A new link, as the main window makes after the controller restarted.
    void Connect() {
        m_Comm->CloseConnection();
        ASSERT_TRUE(m_Comm->EstablishSerialConnection()) << ::testing::PrintToString(m_Ui.MessageTexts());
    }

    static void OpenDemoDatabase() {
        setenv("ODBCINI", KELMCOM_ODBCINI, 1);
        ASSERT_TRUE(g_ParamDatabase.Open());
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        const fs::path path = m_Folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the dialog to its end; a dialog still open after the limit fails the test. whileOpen runs
    // once the dialog's modal loop is going.
    DialogRun Run(int mode, const std::function<void(CFlashDlg&)>& whileOpen = {}) {
        ScopedDelayScale fast(kDelayScale);
        CFlashDlg dialog(nullptr, m_MainWindow.Handle(), mode);
        if (whileOpen) {
            QTimer::singleShot(0, &dialog, [&dialog, &whileOpen] { whileOpen(dialog); });
        }
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &dialog, [&dialog] {
            ADD_FAILURE() << "the dialog did not end";
            dialog.done(-1);
        });
        limit.start(kDialogLimit);
        DialogRun run;
        run.result = dialog.exec();
        run.programmed = dialog.WasProgrammed();
        return run;
    }

    // The service ids of the telegrams the controller received, without the link's idle telegrams.
    std::vector<BYTE> ServicesOnTheLine() const {
        std::vector<BYTE> services;
        for (const auto& telegram : m_Sim->ReceivedTelegrams()) {
            const bool idle =
                telegram.service == 0x3E || (telegram.service == 0x21 && telegram.bytes[2] == 0x01);
            if (!idle) {
                services.push_back(telegram.service);
            }
        }
        return services;
    }

    std::vector<std::vector<BYTE>> TelegramsOf(std::initializer_list<BYTE> services) const {
        std::vector<std::vector<BYTE>> telegrams;
        for (const auto& telegram : m_Sim->ReceivedTelegrams()) {
            if (std::find(services.begin(), services.end(), telegram.service) != services.end()) {
                telegrams.push_back(telegram.bytes);
            }
        }
        return telegrams;
    }

    bool ShownText(UINT textId) const {
        const std::string text = m_Texts.LoadText(textId);
        for (const std::string& shown : m_Ui.MessageTexts()) {
            if (shown.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path m_Folder;
    fs::path m_Previous;
    FlashUi m_Ui;
    CTextServer m_Texts;
    MessageRecorder m_MainWindow;
    std::unique_ptr<sim::Simulator> m_Sim;
    std::unique_ptr<CommunicationClass> m_Comm;
};

} // namespace flashtest
