#include "ParamConversion.h"

#include "ParamRecords.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace paramconv {

BOOL PhysicalToRaw(const FactorRec& k, int* raw, double physical) {
    const long double p = physical;
    const long double divisor = (k.d * p + k.e) * p + k.f;
    if (divisor == 0) {
        return FALSE;
    }
    const long double q = ((k.a * p + k.b) * p + k.c) / divisor;
    const long double rounded = q >= 0 ? std::trunc(q + 0.5L) : std::trunc(q - 0.5L);
    if (!std::isfinite(static_cast<double>(rounded)) || rounded > std::numeric_limits<int>::max() ||
        rounded < std::numeric_limits<int>::min()) {
        return FALSE;
    }
    *raw = static_cast<int>(rounded);
    return TRUE;
}

BOOL RawToPhysical(const FactorRec& k, double* physical, double raw) {
    if (k.a != 0 || k.d != 0) {
        *physical = raw;
        return TRUE;
    }
    const double divisor = static_cast<double>(k.e) * raw - k.b;
    if (divisor == 0) {
        return FALSE;
    }
    *physical = (k.c - static_cast<double>(k.f) * raw) / divisor;
    return TRUE;
}

std::string FormatFixed(double value, int decimals) {
    const int places = decimals > 0 ? decimals : 0;
    const long double scaled = std::fabs(static_cast<long double>(value)) * std::pow(10.0L, places);
    char digits[400];
    if (scaled - std::floor(scaled) == 0.5L) {
        // printf rounds an exact half to even; the program rounds it away from zero.
        std::snprintf(digits, sizeof digits, "%.0Lf", std::floor(scaled) + 1);
        std::string text = digits;
        if (places > 0) {
            if (static_cast<int>(text.size()) <= places) {
                text.insert(0, places + 1 - text.size(), '0');
            }
            text.insert(text.size() - places, ".");
        }
        return (value < 0 ? "-" : "") + text;
    }
    std::snprintf(digits, sizeof digits, "%.*f", places, std::fabs(value));
    return (value < 0 ? "-" : "") + std::string(digits);
}

double ParseNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    double value = 0;
    const std::from_chars_result parsed =
        std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (parsed.ec != std::errc() || text.substr(pos).starts_with('-')) {
        return 0;
    }
    return negative ? -value : value;
}

} // namespace paramconv
