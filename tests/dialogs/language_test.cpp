/*
 * These tests cover the language files kept in a "languages" folder: leading-number parsing,
 * scanning, the select, save and modify dialogs, and the language-generation start. Entries are
 * written as "$$${n}text$$$", and entry n holds text id 10000 + n, so 732 is the chassis label
 * 10732. Language numbers are kept in one byte, and a saved file is named after that number and
 * the family. The final round trip creates a translation, saves it, restarts the globals and loads
 * it again.
 */
#include "CommandLine.h"
#include "CommentDlg.h"
#include "DialogTestSupport.h"
#include "LanguageDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr UINT kChassisLabelText = 10732;

class LanguageTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Each test starts from an empty "languages" folder under the fixture's path.
        std::filesystem::create_directory(Path("languages"));
    }

    // Writes a complete [FILEINFO] header: Language, Version, Creator, Date and Comment, then
    // blank lines, then the given entries. Binary mode keeps "\n" unchanged.
    void WriteLanguageFile(const std::string& name, const std::string& language,
                           const std::string& entries = {}, const std::string& comment = "test") {
        std::ofstream(Path("languages/" + name), std::ios::binary)
            << "[FILEINFO]\nLanguage=" << language
            << "\nVersion=1.0\nCreator=Service\nDate of last modification=24-01-01\nComment=" << comment
            << "\n\n\n"
            << entries;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream file(Path(name), std::ios::binary);
        // Binary mode, so the bytes can be compared exactly before and after.
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

// Collects the combo box texts in order, for comparison against a vector.
std::vector<std::string> Items(QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) {
        items.push_back(list->itemText(i).toStdString());
    }
    return items;
}

TEST(LanguageList, LeadingNumbersAreKeptInOneByte) {
    EXPECT_EQ(LeadingLanguageNumber("3_mor.lan"), 3);
    EXPECT_EQ(LeadingLanguageNumber("049          german"), 49);
    // Only one byte is kept, so 351 becomes 351 - 256 = 95; text with no leading digits gives 0.
    EXPECT_EQ(LeadingLanguageNumber("351          portugese"), 95);
    EXPECT_EQ(LeadingLanguageNumber("default (english)"), 0);
}

TEST(LanguageList, SaveItemsGiveNumberAndNameWithoutLeadingBlanks) {
    const SaveLanguageChoice german = ParseSaveLanguageItem("049          german");
    EXPECT_EQ(german.number, 49);
    EXPECT_EQ(german.name, "german");
    // Only the leading blanks are removed; the first item keeps its trailing blank.
    EXPECT_EQ(ParseSaveLanguageItem(kSaveLanguageItems[0]).name, "United states english ");
}

TEST(LanguageList, UnitsAreTheTextsFrom12500To12513) {
    // Units is the fourth category and has a single range, 12500 to 12513.
    const TextCategory& units = TextCategories()[3];
    EXPECT_STREQ(units.name, "Units");
    ASSERT_EQ(units.ranges.size(), 1u);
    EXPECT_EQ(units.ranges[0].first, 12500u);
    EXPECT_EQ(units.ranges[0].last, 12513u);
}

TEST_F(LanguageTest, ScanListsCompleteFilesAndWithAFamilyOnlyItsOwnNames) {
    WriteLanguageFile("1_mor.lan", "English");
    WriteLanguageFile("1_kelm.lan", "English");
    WriteLanguageFile("03_mor.lan", "Dutch");
    WriteLanguageFile("351_mor.lan", "Portugese");
    // This file lacks Creator, Date and Comment, so the scan leaves it out.
    std::ofstream(Path("languages/2_mor.lan")) << "[FILEINFO]\nLanguage=Half\nVersion=1\n";
    std::vector<std::string> all;
    for (const LanguageInfo& info : ScanLanguageFiles(Path("languages"), std::nullopt)) {
        all.push_back(info.fileName);
    }
    // The order is by file name as text, which is why "03" comes before "1" and "351" comes last.
    EXPECT_EQ(all, (std::vector<std::string>{"03_mor.lan", "1_kelm.lan", "1_mor.lan", "351_mor.lan"}));
    // Within a family, a file is listed only if its parsed number gives back the same name: "03"
    // reads as 3 and "351" as 95.
    const std::vector<LanguageInfo> mor = ScanLanguageFiles(Path("languages"), kFamilyMor);
    ASSERT_EQ(mor.size(), 1u) << "03 and 351 would be loaded and saved under other names";
    EXPECT_EQ(mor[0].fileName, "1_mor.lan");
    EXPECT_EQ(mor[0].creator, "Service");
}

TEST_F(LanguageTest, NormalModeListsEveryFileAndTakesTheChosenNameAndNumber) {
    WriteLanguageFile("1_kelm.lan", "English");
    WriteLanguageFile("1_mor.lan", "English");
    std::strcpy(g_LanguageName, "english");
    CSelectLanguageDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        auto* list = Find<QComboBox>(&dialog, 1138);
        // The list holds the language name of every file from both families, with the built-in
        // entry last.
        EXPECT_EQ(Items(list), (std::vector<std::string>{"English", "English", "default (english)"}));
        EXPECT_EQ(list->currentIndex(), 0) << "the first name that begins with the setting, in any case";
        EXPECT_EQ(Find<QLabel>(&dialog, 1780)->text(), "Service");
        list->setCurrentIndex(1);
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_STREQ(g_LanguageName, "English");
    // The number comes from the chosen file's name, 1_mor.lan.
    EXPECT_EQ(g_LanguageNumber, 1);
}

TEST_F(LanguageTest, NormalModeDefaultStoresItsNameAndNumberOne) {
    WriteLanguageFile("49_mor.lan", "german");
    // A number is set but the name is left empty, so the dialog fills in the built-in name and
    // selects it.
    g_LanguageNumber = 49;
    CSelectLanguageDlg dialog(nullptr);
    RunModal(dialog, [&] {
        EXPECT_STREQ(g_LanguageName, "default (english)") << "an empty setting becomes the built-in language";
        auto* list = Find<QComboBox>(&dialog, 1138);
        EXPECT_EQ(list->currentIndex(), 1);
        EXPECT_EQ(Find<QLabel>(&dialog, 1778)->text(), "&Choose systemlanguage");
        // Focus is put on a button first, so the Alt+C key press has to move it to the list.
        QApplication::setActiveWindow(&dialog);
        dialog.findChild<QPushButton*>()->setFocus();
        QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(list->hasFocus()) << "the '&' of the prompt is the list's mnemonic, not shown";
        ClickOk(&dialog);
    });
    EXPECT_STREQ(g_LanguageName, "default (english)");
    // The built-in entry always stores number 1, even though 49 was set before.
    EXPECT_EQ(g_LanguageNumber, 1);
}

// Every information line shows whole, and the window lies within the screen.
void ExpectInfoFits(CSelectLanguageDlg& dialog) {
    for (const int id : {1779, 1780, 1781, 1782, 1783}) {
        const QLabel* info = Find<QLabel>(&dialog, id);
        // heightForWidth reports the height the wrapped text needs, and that height must not
        // exceed the label's room.
        EXPECT_LE(info->heightForWidth(info->contentsRect().width()), info->contentsRect().height())
            << id << ": " << info->text().toStdString();
    }
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
}

TEST_F(LanguageTest, EverySelectionFitsItsLongCommentWithinTheScreen) {
    QStringList words;
    for (int i = 0; i < 21; ++i) {
        words << "translation";
    }
    const std::string longComment = words.join(' ').toStdString(); // 251 characters, near the most kept
    WriteLanguageFile("1_mor.lan", "English");
    WriteLanguageFile("49_mor.lan", "german", {}, longComment);
    CSelectLanguageDlg dialog(nullptr);
    RunModal(dialog, [&] {
        auto* list = Find<QComboBox>(&dialog, 1138);
        ASSERT_EQ(list->currentText(), "default (english)") << "opens on the entry without a comment";
        // Going long, short and then long again checks that the dialog both shrinks and grows
        // back.
        for (const int entry : {1, 0, 1}) {
            list->setCurrentIndex(entry);
            // Lets the layout settle before anything is measured.
            QApplication::processEvents();
            SCOPED_TRACE(list->currentText().toStdString());
            ExpectInfoFits(dialog);
        }
        EXPECT_EQ(Find<QLabel>(&dialog, 1783)->text().toStdString(), longComment);
        dialog.reject();
    });
}

TEST_F(LanguageTest, ChoosingASystemLanguageStoresItAndLoadsItsTexts) {
    // Entry 732 supplies text 10732.
    WriteLanguageFile("49_mor.lan", "german", "$$${732}Fahrgestell:$$$\n");
    OnNextDialog<CSelectLanguageDlg>([](CSelectLanguageDlg& dialog) {
        Find<QComboBox>(&dialog, 1138)->setCurrentIndex(0);
        ClickOk(&dialog);
    });
    ASSERT_TRUE(ChooseSystemLanguage(nullptr));
    EXPECT_STREQ(g_LanguageName, "german");
    EXPECT_EQ(g_LanguageNumber, 49);
    EXPECT_EQ(g_pTextServer->LoadText(kChassisLabelText), "Fahrgestell:");
    // Choosing a language also writes MOR_COM.CFG.
    EXPECT_TRUE(std::filesystem::exists(Path("MOR_COM.CFG")));
}

TEST_F(LanguageTest, ModifyingWithoutAFileOfTheFamilyEndsTheStart) {
    // Only a KELM file exists, so with editing on and no reference loading the dialog finds no MOR
    // file, shows the message and rejects by itself.
    g_LanguageEditMode = TRUE;
    g_LoadAsReference = FALSE;
    WriteLanguageFile("3_kelm.lan", "Dutch");
    CSelectLanguageDlg dialog(nullptr);
    EXPECT_EQ(RunModal(dialog, [] {}), QDialog::Rejected);
    EXPECT_EQ(m_ui.MessageTexts(),
              std::vector<std::string>{
                  "No language file found in your working directory! \nProgram will now terminate!"});
}

TEST_F(LanguageTest, SaveLanguageWithPortugeseWritesLanguage95) {
    CSaveLanguageDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        auto* list = Find<QComboBox>(&dialog, 1074);
        // The dialog opens with nothing selected.
        EXPECT_EQ(list->currentIndex(), -1);
        list->setCurrentIndex(list->findText("351          portugese"));
        ClickOk(&dialog);
        // OK without a version is refused with a beep, and the dialog stays open.
        EXPECT_TRUE(dialog.isVisible()) << "no version: refused";
        Find<QLineEdit>(&dialog, 1344)->setText("2.1");
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(m_ui.Beeps(), 1);
    // 351 is kept as 95, so the file is named 95_mor.lan.
    EXPECT_EQ(g_LanguageNumber, 95);
    const std::string file = ReadFile("languages/95_mor.lan");
    EXPECT_NE(file.find("Language=portugese\nVersion=2.1\n"), std::string::npos) << file.substr(0, 120);
    // The wait cursor shown while saving has been removed again.
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

// The fixture loads 7_mor.lan and saves it once, so the file is already in the form the save
// writes and an unchanged second save gives identical bytes.
class ModifyLanguageTest : public LanguageTest {
  protected:
    void SetUp() override {
        LanguageTest::SetUp();
        g_LanguageEditMode = TRUE;
        WriteLanguageFile("7_mor.lan", "Testish", "$$${2500}Kilometer$$$\n");
        g_LanguageNumber = 7;
        LanguageInfo info;
        info.languageName = "Testish";
        ASSERT_TRUE(g_pTextServer->SelectLanguage(TRUE, info));
        ASSERT_TRUE(g_pTextServer->SaveLanguageFile());
    }
};

TEST_F(ModifyLanguageTest, BrowsingWithoutEditingLeavesTheFileAsItWas) {
    const std::string before = ReadFile("languages/7_mor.lan");
    CModifyLanguageDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        auto* list = Find<QComboBox>(&dialog, 1138);
        EXPECT_EQ(Find<QPlainTextEdit>(&dialog, 1789)->toPlainText().toStdString(),
                  g_pTextServer->GetBaseText(10000));
        for (int i = 1; i < 6; ++i) {
            list->setCurrentIndex(i);
            // setCurrentIndex alone does not emit activated, so the signal is emitted the way a
            // user's pick would emit it.
            emit list->activated(i);
        }
        QTest::mouseClick(Find<QCheckBox>(&dialog, 1793), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(Find<QCheckBox>(&dialog, 1793)->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(&dialog, 1777)->isChecked());
        // The list now holds the base texts 12500 through 12513, and the translation box shows
        // entry 2500.
        EXPECT_EQ(list->itemText(0).toStdString(), g_pTextServer->GetBaseText(12500));
        EXPECT_EQ(list->itemText(list->count() - 1).toStdString(), g_pTextServer->GetBaseText(12513));
        EXPECT_EQ(Find<QPlainTextEdit>(&dialog, 1790)->toPlainText(), "Kilometer");
        ClickOk(&dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(ReadFile("languages/7_mor.lan"), before);
}

TEST_F(ModifyLanguageTest, ATranslationIsStoredAndAFailedSaveKeepsTheDialogOpen) {
    std::filesystem::remove_all(Path("languages"));
    // A plain file takes the folder's place, so saving the language file fails.
    std::ofstream(Path("languages")) << "a file where the folder should be";
    CModifyLanguageDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        auto* translation = Find<QPlainTextEdit>(&dialog, 1790);
        translation->setPlainText("Erste Zeile\nzweite Zeile");
        translation->insertPlainText(QString(400, 'x'));
        const QString limited = translation->toPlainText();
        // Each line end counts as two characters, as it does in the file, so the text plus its
        // line ends is cut at 292.
        EXPECT_EQ(limited.size() + limited.count('\n'), 292) << "at most what a file entry holds";
        translation->setPlainText("Erste Zeile\nzweite Zeile");
        ClickOk(&dialog);
    });
    // The failed save keeps the dialog open rather than accepting it.
    EXPECT_EQ(result, kStillOpen);
    // The translation is already held in memory, with "\r\n" line ends, even though writing the
    // file failed.
    EXPECT_EQ(g_pTextServer->LoadText(10000), "Erste Zeile\r\nzweite Zeile");
    ASSERT_FALSE(m_ui.MessageTexts().empty());
    EXPECT_EQ(m_ui.MessageTexts().back(),
              "Error while saving language file! \n Please check your definitions!");
}

// Starts the program's language-generation mode as the start-up does.
bool StartLanguageGeneration(bool create, const char* language) {
    // "/LC" selects the language-generation start; the mode dialog then checks 1777 to create or
    // 1778 to modify, and the language dialog follows.
    const std::vector<std::string> args{"/LC"};
    ApplyCommandLine(args);
    OnNextDialog<CSelectModeDlg>([create](CSelectModeDlg& dialog) {
        auto* box = Find<QCheckBox>(&dialog, create ? 1777 : 1778);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        ClickOk(&dialog);
    });
    OnNextDialog<CSelectLanguageDlg>([language](CSelectLanguageDlg& dialog) {
        auto* list = Find<QComboBox>(&dialog, 1138);
        list->setCurrentIndex(list->findText(language));
        ClickOk(&dialog);
    });
    // The two handlers run in the order the start opens the dialogs.
    return RunLanguageGenerationStart();
}

TEST_F(LanguageTest, LanguageGenerationRoundTrip) {
    // Creating from the built-in language turns on both edit mode and reference loading.
    ASSERT_TRUE(StartLanguageGeneration(true, "default (english)"));
    EXPECT_TRUE(g_LanguageEditMode);
    EXPECT_TRUE(g_LoadAsReference);

    CCommentDlg comment(nullptr);
    RunModal(comment, [&] {
        QTest::mouseClick(Find<QLabel>(&comment, 1869), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClicks(Find<QLineEdit>(&comment, kLabelEditorId), "Fahrgestell-Nr.:");
        // The right click commits the typed label text.
        QTest::mouseClick(&comment, Qt::RightButton, {}, QPoint(2, 2));
    });
    CSaveLanguageDlg save(nullptr);
    ASSERT_EQ(RunModal(save,
                       [&] {
                           auto* list = Find<QComboBox>(&save, 1074);
                           // Saving under "049 german" writes 49_mor.lan.
                           list->setCurrentIndex(list->findText("049          german"));
                           Find<QLineEdit>(&save, 1344)->setText("1.0");
                           Find<QLineEdit>(&save, 1785)->setText("Service team");
                           ClickOk(&save);
                       }),
              QDialog::Accepted);

    // The server and the globals are replaced as on a fresh program start, with the base folder
    // pointed back at the test folder.
    delete g_pTextServer;
    ResetGlobals();
    g_BaseDir = m_folder.path().toStdString();
    g_pTextServer = new CTextServer;
    // Modifying "german" has to find the file written above and load its label text.
    ASSERT_TRUE(StartLanguageGeneration(false, "german")) << testing::PrintToString(m_ui.MessageTexts());
    EXPECT_EQ(g_LanguageNumber, 49);
    EXPECT_TRUE(g_pTextServer->HasLanguageFile());
    CCommentDlg again(nullptr);
    RunModal(again, [&] { EXPECT_EQ(Find<QLabel>(&again, 1869)->text(), "Fahrgestell-Nr.:"); });
    EXPECT_EQ(g_pTextServer->LoadText(kChassisLabelText), "Fahrgestell-Nr.:");
}

TEST_F(LanguageTest, CancelInSelectModeEndsTheStart) {
    OnNextDialog<CSelectModeDlg>([](CSelectModeDlg& dialog) { dialog.reject(); });
    // Cancelling the mode dialog ends the start before any language is chosen.
    EXPECT_FALSE(RunLanguageGenerationStart());
}

} // namespace
