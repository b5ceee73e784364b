/*
 * Runs the dialogs for handling languages. They choose between creating and modifying a language,
 * pick a language from the scanned language folder plus a built-in entry, name and save a language
 * file, and edit texts one category at a time. The dialogs pass results through globals rather
 * than return values: "Select mode" sets g_LoadAsReference, which "Select language" reads in
 * OnInitDialog, so the two must run in that order, as RunLanguageGenerationStart does. All reading
 * and writing of texts goes through g_pTextServer. The Modify dialog keeps one current text id and
 * writes its translation back before every switch and on OK.
 */
#include "LanguageDialogs.h"

#include "ConfigFile.h"
#include "DialogTexts.h"
#include "DocumentHeader.h"
#include "Globals.h"
#include "LabelEditor.h"
#include "TextServer.h"
#include "UiServices.h"
#include "WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cstring>
#include <ctime>

namespace {

constexpr int kCreateBoxId = 1777;
constexpr int kModifyBoxId = 1778;
constexpr int kLanguageListId = 1138;
constexpr int kPromptId = 1778;
// kInfoIds and kInfoLabels pair up by position, and ShowInfo fills the labels in the same order:
// name, creator, version, date, comment.
constexpr int kInfoIds[] = {1779, 1780, 1781, 1782, 1783};
constexpr const char* kInfoLabels[] = {"Language:", "Creator:", "Version:", "Date:", "Comment:"};
constexpr int kSaveListId = 1074;
constexpr int kCreatorId = 1785;
constexpr int kVersionId = 1344;
constexpr int kDateId = 1360;
constexpr int kCommentId = 1361;
constexpr int kTextListId = 1138;
constexpr int kOriginalId = 1789;
constexpr int kTranslationId = 1790;
constexpr int kHintId = 1791;
constexpr int kListShownChars = 40;
// A text id minus kFirstLanguageText gives the index passed to MaxEntryTextLength; e.g. id 10005
// gives 5.
constexpr int kFirstLanguageText = 10000;
// Ids from kFirstMenuText to kLastMenuText, both included, are the texts for which the Modify
// dialog shows the shortcut hint.
constexpr UINT kFirstMenuText = 10600;
constexpr UINT kLastMenuText = 10633;
constexpr UINT kChooseLanguagePromptText = 10615;
constexpr UINT kConfigSaveErrorText = 10049;

constexpr const char* kBasePrompt = "Please select the base language!";
constexpr const char* kModifyPrompt = "Please select the language, you want to modify!";
constexpr const char* kNoLanguageFile =
    "No language file found in your working directory! \nProgram will now "
    "terminate!";
constexpr const char* kReadError = "Error while reading languagefile! \n Program will now terminate!";
constexpr const char* kSaveError = "Error while saving language file! \n Please check your definitions!";
constexpr const char* kShortcutHint =
    "Please mark the shortcut letter with a '&&' \n(eg: E&&xit for terminating "
    "the main window)";

// Copies a UTF-8 text into a zero-terminated setting, cut at a character
// boundary.
template <std::size_t N> void CopyField(char (&target)[N], const std::string& text) {
    // Takes at most N - 1 bytes to leave room for the terminator, then steps back over UTF-8
    // continuation bytes (10xxxxxx) so no character is cut in half. E.g. with N = 4 and "abé" (a,
    // b, then the two bytes of é), length starts at 3; byte 3 is a continuation byte, so the 2
    // bytes "ab" are kept. A text that fits whole is never shortened, since length < text.size()
    // fails.
    std::size_t length = std::min(text.size(), N - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

// Field lengths of the record that "Save language" writes.
constexpr int kNameChars = 31;
constexpr int kCreatorChars = 63;
constexpr int kVersionChars = 31;
constexpr int kCommentChars = 254;
constexpr int kDateChars = 31;

// Counts QString characters, the same unit QLineEdit::setMaxLength uses, so the edits' limits and
// the cuts in Save agree.
std::string Left(const QString& text, int length) {
    return text.left(length).toStdString();
}

void ShowMessage(const char* text) {
    Ui().MessageBox(text);
}

// Several-line texts keep their stored "\r\n" line ends; the edits show "\n".
QString ToEditLines(const std::string& text) {
    // E.g. "A\r\nB" shows as "A\nB"; StoreTranslation turns an edited text back into "\r\n" line
    // ends.
    return QString::fromStdString(text).replace("\r\n", "\n");
}

} // namespace

// The two boxes act as a pair of radio buttons: each click goes to OnModeBox, which checks the
// clicked box and clears the other. A click on the already checked box unchecks it, and OnModeBox
// checks it again.
CSelectModeDlg::CSelectModeDlg(QWidget* parent)
    : CDialogBase(parent), m_create(NewControl<QCheckBox>(this, kCreateBoxId)),
      m_modify(NewControl<QCheckBox>(this, kModifyBoxId)) {
    setObjectName("CSelectModeDlg");
    setWindowTitle("Select mode");
    m_create->setText("Create new language file");
    m_modify->setText("Modify existing language file");
    connect(m_create, &QCheckBox::clicked, this, [this] { OnModeBox(m_create); });
    connect(m_modify, &QCheckBox::clicked, this, [this] { OnModeBox(m_modify); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_create);
    layout->addWidget(m_modify);
    layout->addLayout(NewButtonRow(this));
}

bool CSelectModeDlg::OnInitDialog() {
    // Create starts checked, so OK without a click means creating.
    OnModeBox(m_create);
    return true;
}

void CSelectModeDlg::OnModeBox(QCheckBox* clicked) {
    m_create->setChecked(clicked == m_create);
    m_modify->setChecked(clicked == m_modify);
}

void CSelectModeDlg::accept() {
    // Read by CSelectLanguageDlg::OnInitDialog, so this must run before that dialog opens.
    g_LoadAsReference = m_create->isChecked() ? TRUE : FALSE;
    QDialog::accept();
}

CSelectLanguageDlg::CSelectLanguageDlg(QWidget* parent)
    : CDialogBase(parent), m_list(NewControl<QComboBox>(this, kLanguageListId)),
      m_prompt(NewControl<QLabel>(this, kPromptId)) {
    setObjectName("CSelectLanguageDlg");
    setWindowTitle("Select language");
    m_prompt->setBuddy(m_list); // the prompt's '&' marks the list's mnemonic, as on a dialog template
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_list);
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < std::size(kInfoIds); ++i) {
        m_info.push_back(NewControl<QLabel>(this, kInfoIds[i]));
        // A long comment or name wraps instead of widening the dialog past the screen.
        m_info.back()->setWordWrap(true);
        form->addRow(kInfoLabels[i], m_info.back());
    }
    layout->addLayout(form);
    layout->addLayout(NewButtonRow(this));
    // A change of the list shows the chosen entry's header fields; OnInitDialog blocks this signal
    // while filling and calls ShowInfo itself.
    connect(m_list, &QComboBox::currentIndexChanged, this, &CSelectLanguageDlg::ShowInfo);
}

bool CSelectLanguageDlg::OnInitDialog() {
    // Editing a language saves it under its family's name: only such files can be
    // chosen there.
    const std::optional<BYTE> family =
        g_LanguageEditMode ? std::optional<BYTE>(g_DeviceFamily) : std::nullopt;
    m_languages = ScanLanguageFiles(g_BaseDir + "/languages", family);
    // The built-in entry has only a name. Its empty fileName is what TakeLanguageForEditing tests
    // to load the built-in texts.
    LanguageInfo builtIn;
    builtIn.languageName = kDefaultLanguageName;
    int selection = -1;
    // There are three cases. Choosing the base of a new language appends and preselects the
    // built-in entry. Modifying needs at least one file and preselects the last scanned one.
    // Choosing the interface language appends the built-in entry and preselects by the stored name
    // below.
    if (g_LoadAsReference) {
        m_languages.push_back(builtIn);
        m_prompt->setText(kBasePrompt);
        selection = static_cast<int>(m_languages.size()) - 1;
    } else if (g_LanguageEditMode) {
        if (m_languages.empty()) {
            // With no file to modify, this returns false before the list is filled.
            ShowMessage(kNoLanguageFile);
            return false;
        }
        m_prompt->setText(kModifyPrompt);
        selection = static_cast<int>(m_languages.size()) - 1;
    } else {
        m_prompt->setText(LoadQText(kChooseLanguagePromptText));
        m_languages.push_back(builtIn);
        // An empty stored name takes the built-in name, so the prefix search below finds the
        // built-in entry.
        if (g_LanguageName[0] == '\0') {
            CopyField(g_LanguageName, kDefaultLanguageName);
        }
    }
    // Keeps addItem from firing currentIndexChanged when the first item becomes current, which
    // would call ShowInfo halfway through filling.
    const QSignalBlocker blocker(m_list);
    for (const LanguageInfo& entry : m_languages) {
        m_list->addItem(QString::fromStdString(entry.languageName));
    }
    if (!g_LoadAsReference && !g_LanguageEditMode) {
        // Matches entries that start with the stored name, so a name cut by CopyField still finds
        // its entry. A result of -1, when none matches, leaves nothing selected and the info
        // empty.
        selection = m_list->findText(QString::fromUtf8(g_LanguageName), Qt::MatchStartsWith);
    }
    m_list->setCurrentIndex(selection);
    ShowInfo(selection);
    return true;
}

void CSelectLanguageDlg::ShowInfo(int index) {
    const LanguageInfo none;
    // An index of -1 shows the fields of an empty LanguageInfo, which clears the labels.
    const LanguageInfo& entry = index >= 0 ? m_languages[static_cast<std::size_t>(index)] : none;
    const std::string* fields[] = {&entry.languageName, &entry.creator, &entry.version, &entry.date,
                                   &entry.comment};
    for (std::size_t i = 0; i < m_info.size(); ++i) {
        m_info[i]->setText(QString::fromStdString(*fields[i]));
    }
    // The wrapped lines of the entry take the room they need, as when the window opens on it; the
    // window stays within its screen. The layout takes the new texts first, else the size is the
    // previous entry's.
    if (isVisible()) {
        layout()->activate();
        adjustSize();
    }
}

void CSelectLanguageDlg::accept() {
    const int index = m_list->currentIndex();
    // With nothing selected, the dialog closes accepted without changing any setting.
    if (index < 0) {
        QDialog::accept();
        return;
    }
    const LanguageInfo& entry = m_languages[static_cast<std::size_t>(index)];
    if (g_LanguageEditMode) {
        // A failed load rejects, so the caller sees a cancel and RunLanguageGenerationStart
        // returns false.
        if (!TakeLanguageForEditing(entry)) {
            ShowMessage(kReadError);
            QDialog::reject();
            return;
        }
    } else {
        TakeLanguageForUse(entry);
    }
    QDialog::accept();
}

bool CSelectLanguageDlg::TakeLanguageForEditing(const LanguageInfo& entry) {
    // The built-in entry is the one without a file name: it gets number 1 and is selected with
    // FALSE and an empty info. A file entry is selected with TRUE and its own info, numbered by
    // LeadingLanguageNumber of its file name.
    if (entry.fileName.empty()) {
        g_LanguageNumber = 1;
        return g_pTextServer->SelectLanguage(FALSE, LanguageInfo{}) != FALSE;
    }
    g_LanguageNumber = LeadingLanguageNumber(entry.fileName);
    return g_pTextServer->SelectLanguage(TRUE, entry) != FALSE;
}

void CSelectLanguageDlg::TakeLanguageForUse(const LanguageInfo& entry) {
    // Only sets the name and number; ChooseSystemLanguage then writes the configuration and
    // restarts the texts.
    CopyField(g_LanguageName, entry.languageName);
    const BYTE number = LeadingLanguageNumber(entry.fileName);
    // A file name that yields number 0 falls back to 1.
    g_LanguageNumber = number != 0 ? number : 1;
}

CSaveLanguageDlg::CSaveLanguageDlg(QWidget* parent)
    : CDialogBase(parent), m_language(NewControl<QComboBox>(this, kSaveListId)),
      m_creator(NewControl<QLineEdit>(this, kCreatorId)), m_version(NewControl<QLineEdit>(this, kVersionId)),
      m_comment(NewControl<QLineEdit>(this, kCommentId)), m_date(NewControl<QLineEdit>(this, kDateId)) {
    setObjectName("CSaveLanguageDlg");
    setWindowTitle("Save language");
    // Save parses the chosen item's text back into its number and name.
    for (const char* item : kSaveLanguageItems) {
        m_language->addItem(item);
    }
    m_creator->setMaxLength(kCreatorChars);
    m_version->setMaxLength(kVersionChars);
    m_comment->setMaxLength(kCommentChars);
    // OnInitDialog sets the date from the clock, and the user can't edit it.
    m_date->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("Language:", m_language);
    form->addRow("Creator:", m_creator);
    form->addRow("Version:", m_version);
    form->addRow("Date:", m_date);
    form->addRow("Comment:", m_comment);
    layout->addLayout(form);
    layout->addLayout(NewButtonRow(this));
}

bool CSaveLanguageDlg::OnInitDialog() {
    // Creator, version and comment start from the loaded language's info, and the date is the
    // current time. The language starts unselected, so the user must choose one.
    const LanguageInfo info = g_pTextServer->GetLanguageInfo();
    m_creator->setText(QString::fromStdString(info.creator));
    m_version->setText(QString::fromStdString(info.version));
    m_comment->setText(QString::fromStdString(info.comment));
    m_date->setText(QString::fromStdString(FormatHeaderDate(std::time(nullptr))));
    m_language->setCurrentIndex(-1);
    return true;
}

void CSaveLanguageDlg::accept() {
    const WaitCursor wait;
    // Beeps and keeps the dialog open until a language is chosen and a version is entered. A
    // failed save also keeps it open after the message.
    if (m_language->currentIndex() < 0 || m_version->text().isEmpty()) {
        Ui().Beep();
        return;
    }
    if (!Save()) {
        ShowMessage(kSaveError);
        return;
    }
    QDialog::accept();
}

bool CSaveLanguageDlg::Save() {
    // g_LanguageNumber takes the chosen number before the file is written. The file name is built
    // from that number and g_DeviceFamily.
    const SaveLanguageChoice choice = ParseSaveLanguageItem(m_language->currentText().toStdString());
    g_LanguageNumber = choice.number;
    LanguageInfo info;
    // Each field is cut to its record size; e.g. a name of 40 characters keeps 31.
    info.languageName = Left(QString::fromStdString(choice.name), kNameChars);
    info.creator = Left(m_creator->text(), kCreatorChars);
    info.version = Left(m_version->text(), kVersionChars);
    info.comment = Left(m_comment->text(), kCommentChars);
    info.date = Left(m_date->text(), kDateChars);
    info.fileName = LanguageFileName(choice.number, g_DeviceFamily);
    // The server receives the new header before SaveLanguageFile runs.
    g_pTextServer->SetLanguageInfo(info);
    return g_pTextServer->SaveLanguageFile() != FALSE;
}

CModifyLanguageDlg::CModifyLanguageDlg(QWidget* parent)
    : CDialogBase(parent), m_list(NewControl<QComboBox>(this, kTextListId)),
      m_original(NewControl<QPlainTextEdit>(this, kOriginalId)),
      m_translation(NewControl<QPlainTextEdit>(this, kTranslationId)),
      m_hint(NewControl<QLabel>(this, kHintId)) {
    setObjectName("CModifyLanguageDlg");
    setWindowTitle("Modify language");
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    // There is one box per entry of TextCategories, and the box index is the category index that
    // OnCategory and FillList take. FillList checks only that box, so the boxes act as radio
    // buttons.
    for (std::size_t i = 0; i < TextCategories().size(); ++i) {
        auto* box = NewControl<QCheckBox>(this, TextCategories()[i].boxId);
        box->setText(TextCategories()[i].name);
        boxes->addWidget(box);
        m_categories.push_back(box);
        connect(box, &QCheckBox::clicked, this, [this, i] { OnCategory(i); });
    }
    layout->addLayout(boxes);
    // The list is as wide as the dialog, not as its longest text: the chosen text shows whole,
    // wrapped, in the read-only box below.
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_list->setMinimumContentsLength(kListShownChars);
    layout->addWidget(m_list);
    m_original->setReadOnly(true);
    layout->addWidget(new QLabel("Orginal text", this));
    layout->addWidget(m_original);
    layout->addWidget(m_translation);
    // The hint text is written with "&&", and the label shows each as a single '&'.
    m_hint->setText(QString(kShortcutHint).replace("&&", "&"));
    layout->addWidget(m_hint);
    layout->addLayout(NewButtonRow(this));
    // The lambda reads m_currentId on every check, so the allowed length follows the current text;
    // e.g. id 10005 asks for the length of entry 5.
    LimitStoredLength(m_translation, [this] {
        return MaxEntryTextLength(static_cast<int>(m_currentId) - kFirstLanguageText);
    });
    // activated fires only on the user's choice, not on FillList's setCurrentIndex, which is why
    // FillList calls MakeCurrent itself. The previous text is stored before the new one loads;
    // otherwise its edit would be lost.
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        StoreTranslation();
        MakeCurrent(index);
        m_hint->setVisible(m_currentId >= kFirstMenuText && m_currentId <= kLastMenuText);
    });
}

bool CModifyLanguageDlg::OnInitDialog() {
    // Opens on the first category.
    FillList(0);
    return true;
}

void CModifyLanguageDlg::OnCategory(std::size_t category) {
    // Stores the edit of the current text before the list is replaced.
    StoreTranslation();
    FillList(category);
}

// Sets the category's box alone, lists its texts and makes the first one
// current.
void CModifyLanguageDlg::FillList(std::size_t category) {
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        m_categories[i]->setChecked(i == category);
    }
    m_entries.clear();
    m_list->clear();
    for (const TextRange& range : TextCategories()[category].ranges) {
        // Both range bounds are included. Reserved ids are left out of the list and of m_entries
        // alike, so list index i is always m_entries[i].
        for (UINT id = range.first; id <= range.last; ++id) {
            std::string base = g_pTextServer->GetBaseText(id);
            if (base == kReservedText) {
                continue;
            }
            m_list->addItem(QString::fromStdString(base));
            m_entries.push_back({std::move(base), id});
        }
    }
    // An empty category leaves no current text: MakeCurrent(-1) sets id 0, which StoreTranslation
    // skips. The hint stays hidden until a menu text is chosen from the list.
    m_list->setCurrentIndex(m_entries.empty() ? -1 : 0);
    MakeCurrent(m_list->currentIndex());
    m_hint->hide();
}

void CModifyLanguageDlg::MakeCurrent(int index) {
    if (index < 0) {
        m_currentId = 0;
        return;
    }
    const Entry& entry = m_entries[static_cast<std::size_t>(index)];
    m_currentId = entry.id;
    m_original->setPlainText(ToEditLines(entry.baseText));
    // The loaded text is kept so StoreTranslation can tell an unchanged edit from a changed one.
    m_shownTranslation = g_pTextServer->LoadText(entry.id);
    m_translation->setPlainText(ToEditLines(m_shownTranslation));
}

// An unchanged translation is stored exactly as it was loaded.
void CModifyLanguageDlg::StoreTranslation() {
    if (m_currentId == 0) {
        return;
    }
    const QString edited = m_translation->toPlainText();
    // E.g. a loaded "A\r\nB" shows as "A\nB". Left as it is, the loaded bytes are stored; edited
    // to "A\nC", "A\r\nC" is stored. m_shownTranslation then holds what was stored, so a second
    // store compares against it.
    const std::string text = edited == ToEditLines(m_shownTranslation)
                                 ? m_shownTranslation
                                 : QString(edited).replace("\n", "\r\n").toStdString();
    g_pTextServer->SetText(static_cast<int>(m_currentId), text);
    m_shownTranslation = text;
}

void CModifyLanguageDlg::accept() {
    StoreTranslation();
    // With a language file already loaded, this saves in place; otherwise it opens "Save language"
    // to name the file. This dialog then closes accepted whether that dialog saved or was
    // cancelled.
    if (g_pTextServer->HasLanguageFile()) {
        const WaitCursor wait;
        if (!g_pTextServer->SaveLanguageFile()) {
            ShowMessage(kSaveError);
            return;
        }
    } else {
        CSaveLanguageDlg(this).exec();
    }
    QDialog::accept();
}

bool RunLanguageGenerationStart() {
    // Cancelling either dialog returns false. "Select mode" comes first because it sets
    // g_LoadAsReference, which "Select language" reads.
    if (CSelectModeDlg(nullptr).exec() != QDialog::Accepted) {
        return false;
    }
    return CSelectLanguageDlg(nullptr).exec() == QDialog::Accepted;
}

bool ChooseSystemLanguage(QWidget* parent) {
    // In the language-generation mode, nothing opens and the interface language stays as it is.
    if (g_LanguageEditMode || CSelectLanguageDlg(parent).exec() != QDialog::Accepted) {
        return false;
    }
    // A failed write only shows the message; the chosen language still takes effect.
    if (!WriteConfigFile()) {
        Ui().MessageBox(LoadQText(kConfigSaveErrorText).toStdString());
    }
    // Frees the loaded texts; InitLanguage then starts the newly set g_LanguageName and
    // g_LanguageNumber.
    g_pTextServer->FreeTexts();
    g_pTextServer->InitLanguage();
    return true;
}
