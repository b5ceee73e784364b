#pragma once
// The text server: every text the user sees, by text id. Ids 10000..13999 come from the language
// in use (a language file or texts set at run time), then from a base language, then from the
// built-in string table; ids up to 40000 outside that range from the built-in table only; ids above
// 40000 always give the default text.
#include "LanguageFile.h"
#include "WinTypes.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr char kDefaultText[] = "No string for the resource avilable!";

// The configured language name names a language file rather than the built-in texts.
bool NamesLanguageFile();

class CTextServer {
  public:
    CTextServer();
    CTextServer(const CTextServer&) = delete;
    CTextServer& operator=(const CTextServer&) = delete;

    // The text for id; the default text when there is none. Never fails.
    std::string LoadText(UINT id) const;
    // Stores a text of the language in use for id 10000..13999; FALSE for any other id.
    BOOL SetText(int id, const std::string& text);
    // Loads the configured language (normal mode); FALSE leaves the built-in texts.
    BOOL InitLanguage();
    // Language-generation mode: takes the language of info (load TRUE) or the built-in texts.
    BOOL SelectLanguage(BOOL load, const LanguageInfo& info);
    // Reads the file the record names into the language in use, or with g_LoadAsReference into the
    // base language. A bad file leaves none of its texts (and nothing else) in that table.
    BOOL LoadLanguageFile();
    // Writes the language file of g_LanguageNumber and g_DeviceFamily with the texts LoadText gives.
    BOOL SaveLanguageFile();
    // Forgets every text of the language in use.
    void FreeTexts();
    // The base text of id 10000..13999: base language, else built-in, else the default text.
    std::string GetBaseText(UINT id) const;
    // TRUE when the built-in string table has a text for id.
    BOOL HasResourceText(UINT id) const;

    LanguageInfo GetLanguageInfo() const { return m_Info; }
    BOOL SetLanguageInfo(const LanguageInfo& info);
    // TRUE when the record names a language file.
    BOOL HasLanguageFile() const { return !m_Info.fileName.empty(); }

  private:
    using TextTable = std::vector<std::optional<std::string>>;

    static const std::string* Slot(const TextTable& table, UINT id);
    static std::string BuiltInOrDefault(UINT id);

    TextTable m_CurrentTexts;
    TextTable m_ReferenceTexts;
    LanguageInfo m_Info;
};
