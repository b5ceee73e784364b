// The KELM parameter image: parameters 1 to N back to back, high byte first, with the six angle
// words of the angle initialisation in image bytes 4 to 15.
#include "Globals.h"
#include "ParamConversion.h"
#include "ParamDatabase.h"
#include "PendingValues.h"
#include "ValueRules.h"

#include <algorithm>
#include <vector>

namespace {

// Frames are 11 bytes each; 5 payload bytes from each of 26 frames make the 130 of kImageCapacity.
constexpr int kFrameSize = 11;
constexpr int kFramePayloadOffset = 5;
constexpr int kFramePayloadBytes = 5;
// What the 26 write frames carry.
constexpr int kImageCapacity = 130;
// The six angle words fill image bytes 4 to 15; when packing, parameter keys 3 to 8 stand for
// angle words 0 to 5.
constexpr int kFirstAngleByte = 4;
constexpr int kAngleWords = 6;
constexpr int kFirstAngleKey = 3;

constexpr char kImageTooLongText[] = "Transferfield to small! Unable to send Parameters";
constexpr char kTypeNotSupportedText[] = "Datatype not supported yet!";

// Parameters in the image from a controller version on: read and written.
struct KelmParameterCount {
    WORD fromVersion;
    int read;
    int written;
};
// Rows must stay in ascending version order, because CountFor takes the last row not above the
// given version. The row for 0 matches every version.
constexpr KelmParameterCount kParameterCounts[] = {
    {0, 68, 67},   {240, 69, 69}, {241, 70, 70}, {242, 73, 73}, {243, 80, 80},
    {244, 82, 82}, {250, 87, 87}, {252, 89, 89}, {253, 91, 91}, {270, 94, 94},
};

// Example: version 251 gives the row for 250, so 87 parameters are read and written; any version
// below 240 reads 68 and writes 67.
const KelmParameterCount& CountFor(WORD version) {
    const auto entry =
        std::find_if(std::rbegin(kParameterCounts), std::rend(kParameterCounts),
                     [version](const KelmParameterCount& c) { return c.fromVersion <= version; });
    return *entry;
}

bool IsAngleByte(int position) {
    return position >= kFirstAngleByte && position < kFirstAngleByte + 2 * kAngleWords;
}

} // namespace

int KelmParametersRead(WORD version) {
    return CountFor(version).read;
}

int KelmParametersWritten(WORD version) {
    return CountFor(version).written;
}

// Returns 0 for an index outside 0 to 5 or when no image has been read. Unpacking pads the image
// to at least 16 bytes, so the index check keeps the read in range.
WORD CParamDatabase::GetAngleWord(int index) const {
    if (index < 0 || index >= kAngleWords || lastImage_.empty()) {
        return 0;
    }
    const int at = kFirstAngleByte + 2 * index;
    return static_cast<WORD>((lastImage_[at] << 8) | lastImage_[at + 1]);
}

// Decodes parameters 1 up to the version's read count in key order, each directly after the one
// before. A type of 0 bytes is skipped and takes no bytes. A missing description, number entry or
// factors, or an image too short for the next value, fails the whole decode.
BOOL CParamDatabase::DecodeKelmImage(const std::vector<BYTE>& image, WORD version,
                                     PendingValues* pending) const {
    const int count = KelmParametersRead(version);
    int pos = 0;
    for (int key = 1; key <= count; ++key) {
        const DescriptionRec* description = descriptions_->Find(key);
        if (!description) {
            return FALSE;
        }
        const WireType type = KelmWireType(description->P_DataType);
        if (type.bytes == 0) {
            continue;
        }
        NumValueRec number;
        FactorRec factors;
        if (pos + type.bytes > static_cast<int>(image.size()) ||
            !numbers_->GetEntry(description->P_DataRef, &number) ||
            !FindFactors(number.Val_Format, &factors)) {
            return FALSE;
        }
        const std::int64_t raw = ReadWireNumber(image.data() + pos, type, true);
        // Kept as read: the text that packs back to the same raw value.
        pending->numbers[description->P_DataRef] = ParseNumber(ReadBackText(factors, raw, number.Val_Prec));
        pos += type.bytes;
    }
    return TRUE;
}

// Decodes into a PendingValues first and stores only when every parameter decoded, so a bad image
// changes nothing. Example: 26 frames need at least 286 received bytes and give a 130-byte image.
BOOL CParamDatabase::UnpackKelmParameters(const BYTE* frames, int receivedLength, std::int16_t frameCount,
                                          WORD version) {
    if (!descriptions_ || !frames || frameCount <= 0 || receivedLength < kFrameSize * frameCount) {
        return FALSE;
    }
    std::vector<BYTE> image;
    for (int i = 0; i < frameCount; ++i) {
        const BYTE* payload = frames + kFrameSize * i + kFramePayloadOffset;
        image.insert(image.end(), payload, payload + kFramePayloadBytes);
    }
    PendingValues pending;
    if (!DecodeKelmImage(image, version, &pending)) {
        return FALSE;
    }
    StorePending(pending);
    // Both sums add bytes modulo 65536; the second leaves out image bytes 4 to 15, which hold the
    // angle words.
    imageSum_ = 0;
    imageSumWithoutAngles_ = 0;
    for (int i = 0; i < static_cast<int>(image.size()); ++i) {
        imageSum_ = static_cast<WORD>(imageSum_ + image[i]);
        if (!IsAngleByte(i)) {
            imageSumWithoutAngles_ = static_cast<WORD>(imageSumWithoutAngles_ + image[i]);
        }
    }
    // The padding comes after the sums and is zeros, so it changes neither sum.
    image.resize(std::max<std::size_t>(image.size(), kFirstAngleByte + 2 * kAngleWords), 0);
    lastImage_ = std::move(image);
    SetParametersRead(TRUE);
    return TRUE;
}

// *length is 0 on every failure. Unless includeAngles is set, 2-byte parameters with keys 3 to 8
// send back the angle words of the last image instead of their stored values.
BOOL CParamDatabase::PackKelmParameters(BYTE* buffer, int bufferSize, int* length,
                                        std::vector<std::string>* messages, WORD version,
                                        BOOL includeAngles) const {
    if (!length) {
        return FALSE;
    }
    *length = 0;
    // Without an image read there are no angle words and no bytes past the parameters to give back.
    if (!descriptions_ || !buffer || lastImage_.empty()) {
        return FALSE;
    }
    // Never more than the 130 image bytes, even when the buffer is larger.
    const int capacity = std::min(bufferSize, kImageCapacity);
    const int count = CountFor(version).written;
    int pos = 0;
    for (int key = 1; key <= count; ++key) {
        const DescriptionRec* description = descriptions_->Find(key);
        if (!description) {
            return FALSE;
        }
        const WireType type = KelmWireType(description->P_DataType);
        if (type.bytes == 0) {
            // An unsupported type is reported, then skipped without taking bytes, keeping the
            // following parameters at the same positions as in decoding.
            messages->push_back(kTypeNotSupportedText);
            continue;
        }
        if (pos + type.bytes > capacity) {
            messages->push_back(kImageTooLongText);
            return FALSE;
        }
        const int angle = key - kFirstAngleKey;
        std::optional<std::int64_t> raw;
        if (type.bytes == 2 && !includeAngles && angle >= 0 && angle < kAngleWords) {
            // The word goes back as it came, read with the parameter's sign.
            const WORD word = GetAngleWord(angle);
            // A signed type reads 0xFFFE as -2 rather than 65534, so the value has the sign that
            // FitsWireType checks against.
            raw = type.isSigned ? std::int64_t{static_cast<std::int16_t>(word)} : std::int64_t{word};
        } else {
            NumValueRec number;
            FactorRec factors;
            if (!numbers_->GetEntry(description->P_DataRef, &number) ||
                !FindFactors(number.Val_Format, &factors)) {
                return FALSE;
            }
            raw = FactorPhysicalToRaw(factors, number.Val_Data);
        }
        if (!raw || !FitsWireType(*raw, type)) {
            return FALSE;
        }
        WriteWireNumber(buffer + pos, *raw, type, true);
        pos += type.bytes;
    }
    // The bytes past the parameters this version knows go back as the controller sent them.
    const int end = std::min(capacity, static_cast<int>(lastImage_.size()));
    if (end > pos) {
        std::copy(lastImage_.begin() + pos, lastImage_.begin() + end, buffer + pos);
        pos = end;
    }
    *length = pos;
    return TRUE;
}
