/*
 * Builds and measures the telegrams of both controller families. Every frame ends in the 8-bit
 * ByteSum checksum, taken over all bytes before it.
 */
#include "Frames.h"

#include "Profile.h"

#include <numeric>

namespace sim {

namespace {
constexpr std::uint8_t kLengthMask = 0x3F;
constexpr std::uint8_t kLongFormat = 0x80;
constexpr std::size_t kShortBodyMax = 63;
} // namespace

std::uint8_t ByteSum(const std::uint8_t* data, std::size_t count) {
    return static_cast<std::uint8_t>(std::accumulate(data, data + count, 0u));
}

std::uint8_t ByteSum(const Bytes& bytes) {
    return ByteSum(bytes.data(), bytes.size());
}

Bytes MorFrame(const Bytes& body) {
    Bytes frame;
    if (body.size() > kShortBodyMax) {
        // A body over 63 bytes gets format byte 0x80 (length field zero) and a length byte: a
        // 64-byte body becomes 80 40, the body and a checksum, 67 bytes in all.
        frame = {kLongFormat, static_cast<std::uint8_t>(body.size())};
    } else {
        frame = {static_cast<std::uint8_t>(body.size())};
    }
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(ByteSum(frame));
    return frame;
}

std::optional<std::size_t> MorTelegramLength(const Bytes& head) {
    if (head.empty()) {
        return std::nullopt;
    }
    // The low six bits hold the body length. If they are nonzero, the total is format byte, body
    // and checksum: 0x05 gives 7. If zero, a length byte follows: 80 40 gives 2+64+1 = 67.
    const std::size_t field = head[0] & kLengthMask;
    if (field != 0) {
        return 1 + field + 1;
    }
    if (head.size() < 2) {
        return std::nullopt;
    }
    return 2 + head[1] + 1;
}

std::size_t MorServiceOffset(const Bytes& telegram) {
    return (telegram[0] & kLengthMask) == 0 ? 2 : 1;
}

Bytes KelmFrame(std::uint8_t service, const Bytes& data) {
    Bytes frame{profile::kKelmFormat, profile::kTesterAddress, profile::kKelmAddress, service};
    frame.insert(frame.end(), data.begin(), data.end());
    // Pads with filler up to one byte short of the frame length, and the checksum fills that last
    // byte; resize also cuts off data that does not fit.
    frame.resize(profile::kKelmFrameLength - 1, profile::kFiller);
    frame.push_back(ByteSum(frame));
    return frame;
}

std::size_t KelmFrameLength(std::uint8_t formatByte) {
    // The low six bits plus four: format byte 0x87 gives 7+4 = 11.
    return (formatByte & kLengthMask) + 4u;
}

bool ChecksumOk(const Bytes& telegram) {
    // An empty telegram fails here before back() is ever read.
    return !telegram.empty() && ByteSum(telegram.data(), telegram.size() - 1) == telegram.back();
}

} // namespace sim
