/*
 * Lists the language files of a folder with their headers, reads the leading number of a text,
 * splits "Save language" items and holds the fixed "Modify language" category table.
 * ScanLanguageFiles collects the regular files ending in ".lan" and sorts their names. With a
 * family given, it keeps only names that LanguageFileName would build for their own leading
 * number. It then reads each remaining header through ReadLanguageFileInfo and stores the bare
 * file name on the result.
 */
#include "LanguageList.h"

#include "LanguageFileInfo.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

constexpr std::string_view kLanguageExtension = ".lan";
constexpr std::string_view kLanguagesFolder = "/languages/";
constexpr std::size_t kSaveItemNumberWidth = 3;

bool HasLanguageExtension(const std::string& name) {
    // A name no longer than ".lan" is refused, so at least one character must come before the
    // extension.
    if (name.size() <= kLanguageExtension.size()) {
        return false;
    }
    // Only the name's characters are lowered, against an already lower-case constant, so
    // "Dutch.LAN" matches as well.
    return std::ranges::equal(
        std::string_view(name).substr(name.size() - kLanguageExtension.size()), kLanguageExtension,
        [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; });
}

bool IsOwnFamilyFile(const std::string& fileName, BYTE family) {
    const BYTE number = LeadingLanguageNumber(fileName);
    // A name passes only when "/languages/" plus the name equals the path LanguageFileName builds
    // for its number and the family. A leading number of 0 means no digits, so such names never
    // pass.
    return number != 0 && std::string(kLanguagesFolder) + fileName == LanguageFileName(number, family);
}

} // namespace

std::vector<LanguageInfo> ScanLanguageFiles(const std::string& folder, std::optional<BYTE> family) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload does not throw; a folder that cannot be opened yields no entries and
    // an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        // is_regular_file gives false on error, so an entry that cannot be examined is skipped.
        if (entry.is_regular_file(error) && HasLanguageExtension(name)) {
            names.push_back(std::move(name));
        }
    }
    // Sorting happens before the headers are read, so the list order is the byte order of the
    // names: case-sensitive, with upper-case letters before lower-case ones.
    std::ranges::sort(names);
    std::vector<LanguageInfo> list;
    for (const std::string& name : names) {
        if (family && !IsOwnFamilyFile(name, *family)) {
            continue;
        }
        // A file whose header cannot be read or lacks a required key is silently left out. The
        // parsed record's file name is empty and gets the bare name here, not the path.
        if (std::optional<LanguageInfo> info = ReadLanguageFileInfo(folder + "/" + name)) {
            info->fileName = name;
            list.push_back(std::move(*info));
        }
    }
    return list;
}

BYTE LeadingLanguageNumber(std::string_view text) {
    unsigned number = 0;
    for (char c : text) {
        // Reading stops at the first non-digit, so leading blanks or an empty text give 0.
        if (c < '0' || c > '9') {
            break;
        }
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    // The cast keeps the value modulo 256: 351 becomes 351 - 256 = 95. Wrap-around of the unsigned
    // sum keeps the same residue, because 2^32 is a multiple of 256.
    return static_cast<BYTE>(number);
}

SaveLanguageChoice ParseSaveLanguageItem(std::string_view item) {
    // The first three characters are the number; an item of three characters or fewer gives an
    // empty name.
    std::string_view name =
        item.size() > kSaveItemNumberWidth ? item.substr(kSaveItemNumberWidth) : std::string_view{};
    // Only leading blanks are removed, so a trailing blank stays part of the name.
    while (!name.empty() && name.front() == ' ') {
        name.remove_prefix(1);
    }
    return {LeadingLanguageNumber(item), std::string(name)};
}

const std::vector<TextCategory>& TextCategories() {
    // Built on the first call and kept for the program's life. Each entry gives the box id, the
    // name and one or more id ranges. The vector order is the box order, which is not ascending by
    // box id.
    static const std::vector<TextCategory> categories{
        {1777, "Messages", {{10000, 10129}}},
        {1778, "Parameterset MOR", {{11600, 12020}}},
        {1792, "Miscellaneous", {{10250, 10410}, {10600, 10780}}},
        {1793, "Units", {{12500, 12513}}},
        {1779, "Parameterset KELM", {{13050, 13143}}},
        {1780, "Errors KELM", {{13200, 13262}}},
        {1794, "Miscellaneous KELM", {{13300, 13700}}},
    };
    return categories;
}
