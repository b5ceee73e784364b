#pragma once
// The text and byte forms of curves and maps: point lists, the curve text of parameter files and
// the values inside MOR parameter blocks.
#include "ParamRecords.h"
#include "ValueRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The braced piece of text from `from` on: position after its '}' and its inner text.
struct BracedPiece {
    std::size_t end;
    std::string_view inner;
};

// Nothing when a brace is missing or the braces stand more than limit apart.
std::optional<BracedPiece> FindPiece(std::string_view text, std::size_t from, std::size_t limit);

// Number of points of a list: its ';' characters.
int CountPoints(std::string_view list);

// The fields of a list the packer takes, at most count: cut at each ';', and a rest without ';'
// of 1 to 19 characters as the last one. Nothing when the list is too long to pack.
std::optional<std::vector<std::string_view>> PackedFields(std::string_view list, int count);

// The points the packer takes of axis 0 (X), 1 (Y) or 2 (Z): n X and n Y points of a curve; of a
// map n X, m Y (the ';' of its Y list) and n x m Z points.
int PackedPointCount(int n, bool isMap, std::string_view yList, int axis);

// "{n}" for a curve, "{n;m}" for a map (m: the points of its Y list).
std::string CurveTextHead(const CurveRec& curve);

struct CurveTextLists {
    std::string x, y, z;
};

// The lists of a curve text "{head}{X}..{Y}..[{Z}]"; text between the braced pieces is skipped.
// Empty when a brace is missing, the head's braces stand 5 or more apart or a list's more than 512.
std::optional<CurveTextLists> ParseCurveText(std::string_view text, bool isMap);

// Appends n, [m], then the raw 16-bit values of the axes, little-endian, from buffer[*pos].
// FALSE when a point is no number read whole or does not fit an unsigned 16-bit number, a list or
// field is too long to pack, or the buffer is too small.
BOOL PackCurveValues(const CurveRec& curve, const FactorRec factors[3], BYTE* buffer, int bufferSize,
                     int* pos);

// Reads the axes of a curve (n X, n Y values) or map (n X, 2 Y, 2n Z values) from data[*pos] and
// writes them into the lists with each axis' decimals (more where a point needs them to pack back
// to the same raw value). FALSE, nothing changed, when the data ends
// before length.
BOOL UnpackCurveValues(CurveRec* curve, const FactorRec factors[3], BOOL shortForm, const BYTE* data,
                       int length, int* pos);
