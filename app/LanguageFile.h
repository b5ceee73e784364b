#pragma once
// The language file: a [FILEINFO] header and one "$$${NNN}text$$$" entry per slot, Windows-1252
// with LF line ends. This is the format core; reading and writing the file is the text server's.
#include "WinTypes.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The [FILEINFO] block of a language file plus the file's name (below the working folder).
struct LanguageInfo {
    std::string languageName;
    std::string creator;
    std::string version;
    std::string comment;
    std::string date; // date of last modification
    std::string fileName;
};

// Language texts are slots 0..3999 (id - 10000); files carry slots 1..3999.
inline constexpr int kFirstFileSlot = 1;
inline constexpr int kLastFileSlot = 3999;

struct SlotRange {
    int first;
    int last;
};

// The slot ranges a saved language file holds, in file order.
inline constexpr std::array<SlotRange, 8> kLanguageFileRanges = {{
    {1, 129},     // Messages
    {250, 410},   // Miscellaneous, first part
    {600, 780},   // Miscellaneous, second part (600..633 menu texts)
    {1600, 2020}, // Parameterset MOR
    {2500, 2513}, // Units
    {3050, 3143}, // Parameterset KELM
    {3200, 3262}, // Errors KELM
    {3300, 3700}, // Miscellaneous KELM
}};

// "/languages/<number>_mor.lan" for MOR, "/languages/<number>_kelm.lan" otherwise.
std::string LanguageFileName(int languageNumber, BYTE family);

// Longest text an entry of slot can carry.
int MaxEntryTextLength(int slot);

struct LanguageEntry {
    int slot;
    std::string text; // UTF-8
};

struct LanguageFileParse {
    bool ok = false;
    std::vector<LanguageEntry> entries; // in file order; only when ok
    std::string error;                  // why the file was refused
};

// Reads every entry of a language file (its bytes as on disk). A bad entry refuses the whole file.
LanguageFileParse ParseLanguageEntries(std::string_view file);

struct LanguageFileImage {
    bool ok = false;
    std::string bytes; // the file as on disk; only when ok
    std::string error; // which field or text cannot be written
};

// Builds the file of info's header and the text of every slot of kLanguageFileRanges. Refuses
// anything the reader would refuse or change: a header field with a line break or "$$$", a text
// that is too long, holds "$$$", ends with "$" or has characters Windows-1252 cannot hold.
LanguageFileImage BuildLanguageFile(const LanguageInfo& info,
                                    const std::function<std::string(int slot)>& textOf);
