/*
 * Reads, parses, builds and writes the scrambled configuration image behind the settings globals.
 * Reading sets g_BaseDir from the working directory and loads the file. The image is unscrambled
 * with a key taken from its first byte, and the tagged records are walked with RecordReader in
 * fixed order. Writing builds the image from the globals in the same order, scrambles it and
 * replaces the file. Parsing starts from SetConfigDefaults. It stops with TRUE at the end of the
 * image or at a missing optional record, and with a message at a missing required one.
 */
#include "ConfigFile.h"
#include "StringTable.h"

#include "Codepage.h"
#include "FileIo.h"
#include "Globals.h"
#include "Scrambler.h"
#include "UiServices.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

// Set to 0 by SetConfigDefaults and overwritten only when a reserved record is read.
BYTE g_ConfigReserved = 0;

namespace {

// First word of every image; ReadConfigFile subtracts it from the first scrambled byte to get the
// unscramble key.
constexpr WORD kHeaderTag = 4;
// The header starts with the tag word (2 bytes) and the write-time dword (4 bytes), so the
// zero-terminated version text begins at byte 6.
constexpr std::size_t kVersionOffset = 6;
constexpr std::size_t kMaxVersionLength = 63;
// Tag word plus size word. The reader checks the tag but uses the layout's size, not the size
// stored in the file.
constexpr std::size_t kRecordHeadSize = 4;

struct RecordLayout {
    WORD tag;
    WORD size;
};

// Record tags run 1 to 8 in the order the image stores them; size counts data bytes only, and text
// records are zero-padded to it.
constexpr RecordLayout kPortRecord{1, 24};
constexpr RecordLayout kReservedRecord{2, 1};
constexpr RecordLayout kUserRecord{3, 32};
constexpr RecordLayout kLanguageNameRecord{4, 31};
constexpr RecordLayout kAddressRecord{5, 1};
constexpr RecordLayout kLanguageNumberRecord{6, 1};
constexpr RecordLayout kFamilyRecord{7, 1};
constexpr RecordLayout kHardwareRecord{8, 1};

constexpr const char* kFormatErrorText = "Error in Format of configfile!";
constexpr const char* kDefaultLanguageName = "default";

// Empty unless SetConfigClock installed one; Now then falls back to std::time.
std::function<std::int64_t()> g_configClock;

// Walks the records behind the header; a record counts only when its tag matches and it lies
// wholly inside the image.
class RecordReader {
  public:
    RecordReader(const BYTE* image, std::size_t length, std::size_t position)
        : m_image(image), m_length(length), m_position(position) {}

    bool AtEnd() const { return m_position >= m_length; }

    const BYTE* Take(RecordLayout layout) {
        // The position never passes m_length, so the subtraction cannot wrap. Example: with 20
        // bytes left, a port record needing 4 + 24 = 28 bytes gives nullptr.
        if (m_length - m_position < kRecordHeadSize + layout.size) {
            return nullptr;
        }
        // Tags are little-endian words.
        WORD tag = static_cast<WORD>(m_image[m_position] | m_image[m_position + 1] << 8);
        if (tag != layout.tag) {
            return nullptr;
        }
        const BYTE* data = m_image + m_position + kRecordHeadSize;
        // The position moves only on success, past the head and the layout's data size.
        m_position += kRecordHeadSize + layout.size;
        return data;
    }

  private:
    const BYTE* m_image;
    std::size_t m_length;
    std::size_t m_position;
};

// Words and dwords are stored little-endian, low byte first.
void AppendWord(std::vector<BYTE>& image, WORD value) {
    image.push_back(static_cast<BYTE>(value));
    image.push_back(static_cast<BYTE>(value >> 8));
}

void AppendDword(std::vector<BYTE>& image, std::uint32_t value) {
    AppendWord(image, static_cast<WORD>(value));
    AppendWord(image, static_cast<WORD>(value >> 16));
}

void AppendRecord(std::vector<BYTE>& image, RecordLayout layout, const void* data) {
    AppendWord(image, layout.tag);
    AppendWord(image, layout.size);
    const BYTE* bytes = static_cast<const BYTE*>(data);
    image.insert(image.end(), bytes, bytes + layout.size);
}

// A text record: the setting in Windows-1252, cut to the record and zero-padded.
void AppendTextRecord(std::vector<BYTE>& image, RecordLayout layout, const char* utf8) {
    std::string text = Utf8ToCp1252(utf8);
    // The text is cut or zero-padded to exactly the record size. A text that fills every byte has
    // no zero inside, which the reader handles with strnlen.
    text.resize(layout.size, '\0');
    AppendRecord(image, layout, text.data());
}

// Takes a text record up to its first zero into a setting, cut to whole characters if it must.
template <std::size_t N> void ReadTextRecord(char (&target)[N], const BYTE* data, RecordLayout layout) {
    const char* chars = reinterpret_cast<const char*>(data);
    // Windows-1252 to UTF-8 can grow the text, so the result may exceed the target.
    const std::string text = Cp1252ToUtf8(std::string_view(chars, strnlen(chars, layout.size)));
    std::size_t length = std::min(text.size(), N - 1);
    // Backs up over UTF-8 continuation bytes so no character is split. Example: N = 32 and a
    // two-byte character at bytes 30 and 31: length starts at 31, text[31] is a continuation byte,
    // so 30 bytes are copied.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    // Zero-filling the whole target guarantees termination after the copied bytes.
    std::memset(target, 0, N);
    std::memcpy(target, text.data(), length);
}

// Returns FALSE so the parser can show the message and return its result in one statement.
BOOL FormatError() {
    Ui().MessageBox(kFormatErrorText, MsgButtons::Ok, MsgIcon::Error);
    return FALSE;
}

void ShowFileError(const std::string& path, std::error_code error) {
    Ui().MessageBox(FileErrorText(path, error), MsgButtons::Ok, MsgIcon::Error);
}

std::string ConfigFilePath() {
    return g_BaseDir + kConfigFileName;
}

std::int64_t Now() {
    return g_configClock ? g_configClock() : static_cast<std::int64_t>(std::time(nullptr));
}

// Resets every setting SetConfigDefaults covers, then writes them; WriteConfigFile shows the
// message on failure.
BOOL WriteDefaults() {
    SetConfigDefaults();
    return WriteConfigFile();
}

} // namespace

void SetConfigClock(std::function<std::int64_t()> clock) {
    g_configClock = std::move(clock);
}

// g_DeviceFamily and g_HardwareChoice are not touched here, so they keep their values from the
// command line or an earlier parse.
void SetConfigDefaults() {
    std::memset(g_PortName, 0, sizeof g_PortName);
    std::strcpy(g_PortName, "Com1");
    g_ConfigReserved = 0;
    g_ControllerAddress = 16;
    g_LanguageNumber = 1;
    std::memset(g_LastModifiedBy, 0, sizeof g_LastModifiedBy);
    std::memset(g_UserId, 0, sizeof g_UserId);
    std::memset(g_LanguageName, 0, sizeof g_LanguageName);
    g_UartBase = 0x3F0;
    g_UartRange = 7;
    g_UartIrq = 3;
}

BOOL ParseConfigFile(const BYTE* image, unsigned length) {
    SetConfigDefaults();
    // At least one byte past the version offset is needed, or there is nothing to search for the
    // version's terminator.
    if (image == nullptr || length <= kVersionOffset) {
        return FormatError();
    }
    // The version text ends at the first zero from byte 6; the records begin right after it.
    const void* terminator = std::memchr(image + kVersionOffset, 0, length - kVersionOffset);
    if (terminator == nullptr) {
        return FormatError();
    }
    RecordReader records(image, length, static_cast<const BYTE*>(terminator) - image + 1);

    // The port record is required; an image holding just the header and a port record is accepted.
    const BYTE* port = records.Take(kPortRecord);
    if (port == nullptr) {
        return FormatError();
    }
    ReadTextRecord(g_PortName, port, kPortRecord);
    if (records.AtEnd()) {
        return TRUE;
    }
    // Once anything follows the port record, the reserved and user records are both required.
    const BYTE* reserved = records.Take(kReservedRecord);
    if (reserved == nullptr) {
        return FormatError();
    }
    g_ConfigReserved = *reserved;
    const BYTE* user = records.Take(kUserRecord);
    if (user == nullptr) {
        return FormatError();
    }
    ReadTextRecord(g_UserId, user, kUserRecord);

    // A missing language-name record sets the name to "default" and ends parsing, so any later
    // records are not read.
    const BYTE* languageName = records.Take(kLanguageNameRecord);
    if (languageName == nullptr) {
        std::strcpy(g_LanguageName, kDefaultLanguageName);
        return TRUE;
    }
    ReadTextRecord(g_LanguageName, languageName, kLanguageNameRecord);
    const BYTE* address = records.Take(kAddressRecord);
    if (address == nullptr) {
        return TRUE;
    }
    g_ControllerAddress = *address;
    const BYTE* languageNumber = records.Take(kLanguageNumberRecord);
    if (languageNumber == nullptr) {
        return TRUE;
    }
    g_LanguageNumber = *languageNumber;
    const BYTE* family = records.Take(kFamilyRecord);
    // Any family byte other than kFamilyKelm selects kFamilyMor. This is reached only when the
    // language-number record was read.
    g_DeviceFamily = family != nullptr && *family == kFamilyKelm ? kFamilyKelm : kFamilyMor;
    if (family == nullptr) {
        return TRUE;
    }
    const BYTE* hardware = records.Take(kHardwareRecord);
    // A missing hardware record selects kFamilyMor.
    g_HardwareChoice = hardware != nullptr ? *hardware : kFamilyMor;
    return TRUE;
}

// Writes all eight records in the order ParseConfigFile reads them; the version text is cut to 63
// bytes and zero-terminated.
std::vector<BYTE> BuildConfigImage(std::uint32_t writeTime) {
    std::vector<BYTE> image;
    AppendWord(image, kHeaderTag);
    AppendDword(image, writeTime);
    std::string version = Utf8ToCp1252(BuiltInText(kTextProgramVersion));
    version.resize(std::min(version.size(), kMaxVersionLength));
    image.insert(image.end(), version.begin(), version.end());
    image.push_back(0);

    AppendTextRecord(image, kPortRecord, g_PortName);
    AppendRecord(image, kReservedRecord, &g_ConfigReserved);
    AppendTextRecord(image, kUserRecord, g_UserId);
    AppendTextRecord(image, kLanguageNameRecord, g_LanguageName);
    AppendRecord(image, kAddressRecord, &g_ControllerAddress);
    AppendRecord(image, kLanguageNumberRecord, &g_LanguageNumber);
    AppendRecord(image, kFamilyRecord, &g_DeviceFamily);
    AppendRecord(image, kHardwareRecord, &g_HardwareChoice);
    return image;
}

BOOL WriteConfigFile() {
    // The clock's seconds are cut to 32 bits to fit the header's dword.
    std::vector<BYTE> image = BuildConfigImage(static_cast<std::uint32_t>(Now()));
    // Scrambled in place; ReplaceFile then writes the whole image as the new file content.
    ScrambleBuffer(image.data(), static_cast<int>(image.size()));
    const std::string path = ConfigFilePath();
    if (auto error = ReplaceFile(path, image)) {
        ShowFileError(path, error);
        return FALSE;
    }
    return TRUE;
}

BOOL ReadConfigFile(bool* madeNew) {
    if (madeNew != nullptr) {
        *madeNew = false;
    }
    std::error_code cwdError;
    std::filesystem::path cwd = std::filesystem::current_path(cwdError);
    if (cwdError) {
        ShowFileError(".", cwdError);
        return FALSE;
    }
    // CCommLog reads g_BaseDir when constructed, so its file paths follow this value only when it
    // is created after this call.
    g_BaseDir = cwd.string();
    const std::string path = ConfigFilePath();
    std::vector<BYTE> image;
    if (auto error = ReadWholeFile(path, image)) {
        // A missing file counts like an empty one; any other read error is shown and fails.
        if (error != std::errc::no_such_file_or_directory) {
            ShowFileError(path, error);
            return FALSE;
        }
    }
    // An empty or missing file is replaced by a file of defaults, and madeNew reports it.
    if (image.empty()) {
        if (madeNew != nullptr) {
            *madeNew = true;
        }
        return WriteDefaults();
    }
    // The image is known to be non-empty here, so image[0] is valid.
    UnscrambleBuffer(image.data(), static_cast<int>(image.size()), static_cast<BYTE>(image[0] - kHeaderTag));
    return ParseConfigFile(image.data(), static_cast<unsigned>(image.size()));
}
