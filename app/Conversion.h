#pragma once
// Raw controller values to physical values and back, fixed-point texts, and fields of the
// ';'-terminated point lists of curves and maps. All of it ignores the locale.
#include "WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Coefficients a..f of the rational conversion raw = (a*p^2 + b*p + c) / (d*p^2 + e*p + f).
struct RationalConversion {
    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;
    float e = 0;
    float f = 0;
};

// Default field buffer of the list helpers: 31 characters.
inline constexpr int kListItemSize = 32;

// raw := the conversion of physical, rounded half away from zero and saturated to 32 bits. A zero
// denominator leaves physical unconverted. Always TRUE.
BOOL PhysicalToRaw(float a, float b, float c, float d, float e, float f, int* raw, double physical);
// The same conversion without saturation: nothing when the result is not a number or lies beyond
// 64 bits. Callers that write raw values of a fixed width check the range themselves.
std::optional<std::int64_t> PhysicalToRawExact(const RationalConversion& k, double physical);
// The inverse for first-degree functions (a = d = 0); otherwise, and where the inverse has a zero
// divisor, physical := raw. Always TRUE.
BOOL RawToPhysical(float a, float b, float c, float d, float e, float f, double* physical, double raw);

// value with exactly decimals digits behind the point (none for decimals <= 0), rounded half away
// from zero from its 17 significant digits; "-" for every negative value, even one that rounds to 0.
// Non-finite values give "nan", "inf" or "-inf".
std::string FormatFixed(double value, int decimals);

// value as it reads when shown with decimals digits: FormatFixed read back.
double RoundToShownDecimals(double value, int decimals);

// The leading number of text as the C library's atof reads it in the "C" locale; 0 when there is none.
double ParseNumber(std::string_view text);

// Field index (from 0) of list; decimals 0 cuts the field at its '.', otherwise after decimals
// fraction digits. Nothing when the list ends before the field's ';' or the field is longer than
// dstSize - 1 characters.
std::optional<std::string> GetListItem(std::string_view list, int index, BYTE decimals,
                                       int dstSize = kListItemSize);

// Reads the raw integer of dataType (1 u8, 2 s8, 3 s16, 4 u16, 5 s32, 6 u32, little-endian; any other
// type reads nothing and gives 0), converts it to physical and formats it. Always TRUE.
BOOL FormatRawValue(BYTE dataType, const BYTE* raw, std::string* text, RationalConversion factors,
                    int decimals, double* value);
