/*
 * Reads the [FILEINFO] header of a language file into a LanguageInfo. ParseLanguageFileInfo walks
 * the file line by line and matches the section and the keys without regard to case. It trims each
 * value and strips one pair of quotes, then cuts the value to its byte limit and converts it from
 * Windows-1252 to UTF-8. A missing or empty required field refuses the whole header, as does any
 * read error in ReadLanguageFileInfo. The parse never sets fileName.
 */
#include "LanguageFileInfo.h"

#include "Codepage.h"
#include "FileIo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

constexpr std::string_view kSection = "FILEINFO";
constexpr std::string_view kEntryMarker = "$$$";

struct KeyField {
    std::string_view key;
    std::string LanguageInfo::*field;
    std::size_t maxLength;
    bool required;
};

// The limits count Windows-1252 bytes and are applied before conversion; only Comment may be
// absent or empty.
constexpr std::array<KeyField, 5> kKeys = {{
    {"Language", &LanguageInfo::languageName, 30, true},
    {"Version", &LanguageInfo::version, 30, true},
    {"Creator", &LanguageInfo::creator, 62, true},
    {"Date of last modification", &LanguageInfo::date, 30, true},
    {"Comment", &LanguageInfo::comment, 253, false},
}};

std::string_view Trim(std::string_view s) {
    // Carriage returns are trimmed too, so a file with CRLF line ends reads like one with LF.
    std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A value enclosed in a pair of the same quotation marks loses them.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

std::string_view HeaderValueAsRead(std::string_view value) {
    return Unquote(Trim(value));
}

// The section's "key=value" lines; a key found twice keeps its first value. The block ends at the
// next section or at the first text entry.
std::optional<LanguageInfo> ParseLanguageFileInfo(std::string_view file) {
    std::array<std::optional<std::string_view>, kKeys.size()> values;
    bool inSection = false;
    // The <= also visits a last line without a newline: for "a\nb" the lines are "a" and then "b",
    // after which pos is 4 and the loop ends.
    for (std::size_t pos = 0; pos <= file.size();) {
        std::size_t end = std::min(file.find('\n', pos), file.size());
        std::string_view line = Trim(file.substr(pos, end - pos));
        pos = end + 1;
        if (line.starts_with('[')) {
            // Before the block, a section of another name, or a "[" line without "]", leaves
            // inSection false.
            if (inSection) {
                break;
            }
            std::size_t close = line.find(']');
            inSection =
                close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), kSection);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (line.starts_with(kEntryMarker)) {
            break;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = Trim(line.substr(0, equals));
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            if (!values[i] && EqualNoCase(key, kKeys[i].key)) {
                values[i] = HeaderValueAsRead(line.substr(equals + 1));
            }
        }
    }
    LanguageInfo info;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        std::string_view value = values[i].value_or("");
        if (kKeys[i].required && value.empty()) {
            return std::nullopt;
        }
        // Example: a 70-byte Creator keeps only its first 62 bytes.
        info.*kKeys[i].field = Cp1252ToUtf8(value.substr(0, kKeys[i].maxLength));
    }
    return info;
}

std::optional<LanguageInfo> ReadLanguageFileInfo(const std::string& path) {
    std::vector<BYTE> bytes;
    // Any error, including a path that is no regular file, gives nullopt.
    if (ReadWholeFile(path, bytes)) {
        return std::nullopt;
    }
    return ParseLanguageFileInfo(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
