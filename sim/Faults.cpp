/*
 * Parses command-line fault specifications into Fault values, keeps the active ones in a FaultSet,
 * and applies them to outgoing answers. The single table kFaultSpecs ties each FaultKind to its
 * command-line name and the kind of argument it takes, and both ParseFault and FaultName use it.
 * FaultSet holds at most one fault per kind, because Set replaces any earlier fault of the same
 * kind. The controllers query Find and AppliesTo while answering, and LateBy and DistortAnswer
 * turn the matching faults into a delay or a changed frame.
 */
#include "Faults.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace sim {

namespace {

// None forbids "=ARG". OptionalHex allows a bare name and reads any argument as hex.
// RequiredDecimal demands "=N" in decimal.
enum class ArgKind { None, OptionalHex, RequiredDecimal };

struct FaultSpec {
    FaultKind kind;
    std::string_view name;
    ArgKind arg;
};

constexpr std::array kFaultSpecs{
    FaultSpec{FaultKind::Silent, "off", ArgKind::None},
    FaultSpec{FaultKind::EchoOnly, "silent", ArgKind::None},
    FaultSpec{FaultKind::NoEcho, "no-echo", ArgKind::None},
    FaultSpec{FaultKind::WrongSync, "wrong-sync", ArgKind::OptionalHex},
    FaultSpec{FaultKind::WrongInvertedAddress, "wrong-inverted-address", ArgKind::None},
    FaultSpec{FaultKind::GarbledKeyByte, "garbled-key-byte", ArgKind::None},
    FaultSpec{FaultKind::Refuse, "refuse", ArgKind::OptionalHex},
    FaultSpec{FaultKind::WrongService, "wrong-service", ArgKind::OptionalHex},
    FaultSpec{FaultKind::BadChecksum, "bad-checksum", ArgKind::OptionalHex},
    FaultSpec{FaultKind::ShortAnswer, "short-answer", ArgKind::OptionalHex},
    FaultSpec{FaultKind::DropAfter, "drop-after", ArgKind::RequiredDecimal},
    FaultSpec{FaultKind::WrongBlock, "wrong-block", ArgKind::RequiredDecimal},
    FaultSpec{FaultKind::CutEcho, "cut-echo", ArgKind::RequiredDecimal},
    FaultSpec{FaultKind::HoldAnswer, "hold", ArgKind::OptionalHex},
    FaultSpec{FaultKind::GarbledEcho, "garbled-echo", ArgKind::RequiredDecimal},
    FaultSpec{FaultKind::Late, "late", ArgKind::RequiredDecimal},
};

constexpr int kByteMax = 0xFF;
// A positive answer then carries request id + 0x50: never the negative-answer id 0x7F.
constexpr std::uint8_t kWrongServiceShift = 0x10;

// Strips one "0x" or "0X" prefix, for hex only, then requires a non-empty, fully consumed,
// non-negative number: "0x1F" gives 31, while "1F " and "-1" give nullopt.
std::optional<int> ParseNumber(std::string_view text, int base) {
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) {
        text.remove_prefix(2);
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

FaultParse ParseFault(std::string_view text) {
    const auto equals = text.find('=');
    // With no '=', find returns npos and substr takes the whole text as the name.
    const std::string_view name = text.substr(0, equals);
    const auto spec = std::find_if(kFaultSpecs.begin(), kFaultSpecs.end(),
                                   [&](const FaultSpec& s) { return s.name == name; });
    if (spec == kFaultSpecs.end()) {
        return {std::nullopt, "unknown fault \"" + std::string(name) + "\""};
    }
    if (equals == std::string_view::npos) {
        if (spec->arg == ArgKind::RequiredDecimal) {
            return {std::nullopt, "fault \"" + std::string(name) + "\" needs =N"};
        }
        return {Fault{spec->kind, std::nullopt}, {}};
    }
    if (spec->arg == ArgKind::None) {
        return {std::nullopt, "fault \"" + std::string(name) + "\" takes no argument"};
    }
    const bool hex = spec->arg == ArgKind::OptionalHex;
    const auto value = ParseNumber(text.substr(equals + 1), hex ? 16 : 10);
    // Hex arguments name a service id or a byte, so values above 0xFF are rejected; decimal
    // arguments have no upper bound here.
    if (!value || (hex && *value > kByteMax)) {
        return {std::nullopt, "bad argument in fault \"" + std::string(text) + "\""};
    }
    return {Fault{spec->kind, value}, {}};
}

// kFaultSpecs has one entry for each of the 16 FaultKind values, so this lookup always finds a
// match.
std::string_view FaultName(FaultKind kind) {
    return std::find_if(kFaultSpecs.begin(), kFaultSpecs.end(),
                        [&](const FaultSpec& s) { return s.kind == kind; })
        ->name;
}

void FaultSet::Set(const Fault& fault) {
    // Clearing first keeps the one-per-kind rule: setting "refuse=21" after "refuse" leaves only
    // the service-specific fault.
    Clear(fault.kind);
    faults_.push_back(fault);
}

void FaultSet::Clear(FaultKind kind) {
    std::erase_if(faults_, [&](const Fault& f) { return f.kind == kind; });
}

std::optional<Fault> FaultSet::Find(FaultKind kind) const {
    const auto it =
        std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) { return f.kind == kind; });
    if (it == faults_.end()) {
        return std::nullopt;
    }
    return *it;
}

bool FaultSet::AppliesTo(FaultKind kind, int service) const {
    const auto fault = Find(kind);
    // A fault without an argument applies to every service; a fault with one applies only when the
    // argument equals the service id.
    return fault && (!fault->arg || *fault->arg == service);
}

std::chrono::milliseconds LateBy(const FaultSet& faults) {
    const auto late = faults.Find(FaultKind::Late);
    // A Late fault that holds no argument adds no delay.
    return std::chrono::milliseconds(late ? late->arg.value_or(0) : 0);
}

// Steps run in a fixed order. A wrong service id is written with a recomputed checksum, so only
// the id is wrong. A bad checksum then adds one to the last byte, and a short answer drops the
// last byte. If all three apply, the frame loses its already wrong checksum.
Bytes DistortAnswer(const FaultSet& faults, int requestService, Bytes frame, std::size_t serviceOffset) {
    if (faults.AppliesTo(FaultKind::WrongService, requestService)) {
        // Shifts the answer id by 0x10: an answer id of 0x61 goes out as 0x71.
        frame[serviceOffset] = static_cast<std::uint8_t>(frame[serviceOffset] + kWrongServiceShift);
        frame.back() = ByteSum(frame.data(), frame.size() - 1);
    }
    if (faults.AppliesTo(FaultKind::BadChecksum, requestService)) {
        ++frame.back();
    }
    if (faults.AppliesTo(FaultKind::ShortAnswer, requestService)) {
        frame.pop_back();
    }
    return frame;
}

} // namespace sim
