#pragma once
// Plain data of the language dialogs: the [FILEINFO] block of language files, language numbers,
// the fixed language list of "Save language" and the text categories of "Modify language".
#include "LanguageFile.h"
#include "WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kDefaultLanguageName = "default (english)";

// The language files in `folder` in name order, each with its name as found. With `family` set,
// only the files that this family loads and saves under their own name ("3_mor.lan" for MOR 3).
std::vector<LanguageInfo> ScanLanguageFiles(const std::string& folder, std::optional<BYTE> family);

// The leading decimal number of a text, kept in one byte ("351..." gives 95); 0 when none.
BYTE LeadingLanguageNumber(std::string_view text);

// The languages of "Save language": the number, blanks, the name.
inline constexpr const char* kSaveLanguageItems[] = {
    "001          United states english ",
    "031          dutch",
    "032          belgian",
    "033          french",
    "034          spanish",
    "039          italian",
    "046          swedish",
    "047          norwegian",
    "048          polish",
    "049          german",
    "061          english",
    "351          portugese",
};

struct SaveLanguageChoice {
    BYTE number;
    std::string name;
};
// "049          german" gives 49 and "german".
SaveLanguageChoice ParseSaveLanguageItem(std::string_view item);

struct TextRange {
    UINT first;
    UINT last;
};

struct TextCategory {
    int boxId;
    const char* name;
    std::vector<TextRange> ranges;
};

// The categories of "Modify language", in the order of their boxes.
const std::vector<TextCategory>& TextCategories();

// Base text of an id that is left out of the lists.
inline constexpr const char* kReservedText = "Reserved";
