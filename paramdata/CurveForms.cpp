/*
 * Converts curves and maps between text point lists, where each point ends in ';', and the 16-bit
 * word form of parameter blocks. PackCurveValues writes the entry count, plus the Y count for a
 * map, and then each axis through PackedFields and that axis' FactorRec. UnpackCurveValues reads
 * the axes at offsets derived from Val_Entries and rebuilds the lists with ReadAxis.
 * ParseCurveText and CurveTextHead read and build the braced text form, with FindPiece locating
 * each piece.
 */
#include "CurveForms.h"

#include "ParamConversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kHeadLimit = 5;         // the head's '}' must stand closer than this to its '{'
constexpr std::size_t kListLimit = 512;       // longest distance between a list's braces
constexpr std::size_t kLastFieldLimit = 20;   // a last field without ';' must be shorter than this
constexpr int kMapHeaderBytes = 4;
constexpr int kCurveHeaderBytes = 2;
// When packing, PackedPointCount counts m from the Y list, but unpacking always reads two Y rows.
constexpr int kUnpackedMapRows = 2; // a map answer always holds two Y points

// The caller's position moves only after the range and fit checks pass, so a false return leaves
// *pos unchanged.
bool PutWord(BYTE* buffer, int bufferSize, int* pos, std::int64_t value) {
    if (*pos < 0 || *pos + 2 > bufferSize || !FitsWireType(value, kPointWireType)) {
        return false;
    }
    WriteWireNumber(buffer + *pos, value, kPointWireType, false);
    *pos += 2;
    return true;
}

// Writes one word per field that PackedFields returns. A point fails when ReadPointText gives
// nothing or its physical value has no raw form under the factors.
bool PackAxis(std::string_view list, int count, const FactorRec& factors, BYTE* buffer, int bufferSize,
              int* pos) {
    const auto fields = PackedFields(list, count);
    if (!fields) {
        return false;
    }
    for (std::string_view field : *fields) {
        const auto value = ReadPointText(field);
        const auto raw = value ? FactorPhysicalToRaw(factors, *value) : std::nullopt;
        if (!raw || !PutWord(buffer, bufferSize, pos, *raw)) {
            return false;
        }
    }
    return true;
}

// count values from data[offset] as a point list with the axis' decimals, or more where a point
// needs them to pack back to its raw value.
std::string ReadAxis(const BYTE* data, int offset, int count, const FactorRec& factors, int decimals) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::int64_t raw = ReadWireNumber(data + offset + 2 * i, kPointWireType, false);
        list += ReadBackText(factors, raw, decimals) + ";";
    }
    return list;
}

} // namespace

// Example: "1;2;3" with count 3 gives "1", "2", "3", the last taken from the rest after the final
// ';'; with count 2 it gives "1", "2". A rest of 20 characters or more is dropped without an
// error.
std::optional<std::vector<std::string_view>> PackedFields(std::string_view list, int count) {
    if (list.size() > kPackedListLimit) {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    while (static_cast<int>(fields.size()) < count) {
        const std::size_t semicolon = list.find(';');
        if (semicolon == std::string_view::npos) {
            if (!list.empty() && list.size() < kLastFieldLimit) {
                fields.push_back(list);
            }
            break;
        }
        fields.push_back(list.substr(0, semicolon));
        list.remove_prefix(semicolon + 1);
    }
    return fields;
}

// Example: n 4 and the Y list "0;5;9;" give a map 4 X, 3 Y and 12 Z points; a curve gives 4 X, 4 Y
// and 0 for axis 2.
int PackedPointCount(int n, bool isMap, std::string_view yList, int axis) {
    const int m = isMap ? CountPoints(yList) : n;
    return axis == 0 ? n : axis == 1 ? m : isMap ? n * m : 0;
}

// The distance is close minus open: "{12}" at position 0 has distance 3, inner "12" and end 4.
std::optional<BracedPiece> FindPiece(std::string_view text, std::size_t from, std::size_t limit) {
    const std::size_t open = text.find('{', from);
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos || close - open > limit) {
        return std::nullopt;
    }
    return BracedPiece{close + 1, text.substr(open + 1, close - open - 1)};
}

int CountPoints(std::string_view list) {
    return static_cast<int>(std::count(list.begin(), list.end(), ';'));
}

// Example: 4 entries and the Y list "0;5;9;" give "{4;3}"; a curve with 4 entries gives "{4}".
std::string CurveTextHead(const CurveRec& curve) {
    std::string head = "{" + std::to_string(curve.Val_Entries);
    if (curve.Val_Dimensions == 3) {
        head += ";" + std::to_string(CountPoints(curve.Val_Data_Dim2));
    }
    return head + "}";
}

// The head is only located, never read; its '}' may stand at most four characters after its '{',
// as in "{12}" or "{4;3}". Each list is searched from the end of the piece before it.
std::optional<CurveTextLists> ParseCurveText(std::string_view text, bool isMap) {
    const auto head = FindPiece(text, 0, kHeadLimit - 1);
    if (!head) {
        return std::nullopt;
    }
    const auto x = FindPiece(text, head->end, kListLimit);
    const auto y = x ? FindPiece(text, x->end, kListLimit) : std::nullopt;
    if (!y) {
        return std::nullopt;
    }
    CurveTextLists lists{std::string(x->inner), std::string(y->inner), {}};
    if (isMap) {
        const auto z = FindPiece(text, y->end, kListLimit);
        if (!z) {
            return std::nullopt;
        }
        lists.z = z->inner;
    }
    return lists;
}

// Works on a copy of the position and stops at the first failing step. *pos moves only when every
// word fit, though words already written stay in the buffer.
BOOL PackCurveValues(const CurveRec& curve, const FactorRec factors[3], BYTE* buffer, int bufferSize,
                     int* pos) {
    const int n = curve.Val_Entries;
    const bool isMap = curve.Val_Dimensions == 3;
    const std::string_view y = curve.Val_Data_Dim2;
    const auto count = [&](int axis) { return PackedPointCount(n, isMap, y, axis); };
    int at = *pos;
    const bool packed =
        PutWord(buffer, bufferSize, &at, n) && (!isMap || PutWord(buffer, bufferSize, &at, count(1))) &&
        PackAxis(curve.Val_Data_Dim1, count(0), factors[0], buffer, bufferSize, &at) &&
        PackAxis(y, count(1), factors[1], buffer, bufferSize, &at) &&
        (!isMap || PackAxis(curve.Val_Data_Dim3, count(2), factors[2], buffer, bufferSize, &at));
    if (!packed) {
        return FALSE;
    }
    *pos = at;
    return TRUE;
}

// Offsets come from Val_Entries, not from the data. With *pos 0 and n 3, a curve reads X at 2 and
// Y at 8 and ends at 14; in short form Y starts at 6 and the end is 12. A map with n 3 reads X at
// 4, its two Y values at 10 and six Z values at 14, ending at 26.
BOOL UnpackCurveValues(CurveRec* curve, const FactorRec factors[3], BOOL shortForm, const BYTE* data,
                       int length, int* pos) {
    const int n = curve->Val_Entries;
    const bool isMap = curve->Val_Dimensions == 3;
    const int xAt = *pos + (isMap ? kMapHeaderBytes : kCurveHeaderBytes);
    const int yAt = xAt + 2 * n - (shortForm && !isMap ? 2 : 0);
    const int yCount = isMap ? kUnpackedMapRows : n;
    const int zAt = yAt + 2 * yCount;
    const int end = isMap ? zAt + 2 * kUnpackedMapRows * n : zAt;
    // Checked before any list is written, so a block that is too short leaves the curve unchanged.
    if (*pos < 0 || end > length) {
        return FALSE;
    }
    curve->Val_Data_Dim1 = ReadAxis(data, xAt, n, factors[0], curve->Val_PrecX);
    curve->Val_Data_Dim2 = ReadAxis(data, yAt, yCount, factors[1], curve->Val_PrecY);
    if (isMap) {
        curve->Val_Data_Dim3 = ReadAxis(data, zAt, kUnpackedMapRows * n, factors[2], curve->Val_PrecZ);
    }
    *pos = end;
    return TRUE;
}
