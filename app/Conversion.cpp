/*
 * Converts between raw integers and physical values with rational functions evaluated in long
 * double. It formats doubles as fixed-point text by rounding a decimal digit string, parses
 * numbers, and picks fields from ';'-terminated lists. FormatRawValue chains ReadRawInteger,
 * RawToPhysical and FormatFixed. RoundToShownDecimals chains FormatFixed and ParseNumber, so a
 * value equals what its text shows.
 */
#include "Conversion.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Digits _fcvt-style conversion works from before it rounds to the wanted decimals.
constexpr int kSignificantDigits = 17;

// size is the byte count of the raw integer; isSigned asks for sign extension.
struct RawType {
    int size;
    bool isSigned;
};

// Indexed by data type; type 0 stands for every type without a reading.
constexpr std::array<RawType, 7> kRawTypes = {{
    {0, false},
    {1, false},
    {1, true},
    {2, true},
    {2, false},
    {4, true},
    {4, false},
}};

// NaN gives 0; halves round away from zero (2.5 gives 3, -2.5 gives -3), and results beyond 32
// bits clamp to INT32_MIN or INT32_MAX.
int RoundToInt32(long double q) {
    if (std::isnan(q)) {
        return 0;
    }
    long double rounded = q >= 0 ? std::trunc(q + 0.5L) : std::trunc(q - 0.5L);
    if (rounded >= static_cast<long double>(INT32_MAX)) {
        return INT32_MAX;
    }
    if (rounded <= static_cast<long double>(INT32_MIN)) {
        return INT32_MIN;
    }
    return static_cast<int>(rounded);
}

// Clamps long double results beyond the double range to plus or minus DBL_MAX instead of
// converting them directly.
double SaturateToDouble(long double value) {
    if (value > static_cast<long double>(DBL_MAX)) {
        return DBL_MAX;
    }
    if (value < -static_cast<long double>(DBL_MAX)) {
        return -DBL_MAX;
    }
    return static_cast<double>(value);
}

// A null pointer or an unknown type gives 0.
std::int64_t ReadRawInteger(BYTE dataType, const BYTE* raw) {
    if (raw == nullptr || dataType >= kRawTypes.size()) {
        return 0;
    }
    const RawType& type = kRawTypes[dataType];
    std::uint32_t bits = 0;
    for (int i = 0; i < type.size; ++i) {
        bits |= static_cast<std::uint32_t>(raw[i]) << (8 * i);
    }
    if (!type.isSigned || type.size == 0) {
        return bits;
    }
    const int unusedBits = 32 - 8 * type.size;
    // Sign extension by shifting the value to the top of 32 bits and back. Example: type 3 with
    // bytes 0xFE 0xFF: bits 0xFFFE, shifted left 16 gives 0xFFFE0000, which read as int32 and
    // shifted right 16 is -2.
    return static_cast<std::int32_t>(bits << unusedBits) >> unusedBits;
}

// Rounds a digit string half up to keep digits; point is the number of digits before the decimal
// point and grows when the carry runs through all digits.
void RoundDigits(std::string& digits, long long keep, long long& point) {
    // keep below 0 means even the first digit lies beyond the rounding place, so nothing survives.
    // Example: digits "99951", keep 3, point 1: digit '5' rounds up, "999" carries to "000", a '1'
    // is inserted and point becomes 2.
    if (keep < 0) {
        digits.clear();
        return;
    }
    if (keep >= static_cast<long long>(digits.size())) {
        return;
    }
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up) {
        return;
    }
    long long i = keep - 1;
    while (i >= 0 && digits[i] == '9') {
        digits[i--] = '0';
    }
    if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++point;
    } else {
        ++digits[i];
    }
}

// Positions outside the digit string read as '0', which supplies leading zeros after the point and
// trailing zeros of the fraction.
char DigitAt(const std::string& digits, long long position) {
    return position >= 0 && position < static_cast<long long>(digits.size()) ? digits[position] : '0';
}

// The rational function of physical; physical itself where the denominator is zero.
long double Rational(float a, float b, float c, float d, float e, float f, double physical) {
    const long double p = physical;
    const long double numerator = (a * p + b) * p + c;
    const long double denominator = (d * p + e) * p + f;
    // The float coefficients are widened to long double before they multiply p.
    return denominator != 0 ? numerator / denominator : p;
}

} // namespace

BOOL PhysicalToRaw(float a, float b, float c, float d, float e, float f, int* raw, double physical) {
    *raw = RoundToInt32(Rational(a, b, c, d, e, f, physical));
    return TRUE;
}

std::optional<std::int64_t> PhysicalToRawExact(const RationalConversion& k, double physical) {
    const long double q = Rational(k.a, k.b, k.c, k.d, k.e, k.f, physical);
    const long double rounded = q >= 0 ? std::trunc(q + 0.5L) : std::trunc(q - 0.5L);
    // 2^63 is exactly representable; every long double below it converts without overflow.
    constexpr long double kLimit = 9223372036854775808.0L;
    // NaN fails both comparisons, so it also gives nothing.
    if (!(rounded < kLimit && rounded >= -kLimit)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

double RoundToShownDecimals(double value, int decimals) {
    return ParseNumber(FormatFixed(value, decimals));
}

// Skips leading whitespace and takes one optional sign itself, because from_chars accepts neither
// a '+' nor whitespace.
double ParseNumber(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) {
        return 0;
    }
    text.remove_prefix(start);
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    // from_chars takes a minus sign of its own, which atof does not after a sign.
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A second minus after a sign, as in "+-5" or "--5", gives 0.
    if (result.ec != std::errc{} || text.starts_with('-')) {
        return 0;
    }
    return negative ? -value : value;
}

BOOL RawToPhysical(float a, float b, float c, float d, float e, float f, double* physical, double raw) {
    *physical = raw;
    // Solving raw = (b*p + c) / (e*p + f) for p gives p = (c - f*raw) / (e*raw - b). Example: b =
    // 10, c = 0, e = 0, f = 1 and raw 250 give (0 - 250) / (0 - 10) = 25.
    if (a == 0 && d == 0) {
        const long double r = raw;
        const long double divisor = e * r - b;
        if (divisor != 0) {
            *physical = SaturateToDouble((c - f * r) / divisor);
        }
    }
    return TRUE;
}

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    decimals = std::max(decimals, 0);

    // "d.dddddddddddddddde+XX"
    char scientific[32];
    // Precision 16 in scientific form gives 17 significant digits, as the layout above shows.
    auto end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                             std::chars_format::scientific, kSignificantDigits - 1)
                   .ptr;
    // The digit string drops the decimal point: the first digit, then the 16 digits after the '.'.
    std::string digits(1, scientific[0]);
    digits.append(scientific + 2, scientific + 1 + kSignificantDigits);
    const char* exponentText = scientific + 2 + kSignificantDigits;
    // from_chars does not accept a '+' sign, so it is skipped.
    if (*exponentText == '+') {
        ++exponentText;
    }
    int exponent = 0;
    std::from_chars(exponentText, end, exponent);

    // point counts the digits before the decimal point. Example: 0.006 with 2 decimals has
    // exponent -3, so point is -2 and keep is 0. The '6' rounds up to "1" with point -1, and the
    // output is "0.01".
    long long point = exponent + 1;
    RoundDigits(digits, point + decimals, point);

    // The sign comes from the value, not the rounded digits, so -0.001 with 2 decimals shows
    // "-0.00".
    std::string text = value < 0 ? "-" : "";
    if (point <= 0) {
        text += '0';
    }
    for (long long i = 0; i < point; ++i) {
        text += DigitAt(digits, i);
    }
    if (decimals > 0) {
        text += '.';
        for (long long i = point; i < point + decimals; ++i) {
            text += DigitAt(digits, i);
        }
    }
    return text;
}

// Walks the list once, counting ';' and collecting only the characters of field index. The field
// returns early at its '.' for decimals 0 or after decimals fraction digits, else at its ';'. An
// empty field at the index gives nothing. Example: "1.25;3.5;" with index 1 and decimals 1 returns
// "3.5" at the '5'.
std::optional<std::string> GetListItem(std::string_view list, int index, BYTE decimals, int dstSize) {
    std::string field;
    int separators = 0;
    bool pointSeen = false;
    int fractionDigits = 0;
    for (char ch : list) {
        if (ch == ';') {
            if (separators == index && !field.empty()) {
                return field;
            }
            if (++separators > index) {
                return std::nullopt;
            }
            continue;
        }
        if (separators != index) {
            continue;
        }
        if (ch == '.' && decimals == 0) {
            return field;
        }
        field += ch;
        // The length check allows dstSize - 1 characters, leaving room for a terminator in a
        // caller's buffer.
        if (static_cast<long long>(field.size()) > dstSize - 1LL) {
            return std::nullopt;
        }
        if (ch == '.') {
            pointSeen = true;
        } else if (pointSeen && ++fractionDigits == decimals) {
            return field;
        }
    }
    return std::nullopt;
}

BOOL FormatRawValue(BYTE dataType, const BYTE* raw, std::string* text, RationalConversion factors,
                    int decimals, double* value) {
    double physical = 0;
    // The raw integer is widened to double; every 32-bit value fits exactly.
    RawToPhysical(factors.a, factors.b, factors.c, factors.d, factors.e, factors.f, &physical,
                  static_cast<double>(ReadRawInteger(dataType, raw)));
    *text = FormatFixed(physical, decimals);
    *value = physical;
    return TRUE;
}
