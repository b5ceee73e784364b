/*
 * Answers KELM request frames. The service byte at offset 3 picks the handler: tester present,
 * stop, version and the image read and write are answered here; IO control, the error block and
 * the angle read are passed to their own services. Each handler returns a KelmAnswer whose frame
 * KelmFrame builds, and only the stop answer also sets endsSession. The image is addressed in
 * slices of kKelmImageFrameData bytes by the index byte at offset 4. OfflineLine formats one line
 * of the offline text stream.
 */
#include "KelmServices.h"

#include "OutputsService.h"
#include "ErrorMemoryService.h"
#include "AngleService.h"
#include "Profile.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

// Offsets in the 11-byte request frame: the service at 3, the frame index at 4 and the first data
// byte at 5.
constexpr std::size_t kServiceByte = 3;
constexpr std::size_t kIndexByte = 4;
constexpr std::size_t kDataByte = 5;

std::uint8_t Positive(std::uint8_t service) {
    return static_cast<std::uint8_t>(service + profile::kAnswerOffset);
}

// Index i answers with bytes i*5 to i*5+4 of the image, after the index itself; positions past the
// image end become kFiller. With a 130-byte image, index 26 covers positions 130 to 134, so all
// five of its bytes are filler.
KelmAnswer ReadImage(const ControllerData& data, std::uint8_t index) {
    if (index >= profile::kKelmReadFrames) {
        return {KelmNegativeAnswer(kelm::kReadImage)};
    }
    Bytes payload{index};
    for (std::size_t i = 0; i < profile::kKelmImageFrameData; ++i) {
        const std::size_t pos = index * profile::kKelmImageFrameData + i;
        payload.push_back(pos < data.memory.kelmImage.size() ? data.memory.kelmImage[pos] : profile::kFiller);
    }
    return {KelmFrame(Positive(kelm::kReadImage), payload)};
}

KelmAnswer WriteImage(ControllerData& data, const Bytes& frame) {
    const std::uint8_t index = frame[kIndexByte];
    if (index >= profile::kKelmWriteFrames) {
        return {KelmNegativeAnswer(kelm::kWriteImage)};
    }
    // The copy is clamped to the image end: with a 130-byte image, index 25 starts at 125 and
    // copies 5 bytes. The positive answer carries only the index.
    const std::size_t start = index * profile::kKelmImageFrameData;
    const std::size_t count = std::min(profile::kKelmImageFrameData, data.memory.kelmImage.size() - start);
    std::copy_n(frame.begin() + kDataByte, count, data.memory.kelmImage.begin() + static_cast<long>(start));
    return {KelmFrame(Positive(kelm::kWriteImage), {index})};
}

} // namespace

Bytes KelmNegativeAnswer(std::uint8_t service) {
    return KelmFrame(profile::kNegativeAnswer, {service});
}

KelmAnswer AnswerKelmRequest(ControllerData& data, const Bytes& frame) {
    const std::uint8_t service = frame[kServiceByte];
    // An unknown service gets a negative answer that names the service byte.
    switch (service) {
    case kelm::kTesterPresent:
        return {KelmFrame(Positive(service), {})};
    case kelm::kStop:
        return {KelmFrame(Positive(service), {}), true};
    case kelm::kVersion: {
        Bytes text(data.kelmVersion.begin(), data.kelmVersion.end());
        // resize pads with zeros or cuts, so the version field is always exactly kKelmVersionSize
        // bytes.
        text.resize(profile::kKelmVersionSize, 0);
        return {KelmFrame(Positive(service), text)};
    }
    case kelm::kReadImage:
        return ReadImage(data, frame[kIndexByte]);
    case kelm::kWriteImage:
        return WriteImage(data, frame);
    case kIoControl:
        return AnswerKelmIoControl(data, frame);
    case kelm::kReadErrorBlock:
        return ReadKelmErrorBlock(data, frame[kIndexByte]);
    case kelm::kClearErrorBlock:
        return ClearKelmErrorBlock(data);
    case kelm::kReadAngles:
        return AnswerKelmAngleRead(data);
    default:
        return {KelmNegativeAnswer(service)};
    }
}

std::string OfflineLine(const std::array<std::int16_t, 8>& values) {
    std::string line;
    for (const std::int16_t value : values) {
        char field[8];
        // Each value takes at least four characters; 5 becomes "   5", and a value with more
        // digits widens its field, which still fits the 8-byte buffer for -32768.
        std::snprintf(field, sizeof field, " %3d", value); // a blank before every number
        line += field;
    }
    // A line ends with CR alone, without LF.
    return line + '\r';
}

} // namespace sim
