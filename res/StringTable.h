#pragma once
// The built-in string table: the program's own texts by id, compiled in from strings.tsv.
#include <span>

struct StringTableEntry {
    unsigned id;
    const char* text; // UTF-8, never empty
};

// Ids 10000 to 13999 are the language texts, one slot each.
inline constexpr unsigned kFirstLanguageId = 10000;
inline constexpr unsigned kLanguageSlots = 4000;

constexpr bool IsLanguageId(long id) {
    return id >= static_cast<long>(kFirstLanguageId) &&
           id < static_cast<long>(kFirstLanguageId + kLanguageSlots);
}

inline constexpr unsigned kTextProgramVersion = 1;
inline constexpr unsigned kTextAboutCaption = 101;
inline constexpr unsigned kTextMainWindowTitle = 10392;
inline constexpr unsigned kTextMessageCaption = 57344;

// The built-in text of id, or nullptr when the table has none.
const char* BuiltInText(unsigned id);

// Every entry of the table, ascending by id.
std::span<const StringTableEntry> StringTableEntries();
