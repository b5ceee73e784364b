/*
 * Simulates the MOR program flash during a download and a read-back. AnswerFlashRequest dispatches
 * by service id to handlers that all work on data.flash. The download request erases every area to
 * 0xFF and switches on both downloading and boot-block mode. Transfer-data records write into the
 * areas, and the check routine sums address ranges. Transfer exit ends the download and, from the
 * check results, decides whether the controller leaves the boot block. Memory structure and memory
 * reads do not depend on a download, and addresses outside every area read as erased.
 * IsFlashRequest tells which bodies belong here.
 */
#include "FlashService.h"

#include "Profile.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kCheckRoutine = 0x80;
constexpr std::uint8_t kErased = 0xFF;
constexpr std::size_t kRecordOverhead = 5; // count, address high and low, type, checksum
constexpr std::size_t kRoutineBody = 10;   // 31 80 S2 S1 S0 E2 E1 E0 CH CL
constexpr std::size_t kReadMemoryBody = 7; // 21 06 01 A2 A1 A0 count
constexpr std::size_t kMaxReadCount = 61;  // what one answer holds after 61 06
constexpr std::uint8_t kDataRecord = 0x00;
constexpr std::uint8_t kSegmentRecord = 0x02;
constexpr int kSegmentShift = 4;
constexpr std::uint32_t kAreaSize = 0x8000;
constexpr std::uint32_t kFirstArea = 0x8000;
constexpr std::uint32_t kSecondArea = 0x10000;
constexpr std::uint8_t kPatternFactor = 7;
constexpr std::uint8_t kPatternOffset = 3;

std::uint8_t Positive(std::uint8_t service) {
    return static_cast<std::uint8_t>(service + profile::kAnswerOffset);
}

MorAnswer Single(Bytes body, bool endsSession = false) {
    return {{MorFrame(body)}, endsSession};
}

MorAnswer Refused(std::uint8_t service) {
    return {{MorNegativeAnswer(service)}, false};
}

// Reads a big-endian 24-bit address from three bytes: 01 80 00 gives 0x018000.
std::uint32_t Address24(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2]);
}

void PutAddress24(Bytes& bytes, std::uint32_t address) {
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(address >> 16),
                               static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)});
}

// Searches the areas in order. It returns null for an address outside every area; readers then see
// an erased byte, and writers refuse the record.
std::uint8_t* FlashByte(FlashMemory& flash, std::uint32_t address) {
    for (FlashArea& area : flash.areas) {
        if (address >= area.start && address < area.end) {
            return &area.bytes[address - area.start];
        }
    }
    return nullptr;
}

std::uint8_t ReadFlash(FlashMemory& flash, std::uint32_t address) {
    const std::uint8_t* byte = FlashByte(flash, address);
    return byte != nullptr ? *byte : kErased;
}

// The application hands over to the boot block, which erases the areas.
MorAnswer RequestDownload(ControllerData& data, const Bytes& body) {
    if (body.size() != 1) {
        // The request carries no data; any byte after the service id makes it refused.
        return Refused(body[0]);
    }
    for (FlashArea& area : data.flash.areas) {
        std::fill(area.bytes.begin(), area.bytes.end(), kErased);
    }
    // Resets the download state while keeping the now erased areas: downloading is set, and the
    // segment base, the passed count and the failure flag are cleared.
    data.flash = {std::move(data.flash.areas), true, 0, 0, false};
    data.bootBlock = true;
    return Single({Positive(body[0])});
}

// One Intel HEX record; data must land inside the areas.
MorAnswer TransferData(ControllerData& data, const Bytes& body) {
    // The record is the body without its service id. It must have at least five bytes, and its
    // count byte plus five must equal its length. Its bytes, checksum included, must sum to zero
    // modulo 256.
    const Bytes record(body.begin() + 1, body.end());
    if (!data.flash.downloading || record.size() < kRecordOverhead ||
        record[0] + kRecordOverhead != record.size() || ByteSum(record) != 0) {
        return Refused(body[0]);
    }
    const std::uint8_t type = record[3];
    // A segment record with two data bytes sets the base to their value times 16: 10 00 gives
    // 0x10000. Other well-formed record types are acknowledged without any effect.
    if (type == kSegmentRecord && record[0] == 2) {
        data.flash.segmentBase = static_cast<std::uint32_t>(record[4] << 8 | record[5]) << kSegmentShift;
    } else if (type == kDataRecord) {
        // The address is the segment base plus the record's 16-bit offset: base 0x10000 with
        // offset 01 00 gives 0x10100, inside the second default area.
        const std::uint32_t address =
            data.flash.segmentBase + static_cast<std::uint32_t>(record[1] << 8 | record[2]);
        // Every target byte is checked before any is written, so a record that runs past an area
        // is refused without a partial write.
        for (std::uint32_t i = 0; i < record[0]; ++i) {
            if (FlashByte(data.flash, address + i) == nullptr) {
                return Refused(body[0]);
            }
        }
        for (std::uint32_t i = 0; i < record[0]; ++i) {
            *FlashByte(data.flash, address + i) = record[4 + i];
        }
    }
    return Single({Positive(body[0])});
}

// Routine 0x80: the 16-bit sum of the flash from start to end (inclusive) must be the given one.
MorAnswer CheckSegment(ControllerData& data, const Bytes& body) {
    if (!data.flash.downloading || body.size() != kRoutineBody || body[1] != kCheckRoutine) {
        return Refused(body[0]);
    }
    const std::uint32_t start = Address24(body, 2);
    const std::uint32_t end = Address24(body, 5);
    std::uint16_t sum = 0;
    // The end >= start test keeps a reversed range from looping; such a range then fails below.
    // The sum wraps at 16 bits and counts bytes outside the areas as 0xFF.
    for (std::uint32_t address = start; address <= end && end >= start; ++address) {
        sum = static_cast<std::uint16_t>(sum + ReadFlash(data.flash, address));
    }
    // Compares against CH CL taken high byte first. A mismatch sets checkFailed, and a later
    // passing check does not undo it.
    if (end < start || sum != (body[8] << 8 | body[9])) {
        data.flash.checkFailed = true;
        return Refused(body[0]);
    }
    ++data.flash.checksPassed;
    return Single({Positive(body[0]), kCheckRoutine});
}

// The controller restarts: into the new application when every segment check passed.
MorAnswer TransferExit(ControllerData& data, const Bytes& body) {
    if (!data.flash.downloading || body.size() != 1) {
        return Refused(body[0]);
    }
    data.flash.downloading = false;
    // The controller leaves the boot block only if at least one check passed and none failed, so a
    // download with no check restarts into the boot block. This answer ends the session.
    data.bootBlock = data.flash.checksPassed == 0 || data.flash.checkFailed;
    return Single({Positive(body[0])}, true);
}

// One frame per area: start and end (24 bits each) and two filler bytes.
MorAnswer MemoryStructure(ControllerData& data, const Bytes& body) {
    MorAnswer answer;
    for (const FlashArea& area : data.flash.areas) {
        // Each frame echoes the requested local id after the answer id, then the area's start and
        // its end (the first address after the area).
        Bytes frame{Positive(body[0]), body[1]};
        PutAddress24(frame, area.start);
        PutAddress24(frame, area.end);
        frame.insert(frame.end(), {profile::kFiller, profile::kFiller});
        answer.frames.push_back(MorFrame(frame));
    }
    // With no areas, the answer is one frame holding only the answer id and the local id.
    if (answer.frames.empty()) {
        return Single({Positive(body[0]), body[1]});
    }
    return answer;
}

MorAnswer ReadMemory(ControllerData& data, const Bytes& body) {
    // At most 61 bytes may be asked for, because that is what one answer holds after 61 06; the
    // address comes from body bytes 3 to 5.
    if (body.size() != kReadMemoryBody || body[6] > kMaxReadCount) {
        return Refused(body[0]);
    }
    const std::uint32_t address = Address24(body, 3);
    Bytes answer{Positive(body[0]), body[1]};
    // A count of 0 gives an answer of only the answer id and the local id.
    for (std::uint32_t i = 0; i < body[6]; ++i) {
        answer.push_back(ReadFlash(data.flash, address + i));
    }
    return Single(answer);
}

} // namespace

std::vector<FlashArea> MakeFlashAreas(const FlashBounds& bounds) {
    std::vector<FlashArea> areas;
    for (const auto& [start, end] : bounds) {
        // A bound whose end is not above its start gives an empty area. Pattern example: address
        // 0x8001 gives (0x01*7+3) & 0xFF = 0x0A.
        FlashArea area{start, end, Bytes(end > start ? end - start : 0)};
        for (std::uint32_t i = 0; i < area.bytes.size(); ++i) {
            area.bytes[i] = static_cast<std::uint8_t>((start + i) * kPatternFactor + kPatternOffset);
        }
        areas.push_back(std::move(area));
    }
    return areas;
}

std::vector<FlashArea> DefaultFlashAreas() {
    // Two areas of 0x8000 bytes each: 0x8000 up to 0xFFFF, and 0x10000 up to 0x17FFF.
    return MakeFlashAreas({{kFirstArea, kFirstArea + kAreaSize}, {kSecondArea, kSecondArea + kAreaSize}});
}

bool IsFlashRequest(const Bytes& body) {
    switch (body[0]) {
    case mor::kReadLocalId:
        // A read-local-id request counts only if it has an id byte and that id is one of the two
        // read-back ids.
        return body.size() >= 2 && (body[1] == flash::kMemoryStructureId || body[1] == flash::kReadMemoryId);
    case flash::kRequestDownload:
    case flash::kTransferData:
    case flash::kStartRoutine:
    case flash::kTransferExit:
        return true;
    default:
        return false;
    }
}

MorAnswer AnswerFlashRequest(ControllerData& data, const Bytes& body) {
    switch (body[0]) {
    case flash::kRequestDownload:
        return RequestDownload(data, body);
    case flash::kTransferData:
        return TransferData(data, body);
    case flash::kStartRoutine:
        return CheckSegment(data, body);
    case flash::kTransferExit:
        return TransferExit(data, body);
    default:
        // Any read-local-id body reaching here whose id is not the memory structure id is handled
        // as a memory read.
        return body[1] == flash::kMemoryStructureId ? MemoryStructure(data, body) : ReadMemory(data, body);
    }
}

} // namespace sim
