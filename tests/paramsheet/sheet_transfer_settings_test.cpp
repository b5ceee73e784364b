// The transfer settings dialog when the configuration file cannot be written.
#include "TransferSettingsDlg.h"

#include "Globals.h"
#include "ScopeExit.h"
#include "ScriptedUiServices.h"
#include "TextServer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(SheetTransferSettings, ConfigurationNotWrittenIsReportedAndTheSettingsStillApply) {
    ResetGlobals();
    CTextServer texts;
    g_pTextServer = &texts;
    // Restores the globals when the test leaves, even after a failed ASSERT.
    const ScopeExit restore([] {
        g_pTextServer = nullptr;
        ResetGlobals();
    });
    ScriptedUiServices ui;
    ScopedUi scopedUi(ui);
    // A folder that does not exist, so the configuration file cannot be written.
    g_BaseDir = "/nonexistent-kelmcom-folder";
    CTransferSettingsDlg dialog(nullptr);
    // Queued to run once exec() has started its event loop: "1732" turns transfer-all on and "1"
    // is OK.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.findChild<QCheckBox*>("1732")->click();
        dialog.findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(g_TransferAll);
    ASSERT_FALSE(ui.MessageTexts().empty());
    // The failure is told with text 10049, yet the dialog was accepted and the setting applies.
    EXPECT_EQ(ui.MessageTexts().back(), texts.LoadText(10049));
}

} // namespace
