/*
 * These tests cover label editing in language edit mode. A click on a label, or on the text of an
 * editable button, hides that control and opens a QLineEdit with id kLabelEditorId over it. A
 * right click on the dialog, a click elsewhere or CommitLabelEdit stores the typed text in the
 * text server under the control's text id. A right click on the dialog background also opens the
 * caption editor at kCaptionEditRect. An empty editor, or closing the dialog, leaves the stored
 * text as it was.
 */
#include "CommentDlg.h"
#include "DialogTestSupport.h"
#include "LabelEditor.h"
#include "PrintToDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// These are text-server ids; the chassis label is the control with id 1869.
constexpr UINT kChassisLabelText = 10732;
constexpr UINT kCommentCaptionText = 10731;

// Most tests here need language edit mode, so the fixture turns it on; the last test switches it
// off again.
class LabelEditorTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_LanguageEditMode = TRUE;
    }
};

// Returns null while no editor is open.
QLineEdit* EditorOf(QWidget* owner) {
    return Find<QLineEdit>(owner, kLabelEditorId);
}

// The control's rectangle in the owner's coordinates, which is the form LabelEditRect is compared
// against.
QRect ClientRect(QWidget* owner, QWidget* control) {
    return QRect(control->mapTo(owner, QPoint(0, 0)), control->size());
}

TEST(LabelEditRect, IsTenPixelsWiderAndAtMostSixteenHigh) {
    // The width grows by 10 and the height is capped at 16: 100x30 becomes 110x16, while a height
    // of 12 stays 12.
    EXPECT_EQ(LabelEditRect(QRect(20, 40, 100, 30)), QRect(20, 40, 110, 16));
    EXPECT_EQ(LabelEditRect(QRect(20, 40, 100, 12)), QRect(20, 40, 110, 12));
    EXPECT_EQ(LabelEditRect(kCaptionEditRect), QRect(5, 3, 335, 16));
}

TEST_F(LabelEditorTest, LabelClickTypeAndRightClickStoresTheTextAndOpensTheCaptionEditor) {
    CCommentDlg dialog(nullptr);
    RunModal(dialog, [&] {
        auto* label = Find<QLabel>(&dialog, 1869);
        const QRect labelRect = ClientRect(&dialog, label);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
        QLineEdit* editor = EditorOf(&dialog);
        ASSERT_NE(editor, nullptr);
        // The editor opens empty and does not show the label's current text.
        EXPECT_TRUE(editor->text().isEmpty()) << "the old text is not copied in";
        EXPECT_FALSE(label->isVisible());
        EXPECT_EQ(editor->geometry(), LabelEditRect(labelRect));
        EXPECT_EQ(editor->maxLength(), 292);

        QTest::keyClicks(editor, "Fahrgestell-Nr.:");
        // The right click lands on the dialog background; it commits the label and then opens the
        // caption editor.
        QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(2, 2));

        EXPECT_EQ(g_pTextServer->LoadText(kChassisLabelText), "Fahrgestell-Nr.:");
        EXPECT_EQ(label->text(), "Fahrgestell-Nr.:");
        EXPECT_TRUE(label->isVisible());
        QLineEdit* captionEditor = EditorOf(&dialog);
        ASSERT_NE(captionEditor, nullptr);
        EXPECT_EQ(captionEditor->geometry(), QRect(5, 3, 335, 16));
        QTest::keyClicks(captionEditor, "Kommentar");
        // Committing the caption stores it and also sets it as the window title.
        dialog.LabelEditor().CommitLabelEdit();
        EXPECT_EQ(g_pTextServer->LoadText(kCommentCaptionText), "Kommentar");
        EXPECT_EQ(dialog.windowTitle(), "Kommentar");
    });
}

TEST_F(LabelEditorTest, AnEmptyEditorChangesNothingAndABackgroundClickOnlyCommits) {
    CCommentDlg dialog(nullptr);
    const std::string before = g_pTextServer->LoadText(kChassisLabelText);
    RunModal(dialog, [&] {
        auto* label = Find<QLabel>(&dialog, 1869);
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_NE(EditorOf(&dialog), nullptr);
        // The bottom-right corner lies outside every control, so a left click there commits the
        // open editor and opens no new one.
        const QPoint background(dialog.width() - 2, dialog.height() - 2);
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, background);
        EXPECT_EQ(EditorOf(&dialog), nullptr);
        // The editor was committed empty, so both the label and the stored text keep their old
        // value.
        EXPECT_EQ(label->text().toStdString(), before);
    });
    EXPECT_EQ(g_pTextServer->LoadText(kChassisLabelText), before);
}

TEST_F(LabelEditorTest, ClosingWithAnOpenEditorDropsTheTypedText) {
    CCommentDlg dialog(nullptr);
    const std::string before = g_pTextServer->LoadText(kChassisLabelText);
    RunModal(dialog, [&] {
        QTest::mouseClick(Find<QLabel>(&dialog, 1869), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClicks(EditorOf(&dialog), "lost");
        // Rejecting with the editor still open discards "lost" without committing it.
        dialog.reject();
    });
    EXPECT_EQ(g_pTextServer->LoadText(kChassisLabelText), before);
}

TEST_F(LabelEditorTest, EditableButtonsOpenTheEditorOverTheirOwnText) {
    CPrintToDlg dialog(nullptr);
    RunModal(dialog, [&] {
        auto* file = Find<QCheckBox>(&dialog, 22988);
        // The click hits the box's own text, so it opens an editor instead of toggling the box.
        QTest::mouseClick(file, Qt::LeftButton, {}, QPoint(5, file->height() / 2));
        QLineEdit* editor = EditorOf(&dialog);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "Datei");
        // A click on another label first commits the open editor, then opens a new editor for that
        // label.
        QTest::mouseClick(Find<QLabel>(&dialog, 1872), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(file->text(), "Datei");
        EXPECT_FALSE(file->isChecked()) << "the box shows its state again after the commit";
        EXPECT_NE(EditorOf(&dialog), nullptr) << "the click on the label opened its editor";
        dialog.reject();
    });
    // The file box's text is stored under id 10389.
    EXPECT_EQ(g_pTextServer->LoadText(10389), "Datei");
}

TEST_F(LabelEditorTest, TextsOfFourDigitEntriesAreOneCharacterShorter) {
    QWidget owner;
    // The editor is attached to a bare widget, with an empty callback for the commit.
    CLabelEditor editor(&owner, kCommentCaptionText, [] {});
    editor.BeginLabelEdit(0, 11600);
    ASSERT_NE(EditorOf(&owner), nullptr);
    // Id 11600 appears in the file as entry 1600, which has four digits against three for 732 from
    // 10732, and the limit drops from 292 to 291.
    EXPECT_EQ(EditorOf(&owner)->maxLength(), 291);
}

TEST_F(LabelEditorTest, OutsideTheLanguageModeAClickOpensNothing) {
    g_LanguageEditMode = FALSE;
    CCommentDlg dialog(nullptr);
    RunModal(dialog, [&] {
        QTest::mouseClick(Find<QLabel>(&dialog, 1869), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(2, 2));
        // Neither the left click nor the right click opens an editor.
        EXPECT_EQ(EditorOf(&dialog), nullptr);
    });
}

} // namespace
