/*
 * Answers MOR request telegrams. AnswerMorRequest cuts the telegram down to the service id and its
 * data, then dispatches on the service to handlers for local-id reads, block read and write,
 * parameter mode, IO control, error memory, misuse and flash requests. In boot-block mode only
 * tester present, stop, the version read and flash requests reach a handler, and all other
 * application services are refused. A block read can produce several frames, which MorController
 * hands out one per tester present. Parameter mode sets writeOpen, which block writes require.
 */
#include "MorServices.h"

#include "FlashService.h"
#include "OutputsService.h"
#include "ErrorMemoryService.h"
#include "AngleService.h"
#include "MisuseService.h"
#include "Profile.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::uint8_t kModeOpen = 0;
constexpr std::uint8_t kModeClose = 1;
constexpr std::size_t kBlockHeader = 3; // service, block number
constexpr std::size_t kWriteHeader = 5; // service, block number, offset

std::uint8_t Positive(std::uint8_t service) {
    return static_cast<std::uint8_t>(service + profile::kAnswerOffset);
}

MorAnswer Single(Bytes body) {
    return {{MorFrame(body)}, false};
}

MorAnswer Refused(std::uint8_t service) {
    return {{MorNegativeAnswer(service)}, false};
}

// High byte first: 0x01 and 0x2C give 300.
int Word(std::uint8_t high, std::uint8_t low) {
    return high << 8 | low;
}

Bytes TextField(const std::string& text, std::size_t size) {
    // The text is zero-padded, or cut, to exactly size bytes.
    Bytes field(text.begin(), text.end());
    field.resize(size, 0);
    return field;
}

MorAnswer ReadLocalId(const ControllerData& data, const Bytes& body) {
    // A body without a local id is refused.
    if (body.size() < 2) {
        return Refused(body[0]);
    }
    const std::uint8_t id = body[1];
    Bytes answer{Positive(mor::kReadLocalId), id};
    if (id == mor::kVersionId) {
        // The version text goes out after a length byte, so "MOR2X V3.12" is preceded by 11. In
        // boot-block mode the boot-block version replaces it.
        const std::string& text = data.bootBlock ? profile::kMorBootBlockVersion : data.morVersion;
        answer.push_back(static_cast<std::uint8_t>(text.size()));
        answer.insert(answer.end(), text.begin(), text.end());
        return Single(answer);
    }
    if (data.bootBlock) {
        return Refused(body[0]);
    }
    // The angle and misuse services are asked first, so any id they answer never reaches the
    // checks below.
    if (auto angles = AnswerMorAngleRead(data, body)) {
        return *angles;
    }
    if (auto misuse = AnswerMisuseRead(data, body)) {
        return *misuse;
    }
    if (id == mor::kCurrentValuesId) {
        answer.insert(answer.end(), data.currentValues.begin(), data.currentValues.end());
        return Single(answer);
    }
    if (id == mor::kErrorMemoryId) {
        return ReadMorErrorMemory(data);
    }
    if (id == mor::kHardwareId) {
        const Bytes field = TextField(data.hardware, profile::kHardwareFieldSize);
        answer.insert(answer.end(), field.begin(), field.end());
        return Single(answer);
    }
    return Refused(body[0]);
}

MorAnswer ReadBlock(const ControllerData& data, const Bytes& body) {
    if (body.size() != kBlockHeader) {
        return Refused(body[0]);
    }
    // With the WrongBlock fault armed for this key, the next block is answered instead, under its
    // own number, or refused when it does not exist; a key of 0xFFFF wraps to 0.
    auto key = static_cast<std::uint16_t>(Word(body[1], body[2]));
    if (const auto wrong = data.faults.Find(FaultKind::WrongBlock); wrong && wrong->arg == key) {
        ++key;
    }
    const auto block = data.memory.blocks.find(key);
    if (block == data.memory.blocks.end()) {
        return Refused(body[0]);
    }
    const Bytes& bytes = block->second;
    MorAnswer answer;
    std::size_t offset = 0;
    // do-while, so an empty block still yields one frame with only the header. A 100-byte block
    // yields frames of 40, 40 and 20 data bytes.
    do {
        const std::size_t count = std::min(profile::kBlockFrameData, bytes.size() - offset);
        // Every frame repeats the block number after the positive service byte.
        Bytes frame{Positive(body[0]), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
        frame.insert(frame.end(), bytes.begin() + static_cast<long>(offset),
                     bytes.begin() + static_cast<long>(offset + count));
        answer.frames.push_back(MorFrame(frame));
        offset += count;
    } while (offset < bytes.size());
    return answer;
}

MorAnswer WriteBlock(ControllerData& data, const Bytes& body) {
    // Writes need write mode opened by parameter mode; the header is the service, a 2-byte block
    // number and a 2-byte offset, followed by the data.
    if (!data.writeOpen || body.size() < kWriteHeader) {
        return Refused(body[0]);
    }
    const auto block = data.memory.blocks.find(static_cast<std::uint16_t>(Word(body[1], body[2])));
    const std::size_t offset = static_cast<std::size_t>(Word(body[3], body[4]));
    const std::size_t count = body.size() - kWriteHeader;
    // The data must fit inside the block: offset 30 with 12 data bytes needs a block of at least
    // 42 bytes. A write with no data bytes passes and changes nothing.
    if (block == data.memory.blocks.end() || offset + count > block->second.size()) {
        return Refused(body[0]);
    }
    std::copy(body.begin() + kWriteHeader, body.end(), block->second.begin() + static_cast<long>(offset));
    // The positive answer echoes the block number but not the offset.
    return Single({Positive(body[0]), body[1], body[2]});
}

MorAnswer ParameterMode(ControllerData& data, const Bytes& body) {
    if (body.size() != 2 || (body[1] != kModeOpen && body[1] != kModeClose)) {
        return Refused(body[0]);
    }
    // Mode 0 opens writing and mode 1 closes it.
    data.writeOpen = body[1] == kModeOpen;
    return Single({Positive(body[0]), body[1]});
}

} // namespace

Bytes MorNegativeAnswer(std::uint8_t service) {
    return MorFrame({profile::kNegativeAnswer, service});
}

MorAnswer AnswerMorRequest(ControllerData& data, const Bytes& telegram) {
    const std::size_t start = MorServiceOffset(telegram);
    // The body runs from the service id up to, but not including, the trailing checksum.
    const Bytes body(telegram.begin() + static_cast<long>(start), telegram.end() - 1);
    if (body.empty()) {
        // An empty answer has no frames, so MorController sends nothing.
        return {};
    }
    const std::uint8_t service = body[0];
    const bool application = !data.bootBlock;
    switch (service) {
    case mor::kTesterPresent:
        return Single({Positive(service)});
    case mor::kStop:
        return {{MorFrame({Positive(service)})}, true};
    case mor::kReadLocalId:
        // Local-id reads are shared with flash requests, so IsFlashRequest is checked first.
        return IsFlashRequest(body) ? AnswerFlashRequest(data, body) : ReadLocalId(data, body);
    case mor::kReadBlock:
        return application ? ReadBlock(data, body) : Refused(service);
    case mor::kWriteBlock:
        return application ? WriteBlock(data, body) : Refused(service);
    case mor::kParameterMode:
        return application ? ParameterMode(data, body) : Refused(service);
    case kIoControl:
        return application ? AnswerMorIoControl(data, body) : Refused(service);
    case mor::kClearErrorMemory:
        return application ? ClearMorErrorMemory(data) : Refused(service);
    case mor::kClearMisuse:
        return application ? ClearMisuse(data, body) : Refused(service);
    default:
        // An unknown service still gets a flash answer when IsFlashRequest accepts the body;
        // otherwise it is refused.
        return IsFlashRequest(body) ? AnswerFlashRequest(data, body) : Refused(service);
    }
}

} // namespace sim
