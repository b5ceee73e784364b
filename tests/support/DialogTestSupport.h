#pragma once
// A fixture with fresh settings, a working folder, scripted UI services and a text server, and
// helpers that drive modal dialogs from inside their loops.
#include "ConfigFile.h"
#include "DialogBase.h"
#include "Globals.h"
#include "ScriptedUiServices.h"
#include "TextServer.h"

#include "ModalScript.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class DialogTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        ASSERT_TRUE(m_folder.isValid());
        g_BaseDir = m_folder.path().toStdString();
        g_pTextServer = new CTextServer;
    }
    void TearDown() override {
        delete g_pTextServer;
        g_pTextServer = nullptr;
    }

    std::string Path(const std::string& name) const { return g_BaseDir + "/" + name; }

    QTemporaryDir m_folder;
    ScriptedUiServices m_ui;
    ScopedUi m_scopedUi{m_ui};
};

inline void ClickOk(QWidget* dialog) {
    Find<QPushButton>(dialog, kButtonOk)->click();
}

inline void ClickBox(QWidget* dialog, int id) {
    auto* box = Find<QCheckBox>(dialog, id);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Dialogs that write the configuration file.
class SettingsTest : public DialogTest {
  protected:
    bool ConfigWritten() const { return std::filesystem::exists(Path("MOR_COM.CFG")); }

    // Reads the configuration file back into fresh settings.
    void ReadBack() {
        const std::filesystem::path previous = std::filesystem::current_path();
        const std::string folder = g_BaseDir;
        ResetGlobals();
        std::filesystem::current_path(folder);
        const BOOL read = ReadConfigFile();
        std::filesystem::current_path(previous);
        ASSERT_TRUE(read);
    }
};
