/*
 * Turns kelmsim's arguments into SimOptions and standard-input lines into angle commands.
 * ParseCommandLine walks the arguments once: three flags stand alone, every other option takes the
 * next argument as its value, and the first bad value or unknown option returns a failed
 * CommandLine carrying a message. Repeated options overwrite earlier ones, except --fault, whose
 * values accumulate. ParseAngleCommand splits a line on whitespace and checks the word count and
 * each value's range.
 */
#include "SimCommandLine.h"

#include <charconv>
#include <sstream>

namespace sim {

namespace {

// Upper limits for one-byte and two-byte values.
constexpr int kByteMax = 0xFF;
constexpr int kWordMax = 0xFFFF;

// The whole text must be one number in the base, with no 0x prefix, spaces or plus sign.
// from_chars accepts a leading minus, so callers check for negatives; out-of-range or empty text
// fails.
bool ParseInt(const std::string& text, int& value, int base = 10) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// ok is false and the options are left at their defaults.
CommandLine Failure(const std::string& error) {
    return {false, {}, error};
}

// "HH,HH": two bytes in hexadecimal.
bool ParseKeyBytes(const std::string& text, HandshakeOptions& handshake) {
    // Splits at the first comma; a second comma makes the second part too long.
    const auto comma = text.find(',');
    if (comma == std::string::npos) {
        return false;
    }
    int bytes[2] = {};
    const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        // At most two hex digits per part, e.g. "8F,D9" gives 0x8F and 0xD9. "-1" passes the
        // length and parse checks but fails the sign check; an empty part fails to parse.
        if (parts[i].size() > 2 || !ParseInt(parts[i], bytes[i], 16) || bytes[i] < 0) {
            return false;
        }
    }
    handshake.keyByte1 = static_cast<std::uint8_t>(bytes[0]);
    handshake.keyByte2 = static_cast<std::uint8_t>(bytes[1]);
    return true;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result{true, {}, {}};
    SimOptions& o = result.options;
    bool familySeen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--fast") {
            o.fast = true;
            continue;
        }
        if (arg == "--patient") {
            o.handshake.patient = true;
            continue;
        }
        if (arg == "--strict-timing") {
            o.handshake.strictTiming = true;
            continue;
        }
        // A value-taking option in the last position fails; any last word starting with "--" gets
        // the "needs a value" message, even when it is unknown.
        if (i + 1 == args.size()) {
            return Failure(arg.starts_with("--") ? arg + " needs a value" : "unknown argument " + arg);
        }
        // The value is taken as it stands, so "--link --fast" makes "--fast" the link path.
        const std::string& value = args[++i];
        int number = 0;
        if (arg == "--family") {
            // Family names are case-sensitive.
            if (value != "mor" && value != "kelm") {
                return Failure("--family takes mor or kelm");
            }
            o.family = value == "mor" ? Family::Mor : Family::Kelm;
            familySeen = true;
        } else if (arg == "--link") {
            o.linkPath = value;
        } else if (arg == "--log") {
            o.logPath = value;
        } else if (arg == "--data") {
            o.dataFile = value;
        } else if (arg == "--baud") {
            if (!ParseInt(value, number) || number <= 0) {
                return Failure("--baud needs a positive number");
            }
            o.baud = number;
        } else if (arg == "--latency") {
            if (!ParseInt(value, number) || number < 0) {
                return Failure("--latency needs milliseconds, 0 or more");
            }
            o.latencyMs = number;
        } else if (arg == "--address") {
            // Decimal only, unlike --key-bytes.
            if (!ParseInt(value, number) || number < 0 || number > kByteMax) {
                return Failure("--address needs a number from 0 to 255");
            }
            o.address = static_cast<std::uint8_t>(number);
        } else if (arg == "--key-bytes") {
            if (!ParseKeyBytes(value, o.handshake)) {
                return Failure("--key-bytes needs two hexadecimal bytes, as in 8F,D9");
            }
        } else if (arg == "--sync-delay") {
            if (!ParseInt(value, number) || number < 0) {
                return Failure("--sync-delay needs milliseconds, 0 or more");
            }
            o.handshake.syncDelay = std::chrono::milliseconds(number);
        } else if (arg == "--fault") {
            const FaultParse fault = ParseFault(value);
            if (!fault.fault) {
                return Failure(fault.error);
            }
            o.faults.push_back(*fault.fault);
        } else {
            // The unknown option's following word was already consumed as its value.
            return Failure("unknown argument " + arg);
        }
    }
    // Checked after the loop, so an earlier error is reported first.
    if (!familySeen) {
        return Failure("--family is required");
    }
    return result;
}

std::optional<AngleCommand> ParseAngleCommand(const std::string& line) {
    std::istringstream words(line);
    std::string name;
    std::string values[3];
    // Reads at most four words; missing ones stay empty.
    words >> name >> values[0] >> values[1] >> values[2];
    std::string rest;
    // "angles" needs two values at least; a fifth word rejects the line.
    if (name != "angles" || values[1].empty() || (words >> rest)) {
        return std::nullopt;
    }
    int numbers[3] = {};
    // Bending and steering range 0..65535, the display mode 0..255, all decimal.
    const int limits[3] = {kWordMax, kWordMax, kByteMax};
    for (int i = 0; i < 3; ++i) {
        // The mode is optional and stays 0, e.g. "angles 100 200" gives {100, 200, 0}; "angles 100
        // 70000" fails.
        if (i == 2 && values[i].empty()) {
            break;
        }
        if (!ParseInt(values[i], numbers[i]) || numbers[i] < 0 || numbers[i] > limits[i]) {
            return std::nullopt;
        }
    }
    return AngleCommand{static_cast<std::uint16_t>(numbers[0]), static_cast<std::uint16_t>(numbers[1]),
                        static_cast<std::uint8_t>(numbers[2])};
}

} // namespace sim
