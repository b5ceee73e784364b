/*
 * Reads the version text, a numeric version and the hardware description out of raw controller
 * answers, with each read clamped to the first kControllerAnswerBuffer bytes. TextBetween is the
 * shared step: it copies a byte range and stops early at the first zero byte.
 */
#include "ControllerAnswers.h"

#include <algorithm>

namespace {

constexpr std::size_t kVersionTextStart = 4;
constexpr std::size_t kKelmVersionNumberStart = 3;
constexpr std::size_t kHardwareStart = 3;
constexpr std::size_t kHardwareSize = 11;
constexpr BYTE kNoHardwareDescription = 0xFF;
constexpr BYTE kHardwareNotShown = 0x01;
const char* const kBootBlockMark = "MOR_BOOTBLOCK";

// Bytes [begin, end) of the answer as a zero-terminated text.
std::string TextBetween(std::span<const BYTE> answer, std::size_t begin, std::size_t end) {
    // Guards answers shorter than the start: a 5-byte answer gives VersionTextOf end 4, equal to
    // begin 4, so the text is empty rather than a reversed range.
    if (end <= begin) {
        return {};
    }
    const auto first = answer.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = std::find(first, answer.begin() + static_cast<std::ptrdiff_t>(end), BYTE{0});
    return std::string(first, last);
}

} // namespace

std::string VersionTextOf(std::span<const BYTE> answer) {
    const std::size_t length = std::min(answer.size(), kControllerAnswerBuffer);
    // The last byte is the checksum; an answer cut at the buffer keeps its last byte as the end.
    return length == 0 ? std::string() : TextBetween(answer, kVersionTextStart, length - 1);
}

WORD KelmVersionNumber(const std::string& versionText) {
    std::size_t at = kKelmVersionNumberStart;
    // Example: for "AB  042x" the scan starts at index 3, skips the blank, reads "042" and returns
    // 42. Because each step is cast to 16 bits, "70000" wraps to 4464.
    while (at < versionText.size() && versionText[at] == ' ') {
        ++at;
    }
    WORD number = 0;
    for (; at < versionText.size() && versionText[at] >= '0' && versionText[at] <= '9'; ++at) {
        number = static_cast<WORD>(number * 10 + (versionText[at] - '0'));
    }
    return number;
}

BOOL IsBootBlockVersion(const std::string& versionText) {
    return versionText.find(kBootBlockMark) != std::string::npos ? TRUE : FALSE;
}

std::optional<std::string> HardwareDescriptionOf(std::span<const BYTE> answer) {
    const std::size_t length = std::min(answer.size(), kControllerAnswerBuffer);
    // An answer of 3 bytes or fewer has no byte 3; it reads as 0, matches neither marker, and
    // TextBetween then returns an empty text because end does not exceed 3.
    const BYTE first = length > kHardwareStart ? answer[kHardwareStart] : BYTE{0};
    if (first == kNoHardwareDescription || first == kHardwareNotShown) {
        return std::nullopt;
    }
    // The end is capped at byte 14 or the clamped length, whichever is smaller: a 10-byte answer
    // gives bytes 3 to 9.
    return TextBetween(answer, kHardwareStart, std::min(length, kHardwareStart + kHardwareSize));
}
