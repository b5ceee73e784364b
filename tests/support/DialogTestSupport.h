#pragma once
// A fixture with fresh settings, a working folder, scripted UI services and a text server, and
// helpers that drive modal dialogs from inside their loops.
#include "ConfigFile.h"
#include "DialogBase.h"
#include "Globals.h"
#include "ScriptedUiServices.h"
#include "TextServer.h"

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

// What RunModal returns when the script left the dialog open.
inline constexpr int kStillOpen = -1;

// Runs the dialog modally; the script runs inside its loop. A dialog the script leaves open is
// ended with kStillOpen.
inline int RunModal(QDialog& dialog, std::function<void()> script) {
    QTimer::singleShot(0, &dialog, [&dialog, script = std::move(script)] {
        if (!dialog.isVisible()) {
            return;
        }
        script();
        if (dialog.isVisible()) {
            dialog.done(kStillOpen);
        }
    });
    return dialog.exec();
}

// Runs the script on the next dialog of class T that shows, once; the script must close it.
template <class T> void OnNextDialog(std::function<void(T&)> script) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, script = std::move(script)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                script(*dialog);
                return;
            }
        }
    });
    timer->start(1);
}

template <class Control> Control* Find(QWidget* dialog, int id) {
    return dialog->findChild<Control*>(QString::number(id));
}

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
