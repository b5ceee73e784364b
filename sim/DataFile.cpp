/*
 * Parses a line-based text of section headers and hex bytes into a ControllerMemory. Each "block
 * N" or "image" line points a section pointer into the result, and every later byte token is
 * appended to that section until the next header. Parsing stops at the first bad line with an
 * error naming its line number. LoadDataFile reads a whole file, passes its text to ParseDataFile
 * and puts the path in front of any error. A missing image becomes a zeroed image of the profile
 * size, while an image that is given must be exactly that size.
 */
#include "DataFile.h"

#include "Profile.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

constexpr int kBlockMax = 0xFFFF;

DataFileResult Failure(int line, const std::string& what) {
    return {false, {}, "line " + std::to_string(line) + ": " + what};
}

// Accepts a token only when the whole of it is a number in the given base from 0 to max: "12x"
// fails because from_chars stops before the x, and an empty token fails with an error code.
bool ParseInt(const std::string& token, int base, int max, int& value) {
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value, base);
    return ec == std::errc() && end == token.data() + token.size() && value >= 0 && value <= max;
}

} // namespace

DataFileResult ParseDataFile(const std::string& text) {
    DataFileResult result{true, {}, {}};
    // Points into result.memory. std::map nodes keep their addresses as more blocks are inserted,
    // so the pointer stays valid across later headers.
    Bytes* section = nullptr;
    bool imageSeen = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Everything from the first '#' on is dropped, so a blank or comment-only line yields no
        // token and is skipped.
        std::istringstream tokens(line.substr(0, line.find('#')));
        std::string token;
        if (!(tokens >> token)) {
            continue;
        }
        if (token == "block") {
            int block = 0;
            std::string extra;
            // The header must carry exactly one decimal number, so "block 1 2" and "block" alone
            // both fail.
            if (!(tokens >> token) || !ParseInt(token, 10, kBlockMax, block) || (tokens >> extra)) {
                return Failure(number, "\"block\" needs one block number from 0 to 65535");
            }
            if (result.memory.blocks.contains(static_cast<std::uint16_t>(block))) {
                return Failure(number, "block " + std::to_string(block) + " appears twice");
            }
            section = &result.memory.blocks[static_cast<std::uint16_t>(block)];
            continue;
        }
        if (token == "image") {
            if (imageSeen) {
                return Failure(number, "the image appears twice");
            }
            imageSeen = true;
            section = &result.memory.kelmImage;
            continue;
        }
        if (section == nullptr) {
            return Failure(number, "bytes before the first \"block\" or \"image\" line");
        }
        do {
            int value = 0;
            // Exactly two hex digits per byte: "A" and "0A0" are refused even though they parse as
            // numbers.
            if (token.size() != 2 || !ParseInt(token, 16, 0xFF, value)) {
                return Failure(number, "\"" + token + "\" is not a hex byte");
            }
            section->push_back(static_cast<std::uint8_t>(value));
        } while (tokens >> token);
    }
    // The size is checked only after every line is read, because the image's bytes may be spread
    // over any number of lines.
    if (imageSeen && result.memory.kelmImage.size() != profile::kKelmImageSize) {
        return {false,
                {},
                "the image holds " + std::to_string(result.memory.kelmImage.size()) + " bytes, " +
                    std::to_string(profile::kKelmImageSize) + " expected"};
    }
    if (!imageSeen) {
        result.memory.kelmImage.assign(profile::kKelmImageSize, 0);
    }
    return result;
}

DataFileResult LoadDataFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {false, {}, "cannot open " + path};
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto result = ParseDataFile(text.str());
    if (!result.ok) {
        result.error = path + ": " + result.error;
    }
    return result;
}

} // namespace sim
