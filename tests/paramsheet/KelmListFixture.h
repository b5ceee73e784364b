#pragma once
// The KELM parameter list's tests: the demo database of the KELM family, a text server, scripted
// UI services and, where a test connects, the simulated KELM controller as ports/COM1 of the
// working folder with the link object as g_pComm.
#include "DialogTestSupport.h"

#include "CommunicationClass.h"
#include "DriverLoading.h"
#include "KelmParamList.h"
#include "KelmParameterDlg.h"
#include "MessageRecorder.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "SlowInit.h"
#include "WindowsServices.h"

#include "DataFile.h"
#include "Simulator.h"
#include "SimulatorOnCom1.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace std::chrono_literals;

inline constexpr WORD kSimulatorVersion = 253; // "KEL253"
inline constexpr UINT kReadDone = 0x7000;

// Runs the event loop until done holds or a generous limit has passed; true when done.
inline bool EventsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class KelmListTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(g_BaseDir);
        setenv("ODBCINI", KELMCOM_ODBCINI, 1);
        g_DeviceFamily = kFamilyKelm;
        g_KelmVersion = kSimulatorVersion;
        g_ControllerAppPresent = TRUE;
        ASSERT_TRUE(g_ParamDatabase.Open());
    }

    void TearDown() override {
        ExpectLinkLeftIdle(m_comm.get());
        g_pComm = nullptr;
        if (m_comm) {
            m_comm->CloseConnection();
            m_comm->CloseDriver();
        }
        m_comm.reset();
        m_sim.reset();
        RestoreStartup();
        Windows().Reset();
        std::filesystem::current_path(m_previous);
        DialogTest::TearDown();
    }

    // The simulated controller on ports/COM1 and the link to it as g_pComm.
    void Connect() {
        std::filesystem::create_directory("ports");
        sim::SimOptions options;
        options.family = sim::Family::Kelm;
        options.fast = true;
        options.handshake.patient = true;
        options.linkPath = (std::filesystem::current_path() / "ports" / "COM1").string();
        auto started = sim::Simulator::Start(options);
        ASSERT_TRUE(started.simulator) << started.error;
        m_sim = std::move(started.simulator);
        ASSERT_EQ(DetectWindowsVersion(), 1);
        std::strcpy(g_PortName, "COM1");
        TestStartup();
        m_comm = std::make_unique<CommunicationClass>();
        ASSERT_TRUE(m_comm->OpenDriver());
        ASSERT_TRUE(m_comm->EstablishSerialConnection()) << testing::PrintToString(m_ui.MessageTexts());
        g_pComm = m_comm.get();
    }

    // Reads and unpacks the image as the main window does before it opens the list.
    void ReadImage() {
        MessageRecorder window;
        ASSERT_TRUE(m_comm->BuildReadKelmParameters());
        ASSERT_TRUE(m_comm->StartTransfer(window.Handle(), kReadDone));
        ASSERT_TRUE(window.WaitFor(kReadDone, 10s));
        std::vector<BYTE> frames = m_comm->GetReceivedData().data;
        ASSERT_TRUE(g_ParamDatabase.UnpackKelmParameters(frames.data(), static_cast<int>(frames.size()), 26,
                                                         g_KelmVersion));
    }

    // Unpacks the simulator's starting image as a read would deliver it.
    void UnpackStartingImage() {
        const sim::DataFileResult data = sim::LoadDataFile(KELMCOM_SIM_DATA_FILE);
        ASSERT_TRUE(data.ok) << data.error;
        std::vector<BYTE> frames(11 * 27, 0xFF);
        for (std::size_t i = 0; i < data.memory.kelmImage.size(); ++i) {
            frames[11 * (i / 5) + 5 + i % 5] = data.memory.kelmImage[i];
        }
        ASSERT_TRUE(g_ParamDatabase.UnpackKelmParameters(frames.data(), static_cast<int>(frames.size()), 26,
                                                         g_KelmVersion));
    }

    // Runs the list modally; the script runs inside its loop.
    int RunList(const std::function<void(CKelmParameterDlg&)>& script) {
        CKelmParameterDlg dialog(nullptr);
        return RunModal(dialog, [&] { script(dialog); });
    }

    static QTreeWidget* List(QWidget* dialog) { return Find<QTreeWidget>(dialog, 1935); }

    // Column 1 (value) of the row of key.
    static QString ValueOf(QWidget* dialog, int key) {
        QTreeWidget* list = List(dialog);
        const QString name = QString::fromStdString(g_pTextServer->LoadText(kKelmNameBase + key));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->text(0) == name) {
                return list->topLevelItem(row)->text(1);
            }
        }
        return {};
    }

    static QString TextOf(QWidget* dialog, int id) { return Find<QLabel>(dialog, id)->text(); }

    static void Click(QWidget* dialog, int id) { Find<QPushButton>(dialog, id)->click(); }

    std::unique_ptr<sim::Simulator> m_sim;
    std::unique_ptr<CommunicationClass> m_comm;

  private:
    std::filesystem::path m_previous;
};
