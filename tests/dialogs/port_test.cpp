/*
 * Tests the serial-port dialog on the settings fixture. Each test runs CSelectPortDlg modally with
 * a callback that clicks its check boxes and OK. It then checks four things: the port globals,
 * whether the configuration file was written, whether the driver was reopened (g_DriverVersionText
 * no longer empty), and what messages were shown.
 */
#include "CommunicationClass.h"
#include "ConfigFile.h"
#include "DialogTestSupport.h"
#include "SelectPortDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>

namespace {

class PortTest : public SettingsTest {
  protected:
    // The base fixture is set up before the communication object exists. TearDown deletes that
    // object and nulls g_pComm before the base teardown, so no later code can reach the freed
    // object.
    void SetUp() override {
        SettingsTest::SetUp();
        g_pComm = new CommunicationClass;
    }
    void TearDown() override {
        delete g_pComm;
        g_pComm = nullptr;
        SettingsTest::TearDown();
    }
};

TEST_F(PortTest, OkWithoutAClickWritesNothingAndLeavesTheDrivers) {
    CSelectPortDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Select serial port");
        // The starting name is "Com1", as the last test shows, yet box 1002 is checked, so the
        // name is matched to the box without regard to case.
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1002)->isChecked()) << "\"Com1\" checks COM1";
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(ConfigWritten());
    EXPECT_TRUE(g_DriverVersionText.empty()) << "the driver was not reopened";
}

TEST_F(PortTest, ChoosingCom3StoresItsSettingsWritesThemAndReopensTheDriver) {
    CSelectPortDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        // Box 1004 is the COM3 entry: after OK the name, base, IRQ and range below are all
        // expected to hold COM3's values.
        ClickBox(&dialog, 1004);
        EXPECT_FALSE(Find<QCheckBox>(&dialog, 1002)->isChecked()) << "the boxes behave as radio buttons";
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_STREQ(g_PortName, "COM3");
    EXPECT_EQ(g_UartBase, 0x3E8);
    EXPECT_EQ(g_UartIrq, 5);
    EXPECT_EQ(g_UartRange, 7);
    EXPECT_FALSE(g_DriverVersionText.empty()) << "the driver was reopened";
    EXPECT_FALSE(g_pComm->IsConnected());
    // The name is still COM3 after the written file is read back, which shows the choice reached
    // the file and not only memory.
    ReadBack();
    EXPECT_STREQ(g_PortName, "COM3");
}

TEST_F(PortTest, OpensWithTheConfiguredPortChecked) {
    // The name is set before the dialog is built, so the preselection is taken from it; exactly
    // one box, 1005, must be checked.
    std::strcpy(g_PortName, "COM4");
    CSelectPortDlg dialog(nullptr);
    RunModal(dialog, [&] {
        for (const PortEntry& port : kPortTable) {
            EXPECT_EQ(Find<QCheckBox>(&dialog, port.boxId)->isChecked(), port.boxId == 1005) << port.name;
        }
    });
}

TEST_F(PortTest, RefusesWhileTheControllerRunsItsApplication) {
    // While the controller application is present the dialog refuses at once, so the callback is
    // empty and only the message is checked.
    g_ControllerAppPresent = TRUE;
    CSelectPortDlg dialog(nullptr);
    EXPECT_EQ(RunModal(dialog, [] {}), QDialog::Rejected);
    EXPECT_EQ(m_ui.MessageTexts(),
              std::vector<std::string>{"Unable to change communication port while communicating with MOR!"});
}

TEST_F(PortTest, AConfigurationThatCannotBeWrittenKeepsTheDialogOpen) {
    // The base directory does not exist, so writing the configuration fails. kStillOpen shows that
    // OK did not close the dialog.
    g_BaseDir = Path("missing-folder");
    CSelectPortDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        ClickBox(&dialog, 1003);
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, kStillOpen);
    EXPECT_STREQ(g_PortName, "COM2") << "the new port stays in effect in memory";
    ASSERT_FALSE(m_ui.MessageTexts().empty());
    EXPECT_EQ(m_ui.MessageTexts().back(), g_pTextServer->LoadText(10049));
}

TEST_F(PortTest, InTheLanguageModeTheCaptionIsTheOnlyEditableText) {
    // In language mode a right click at (2, 2) opens the caption editor, and a second right click
    // only commits the typed text. Clicking box 1004 and OK then neither changes the port nor
    // writes the file.
    g_LanguageEditMode = TRUE;
    CSelectPortDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(2, 2));
        auto* editor = Find<QLineEdit>(&dialog, kLabelEditorId);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "Schnittstelle");
        QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(2, 2));
        EXPECT_EQ(Find<QLineEdit>(&dialog, kLabelEditorId), nullptr)
            << "a right click with an open editor only commits";
        EXPECT_EQ(dialog.windowTitle(), "Schnittstelle");
        ClickBox(&dialog, 1004);
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_STREQ(g_PortName, "Com1") << "a port box only commits in this mode";
    EXPECT_FALSE(ConfigWritten());
}

} // namespace
