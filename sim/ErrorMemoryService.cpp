/*
 * Builds and serves the simulated error memories. DefaultErrorMemory seeds the MOR record list and
 * a zeroed KELM block with a few fixed entries. The read and clear functions turn the error memory
 * held in ControllerData into answer frames, or empty it. Each MOR record becomes one frame headed
 * by the positive read-local-id answer and the error memory id. The KELM block is read in slices
 * of kKelmImageFrameData bytes, chosen by frame index. The Simulator accessors reach the same data
 * through state_->With, so tester requests and outside callers share one ControllerData.
 */
#include "ErrorMemoryService.h"

#include "ErrorMemory.h"
#include "Profile.h"
#include "Simulator.h"

#include <algorithm>

namespace sim {

namespace {

constexpr std::size_t kKelmRecordSize = 6;
constexpr std::size_t kKelmRecordsPerKind = 4;
constexpr std::size_t kKelmErrorFrames = 88;

// The positive answer id is the request id plus the profile's answer offset, kept to 8 bits.
std::uint8_t Positive(std::uint8_t service) {
    return static_cast<std::uint8_t>(service + profile::kAnswerOffset);
}

// Code, status, count, first occurrence (1/12 h), bending angle, speed (0.5 km/h), steering angle,
// pressure target, pressure, gradient, inputs, battery (1/8 V), backward counter, last occurrence.
const std::vector<Bytes> kDefaultMorRecords{
    {0x01, 0x19, 0x03, 0x00, 0x0C, 0x00, 0xF6, 0x65, 0x05, 0x28, 0x26, 0x0C, 0x01, 0xC3, 0x28, 0x00, 0x0D,
     0x80},
    {0x10, 0x28, 0x01, 0x00, 0x0A, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x98, 0x0C, 0x00, 0x0A,
     0x20},
    {0x17, 0x84, 0x07, 0x00, 0x0B, 0x64, 0x14, 0x28, 0xFC, 0x3C, 0x0C, 0x03, 0x05, 0xC2, 0x1E, 0x00, 0x0C,
     0x30},
};

struct KelmRecordAt {
    std::size_t kind; // 1..18
    std::size_t record;
    Bytes bytes; // counter, status, data word 1, data word 2 (high byte first)
};

const KelmRecordAt kDefaultKelmRecords[] = {
    {3, 0, {0x05, 0x82, 0x00, 0x10, 0x04, 0xB0}},
    {11, 0, {0x02, 0x13, 0x04, 0x4C, 0x00, 0xFA}},
    {11, 1, {0x01, 0x01, 0x00, 0x00, 0x00, 0x00}},
};

} // namespace

ErrorMemory DefaultErrorMemory() {
    ErrorMemory memory{kDefaultMorRecords, Bytes(kKelmErrorBlockSize, 0)};
    for (const KelmRecordAt& r : kDefaultKelmRecords) {
        // Records are stored kind by kind, four per kind and six bytes each: kind 11, record 1
        // starts at ((11-1)*4+1)*6 = 246, inside the 432-byte block.
        const std::size_t offset = ((r.kind - 1) * kKelmRecordsPerKind + r.record) * kKelmRecordSize;
        std::copy(r.bytes.begin(), r.bytes.end(), memory.kelmBlock.begin() + static_cast<long>(offset));
    }
    return memory;
}

MorAnswer ReadMorErrorMemory(const ControllerData& data) {
    std::vector<Bytes> records = data.errors.morRecords;
    // An empty memory still answers with one all-zero long record, so a read always yields at
    // least one frame.
    if (records.empty()) {
        records.emplace_back(kMorLongErrorRecord, 0);
    }
    MorAnswer answer;
    for (const Bytes& record : records) {
        Bytes body = record;
        // Each frame body is the answer id, then the error memory id, then the record bytes as
        // stored, whether long or short form.
        body.insert(body.begin(), {Positive(mor::kReadLocalId), mor::kErrorMemoryId});
        answer.frames.push_back(MorFrame(body));
    }
    return answer;
}

MorAnswer ClearMorErrorMemory(ControllerData& data) {
    data.errors.morRecords.clear();
    return {{MorFrame({Positive(mor::kClearErrorMemory)})}, false};
}

KelmAnswer ReadKelmErrorBlock(const ControllerData& data, std::uint8_t index) {
    // Indexes from kKelmErrorFrames (88) upward get a negative answer instead of data.
    if (index >= kKelmErrorFrames) {
        return {KelmNegativeAnswer(kelm::kReadErrorBlock)};
    }
    Bytes payload{index};
    for (std::size_t i = 0; i < profile::kKelmImageFrameData; ++i) {
        // Positions past the end of the stored block are not read; they are sent as the profile
        // filler byte, so the last frames may be padded.
        const std::size_t pos = index * profile::kKelmImageFrameData + i;
        payload.push_back(pos < data.errors.kelmBlock.size() ? data.errors.kelmBlock[pos] : profile::kFiller);
    }
    return {KelmFrame(Positive(kelm::kReadErrorBlock), payload)};
}

KelmAnswer ClearKelmErrorBlock(ControllerData& data) {
    // Zeroes the block in place and keeps its size, whereas the MOR clear removes every record.
    std::fill(data.errors.kelmBlock.begin(), data.errors.kelmBlock.end(), 0);
    return {KelmFrame(Positive(kelm::kClearErrorBlock), {})};
}

void Simulator::SetMorErrorRecords(const std::vector<Bytes>& records) {
    state_->With([&](ControllerData& d) { d.errors.morRecords = records; });
}

std::vector<Bytes> Simulator::MorErrorRecords() const {
    return state_->With([](const ControllerData& d) { return d.errors.morRecords; });
}

bool Simulator::SetKelmErrorBlock(const Bytes& block) {
    // Any block that is not exactly kKelmErrorBlockSize bytes is rejected, and the stored block is
    // left unchanged.
    if (block.size() != kKelmErrorBlockSize) {
        return false;
    }
    state_->With([&](ControllerData& d) { d.errors.kelmBlock = block; });
    return true;
}

Bytes Simulator::KelmErrorBlock() const {
    return state_->With([](const ControllerData& d) { return d.errors.kelmBlock; });
}

} // namespace sim
