#pragma once
// The value conversions and number texts the parameter data needs. They follow the program's
// conversion helpers exactly (rational conversion with six coefficients, fixed-point text with
// halves rounded away from zero) and are kept in this namespace until the data is wired to them.
#include "WinTypes.h"

#include <string>
#include <string_view>

struct FactorRec;

namespace paramconv {

// raw = (a p^2 + b p + c) / (d p^2 + e p + f), rounded half away from zero into 32 bits.
// FALSE when the divisor is 0 or the result does not fit.
BOOL PhysicalToRaw(const FactorRec& factors, int* raw, double physical);

// The inverse for a = d = 0; the raw value itself for a second-degree function.
// FALSE when the first-degree inverse has no finite result.
BOOL RawToPhysical(const FactorRec& factors, double* physical, double raw);

// value with exactly `decimals` digits behind the point, halves away from zero, "-" kept for
// negative values that round to zero; no point for decimals <= 0.
std::string FormatFixed(double value, int decimals);

// The leading number of a text as the C library's atof reads it, without the locale; 0 when none.
double ParseNumber(std::string_view text);

} // namespace paramconv
