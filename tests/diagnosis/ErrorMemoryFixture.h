#pragma once
// The error-memory sheet against the controller simulator, on the link's fixture: delays shortened
// once the link is up; the sheet runs modally while a script of steps drives it.
#include "LinkFixture.h"
#include "ErrorMemoryPages.h"
#include "ErrorMemorySheet.h"
#include "TextServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// What RunSheet returns when a step did not come in time.
inline constexpr int kSheetTimedOut = -2;

struct SheetStep {
    std::function<bool()> ready;
    std::function<void()> action;
};

// Runs the sheet modally; each step waits until it is ready and then acts (an action may run
// modal dialogs of its own). A sheet still open after the last step is closed with OK.
inline int RunSheet(CESPSheet& sheet, std::vector<SheetStep> steps) {
    constexpr qint64 kStepLimitMs = 30000;
    QTimer poll;
    QElapsedTimer since;
    std::size_t next = 0;
    bool acting = false;
    QObject::connect(&poll, &QTimer::timeout, &sheet, [&] {
        if (!sheet.isVisible() || acting) {
            return;
        }
        if (next == steps.size()) {
            poll.stop();
            sheet.accept();
            return;
        }
        if (steps[next].ready()) {
            acting = true;
            steps[next++].action();
            acting = false;
            since.restart();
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

class ErrorMemoryTest : public LinkTest {
  protected:
    // The link's fixture with the link object as g_pComm and a text server; a paced controller
    // answers at the line rate.
    void Open(sim::Family family, bool connect = true, bool paced = false) {
        Start(family, !paced);
        g_BaseDir = m_Folder.string();
        g_pTextServer = new CTextServer;
        g_ControllerAppPresent = TRUE;
        if (connect) {
            Connect();
        }
        g_pComm = m_Comm.get();
        m_shortDelays = std::make_unique<ScopedDelayScale>(kShortDelays);
    }

    void TearDown() override {
        ExpectLinkLeftIdle(m_Comm.get());
        m_shortDelays.reset();
        g_pComm = nullptr;
        delete g_pTextServer;
        g_pTextServer = nullptr;
        LinkTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (m_Folder / name).string(); }

    static constexpr double kShortDelays = 0.1;
    std::unique_ptr<ScopedDelayScale> m_shortDelays;
};
