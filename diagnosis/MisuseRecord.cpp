/*
 * Decodes a misuse answer by reading big-endian fields at fixed offsets after the three-byte
 * header and turning twelfth-hour counts into hours. It also hides records that have no
 * occurrences and formats hours as text cut to two decimals.
 */
#include "MisuseRecord.h"

#include <charconv>

namespace {

constexpr std::size_t kFirstOccurrence = 3;
constexpr std::size_t kLastOccurrence = 6;
constexpr std::size_t kCount = 9;
constexpr std::size_t kConditions = 11;
constexpr std::size_t kLastAngle = 12;
constexpr double kTwelfthsPerHour = 12.0;
constexpr int kPrintedDecimals = 6;
constexpr int kShownDecimals = 2;

// Big-endian: each byte shifts the value left by 8, and bytes past the answer's end read as 0. For
// example, 00 01 02 read from offset 3 give 0x000102, which is 258.
std::uint32_t Number(const std::vector<BYTE>& answer, std::size_t at, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + bytes; ++i) {
        value = value << 8 | (i < answer.size() ? answer[i] : 0);
    }
    return value;
}

float Hours(std::uint32_t twelfths) {
    // The division is done in double and then narrowed to float. For example, 256 twelfths give
    // 21.333.
    return static_cast<float>(twelfths / kTwelfthsPerHour);
}

} // namespace

MisuseRecord DecodeMisuseAnswer(const std::vector<BYTE>& answer, bool withAngle) {
    MisuseRecord record;
    record.firstHours = Hours(Number(answer, kFirstOccurrence, 3));
    record.lastHours = Hours(Number(answer, kLastOccurrence, 3));
    record.count = static_cast<WORD>(Number(answer, kCount, 2));
    record.conditions = static_cast<BYTE>(Number(answer, kConditions, 1));
    if (withAngle) {
        // The byte is read as signed, so 0xF6 gives -10 degrees.
        record.lastBendingAngle = static_cast<signed char>(Number(answer, kLastAngle, 1));
    }
    return record;
}

MisuseRecord ShownMisuse(const MisuseRecord& record) {
    // Only count decides: a count of 0 yields the all-zero default record, even if its other
    // fields are set.
    return record.count == 0 ? MisuseRecord{} : record;
}

std::string MisuseHoursText(float hours) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(hours),
                                      std::chars_format::fixed, kPrintedDecimals);
    std::string printed(text, result.ptr);
    // Six decimals are printed and the last four characters are dropped, so the value is cut
    // rather than rounded: 1.999 prints as "1.999000" and becomes "1.99".
    return printed.substr(0, printed.size() - (kPrintedDecimals - kShownDecimals));
}
