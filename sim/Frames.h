// Byte frames of both controller families as the controller side builds and reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// Low 8 bits of the sum of the bytes.
std::uint8_t ByteSum(const std::uint8_t* data, std::size_t count);
std::uint8_t ByteSum(const Bytes& bytes);

// MOR telegram around a body (service id and data): format byte with the body length,
// or 0x80 and a length byte when the body is longer than 63 bytes; checksum last.
Bytes MorFrame(const Bytes& body);

// Total length of a MOR telegram from its first bytes; nullopt while the length byte is still missing.
std::optional<std::size_t> MorTelegramLength(const Bytes& head);

// Offset of the service id in a complete MOR telegram.
std::size_t MorServiceOffset(const Bytes& telegram);

// KELM answer frame: 87 F1 1C service d0..d5 checksum.
Bytes KelmFrame(std::uint8_t service, const Bytes& data);

// Total length of a KELM frame from its format byte (length field + header of three bytes + checksum).
std::size_t KelmFrameLength(std::uint8_t formatByte);

bool ChecksumOk(const Bytes& telegram);

} // namespace sim
