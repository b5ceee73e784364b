// What a page shows is what the controller and a parameter file receive: edits written to the
// simulated controller come back by a read as the page showed them, and a file saved with every page
// open loads back with the same values on every page.
#include "SheetFixture.h"

#include "DampingPages.h"
#include "Globals.h"
#include "IoPages.h"
#include "ParamDatabase.h"
#include "ParamPage.h"
#include "SheetPages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kWrite = 0xA1;

bool WaitLoaded(CParamSheet& sheet, SheetPage page) {
    return ProcessEventsUntil([&sheet, page] { return sheet.Page(page)->AreValuesLoaded() == TRUE; });
}

// Every edit text, combo selection and box state of a page, by control id.
std::map<QString, QString> Shown(CParamPage& page) {
    std::map<QString, QString> shown;
    for (auto* edit : page.findChildren<QLineEdit*>()) {
        if (!edit->objectName().isEmpty() && !qobject_cast<QComboBox*>(edit->parent())) {
            shown[edit->objectName()] = edit->text();
        }
    }
    for (auto* combo : page.findChildren<QComboBox*>()) {
        shown[combo->objectName()] = combo->currentText();
    }
    for (auto* box : page.findChildren<QAbstractButton*>()) {
        shown[box->objectName()] = box->isChecked() ? "checked" : "clear";
    }
    return shown;
}

struct TypedEdit {
    SheetPage page;
    int edit;
    const char* typed;
    const char* shown; // after the write and after a read from the controller
};

const TypedEdit kTyped[] = {
    {SheetPage::Expert, 1513, "12.75", "12.8"},     // 143, one decimal
    {SheetPage::Expert, 1803, "0.55", "0.6"},       // curve 142, Y with one decimal
    {SheetPage::GeneralII, 1316, "12.7", "12.7"},   // 49, one decimal
    {SheetPage::Damping1, 1462, "45", "45"},        // curve 70, Y
    {SheetPage::Damping1, 1460, "50", "50"},        // curve 70, X
    {SheetPage::LampsAndBuzzer, 1380, "2.5", "2.5"} // 55
};

class SheetRoundTrip : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        RegisterIoPages();
        RegisterDampingPages();
    }
};

// A text that is no number stops the write before anything is sent; what was written comes back
// from the controller exactly as the page showed it.
TEST_F(SheetRoundTrip, APageEditReachesTheWireAsShown) {
    ConnectController();
    RunSheet([this](CParamSheet& sheet) {
        ASSERT_TRUE(WaitLoaded(sheet, SheetPage::General));
        for (const TypedEdit& t : kTyped) {
            sheet.SetActivePage(t.page);
            ASSERT_TRUE(WaitLoaded(sheet, t.page));
        }
        m_sim->ClearReceived();
        sheet.SetActivePage(SheetPage::Damping1);
        Edit(sheet, SheetPage::Damping1, 1462)->setText("0,5");
        ClickAndWait(sheet, kIdWriteToController);
        EXPECT_TRUE(m_sim->ReceivedTelegrams().empty()) << "refused before the write";
        EXPECT_EQ(m_ui.Beeps(), 1);

        for (const TypedEdit& t : kTyped) {
            Edit(sheet, t.page, t.edit)->setText(t.typed);
        }
        ClickAndWait(sheet, kIdWriteToController);
        EXPECT_FALSE(Received(kWrite).empty());
        for (const TypedEdit& t : kTyped) {
            EXPECT_EQ(Edit(sheet, t.page, t.edit)->text(), t.shown) << t.edit << " after the write";
        }
        // The database forgets the values; the read brings the controller's.
        ASSERT_TRUE(g_ParamDatabase.Open());
        ClickAndWait(sheet, kIdReadFromController);
        ProcessEventsUntil([&sheet] { return sheet.Page(SheetPage::General)->AreValuesLoaded() == TRUE; });
        for (const TypedEdit& t : kTyped) {
            EXPECT_EQ(Edit(sheet, t.page, t.edit)->text(), t.shown) << t.edit << " read back";
        }
    });
}

// Every page open, some edits typed, the file saved: after the database has gone back to the demo
// values, loading the file shows every page as it was when saved.
TEST_F(SheetRoundTrip, AFileSavedFromEveryPageLoadsBackWithTheSameValues) {
    const fs::path file = m_folder / "all.par";
    g_ParamDatabase.SetParametersRead(TRUE);
    RunSheet([&](CParamSheet& sheet) {
        for (std::size_t i = 0; i < kSheetPageCount; ++i) {
            const auto page = static_cast<SheetPage>(i);
            sheet.SetActivePage(page);
            ASSERT_TRUE(WaitLoaded(sheet, page)) << i;
        }
        for (const TypedEdit& t : kTyped) {
            Edit(sheet, t.page, t.edit)->setText(t.typed);
        }
        m_ui.QueueSaveFileName(file.string());
        m_ui.QueueAnswer(MsgAnswer::No); // plain text
        Button(sheet, kIdSaveFile)->click();
        ASSERT_TRUE(fs::exists(file));
        std::vector<std::map<QString, QString>> saved;
        for (std::size_t i = 0; i < kSheetPageCount; ++i) {
            saved.push_back(Shown(*sheet.Page(static_cast<SheetPage>(i))));
        }
        for (const TypedEdit& t : kTyped) {
            EXPECT_EQ(Edit(sheet, t.page, t.edit)->text(), t.shown) << t.edit << " as saved";
        }

        ASSERT_TRUE(g_ParamDatabase.Open());
        g_ParamDatabase.SetParametersRead(TRUE);
        for (std::size_t i = 0; i < kSheetPageCount; ++i) {
            sheet.Page(static_cast<SheetPage>(i))->ReloadValues();
        }
        EXPECT_EQ(Edit(sheet, SheetPage::Expert, 1513)->text(), "60.0") << "the demo value again";
        m_ui.ClearRecord();
        m_ui.QueueOpenFileName(file.string());
        Button(sheet, kIdLoadFile)->click();
        EXPECT_TRUE(m_ui.MessageTexts().empty()) << "the file loads without a complaint";
        for (std::size_t i = 0; i < kSheetPageCount; ++i) {
            EXPECT_EQ(Shown(*sheet.Page(static_cast<SheetPage>(i))), saved[i]) << "page " << i;
        }
    });
}

} // namespace
