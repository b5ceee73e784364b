// The transfer settings dialog: which box it checks, the pair of boxes acting as radio buttons,
// the last-modified texts, and what OK takes over.
#include "TransferSettingsDlg.h"

#include "Globals.h"
#include "ScriptedUiServices.h"
#include "TextServer.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

class TransferSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        g_pTextServer = &texts_;
        char pattern[] = "/tmp/kelmcom-transfer-XXXXXX";
        folder_ = mkdtemp(pattern);
        g_BaseDir = folder_.string();
    }
    void TearDown() override {
        g_pTextServer = nullptr;
        fs::remove_all(folder_);
        ResetGlobals();
    }

    // Runs the dialog; `inDialog` acts on it once it shows and decides how it ends.
    int Run(const std::function<void(CTransferSettingsDlg&)>& inDialog) {
        CTransferSettingsDlg dialog(nullptr);
        QTimer::singleShot(0, &dialog, [&] { inDialog(dialog); });
        return dialog.exec();
    }

    static QCheckBox* Box(QDialog& dialog, int id) {
        return dialog.findChild<QCheckBox*>(QString::number(id));
    }
    static QString Text(QDialog& dialog, int id) {
        return dialog.findChild<QLabel*>(QString::number(id))->text();
    }

    CTextServer texts_;
    ScriptedUiServices ui_;
    ScopedUi scopedUi_{ui_};
    fs::path folder_;
};

TEST_F(TransferSettings, MorFirstOpeningChecksOnlyChangedAndShowsNoLastModification) {
    Run([](CTransferSettingsDlg& dialog) {
        EXPECT_TRUE(Box(dialog, 1736)->isChecked());
        EXPECT_TRUE(Box(dialog, 1736)->isEnabled());
        EXPECT_FALSE(Box(dialog, 1732)->isChecked());
        EXPECT_FALSE(Box(dialog, 1733)->isChecked());
        EXPECT_EQ(Box(dialog, 1732)->text(), "Transfer all parameters while writing to MOR");
        for (int id : {1767, 1768, 1770}) {
            EXPECT_EQ(Text(dialog, id), "") << id;
        }
        dialog.reject();
    });
}

TEST_F(TransferSettings, KelmChecksTransferAllWithOnlyChangedDisabled) {
    g_DeviceFamily = kFamilyKelm;
    Run([](CTransferSettingsDlg& dialog) {
        EXPECT_TRUE(Box(dialog, 1732)->isChecked());
        EXPECT_FALSE(Box(dialog, 1736)->isChecked());
        EXPECT_FALSE(Box(dialog, 1736)->isEnabled());
        EXPECT_EQ(Box(dialog, 1732)->text(), "Transfer all parameters");
        EXPECT_EQ(Box(dialog, 1733)->text(), "Include angle initialisation values in download");
        dialog.reject();
    });
}

TEST_F(TransferSettings, LastModificationShowsUserTimeAndHoursWithMinutes) {
    std::strcpy(g_LastModifiedBy, "Service 7");
    g_LastModifiedTime = 1'000'000'000;
    g_OperatingSeconds = 7384;
    Run([](CTransferSettingsDlg& dialog) {
        EXPECT_EQ(Text(dialog, 1767), "Service 7");
        EXPECT_EQ(Text(dialog, 1768).toStdString(), FormatModificationTime(1'000'000'000));
        EXPECT_EQ(Text(dialog, 1770), "2:3");
        dialog.reject();
    });
    EXPECT_EQ(FormatOperatingHour(1234 * 3600 + 5 * 60 + 59), "1234:5");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(FormatModificationTime(1'000'000'000), "01:46:40   09.09.2001");
    unsetenv("TZ");
    tzset();
}

TEST_F(TransferSettings, TheTwoTransferBoxesActAsRadioButtons) {
    Run([](CTransferSettingsDlg& dialog) {
        Box(dialog, 1736)->click(); // clearing the checked box checks it again
        EXPECT_TRUE(Box(dialog, 1736)->isChecked());
        EXPECT_FALSE(Box(dialog, 1732)->isChecked());
        Box(dialog, 1732)->click();
        EXPECT_TRUE(Box(dialog, 1732)->isChecked());
        EXPECT_FALSE(Box(dialog, 1736)->isChecked());
        Box(dialog, 1732)->click();
        EXPECT_TRUE(Box(dialog, 1732)->isChecked());
        Box(dialog, 1736)->click();
        EXPECT_TRUE(Box(dialog, 1736)->isChecked());
        EXPECT_FALSE(Box(dialog, 1732)->isChecked());
        dialog.reject();
    });
}

TEST_F(TransferSettings, OkTakesTheSettingsOverAndWritesTheConfiguration) {
    const int result = Run([](CTransferSettingsDlg& dialog) {
        Box(dialog, 1732)->click();
        Box(dialog, 1733)->click();
        dialog.accept();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(g_TransferAll);
    EXPECT_TRUE(g_IncludeAngleInit);
    EXPECT_TRUE(fs::exists(folder_ / "MOR_COM.CFG"));
    EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(TransferSettings, CancelChangesNothing) {
    const int result = Run([](CTransferSettingsDlg& dialog) {
        Box(dialog, 1732)->click();
        dialog.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(g_TransferAll);
    EXPECT_FALSE(fs::exists(folder_ / "MOR_COM.CFG"));
}

TEST_F(TransferSettings, ConfigurationNotWrittenReportsAndStillTakesTheSettings) {
    g_BaseDir = (folder_ / "missing").string();
    const int result = Run([](CTransferSettingsDlg& dialog) {
        Box(dialog, 1732)->click();
        dialog.accept();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(g_TransferAll);
    ASSERT_FALSE(ui_.MessageTexts().empty());
    EXPECT_EQ(ui_.MessageTexts().back(), "Error code: 8 \r\nError while saving the current configuration!");
}

} // namespace
