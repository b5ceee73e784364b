// The transfer settings dialog as the KELM list and the parameter sheet open it.
#include "TransferSettingsDlg.h"

#include "../dialogs/DialogTestSupport.h"

#include <QGroupBox>
#include <QLabel>

namespace {

using TransferSettingsTest = SettingsTest;

// For KELM, box 1732 starts checked, stays checked when clicked and 1736 is disabled, so every
// transfer takes all values; clicking 1733 before OK sets g_IncludeAngleInit, and accepting writes
// the configuration.
TEST_F(TransferSettingsTest, KelmAlwaysTransfersAllAndTakesTheAngleChoice) {
    g_DeviceFamily = kFamilyKelm;
    CTransferSettingsDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(Find<QGroupBox>(&dialog, 1731)->title(), "Transfer KELM <=> PC");
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1732)->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(&dialog, 1736)->isEnabled());
        EXPECT_EQ(Find<QLabel>(&dialog, 1767)->text(), "");
        ClickBox(&dialog, 1732);
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1732)->isChecked());
        ClickBox(&dialog, 1733);
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(g_TransferAll);
    EXPECT_TRUE(g_IncludeAngleInit);
    EXPECT_TRUE(ConfigWritten());
}

// For MOR, checking 1732 unchecks 1736, and a second click on a checked 1732 does not uncheck it.
TEST_F(TransferSettingsTest, MorBoxesActAsAPairAndCancelChangesNothing) {
    g_DeviceFamily = kFamilyMor;
    g_LastModifiedTime = 1000000;
    std::strcpy(g_LastModifiedBy, "tech");
    g_OperatingSeconds = 7384;
    CTransferSettingsDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        auto* all = Find<QCheckBox>(&dialog, 1732);
        auto* changed = Find<QCheckBox>(&dialog, 1736);
        EXPECT_TRUE(changed->isChecked());
        EXPECT_FALSE(all->isChecked());
        EXPECT_EQ(Find<QLabel>(&dialog, 1767)->text(), "tech");
        EXPECT_EQ(Find<QLabel>(&dialog, 1768)->text().toStdString(), FormatModificationTime(1000000));
        EXPECT_EQ(Find<QLabel>(&dialog, 1770)->text(), "2:3");
        ClickBox(&dialog, 1732);
        EXPECT_TRUE(all->isChecked());
        EXPECT_FALSE(changed->isChecked());
        ClickBox(&dialog, 1732);
        EXPECT_TRUE(all->isChecked());
        // Rejecting keeps g_TransferAll as it was and writes no configuration, even though the
        // boxes were changed.
        dialog.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(g_TransferAll);
    EXPECT_FALSE(ConfigWritten());
}

TEST(TransferSettingsTexts, OperatingHourAndModificationTime) {
    // Seconds become hours and whole minutes without padding, and leftover seconds are dropped:
    // 7384 = 2 × 3600 + 3 × 60 + 4 gives "2:3", and 4444200 = 1234 × 3600 + 1800 gives "1234:30".
    EXPECT_EQ(FormatOperatingHour(7384), "2:3");
    EXPECT_EQ(FormatOperatingHour(0), "0:0");
    EXPECT_EQ(FormatOperatingHour(4444200), "1234:30");
    // Only the length is compared with the pattern, so the check holds whatever digits the time
    // turns into.
    EXPECT_EQ(FormatModificationTime(1000000).size(), std::string("HH:MM:SS   dd.mm.YYYY").size());
}

} // namespace
