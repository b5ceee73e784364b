/*
 * Reads and writes the text entries of a language file. ParseLanguageEntries hops from one "$$$"
 * marker to the next. Each opening marker starts an entry whose slot number begins four bytes in
 * and whose text starts at a fixed offset, running up to the next marker; the scan then resumes
 * behind that closing marker. BuildLanguageFile checks every header field and slot text of
 * kLanguageFileRanges, so that the reader gets back exactly what was written. It converts the
 * whole image to Windows-1252 only at the end.
 */
#include "LanguageFile.h"
#include "LanguageFileInfo.h"

#include "Codepage.h"
#include "Globals.h"
#include "StringTable.h"

#include <cstdio>

namespace {

constexpr std::string_view kMarker = "$$$";
// An entry reaches from its opening marker to its closing one: "$$${" + number + "}" + text.
constexpr std::size_t kMinEntryLength = 8;
constexpr std::size_t kMaxEntryLength = 300;
// The closing marker is searched from behind the opening marker and its "{".
constexpr std::size_t kNumberOffset = 4;
// "$$${", three or four digits and "}" make 8 or 9 bytes before the text.
constexpr std::size_t kTextOffsetThreeDigits = 8;
constexpr std::size_t kTextOffsetFourDigits = 9;
constexpr int kFirstFourDigitSlot = 1000;

std::size_t TextOffset(int slot) {
    return slot < kFirstFourDigitSlot ? kTextOffsetThreeDigits : kTextOffsetFourDigits;
}

// The leading decimal digits at pos; -1 when there are none (saturates far above any slot).
long LeadingNumber(std::string_view s, std::size_t pos) {
    long value = -1;
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
        // Example: "0042}" gives 0, 0, 4, then 42, and stops at "}".
        value = (value < 0 ? 0 : value) * 10 + (s[pos] - '0');
        if (value > kLastFileSlot) {
            value = kLastFileSlot + 1;
        }
    }
    return value;
}

// Reads the entry whose opening marker is at pos and moves pos behind its closing marker; returns
// what is wrong with it, or an empty text.
std::string ParseEntry(std::string_view file, std::size_t& pos, std::vector<LanguageEntry>& entries) {
    // Example: "$$${012}Hello$$$" at pos 0 finds close at 13, so the length is 13, the slot 12,
    // and the text from byte 8 is "Hello".
    std::size_t close = file.find(kMarker, pos + kNumberOffset);
    if (close == std::string_view::npos) {
        return "has no closing \"$$$\"";
    }
    std::size_t length = close - pos;
    if (length < kMinEntryLength || length > kMaxEntryLength) {
        return "is " + std::to_string(length) + " characters long";
    }
    long slot = LeadingNumber(file, pos + kNumberOffset);
    if (slot < kFirstFileSlot || slot > kLastFileSlot) {
        return "has no slot number from 1 to 3999";
    }
    std::size_t textStart = pos + TextOffset(static_cast<int>(slot));
    // A four-digit slot in an entry only 8 bytes long would put the text start at pos + 9, behind
    // the closing marker.
    if (textStart > close) {
        return "ends inside its number";
    }
    entries.push_back({static_cast<int>(slot), Cp1252ToUtf8(file.substr(textStart, close - textStart))});
    // Moving pos past the closing marker keeps it from being taken as the next entry's opening
    // marker.
    pos = close + kMarker.size();
    return {};
}

bool FitsCp1252(const std::string& utf8) {
    return Cp1252ToUtf8(Utf8ToCp1252(utf8)) == utf8;
}

std::string EntryNumber(int slot) {
    char number[8];
    // Numbers below 1000 get leading zeros, e.g. slot 5 as "005", so they are as wide as
    // TextOffset expects.
    std::snprintf(number, sizeof number, "%03d", slot);
    return number;
}

// Why text cannot be the entry of slot; empty when it can.
std::string EntryProblem(int slot, const std::string& text) {
    std::string id = std::to_string(kFirstLanguageId + slot);
    if (!FitsCp1252(text)) {
        return "Text " + id + " holds characters that a language file cannot store.";
    }
    if (text.find(kMarker) != std::string::npos) {
        return "Text " + id + " contains \"$$$\", which a language file cannot store.";
    }
    // A trailing "$" would join the closing marker into "$$$$", and the reader would end the text
    // one byte early.
    if (!text.empty() && text.back() == '$') {
        return "Text " + id + " ends with \"$\", which a language file cannot store.";
    }
    // Measured in Windows-1252 bytes, one per character, as the text is stored on disk.
    if (Utf8ToCp1252(text).size() > static_cast<std::size_t>(MaxEntryTextLength(slot))) {
        return "Text " + id + " is longer than " + std::to_string(MaxEntryTextLength(slot)) +
               " characters, the most a language file entry can hold.";
    }
    return {};
}

std::string HeaderProblem(std::string_view key, const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos) {
        return "The field \"" + std::string(key) + "\" of the language file contains a line break.";
    }
    if (value.find(kMarker) != std::string::npos || !FitsCp1252(value)) {
        return "The field \"" + std::string(key) +
               "\" of the language file holds characters it cannot store.";
    }
    return {};
}

// value as a header line carries it: one the reader would take otherwise goes inside quotation marks.
std::string HeaderValue(const std::string& value) {
    // Example: the value ' x' with a leading blank would lose the blank when trimmed on reading.
    // It is therefore written inside double quotes, which the reader strips to give ' x' again.
    return HeaderValueAsRead(value) == value ? value : "\"" + value + "\"";
}

} // namespace

std::string LanguageFileName(int languageNumber, BYTE family) {
    return "/languages/" + std::to_string(languageNumber) + (family == kFamilyMor ? "_mor.lan" : "_kelm.lan");
}

int MaxEntryTextLength(int slot) {
    return static_cast<int>(kMaxEntryLength - TextOffset(slot));
}

LanguageFileParse ParseLanguageEntries(std::string_view file) {
    LanguageFileParse result;
    // Header fields cannot hold "$$$", so the first marker found belongs to the first entry.
    for (std::size_t pos = file.find(kMarker); pos != std::string_view::npos; pos = file.find(kMarker, pos)) {
        std::size_t start = pos;
        if (std::string problem = ParseEntry(file, pos, result.entries); !problem.empty()) {
            return {false, {}, "entry at byte " + std::to_string(start) + " " + problem};
        }
    }
    result.ok = true;
    return result;
}

LanguageFileImage BuildLanguageFile(const LanguageInfo& info,
                                    const std::function<std::string(int slot)>& textOf) {
    const std::array<std::pair<std::string_view, const std::string*>, 5> header = {{
        {"Language", &info.languageName},
        {"Version", &info.version},
        {"Creator", &info.creator},
        {"Date of last modification", &info.date},
        {"Comment", &info.comment},
    }};
    LanguageFileImage image;
    std::string utf8 = "[FILEINFO]\n";
    for (const auto& [key, value] : header) {
        if (std::string problem = HeaderProblem(key, *value); !problem.empty()) {
            image.error = problem;
            return image;
        }
        utf8 += std::string(key) + "=" + HeaderValue(*value) + "\n";
    }
    utf8 += "\n\n";
    for (const SlotRange& range : kLanguageFileRanges) {
        for (int slot = range.first; slot <= range.last; ++slot) {
            std::string text = textOf(slot);
            if (std::string problem = EntryProblem(slot, text); !problem.empty()) {
                image.error = problem;
                return image;
            }
            utf8 += "$$${" + EntryNumber(slot) + "}" + text + "$$$\n";
        }
    }
    // Converted only now, because every field and text has been checked to survive the round trip.
    image.bytes = Utf8ToCp1252(utf8);
    image.ok = true;
    return image;
}
