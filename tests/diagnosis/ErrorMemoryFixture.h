#pragma once
// The error-memory sheet against the controller simulator: a working folder with the simulator as
// ports/COM1, the link object connected as g_pComm, a text server, scripted UI services and delays
// shortened once the link is up; the sheet runs modally while a script of steps drives it.
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "DriverLoading.h"
#include "ErrorMemoryPages.h"
#include "ErrorMemorySheet.h"
#include "Globals.h"
#include "ScriptedUiServices.h"
#include "SlowInit.h"
#include "TextServer.h"
#include "WinDriver.h"
#include "WindowsServices.h"

#include "Simulator.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

// What RunSheet returns when a step did not come in time.
inline constexpr int kSheetTimedOut = -2;

struct SheetStep {
    std::function<bool()> ready;
    std::function<void()> action;
};

// Runs the sheet modally; each step waits until it is ready and then acts. A sheet still open
// after the last step is closed with OK.
inline int RunSheet(CESPSheet& sheet, std::vector<SheetStep> steps) {
    constexpr qint64 kStepLimitMs = 30000;
    QTimer poll;
    QElapsedTimer since;
    std::size_t next = 0;
    QObject::connect(&poll, &QTimer::timeout, &sheet, [&] {
        if (!sheet.isVisible()) {
            return;
        }
        if (next == steps.size()) {
            poll.stop();
            sheet.accept();
            return;
        }
        if (steps[next].ready()) {
            since.restart();
            steps[next++].action();
        } else if (since.elapsed() > kStepLimitMs) {
            ADD_FAILURE() << "step " << next << " did not come";
            poll.stop();
            sheet.done(kSheetTimedOut);
        }
    });
    since.start();
    poll.start(5);
    return sheet.exec();
}

inline QTabWidget* Tabs(QWidget& sheet) {
    return sheet.findChild<QTabWidget*>();
}

inline std::vector<QString> TabTitles(QWidget& sheet) {
    std::vector<QString> titles;
    for (int i = 0; i < Tabs(sheet)->count(); ++i) {
        titles.push_back(Tabs(sheet)->tabText(i));
    }
    return titles;
}

template <class Control> Control* Control_(QWidget& parent, int id) {
    return parent.findChild<Control*>(QString::number(id));
}

inline QPushButton* Button(QWidget& sheet, int id) {
    return Control_<QPushButton>(sheet, id);
}

// The text of the transfer page, empty when the sheet has none.
inline QString TransferText(QWidget& sheet) {
    for (auto* page : sheet.findChildren<CEDTPage*>()) {
        return Control_<QLabel>(*page, 1284)->text();
    }
    return {};
}

class ErrorMemoryTest : public ::testing::Test {
  protected:
    // A paced controller answers at the line rate and with its usual latency.
    void Start(sim::Family family, bool connect = true, bool paced = false) {
        ResetGlobals();
        ASSERT_EQ(DetectWindowsVersion(), 1);
        g_DeviceFamily = family == sim::Family::Kelm ? kFamilyKelm : kFamilyMor;
        std::strcpy(g_PortName, "COM1");
        char pattern[] = "/tmp/kelmcom-errmem-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::filesystem::create_directory(m_folder / "ports");
        g_BaseDir = m_folder.string();
        sim::SimOptions options;
        options.family = family;
        options.fast = !paced;
        if (!paced) {
            options.latencyMs = 0;
        }
        options.linkPath = (m_folder / "ports" / "COM1").string();
        auto started = sim::Simulator::Start(options);
        ASSERT_TRUE(started.simulator) << started.error;
        m_sim = std::move(started.simulator);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        SetSlowInitBitTime(std::chrono::milliseconds(1));
        g_pTextServer = new CTextServer;
        g_pComm = new CommunicationClass;
        ASSERT_TRUE(g_pComm->OpenDriver());
        g_ControllerAppPresent = TRUE;
        if (connect) {
            ASSERT_TRUE(g_pComm->EstablishSerialConnection()) << testing::PrintToString(m_ui.MessageTexts());
        }
        m_shortDelays = std::make_unique<ScopedDelayScale>(kShortDelays);
    }

    void TearDown() override {
        if (g_pComm != nullptr) {
            g_pComm->CloseConnection();
            g_pComm->CloseDriver();
            delete g_pComm;
            g_pComm = nullptr;
        }
        delete g_pTextServer;
        g_pTextServer = nullptr;
        m_sim.reset();
        SetSlowInitBitTime(kSlowInitBitTime);
        Windows().Reset();
        WinDriverReset();
        if (!m_previous.empty()) {
            std::filesystem::current_path(m_previous);
            std::filesystem::remove_all(m_folder);
        }
    }

    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    ScriptedUiServices m_ui;
    ScopedUi m_scopedUi{m_ui};
    static constexpr double kShortDelays = 0.1;
    std::unique_ptr<ScopedDelayScale> m_shortDelays;
    std::unique_ptr<sim::Simulator> m_sim;
};
