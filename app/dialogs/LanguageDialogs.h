#pragma once
// The language dialogs: "Select mode" and "Select language" at the start of the
// language-generation mode, "Select language" for the user interface's
// language, "Save language" and "Modify language" to write and edit the texts
// of a language.
#include "DialogBase.h"
#include "LanguageList.h"
#include "WinTypes.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Select mode": create a new language (the chosen language becomes the
// reference texts) or modify an existing one.
class CSelectModeDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CSelectModeDlg(QWidget* parent);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    void OnModeBox(QCheckBox* clicked);

    QCheckBox* m_create;
    QCheckBox* m_modify;
};

// "Select language": in the language-generation mode loads the base or the
// language to modify, otherwise chooses the language of the user interface.
class CSelectLanguageDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CSelectLanguageDlg(QWidget* parent);

    const std::vector<LanguageInfo>& Languages() const { return m_languages; }

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    void ShowInfo(int index);
    bool TakeLanguageForEditing(const LanguageInfo& entry);
    void TakeLanguageForUse(const LanguageInfo& entry);

    std::vector<LanguageInfo> m_languages;
    QComboBox* m_list;
    QLabel* m_prompt;
    std::vector<QLabel*> m_info;
};

// "Save language": names the language and writes its file.
class CSaveLanguageDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CSaveLanguageDlg(QWidget* parent);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    bool Save();

    QComboBox* m_language;
    QLineEdit* m_creator;
    QLineEdit* m_version;
    QLineEdit* m_comment;
    QLineEdit* m_date;
};

// "Modify language": edits the texts of one category after another in a list.
class CModifyLanguageDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CModifyLanguageDlg(QWidget* parent);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    struct Entry {
        std::string baseText;
        UINT id;
    };

    void OnCategory(std::size_t category);
    void FillList(std::size_t category);
    void MakeCurrent(int index);
    void StoreTranslation();

    std::vector<QCheckBox*> m_categories;
    std::vector<Entry> m_entries;
    UINT m_currentId = 0;
    std::string m_shownTranslation;
    QComboBox* m_list;
    QPlainTextEdit* m_original;
    QPlainTextEdit* m_translation;
    QLabel* m_hint;
};

// The start of the language-generation mode: "Select mode", then "Select
// language". False when either was cancelled: the program then ends.
bool RunLanguageGenerationStart();

// The main window's "Choose systemlanguage" in normal mode: the dialog, then
// the configuration file and the new texts. True when a language was chosen
// (the menu texts are then re-applied).
bool ChooseSystemLanguage(QWidget* parent);
