#pragma once
// Parameter pages on the demo database: fresh settings, a text server, scripted UI services, and
// helpers that open a page as the sheet does and drive its controls.
#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamPage.h"
#include "ScriptedUiServices.h"
#include "TextServer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class PageTest : public ::testing::Test {
  protected:
    PageTest();
    ~PageTest() override;

    // Shows the page the first time, as the sheet does, and lets its posted load run.
    template <class Page> std::unique_ptr<Page> OpenPage() {
        auto page = std::make_unique<Page>();
        page->Activate();
        ProcessPosted();
        return page;
    }
    static void ProcessPosted();

    static void AssignAllValues();
    // Opens the parameter database again on a copy of the demo data changed by one SQL statement.
    void ReopenChanged(const std::string& sql);

    static QLineEdit* EditOf(CParamPage& page, int id);
    static QString Text(CParamPage& page, int id);
    static void Type(CParamPage& page, int id, const QString& text);
    static void Click(CParamPage& page, int id);
    // Shows the page and moves the focus from one of its edits to another.
    static void MoveFocus(CParamPage& page, int from, int to);
    static QString LabelText(CParamPage& page, int id);
    static QString Selection(CParamPage& page, int id);
    static bool Checked(CParamPage& page, int id);

    static double DbValue(int key);
    static void SetDbValue(int key, double value);
    static std::string DbString(int key);
    static CurveRec DbCurve(int key);
    // The changed mark of the parameter's block.
    static bool Changed(int key);
    // Clears every changed mark, so a test sees only what its store marks.
    static void ClearChanged();

    ScriptedUiServices m_ui;
    CTextServer m_texts;

  private:
    std::filesystem::path m_copy;
};

// Message texts by id, as the text server gives them.
std::string TextOf(UINT id);
