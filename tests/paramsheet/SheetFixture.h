#pragma once
// The parameter sheet against the simulated controller: a scratch working folder whose
// ports/COM1 reaches the simulator, the link object connected as g_pComm, the demo parameter
// database, a text server and scripted UI services. RunSheet runs the sheet modally and acts on
// it (and on the dialogs it opens) as the test says.
#include "CommunicationClass.h"
#include "ParamSheet.h"
#include "ScriptedUiServices.h"
#include "Simulator.h"
#include "TextServer.h"

#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

class SheetTest : public ::testing::Test {
  public:
    using SheetAction = std::function<void(CParamSheet&)>;
    using DialogAction = std::function<void(QDialog&)>;

    void SetUp() override;
    void TearDown() override;

    // Starts the simulated MOR controller and connects the link to it.
    void ConnectController();
    // Runs a sheet as the main window opens it (edit mode ','); `inSheet` runs once the sheet's
    // own modal loop is going, after which the sheet is closed unless it has ended. Its result.
    int RunSheet(const SheetAction& inSheet, char editMode = kEditModeChange, HWND parentWindow = 0);
    // A dialog of class `className` opened meanwhile gets `action` (which must end it).
    void OnDialog(const std::string& className, DialogAction action) {
        m_dialogActions[className] = std::move(action);
    }

    // Telegrams the simulator received with this service id.
    std::vector<sim::ReceivedTelegram> Received(std::uint8_t service) const;
    // The demo value text of a numeric parameter as the database formats it.
    static std::string ValueText(int key);

    static QLineEdit* Edit(CParamSheet& sheet, SheetPage page, int id);
    static QPushButton* Button(CParamSheet& sheet, int id);
    // Clicks a transfer button and waits until the transfer has ended.
    static void ClickAndWait(CParamSheet& sheet, int id);

    std::filesystem::path m_folder;
    std::unique_ptr<sim::Simulator> m_sim;
    std::unique_ptr<CommunicationClass> m_comm;
    ScriptedUiServices m_ui;
    std::vector<std::string> m_dialogsSeen;

  private:
    void OnPoll(const SheetAction& inSheet);

    std::filesystem::path m_previous;
    std::optional<std::string> m_previousOdbcIni;
    std::unique_ptr<CTextServer> m_texts;
    std::map<std::string, DialogAction> m_dialogActions;
    std::vector<QPointer<QDialog>> m_handled;
};

// Runs the event loop until `done` holds or a generous limit has passed; true when done.
bool ProcessEventsUntil(const std::function<bool()>& done);
