#pragma once
// The [FILEINFO] block of a language file, read as an INI section the way the language list shows
// it. Values are taken verbatim (commas included), not through a settings class.
#include "LanguageFile.h"

#include <optional>
#include <string>
#include <string_view>

// The header of a language file's bytes: keys "Language", "Version", "Creator", "Date of last
// modification" (each at most 30, 30, 62 and 30 characters) and "Comment" (at most 253, may be
// missing). Nothing when one of the first four is missing or empty. The file name stays empty.
std::optional<LanguageInfo> ParseLanguageFileInfo(std::string_view file);

// A header line's value as the reader takes it: without blanks at its ends and one pair of quotation
// marks around it.
std::string_view HeaderValueAsRead(std::string_view value);

// The same for the file at path; nothing when it cannot be read.
std::optional<LanguageInfo> ReadLanguageFileInfo(const std::string& path);
