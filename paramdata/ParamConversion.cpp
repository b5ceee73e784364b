/*
 * Converts controller values between raw integers and physical numbers with the six coefficients
 * of a factor row, and maps the MOR and KELM data types to wire widths for reading and writing
 * them. ReadBackText uses both directions: it formats a raw value's physical value, then checks
 * through FactorPhysicalToRaw that the text converts back to the same raw integer.
 */
#include "ParamConversion.h"

#include <algorithm>

namespace {

// Decimals a value read from the controller may take to pack back.
constexpr int kMostReadBackDecimals = 9;

// Copies the six coefficients a to f, in order, into the form PhysicalToRawExact takes.
RationalConversion Coefficients(const FactorRec& k) {
    return {k.a, k.b, k.c, k.d, k.e, k.f};
}

} // namespace

double FactorRawToPhysical(const FactorRec& k, double raw) {
    double physical = 0;
    RawToPhysical(k.a, k.b, k.c, k.d, k.e, k.f, &physical, raw);
    return physical;
}

std::optional<std::int64_t> FactorPhysicalToRaw(const FactorRec& factors, double physical) {
    return PhysicalToRawExact(Coefficients(factors), physical);
}

std::string ReadBackText(const FactorRec& factors, std::int64_t raw, int decimals) {
    const double physical = FactorRawToPhysical(factors, static_cast<double>(raw));
    const auto packs = [&](const std::string& text) {
        const auto back = FactorPhysicalToRaw(factors, ParseNumber(text));
        return back && *back == raw;
    };
    const std::string shown = FormatFixed(physical, decimals);
    if (packs(shown)) {
        return shown;
    }
    // A negative precision starts the search at one decimal. Example, with a factor giving raw /
    // 100 and decimals 1: raw 1234 shows as "12.3", which packs to 1230, so "12.34" is tried next
    // and returned.
    for (int more = std::max(decimals, 0) + 1; more <= kMostReadBackDecimals; ++more) {
        if (std::string longer = FormatFixed(physical, more); packs(longer)) {
            return longer;
        }
    }
    return shown;
}

WireType MorWireType(BYTE dataType) {
    switch (dataType) {
    case kTypeUnsigned8:
    case kTypeUnsigned8Alt:
        return {1, false};
    case kTypeSigned8:
        return {1, true};
    case kTypeSigned16:
        return {2, true};
    case kTypeUnsigned16:
    case kTypeUnsigned16Alt:
        return {2, false};
    case kTypeSigned32:
        return {4, true};
    case kTypeUnsigned32:
    case kTypeUnsigned32Alt:
        return {4, false};
    default:
        return {};
    }
}

WireType KelmWireType(BYTE dataType) {
    const WireType type = MorWireType(dataType);
    // Widths up to 2 bytes pass unchanged; the 32-bit types get bytes 0, so a KELM image treats
    // them as no number.
    return type.bytes <= 2 ? type : WireType{};
}

bool FitsWireType(std::int64_t raw, WireType type) {
    if (type.bytes <= 0) {
        return false;
    }
    const int bits = 8 * type.bytes;
    // Example: s16 allows -32768 to 32767 and u8 allows 0 to 255; a width of 0 fails at once.
    const std::int64_t low = type.isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
    const std::int64_t high =
        type.isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    return raw >= low && raw <= high;
}

std::int64_t ReadWireNumber(const BYTE* bytes, WireType type, bool bigEndian) {
    std::uint64_t bits = 0;
    for (int i = 0; i < type.bytes; ++i) {
        const int shift = 8 * (bigEndian ? type.bytes - 1 - i : i);
        bits |= static_cast<std::uint64_t>(bytes[i]) << shift;
    }
    const int width = 8 * type.bytes;
    // Sign extension: an s8 byte 0xFF reads as 255 - 256 = -1.
    if (type.isSigned && width > 0 && (bits >> (width - 1)) != 0) {
        return static_cast<std::int64_t>(bits) - (std::int64_t{1} << width);
    }
    return static_cast<std::int64_t>(bits);
}

void WriteWireNumber(BYTE* bytes, std::int64_t raw, WireType type, bool bigEndian) {
    // A negative raw is written as its two's complement: -1 as s16 gives FF FF.
    const auto bits = static_cast<std::uint64_t>(raw);
    for (int i = 0; i < type.bytes; ++i) {
        const int shift = 8 * (bigEndian ? type.bytes - 1 - i : i);
        bytes[i] = static_cast<BYTE>((bits >> shift) & 0xFF);
    }
}
