/*
 * Tests the controller-address and hardware-family dialogs on the settings fixture. The address
 * edit 1922 starts at the stored 16. It accepts at most three digits and turns any value above 255
 * into 255 with a beep. OK with 0 or an empty field shows 255 and stays open. Otherwise a Yes/No
 * box decides whether the address is kept, and the file is written either way. The family boxes
 * 1958 and 1959 act as a choice of one; OK refuses none or both.
 */
#include "ConfigFile.h"
#include "DialogTestSupport.h"
#include "SettingsDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <filesystem>

namespace {

class AddressTest : public SettingsTest {};

// Typing "300" makes 255 as soon as the third digit arrives, with the test's single beep. The
// rejected "x" must cost no beep.
TEST_F(AddressTest, ThreeHundredTurnsInto255AtOnce) {
    CAddressDlg dialog(nullptr);
    RunModal(dialog, [&] {
        auto* edit = Find<QLineEdit>(&dialog, 1922);
        EXPECT_EQ(edit->text(), "16");
        edit->clear();
        QTest::keyClicks(edit, "300");
        EXPECT_EQ(edit->text(), "255");
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(edit->text(), "255") << "digits only, at most three";
    });
    EXPECT_EQ(m_ui.Beeps(), 1);
}

TEST_F(AddressTest, OkWithZeroOrNothingStaysOpenShowing255) {
    // Both "0" and the empty text stay open showing 255 and beep once each, for two beeps in all.
    // The stored 16 and the file are left untouched.
    for (const char* typed : {"0", ""}) {
        CAddressDlg dialog(nullptr);
        const int result = RunModal(dialog, [&] {
            Find<QLineEdit>(&dialog, 1922)->setText(typed);
            ClickOk(&dialog);
            EXPECT_EQ(Find<QLineEdit>(&dialog, 1922)->text(), "255");
        });
        EXPECT_EQ(result, kStillOpen) << typed;
    }
    EXPECT_EQ(g_ControllerAddress, 16);
    EXPECT_FALSE(ConfigWritten());
    EXPECT_EQ(m_ui.Beeps(), 2);
}

TEST_F(AddressTest, YesStoresTheAddressAndNoKeepsItButBothWriteTheFile) {
    // The answer is queued before the dialog opens and taken by the box that OK raises. No runs
    // first, so the file read back holds Yes's 42.
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        m_ui.QueueAnswer(answer);
        CAddressDlg dialog(nullptr);
        const int result = RunModal(dialog, [&] {
            Find<QLineEdit>(&dialog, 1922)->setText("42");
            ClickOk(&dialog);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(g_ControllerAddress, answer == MsgAnswer::Yes ? 42 : 16);
        EXPECT_TRUE(ConfigWritten());
    }
    ASSERT_EQ(m_ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(m_ui.MessageBoxes()[0].buttons, MsgButtons::YesNo);
    ReadBack();
    EXPECT_EQ(g_ControllerAddress, 42);
}

TEST_F(AddressTest, CancelChangesNothing) {
    CAddressDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        Find<QLineEdit>(&dialog, 1922)->setText("99");
        // Cancel is found by its identifier and rejects the dialog without storing the typed 99.
        Find<QPushButton>(&dialog, kButtonCancel)->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(g_ControllerAddress, 16);
    EXPECT_FALSE(ConfigWritten());
}

class HardwareTest : public SettingsTest {};

TEST_F(HardwareTest, PreselectsTheFamilyAndOkTakesTheClickedOne) {
    // With Kelm preset box 1959 is checked. Clicking 1958 unchecks it, and OK then stores Mor, so
    // 1958 stands for Mor.
    g_DeviceFamily = kFamilyKelm;
    CHardwareSelectDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1959)->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(&dialog, 1958)->isChecked());
        ClickBox(&dialog, 1958);
        EXPECT_FALSE(Find<QCheckBox>(&dialog, 1959)->isChecked());
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(g_DeviceFamily, kFamilyMor);
}

TEST_F(HardwareTest, NoFamilyOrBothAreRefused) {
    // The first pass clears both boxes and the second checks both. Each OK shows the same message
    // and keeps the dialog open, and the family stays kFamilyMor.
    for (bool both : {false, true}) {
        CHardwareSelectDlg dialog(nullptr);
        const int result = RunModal(dialog, [&] {
            Find<QCheckBox>(&dialog, 1958)->setChecked(both);
            Find<QCheckBox>(&dialog, 1959)->setChecked(both);
            ClickOk(&dialog);
        });
        EXPECT_EQ(result, kStillOpen);
    }
    EXPECT_EQ(m_ui.MessageTexts(),
              std::vector<std::string>(2, "Please select on hardware platform for this session!"));
    EXPECT_EQ(g_DeviceFamily, kFamilyMor);
}

TEST_F(HardwareTest, EscKeepsTheFamily) {
    g_DeviceFamily = kFamilyKelm;
    CHardwareSelectDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        // The click on 1958 is only on screen; Esc rejects, and the preset Kelm remains.
        ClickBox(&dialog, 1958);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(g_DeviceFamily, kFamilyKelm);
}

} // namespace
