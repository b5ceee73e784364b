/*
 * These tests cover the comment dialog, which fills the document header before printing, and the
 * print-to dialog. Each comment test registers a handler with OnNextDialog that runs on the next
 * dialog opened, and only then calls EditDocumentHeader, which opens it. Line ends are shown as
 * "\n" in the dialog and stored as "\r\n" in the header. User and date are filled in fresh on
 * every opening, and Cancel leaves the header untouched.
 */
#include "CommentDlg.h"
#include "DialogTestSupport.h"
#include "PrintToDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cstring>

namespace {

// The fixture fixes the user id so the user field can be compared with a known value.
class CommentTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // g_UserId is a character buffer, so the id is copied into it.
        std::strcpy(g_UserId, "Technician 7");
    }
};

// Reads the text of the line edit that carries the given control id.
QString TextOf(QWidget* dialog, int id) {
    return Find<QLineEdit>(dialog, id)->text();
}

TEST_F(CommentTest, FirstPrintStartsEmptyAndOkFillsTheHeader) {
    DocumentHeader header;
    QString date;
    OnNextDialog<CCommentDlg>([&](CCommentDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Insert comment");
        EXPECT_EQ(TextOf(&dialog, 1870), "");
        EXPECT_EQ(TextOf(&dialog, 1345), "");
        EXPECT_EQ(TextOf(&dialog, 1344), "Technician 7");
        // The date depends on the clock, so it is captured here and then compared with the header
        // after OK.
        date = TextOf(&dialog, 1360);
        Find<QLineEdit>(&dialog, 1870)->setText("WBUS 4711");
        Find<QLineEdit>(&dialog, 1345)->setText("Line 12, articulated");
        Find<QPlainTextEdit>(&dialog, 1361)->setPlainText("joint squeaks\nafter repair");
        ClickOk(&dialog);
    });
    ASSERT_TRUE(EditDocumentHeader(nullptr, header));
    // Expected form: two-digit day, month and year fields joined by dashes, two blanks, then hours
    // and minutes joined by a dot.
    EXPECT_TRUE(QRegularExpression(R"(^\d\d-\d\d-\d\d  \d\d\.\d\d$)").match(date).hasMatch())
        << date.toStdString();
    EXPECT_EQ(header.chassisNumber, "WBUS 4711");
    EXPECT_EQ(header.busDescription, "Line 12, articulated");
    EXPECT_EQ(header.userId, "Technician 7");
    EXPECT_EQ(header.date, date.toStdString());
    EXPECT_EQ(header.comment, "joint squeaks\r\nafter repair");
}

TEST_F(CommentTest, SecondPrintOffersTheTextsAgainWithTheCurrentUserAndDate) {
    // Field order: chassis number, bus description, user, date, comment.
    DocumentHeader header{"WBUS 4711", "Line 12", "old user", "99-01-01  00.00", "first\r\nsecond"};
    OnNextDialog<CCommentDlg>([&](CCommentDlg& dialog) {
        EXPECT_EQ(TextOf(&dialog, 1870), "WBUS 4711");
        EXPECT_EQ(TextOf(&dialog, 1345), "Line 12");
        EXPECT_EQ(Find<QPlainTextEdit>(&dialog, 1361)->toPlainText(), "first\nsecond");
        EXPECT_EQ(TextOf(&dialog, 1344), "Technician 7");
        // The stored date is never offered again; the dialog shows the current one, as it does for
        // the user.
        EXPECT_NE(TextOf(&dialog, 1360), "99-01-01  00.00");
        ClickOk(&dialog);
    });
    ASSERT_TRUE(EditDocumentHeader(nullptr, header));
    EXPECT_EQ(header.comment, "first\r\nsecond") << "line ends survive a round through the dialog";
    EXPECT_EQ(header.userId, "Technician 7");
}

TEST_F(CommentTest, CancelLeavesTheHeaderAsItWas) {
    DocumentHeader header;
    OnNextDialog<CCommentDlg>([](CCommentDlg& dialog) {
        Find<QLineEdit>(&dialog, 1870)->setText("typed");
        Find<QPushButton>(&dialog, kButtonCancel)->click();
    });
    EXPECT_FALSE(EditDocumentHeader(nullptr, header));
    EXPECT_TRUE(header.chassisNumber.empty());
    // Since the date is not set on Cancel either, the next print opens with empty fields.
    EXPECT_TRUE(header.date.empty()) << "the next print starts empty again";
}

TEST_F(CommentTest, FieldsTakeNoMoreThanTheirLimits) {
    CCommentDlg dialog(nullptr);
    RunModal(dialog, [&] {
        // Each line edit accepts 50 characters, so one extra character here, or ten extra for the
        // bus field, is cut off.
        Find<QLineEdit>(&dialog, 1870)->insert(QString(51, 'C'));
        Find<QLineEdit>(&dialog, 1345)->insert(QString(60, 'B'));
        auto* comment = Find<QPlainTextEdit>(&dialog, 1361);
        comment->insertPlainText(QString(250, 'x') + "\n" + QString(10, 'y'));
        EXPECT_EQ(TextOf(&dialog, 1870).size(), 50);
        EXPECT_EQ(TextOf(&dialog, 1345).size(), 50);
        // The line end is stored as two characters: 250 + 2 + 3 = 255.
        EXPECT_EQ(comment->toPlainText(), QString(250, 'x') + "\nyyy");
    });
}

// Each case lists the state of the printer box, the state of the file box and the IsToFile result
// expected after OK.
struct PrintTarget {
    bool printer;
    bool file;
    BOOL toFile;
};

class PrintToTest : public DialogTest, public testing::WithParamInterface<PrintTarget> {};

TEST_P(PrintToTest, OnlyTheFileBoxDecidesTheTarget) {
    const PrintTarget target = GetParam();
    CPrintToDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Print to....");
        // The dialog opens with the printer box checked and the file box clear, and each case then
        // sets both boxes.
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1871)->isChecked()) << "the printer is preset";
        EXPECT_FALSE(Find<QCheckBox>(&dialog, 22988)->isChecked());
        Find<QCheckBox>(&dialog, 1871)->setChecked(target.printer);
        Find<QCheckBox>(&dialog, 22988)->setChecked(target.file);
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The printer box never changes the result, and with both boxes clear the output still does
    // not go to a file.
    EXPECT_EQ(dialog.IsToFile(), target.toFile);
}

// Together the four cases cover every combination of the two boxes.
INSTANTIATE_TEST_SUITE_P(Targets, PrintToTest,
                         testing::Values(PrintTarget{true, false, FALSE}, PrintTarget{true, true, TRUE},
                                         PrintTarget{false, true, TRUE}, PrintTarget{false, false, FALSE}));

} // namespace
