// The three KELM edit dialogs on the demo database: what they show, refuse and store.
#include "KelmEditDlgs.h"
#include "KelmListFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class KelmEditDialogTest : public KelmListTest {
  protected:
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; when the
    // read fails, the test is marked failed and whatever the record holds is returned.
    double Value(int key) {
        NumValueRec record;
        EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &record, nullptr));
        return record.Val_Data;
    }
    // The dialogs set P_Dirty when they store a value, so checking it beside Value tells a real
    // store apart from a value that merely happens to match.
    bool Changed(int key) {
        DescriptionRec description;
        EXPECT_TRUE(g_ParamDatabase.GetDescription(&description, key));
        return description.P_Dirty != 0;
    }
    // Keeps the record's own Val_Ref and passes FALSE, which leaves the dirty flag clear: the
    // decimals test expects Changed to be false right after this call.
    void SetValue(int key, double value) {
        NumValueRec record;
        ASSERT_TRUE(g_ParamDatabase.GetNumValue(key, &record, nullptr));
        ASSERT_TRUE(g_ParamDatabase.SetNumValue(key, record.Val_Ref, value, FALSE));
    }
    // Compares against the same text server the dialogs load their messages from, so the
    // expectations do not depend on the language.
    std::string Message(UINT id) { return g_pTextServer->LoadText(id); }
};

TEST_F(KelmEditDialogTest, NumberDialogRefusesValuesOutsideTheRangeAndStoresAValidOne) {
    // 12.7 is stored so that the field's "13" shows the value rounded to key 14's zero decimals,
    // not truncated to 12.
    ASSERT_NO_FATAL_FAILURE(SetValue(14, 12.7));
    CChangeParamDlg dialog(nullptr, 14);
    const int result = RunModal(dialog, [&] {
        auto* value = Find<QLineEdit>(&dialog, 1960);
        EXPECT_EQ(Find<QLabel>(&dialog, 1959)->text(), "Warning angle forward before collision:");
        EXPECT_EQ(value->text(), "13");
        EXPECT_EQ(value->maxLength(), 5);
        EXPECT_EQ(Find<QLabel>(&dialog, 1961)->text(), "deg");
        EXPECT_EQ(Find<QLabel>(&dialog, 1962)->text(), "[0 ... 60]");
        // Covers the range's high side far off and one past 60, a negative value, pure text and a
        // number with trailing text; each must keep the dialog open with the refused text selected
        // for retyping.
        for (const char* typed : {"70000", "-1", "61", "abc", "4x"}) {
            value->setText(typed);
            ClickOk(&dialog);
            EXPECT_TRUE(dialog.isVisible()) << typed;
            EXPECT_EQ(value->selectedText(), typed);
        }
        value->setText("45");
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // One message per refused attempt, five in all, and none for the accepted 45.
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>(5, Message(10075)));
    EXPECT_EQ(Value(14), 45);
    EXPECT_TRUE(Changed(14));
}

// A database limit wider than the image's byte: the dialog and the list show the byte's limit, and a
// value the packer cannot send is refused as one outside the range is.
TEST_F(KelmEditDialogTest, NumberDialogRefusesAValueThePackerCannotSend) {
    // The process id in the name keeps parallel runs apart, and working on a copy leaves the
    // shared demo database unaltered.
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("kelm_edit_" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::copy_file(KELMCOM_DEMO_DATABASE, copy,
                               std::filesystem::copy_options::overwrite_existing);
    // QProcess::execute returns the sqlite3 exit code, so 0 means the UPDATE ran; it raises the
    // maximum of key 14's value row to 1000, well past what one byte holds.
    ASSERT_EQ(
        QProcess::execute("sqlite3", {QString::fromStdString(copy.string()),
                                      "UPDATE Val_Num_KELM SET Val_Max = 1000 WHERE Val_Ref = "
                                      "(SELECT P_DataRef FROM Param_Description_KELM WHERE P_Key = 14)"}),
        0);
    ASSERT_TRUE(g_ParamDatabase.Open(std::string("DRIVER={") + KELMCOM_SQLITE_ODBC_DRIVER +
                                     "};Database=" + copy.string() + ";NoCreat=1"));
    // The copy is removed straight after opening, so no temporary file outlives the test; every
    // later step goes through the open connection.
    std::filesystem::remove(copy);
    std::string value, unit, range;
    ASSERT_TRUE(g_ParamDatabase.GetDisplayInfo(14, true, &value, &unit, &range));
    // The list's range column clamps to the byte's 255, not the database's 1000, and uses its own
    // four-dot format.
    EXPECT_EQ(range, "[0....255]") << "the list's range column";
    CChangeParamDlg dialog(nullptr, 14);
    const int result = RunModal(dialog, [&] {
        auto* value = Find<QLineEdit>(&dialog, 1960);
        EXPECT_EQ(Find<QLabel>(&dialog, 1962)->text(), "[0 ... 255]");
        // 256 lies inside the database limit of 1000 but one past the byte, so it must be refused
        // with the same message as an out-of-range value.
        value->setText("256");
        ClickOk(&dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(value->selectedText(), "256");
        value->setText("255");
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>{Message(10075)});
    EXPECT_EQ(Value(14), 255);
}

TEST_F(KelmEditDialogTest, NumberDialogKeepsTheKeysDecimals) {
    constexpr int kPotRatio = 10; // two decimals, 0 to 2.55
    ASSERT_NO_FATAL_FAILURE(SetValue(kPotRatio, 1.25));
    // OK on an untouched field is expected to reject, so the first dialog tests that nothing is
    // stored or marked dirty.
    CChangeParamDlg unchanged(nullptr, kPotRatio);
    const int result = RunModal(unchanged, [&] {
        EXPECT_EQ(Find<QLineEdit>(&unchanged, 1960)->text(), "1.25");
        // Both the shown value and the range keep the key's two decimals.
        EXPECT_EQ(Find<QLabel>(&unchanged, 1962)->text(), "[0.00 ... 2.55]");
        ClickOk(&unchanged);
    });
    EXPECT_EQ(result, QDialog::Rejected) << "OK without a change stores nothing";
    EXPECT_EQ(Value(kPotRatio), 1.25);
    EXPECT_FALSE(Changed(kPotRatio));

    CChangeParamDlg changed(nullptr, kPotRatio);
    EXPECT_EQ(RunModal(changed,
                       [&] {
                           Find<QLineEdit>(&changed, 1960)->setText("1.5");
                           ClickOk(&changed);
                       }),
              QDialog::Accepted);
    EXPECT_EQ(Value(kPotRatio), 1.5);
    EXPECT_TRUE(Changed(kPotRatio));
    // Neither dialog produced a message: a valid value with decimals is accepted quietly.
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

TEST_F(KelmEditDialogTest, CancelStoresNothing) {
    CChangeParamDlg dialog(nullptr, 14);
    const int result = RunModal(dialog, [&] {
        Find<QLineEdit>(&dialog, 1960)->setText("45");
        dialog.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Even though 45 was typed, reject skips the store: the value stays at 15 and the dirty flag
    // stays clear.
    EXPECT_EQ(Value(14), 15);
    EXPECT_FALSE(Changed(14));
}

// Key 999 has no record: each dialog type must end at once with Rejected, before the body runs,
// and give its own copy of message 10070.
TEST_F(KelmEditDialogTest, AMissingParameterClosesEveryDialogWithItsMessage) {
    CChangeParamDlg number(nullptr, 999);
    CChangeParamBitsDlg bits(nullptr, 999);
    CChangeParamChoiceDlg choice(nullptr, 999);
    for (QDialog* dialog : std::initializer_list<QDialog*>{&number, &bits, &choice}) {
        EXPECT_EQ(RunModal(*dialog, [] { ADD_FAILURE() << "opened"; }), QDialog::Rejected);
    }
    EXPECT_EQ(m_ui.MessageTexts(), std::vector<std::string>(3, Message(10070)));
}

TEST_F(KelmEditDialogTest, BitDialogShowsAndStoresTheEightFlags) {
    CChangeParamBitsDlg dialog(nullptr, 42);
    const int result = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Change Parameters");
        EXPECT_EQ(Find<QCheckBox>(&dialog, 1963)->text(), "Winkeldifferenzabhängige Reduzierung vorwärts");
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1963)->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1783)->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(&dialog, 1784)->isChecked());
        Find<QCheckBox>(&dialog, 1963)->setChecked(false);
        Find<QCheckBox>(&dialog, 1784)->setChecked(true);
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // If the stored byte is 0x41, as the list test expects for key 42, then clearing 1963 and
    // setting 1784 gives 0xC0, so 1963 carries 0x01 and 1784 carries 0x80.
    EXPECT_EQ(Value(42), 0xC0);
    EXPECT_TRUE(Changed(42));
}

TEST_F(KelmEditDialogTest, ChoiceDialogInNibbleModeStoresThePositions) {
    // 0x23 puts 2 in the high nibble and 3 in the low, which is what the two boxes' initial
    // entries show.
    ASSERT_NO_FATAL_FAILURE(SetValue(20, 0x23));
    CChangeParamChoiceDlg dialog(nullptr, 20);
    const int result = RunModal(dialog, [&] {
        auto* high = Find<QComboBox>(&dialog, 1965);
        auto* low = Find<QComboBox>(&dialog, 1966);
        EXPECT_EQ(Find<QLabel>(&dialog, 1967)->text(), "Warning buzzer");
        EXPECT_EQ(Find<QLabel>(&dialog, 1968)->text(), "Warning angle damping");
        EXPECT_TRUE(low->isVisible());
        EXPECT_EQ(high->currentText(), "reverse active");
        EXPECT_EQ(low->currentText(), "active both directions");
        high->setCurrentIndex(1);
        // Positions 1 and 0 pack as 1 << 4 | 0 = 16, the value expected below.
        low->setCurrentIndex(0);
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Value(20), 16);
    EXPECT_TRUE(Changed(20));
}

TEST_F(KelmEditDialogTest, ChoiceDialogWithoutASelectionStaysOpenAndStoresNothing) {
    // A stored 0 matches none of key 43's entries, so the single combo opens with no selection
    // (index -1).
    ASSERT_NO_FATAL_FAILURE(SetValue(43, 0));
    CChangeParamChoiceDlg dialog(nullptr, 43);
    const int result = RunModal(dialog, [&] {
        auto* modes = Find<QComboBox>(&dialog, 1965);
        // In single mode, the second combo and its label are hidden.
        EXPECT_FALSE(Find<QComboBox>(&dialog, 1966)->isVisible());
        EXPECT_FALSE(Find<QLabel>(&dialog, 1968)->isVisible());
        EXPECT_EQ(Find<QLabel>(&dialog, 1967)->text(), "Modes:");
        EXPECT_EQ(modes->count(), 6);
        EXPECT_EQ(modes->currentIndex(), -1);
        ClickOk(&dialog);
    });
    // With no entry chosen, OK neither accepts nor rejects; the dialog stays open and shows no
    // message.
    EXPECT_EQ(result, kStillOpen);
    EXPECT_EQ(Value(43), 0);
    EXPECT_FALSE(Changed(43));
    EXPECT_TRUE(m_ui.MessageTexts().empty());
}

} // namespace
