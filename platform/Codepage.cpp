/*
 * Converts text between Windows-1252 bytes and UTF-8 using one table for bytes 0x80..0x9F; the
 * other bytes equal their code points. Cp1252ToUtf8 maps each byte to a code point and encodes it.
 * Utf8ToCp1252 decodes each sequence leniently and maps it back, so malformed UTF-8 is read as
 * Windows-1252 rather than rejected.
 */
#include "Codepage.h"

#include <array>
#include <cstdint>

namespace {

// Code points of bytes 0x80..0x9F; 0 where Windows-1252 leaves the byte undefined.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Undefined bytes in 0x80..0x9F map to the C1 code point of the same value, so every byte converts
// and round-trips.
char32_t ByteToCodePoint(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) {
        char32_t cp = kHighControls[b - 0x80];
        return cp ? cp : b;
    }
    return b;
}

// At most three bytes are needed because ByteToCodePoint never yields more than U+2122. Example:
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The zero entries in the table are never matched, because cp 0 returns at the first test. Code
// points 0x80..0x9F that are not in the table map back to their own byte, mirroring
// ByteToCodePoint. Anything else, such as a four-byte character, becomes '?'.
char CodePointToByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<char>(cp);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) {
            return static_cast<char>(0x80 + i);
        }
    }
    if (cp >= 0x80 && cp < 0xA0) {
        return static_cast<char>(cp);
    }
    return '?';
}

// Decodes one UTF-8 sequence at s[i]; an invalid byte is taken as Windows-1252.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte sets how many continuation bytes follow: C0..DF gives 1, E0..EF gives 2, F0
    // and above gives 3. ASCII and stray continuation bytes give 0 and are decoded on their own.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // A sequence that would run past the end is not decoded; only its lead byte is taken, as
    // Windows-1252.
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return ByteToCodePoint(b);
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For C3 A9, cp is 0x03, then
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the bad byte is tried next as the start of its
            // own sequence.
            ++i;
            return ByteToCodePoint(b);
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

} // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // NextCodePoint advances i by the number of bytes it consumed, always at least one.
    for (std::size_t i = 0; i < utf8.size();) {
        out += CodePointToByte(NextCodePoint(utf8, i));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (unsigned char b : cp1252) {
        AppendUtf8(out, ByteToCodePoint(b));
    }
    return out;
}
