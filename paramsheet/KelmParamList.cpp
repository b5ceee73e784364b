/*
 * Lists the KELM parameters in key order, for a list view and for a printed text. Both builders
 * walk keys 1 to the count for the controller version and put a group heading before the keys
 * named in kGroupHeadings. For each key they fetch the value, unit and range from the parameter
 * database, and a failed fetch ends the walk. The file also formats checksums in hexadecimal,
 * finds a key by its shown name and picks the edit dialog a key needs.
 */
#include "KelmParamList.h"

#include "Globals.h"
#include "ParamDatabase.h"
#include "PrintOutput.h"
#include "TextServer.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr UINT kSumText = 13029;              // "Checksum including angle initialisation values:"
constexpr UINT kSumWithoutAnglesText = 13030; // "Checksum exclding angle initialisation values:"
constexpr int kHeaderEmptyLines = 1;

struct GroupHeading {
    int beforeKey;
    UINT textId;
};
// Each heading comes before the key it names. KelmGroupHeading returns 0 for other keys, which
// both builders read as no heading.
constexpr GroupHeading kGroupHeadings[] = {
    {1, 13300},  {3, 13301},  {14, 13302}, {21, 13303}, {26, 13304}, {30, 13305}, {33, 13306}, {35, 13307},
    {39, 13308}, {41, 13309}, {42, 13310}, {61, 13311}, {64, 13312}, {65, 13313}, {67, 13314}, {74, 13315},
    {81, 13316}, {83, 13317}, {85, 13318}, {87, 13319}, {88, 13320}, {89, 13321}, {90, 13322}, {92, 13323},
};

constexpr int kBitsKey = 42;
// Keys listed here open the choice dialog; they match the keys of the choice table in
// KelmEditChecks one for one.
constexpr std::array kChoiceKeys = {20, 24, 29, 38, 40, 41, 43, 68, 70, 79,
                                    80, 85, 86, 87, 89, 90, 91, 92, 93, 94};

std::string Text(UINT id) {
    return g_pTextServer->LoadText(id);
}

std::string NameOf(int key) {
    return Text(kKelmNameBase + static_cast<UINT>(key));
}

} // namespace

int KelmListCount(WORD version) {
    return KelmParametersRead(version);
}

UINT KelmGroupHeading(int key) {
    const auto* heading = std::find_if(std::begin(kGroupHeadings), std::end(kGroupHeadings),
                                       [key](const GroupHeading& h) { return h.beforeKey == key; });
    return heading != std::end(kGroupHeadings) ? heading->textId : 0;
}

// A heading adds an empty row, then a row with key 0 and the heading text. complete is set only
// after every key has been read; a failed read returns the rows gathered so far without it.
KelmListRows BuildKelmListRows(WORD version) {
    KelmListRows result;
    const int count = KelmListCount(version);
    for (int key = 1; key <= count; ++key) {
        if (const UINT heading = KelmGroupHeading(key)) {
            result.rows.push_back({});
            result.rows.push_back({0, Text(heading), {}, {}, {}});
        }
        KelmListRow row{key, NameOf(key), {}, {}, {}};
        if (!g_ParamDatabase.GetDisplayInfo(key, true, &row.value, &row.unit, &row.range)) {
            return result;
        }
        result.rows.push_back(std::move(row));
    }
    result.complete = TRUE;
    return result;
}

// Lowercase hexadecimal without leading zeros, so 4660 gives "1234"; a WORD needs at most four
// digits, which fits the buffer of eight.
std::string FormatChecksum(WORD sum) {
    char text[8] = {};
    const auto end = std::to_chars(std::begin(text), std::end(text), sum, 16).ptr;
    return std::string(text, end);
}

// Only keys up to KelmParametersWritten are searched, and the first key with that name wins; 0
// means no key has it.
int KelmKeyOfName(const std::string& name, WORD version) {
    const int count = KelmParametersWritten(version);
    for (int key = 1; key <= count; ++key) {
        if (NameOf(key) == name) {
            return key;
        }
    }
    return 0;
}

// Key 42 is checked first; any key in neither set is edited as a number.
KelmEditKind KelmEditKindOf(int key) {
    if (key == kBitsKey) {
        return KelmEditKind::Bits;
    }
    return std::find(kChoiceKeys.begin(), kChoiceKeys.end(), key) != kChoiceKeys.end() ? KelmEditKind::Choice
                                                                                       : KelmEditKind::Value;
}

// Unlike BuildKelmListRows, any failed read discards the whole text and returns nothing. Each
// parameter line is name, value and unit, each followed by a space, then the line end.
std::optional<std::string> BuildKelmPrintout(const DocumentHeader& header, WORD version) {
    std::string text = BuildPrintHeader(header, kHeaderEmptyLines);
    text += Text(kSumText) + " " + FormatChecksum(g_ParamDatabase.GetImageSum()) + kLineEnd;
    text += Text(kSumWithoutAnglesText) + " " + FormatChecksum(g_ParamDatabase.GetImageSumWithoutAngles()) +
            kLineEnd + kLineEnd;
    const int count = KelmListCount(version);
    for (int key = 1; key <= count; ++key) {
        if (const UINT heading = KelmGroupHeading(key)) {
            text += kLineEnd + Text(heading) + kLineEnd;
        }
        std::string value;
        std::string unit;
        std::string range;
        if (!g_ParamDatabase.GetDisplayInfo(key, true, &value, &unit, &range)) {
            return std::nullopt;
        }
        text += NameOf(key) + " " + value + " " + unit + " " + kLineEnd;
    }
    return text;
}
