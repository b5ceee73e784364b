/*
 * Formats a time in local time as "%y-%m-%d  %H.%M"; a zero length from strftime yields an empty
 * string.
 */
#include "DocumentHeader.h"

#include <array>

std::string FormatHeaderDate(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%y-%m-%d  %H.%M", &local);
    return std::string(text.data(), length);
}
