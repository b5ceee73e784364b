// Pages in the language-generation mode: labels, unit labels, check box captions and the title are
// retyped in place through the label editor.
#include "GeneralIIPage.h"
#include "LabelEditor.h"
#include "page_fixture.h"

#include <QTest>

namespace {

class PageLanguage : public PageTest {
  protected:
    // The flag is set after the fixture's constructor has reset the globals, so every page in this
    // suite starts in the language mode.
    PageLanguage() { g_LanguageEditMode = TRUE; }

    std::unique_ptr<CGeneralIIPage> ShownPage() {
        auto page = OpenPage<CGeneralIIPage>();
        page->show();
        return page;
    }
    // The label editor is found by its object name, the number kLabelEditorId; null means no edit
    // is open.
    static QLineEdit* Editor(CParamPage& page) {
        return page.findChild<QLineEdit*>(QString::number(kLabelEditorId));
    }
};

// ValidateAll commits the open edit: the editor is gone, and both the text server's entry 11645
// and the label show the new text.
TEST_F(PageLanguage, ALabelIsRetypedAndValidateAllCommitsIt) {
    auto page = ShownPage();
    QTest::mouseClick(page->GetDlgItem(1309), Qt::LeftButton, {}, QPoint(3, 3));
    QLineEdit* editor = Editor(*page);
    ASSERT_NE(editor, nullptr);
    editor->setText("Angular speed below:");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_EQ(Editor(*page), nullptr);
    EXPECT_EQ(TextOf(11645), "Angular speed below:");
    EXPECT_EQ(LabelText(*page, 1309), "Angular speed below:");
}

// A unit label edits the unit text of its own parameter: 1321 beside 50 shows 49's unit.
TEST_F(PageLanguage, AUnitLabelEditsItsUnitText) {
    auto page = ShownPage();
    QTest::mouseClick(page->GetDlgItem(1323), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_NE(Editor(*page), nullptr);
    Editor(*page)->setText("sec");
    page->CommitLabelEdit();
    EXPECT_EQ(TextOf(12503), "sec");
    EXPECT_EQ(LabelText(*page, 1321), "sec");
}

TEST_F(PageLanguage, ACheckBoxClickEditsItsCaptionAndKeepsItsState) {
    auto page = ShownPage();
    // In this mode a click opens the caption editor and the box stays unchecked, so a later store
    // marks nothing in word 1000.
    Click(*page, 1667);
    EXPECT_FALSE(Checked(*page, 1667));
    ASSERT_NE(Editor(*page), nullptr);
    Editor(*page)->setText("High phase");
    EXPECT_TRUE(page->ValidateAll());
    EXPECT_EQ(page->GetDlgItem(1667)->property("text").toString(), "High phase");
    ClearChanged();
    EXPECT_TRUE(page->StoreValues());
    EXPECT_FALSE(Changed(1000));
}

TEST_F(PageLanguage, TheRightButtonEditsTheTitle) {
    auto page = ShownPage();
    // A right click on the page itself edits the title text 10301.
    QTest::mouseClick(page.get(), Qt::RightButton, {}, QPoint(200, 250));
    ASSERT_NE(Editor(*page), nullptr);
    Editor(*page)->setText("General 2");
    page->CommitLabelEdit();
    EXPECT_EQ(TextOf(10301), "General 2");
}

} // namespace
