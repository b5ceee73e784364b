/*
 * Turns the parameter file's text into bytes and back, and supplies the header, line and message
 * formats and the key arithmetic the database code uses to write and read it. The writer's text is
 * converted to Windows-1252 and closed with a zero byte before optional scrambling, and the
 * decoder reverses this, treating a file as scrambled when the maker's name cannot be found in its
 * raw bytes. The maker's name is written into the header and required by the decoder, so both
 * sides depend on it. Name and error group text ids and the correction of old keys are plain
 * arithmetic on the key and fixed tables.
 */
#include "ParamFile.h"

#include "Codepage.h"
#include "Scrambler.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr char kTab = '\t';
// A refused value longer than this is shown cut.
constexpr std::size_t kShownValueLength = 60;

// Parameter names by text id.
constexpr UINT kMorNameBelow1000 = 11599;
constexpr UINT kMorNameFrom1000 = 11600;
constexpr int kFirstUpperKey = 1000;
constexpr UINT kKelmNameBase = 13050;

// Error types own 50 keys each from 2110 on.
constexpr int kFirstErrorKey = 2110;
constexpr int kErrorKeysPerType = 50;
constexpr UINT kErrorGroupTexts[] = {11707, 11708, 11709, 11710, 11711, 11712, 11713, 11714, 11715, 11716,
                                     11717, 11718, 11719, 11720, 11721, 11722, 11723, 11724, 11725, 11726,
                                     11761, 11763, 11764, 11765, 11766, 11767, 11768, 11769, 11770, 11771};

// Old files: groups of 50 keys from 2460 to 3560 whose members moved.
constexpr int kFirstOldBase = 2460;
constexpr int kLastOldBase = 3560;
constexpr int kOldBaseStep = 50;
struct KeyShift {
    int firstOffset, lastOffset, shift;
};
constexpr KeyShift kKeyShifts[] = {{14, 15, 11}, {16, 22, -2}, {23, 24, 4}, {25, 28, -4}};

} // namespace

std::string FormatParameterFileTime(const std::tm& time) {
    char text[32];
    std::strftime(text, sizeof text, "%y-%m-%d %H.%M", &time);
    return text;
}

std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string FormatParameterFileHeader(const ParameterFileHeader& h) {
    std::string modified;
    // A time of 0 leaves "Modification time= " without a value.
    if (h.lastModifiedTime > 0) {
        const std::time_t time = h.lastModifiedTime;
        std::tm local{};
        localtime_r(&time, &local);
        modified = FormatParameterFileTime(local);
    }
    return std::string("\t\t ") + kParameterFileMaker + " GmbH\r\n\r\n" + "Creation date = " +
           FormatParameterFileTime(h.created) + "\r\n" + "User= " + OneLine(h.user) + "\r\n" +
           "Userclass=Admin\r\n" + "Last modification of parameterset by user= " + OneLine(h.lastModifiedBy) +
           "\r\n" + "Modification time= " + modified + "\r\n" + "Hardware= " + (h.mor ? "MOR" : "KELM") +
           "\r\n" + "\r\n\r\n\r\n";
}

std::string FormatSixDecimals(double value) {
    char text[400];
    // to_chars ignores the locale, and 400 bytes cover the 309 integer digits of the largest
    // double plus sign, point and six decimals.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

std::vector<BYTE> EncodeParameterFile(std::string_view text, bool scramble) {
    const std::string bytes = Utf8ToCp1252(text);
    std::vector<BYTE> image(bytes.begin(), bytes.end());
    // The zero byte is added before scrambling, so it is scrambled too; the decoder cuts the text
    // at it.
    image.push_back(0);
    if (scramble) {
        ScrambleBuffer(image.data(), static_cast<int>(image.size()));
    }
    return image;
}

std::optional<std::string> DecodeParameterFile(std::span<const BYTE> bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (text.find(kParameterFileMaker) == std::string::npos && !text.empty()) {
        // A plain file begins with a tab, so the first byte minus a tab gives the constant it was
        // scrambled with.
        const BYTE constant = static_cast<BYTE>(bytes[0] - kTab);
        UnscrambleBuffer(reinterpret_cast<BYTE*>(text.data()), static_cast<int>(text.size()), constant);
        if (text.find(kParameterFileMaker) == std::string::npos) {
            return std::nullopt;
        }
    }
    // Without a zero byte, find gives npos and the whole text is kept.
    text.resize(std::min(text.size(), text.find('\0')));
    // Checked again after the cut, because the maker's name must lie before the zero byte.
    if (text.find(kParameterFileMaker) == std::string::npos) {
        return std::nullopt;
    }
    return Cp1252ToUtf8(text);
}

std::string ParameterFileRefusalText(const std::string& text, const ParameterFileRefusal& refusal) {
    if (refusal.line <= 0) {
        return text;
    }
    std::string value = OneLine(refusal.value);
    if (value.size() > kShownValueLength) {
        std::size_t cut = kShownValueLength;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut never splits a
        // character.
        while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
            --cut; // not inside a UTF-8 character
        }
        value = value.substr(0, cut) + "...";
    }
    return text + "\r\nLine " + std::to_string(refusal.line) + ": {" + std::to_string(refusal.key) + "}  " + value;
}

int LineNumberAt(std::string_view text, std::size_t pos) {
    text = text.substr(0, std::min(pos, text.size()));
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

UINT ParameterNameTextId(int key, int textOffset, std::size_t position, bool mor) {
    if (!mor) {
        return kKelmNameBase + static_cast<UINT>(position);
    }
    // Key 1500 with text offset 3 gives 11603; key 500 with the same offset gives 11602.
    return (key < kFirstUpperKey ? kMorNameBelow1000 : kMorNameFrom1000) + textOffset;
}

UINT ErrorGroupTextId(int key) {
    const int group = (key - kFirstErrorKey) / kErrorKeysPerType;
    // Needed because integer division rounds toward zero: key 2100 would give group 0. Key 2165
    // gives group 1 and text 11708; from key 3610 on, group 30 lies past the table.
    if (key < kFirstErrorKey || group >= static_cast<int>(std::size(kErrorGroupTexts))) {
        return 0;
    }
    return kErrorGroupTexts[group];
}

int CorrectedOldKey(int key) {
    if (key <= kFirstOldBase) {
        return key;
    }
    // The -1 places an offset of 50 in the lower group: 2511 gives base 2510 and offset 1. Bases
    // stop at 3560, so 3576 gives offset 16 and becomes 3574.
    const int base = std::min(kFirstOldBase + (key - kFirstOldBase - 1) / kOldBaseStep * kOldBaseStep, kLastOldBase);
    const int offset = key - base;
    for (const KeyShift& s : kKeyShifts) {
        if (offset >= s.firstOffset && offset <= s.lastOffset) {
            return key + s.shift;
        }
    }
    return key;
}
