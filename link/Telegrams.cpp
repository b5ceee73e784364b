/*
 * Builds the request telegrams of both controller families as TransferRequests, and checks the
 * idle answers the link threads read. Each MOR telegram starts with a length byte that counts the
 * bytes between it and the checksum, and ends with the ByteSum of all bytes before that checksum.
 * Each KELM frame is eleven bytes: format, controller, tester, service, six parameters and the
 * same kind of checksum. Requests with several telegrams list them in send order; the flags set
 * here only describe the request for the link's queue.
 */
#include "Telegrams.h"

#include <algorithm>
#include <array>

namespace {

constexpr BYTE kKelmFormat = 0x87;
constexpr BYTE kKelmController = 0x1C;
constexpr BYTE kKelmTester = 0xF1;
constexpr BYTE kKelmUnused = 0xFF;
constexpr int kKelmParameterFrames = 27;
constexpr int kKelmWriteFrames = 26;
constexpr int kKelmErrorFrames = 88;
constexpr int kKelmFrameData = 5;
constexpr int kIdleCounterCurrentValues = 20;
constexpr int kCurrentValuesMinAnswer = 26;
constexpr int kOperatingTimePerHour = 12;
constexpr int kSecondsPerHour = 3600;
constexpr BYTE kControllerErrorBit = 0x10;
constexpr BYTE kRequestDownload = 0x34;
constexpr BYTE kTransferData = 0x36;
constexpr BYTE kStartRoutine = 0x31;
constexpr BYTE kCheckRoutine = 0x80;

// collect defaults to true; among these builders, only the two clear services and transfer exit
// pass false.
TransferRequest Single(std::vector<BYTE> bytes, bool collect = true) {
    TransferRequest request;
    request.telegrams.push_back(WithChecksum(std::move(bytes)));
    request.collect = collect;
    return request;
}

// Four header bytes, six parameters and the checksum make the 11 bytes of kKelmFrameSize.
Telegram KelmFrame(BYTE service, std::array<BYTE, 6> parameters) {
    std::vector<BYTE> bytes{kKelmFormat, kKelmController, kKelmTester, service};
    bytes.insert(bytes.end(), parameters.begin(), parameters.end());
    return WithChecksum(std::move(bytes));
}

TransferRequest KelmFrames(BYTE service, int frames) {
    TransferRequest request;
    // Frame i carries i as its first parameter and kKelmUnused in the other five, so a parameter
    // read of 27 frames numbers them 0 to 26.
    for (int i = 0; i < frames; ++i) {
        request.telegrams.push_back(KelmFrame(service, {static_cast<BYTE>(i), kKelmUnused, kKelmUnused,
                                                        kKelmUnused, kKelmUnused, kKelmUnused}));
    }
    return request;
}

TransferRequest KelmSingle(BYTE service) {
    TransferRequest request;
    request.telegrams.push_back(KelmFrame(service, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    return request;
}

const char* const kOrdinals[] = {"first", "second", "third", "fourth", "fifth"};

// True when the received bytes from `at` on are one whole MOR answer.
bool WholeAnswerAt(const std::vector<BYTE>& received, std::size_t at) {
    if (at >= received.size()) {
        return false;
    }
    const BYTE* answer = received.data() + at;
    const std::size_t left = received.size() - at;
    // The size is the low six bits of the first byte plus the length byte and the checksum. When
    // those bits are zero, it is the second byte plus three. Example: 02 61 01 64 is whole because
    // 0x02 + 0x61 + 0x01 = 0x64. Extra or missing bytes make the result false.
    const std::size_t f = answer[0] & kLengthFieldMask;
    const std::size_t size = f != 0 ? f + 2 : (left > 1 ? answer[1] + 3u : 0);
    return size == left && answer[size - 1] == ByteSum(answer, size - 1);
}

} // namespace

// Sums modulo 256: 03 21 01 01 gives 0x26, the checksum of the current-values query.
BYTE ByteSum(const BYTE* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<BYTE>(sum);
}

Telegram WithChecksum(std::vector<BYTE> bytes) {
    bytes.push_back(ByteSum(bytes.data(), bytes.size()));
    return bytes;
}

Telegram MorTesterPresent() {
    return WithChecksum({0x01, 0x3E});
}
Telegram MorCurrentValuesQuery() {
    return WithChecksum({0x03, 0x21, 0x01, 0x01});
}

TransferRequest MakeReadCurrentValues() {
    return Single({0x03, 0x21, 0x01, 0x01});
}
TransferRequest MakeReadAngleData() {
    return Single({0x03, 0x21, 0x02, 0x02});
}
TransferRequest MakeReadVersion() {
    return Single({0x03, 0x21, 0x03, 0x01});
}

TransferRequest MakeReadErrorMemory() {
    TransferRequest request = Single({0x03, 0x21, 0x04, 0x01});
    request.multiFrame = true;
    request.expectedFrames = 20;
    request.resetFrameCount = true;
    return request;
}

TransferRequest MakeReadMemoryStructure() {
    TransferRequest request = Single({0x03, 0x21, 0x05, 0x01});
    request.multiFrame = true;
    request.expectedFrames = 2;
    return request;
}

TransferRequest MakeReadMemory(DWORD address, BYTE count) {
    // The address is sent as its low three bytes, high byte first: 0x012345 becomes 01 23 45, and
    // any fourth byte is dropped.
    return Single({0x07, 0x21, 0x06, 0x01, static_cast<BYTE>(address >> 16), static_cast<BYTE>(address >> 8),
                   static_cast<BYTE>(address), count});
}

TransferRequest MakeReadMisuseData1() {
    TransferRequest request = Single({0x03, 0x21, 0x07, 0x01});
    request.expectedFrames = 1;
    return request;
}

TransferRequest MakeReadMisuseData2() {
    TransferRequest request = Single({0x03, 0x21, 0x08, 0x01});
    request.expectedFrames = 1;
    return request;
}

TransferRequest MakeReadHardwareDescription() {
    return Single({0x03, 0x21, 0x09, 0x01});
}
TransferRequest MakeClearErrorMemory() {
    return Single({0x01, 0x14}, false);
}
TransferRequest MakeClearMisuseData() {
    return Single({0x02, 0x3B, 0x01}, false);
}

TransferRequest MakeIoControl(const BYTE* data, int len) {
    std::vector<BYTE> bytes{0x06, 0x30};
    // Takes at most five data bytes and treats a negative len as none. It then pads with zeros to
    // seven bytes, so the length byte 0x06 always matches.
    bytes.insert(bytes.end(), data, data + std::clamp(len, 0, 5));
    bytes.resize(7, 0x00);
    return Single(std::move(bytes));
}

TransferRequest MakeReadParameterBlock(WORD block, int expectedLen) {
    TransferRequest request = Single({0x03, 0xA0, static_cast<BYTE>(block >> 8), static_cast<BYTE>(block)});
    // An answer longer than one 40-byte piece makes the request multi-frame, with the piece count
    // rounded up: an expectedLen of 100 expects 3 frames.
    if (expectedLen > kMaxPieceBytes) {
        request.multiFrame = true;
        request.expectedFrames = (expectedLen + kMaxPieceBytes - 1) / kMaxPieceBytes;
    }
    return request;
}

TransferRequest MakeWriteParameterBlock(WORD block, const BYTE* data, int len) {
    TransferRequest request;
    // Splits data into 40-byte pieces. Each piece carries its length (data bytes plus five), the
    // block number and its big-endian offset: 100 bytes give pieces at offsets 0, 40 and 80 of 40,
    // 40 and 20 bytes. A tester present follows in every case, even when len is zero or less and
    // no piece is built.
    for (int offset = 0; offset < len; offset += kMaxPieceBytes) {
        const int n = std::min(kMaxPieceBytes, len - offset);
        std::vector<BYTE> bytes{static_cast<BYTE>(n + 5),       0xA1,
                                static_cast<BYTE>(block >> 8),  static_cast<BYTE>(block),
                                static_cast<BYTE>(offset >> 8), static_cast<BYTE>(offset)};
        bytes.insert(bytes.end(), data + offset, data + offset + n);
        request.telegrams.push_back(WithChecksum(std::move(bytes)));
    }
    request.telegrams.push_back(MorTesterPresent());
    return request;
}

TransferRequest MakeParameterModeRequest(BYTE mode) {
    return Single({0x02, 0xA2, mode});
}
TransferRequest MakeStopCommunication() {
    return Single({0x01, 0x82});
}
TransferRequest MakeRequestTransferExit() {
    TransferRequest request = Single({0x01, 0x37}, false);
    request.keepsIdle = true;
    return request;
}

TransferRequest MakeFlashDownload(const IntelHexRead& file) {
    TransferRequest request;
    request.collect = false;
    request.fullEcho = false;
    request.keepsIdle = true;
    request.telegrams.push_back(WithChecksum({0x01, kRequestDownload}));
    for (const HexRecord& record : file.records) {
        // Each record's length byte is its byte count plus one for the service byte. Each segment
        // telegram holds ten bytes after its length: service, routine, three-byte start,
        // three-byte end and two-byte sum.
        std::vector<BYTE> bytes{static_cast<BYTE>(record.bytes.size() + 1), kTransferData};
        bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
        request.telegrams.push_back(WithChecksum(std::move(bytes)));
    }
    for (const HexSegment& segment : file.segments) {
        request.telegrams.push_back(
            WithChecksum({0x0A, kStartRoutine, kCheckRoutine, static_cast<BYTE>(segment.start >> 16),
                          static_cast<BYTE>(segment.start >> 8), static_cast<BYTE>(segment.start),
                          static_cast<BYTE>(segment.end >> 16), static_cast<BYTE>(segment.end >> 8),
                          static_cast<BYTE>(segment.end), static_cast<BYTE>(segment.sum >> 8),
                          static_cast<BYTE>(segment.sum)}));
    }
    return request;
}

std::optional<std::size_t> AnswerAfterCutEcho(const BYTE* sent, std::size_t n,
                                              const std::vector<BYTE>& received) {
    // An echo of full length with a garbled byte.
    if (WholeAnswerAt(received, n)) {
        return n;
    }
    // The echo counts for as long as received matches sent byte by byte. Answer starts are then
    // tried from that count down to zero, so the latest start wins. Example: if only three echo
    // bytes of a five-byte telegram came before a whole answer, echoed is 3 and the answer is
    // found at 3.
    std::size_t echoed = 0;
    while (echoed < std::min(n, received.size()) && received[echoed] == sent[echoed]) {
        ++echoed;
    }
    for (std::size_t at = echoed + 1; at-- > 0;) {
        if (WholeAnswerAt(received, at)) {
            return at;
        }
    }
    return std::nullopt;
}

Telegram KelmTesterPresent() {
    return KelmFrame(0x3E, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
}

TransferRequest MakeReadKelmParameters() {
    return KelmFrames(0x23, kKelmParameterFrames);
}

TransferRequest MakeWriteKelmParameters(const BYTE* image, int len) {
    TransferRequest request;
    // Frame i carries image bytes 5i to 5i+4 after its index, so frame 3 sends image[15] to
    // image[19]. Bytes past len stay zero, and an image longer than 130 bytes is cut.
    for (int i = 0; i < kKelmWriteFrames; ++i) {
        std::array<BYTE, 6> parameters{static_cast<BYTE>(i), 0, 0, 0, 0, 0};
        for (int k = 0; k < kKelmFrameData; ++k) {
            const int at = kKelmFrameData * i + k;
            if (at < len) {
                parameters[1 + k] = image[at];
            }
        }
        request.telegrams.push_back(KelmFrame(0x3D, parameters));
    }
    return request;
}

TransferRequest MakeKelmIoControl(const BYTE* data, UINT len) {
    std::array<BYTE, 6> parameters{};
    // Copies at most six bytes and leaves the rest zero.
    std::copy_n(data, std::min<UINT>(len, parameters.size()), parameters.begin());
    TransferRequest request;
    request.telegrams.push_back(KelmFrame(0x30, parameters));
    return request;
}

TransferRequest MakeReadKelmErrorMemory() {
    return KelmFrames(0x13, kKelmErrorFrames);
}
TransferRequest MakeClearKelmErrorMemory() {
    return KelmSingle(0x14);
}
TransferRequest MakeReadKelmAngles() {
    return KelmSingle(0x31);
}
TransferRequest MakeReadKelmVersion() {
    return KelmSingle(0x1A);
}
TransferRequest MakeKelmStopCommunication() {
    return KelmSingle(0x20);
}

IdleAnswerCheck CheckMorAckAnswer(const BYTE* sent, const BYTE* received, BYTE count) {
    static const char* const kWrongByte[] = {"Falsches 1. Byte bei ACK Telegramm!",
                                             "Falsches 2. Byte bei ACK Telegramm!",
                                             "Falsches 3. Byte bei ACK Telegramm!"};
    // The first three received bytes must equal sent. Then the fourth must be 1 or 2, the fifth
    // 0x7E, and the sixth the sum of those two, e.g. 01 and 7E need 7F. Each step returns 0 while
    // its byte has not arrived, so the check can be repeated as bytes come in.
    for (int k = 0; k < 3; ++k) {
        if (k >= count) {
            return {0, {}};
        }
        if (received[k] != sent[k]) {
            return {-1, kWrongByte[k]};
        }
    }
    if (count < 4) {
        return {0, {}};
    }
    if (received[3] != 1 && received[3] != 2) {
        return {-1, "Falsches 4. Byte bei ACK Telegramm!"};
    }
    if (count == 4) {
        return {0, {}};
    }
    if (received[4] == kNegativeAnswerId) {
        return {-1, "Steuerung quittierte mit NAK"};
    }
    if (received[4] != 0x7E) {
        return {-1, "Falsches 5. Byte bei ACK Telegramm!"};
    }
    if (count == 5) {
        return {0, {}};
    }
    if (received[5] != static_cast<BYTE>(received[3] + received[4])) {
        return {-1, "Wrong checksum!"};
    }
    return {1, {}};
}

CurrentValuesAnswer CheckMorCurrentValuesAnswer(const BYTE* sent, const BYTE* received, BYTE count,
                                                int idleCounter) {
    CurrentValuesAnswer answer;
    if (idleCounter < kIdleCounterCurrentValues) {
        answer.check = CheckMorAckAnswer(sent, received, count);
        return answer;
    }
    // From 20 idle rounds on, the five bytes of the query's echo come first. The length byte
    // follows at offset 5 and the answer's service byte at offset 6.
    for (int k = 0; k < 5; ++k) {
        if (k >= count) {
            return answer;
        }
        if (received[k] != sent[k]) {
            answer.check = {-1, std::string("Wrong reflection of the ") + kOrdinals[k] +
                                    " Byte of current values telegram!"};
            return answer;
        }
    }
    if (count < 7) {
        return answer;
    }
    if (received[6] == kNegativeAnswerId) {
        // A negative answer is complete after the echo, the length byte, received[5] further bytes
        // and the checksum. It then counts as right, without values.
        answer.check.result = count >= received[5] + 5 + 2 ? 1 : 0;
        return answer;
    }
    if (count < kCurrentValuesMinAnswer) {
        return answer;
    }
    // answerEnd is the checksum's offset: a length byte of 20 puts it at 26. The checksum is
    // checked only once count passes 26.
    const int answerEnd = 5 + (received[5] & kLengthFieldMask) + 1;
    if (count > answerEnd && received[answerEnd] != ByteSum(received + 5, answerEnd - 5)) {
        answer.check = {-1, "Wrong checksum!"};
        return answer;
    }
    // A 24-bit big-endian count at offsets 15 to 17, twelve per hour. Example: 120 gives 10 hours,
    // or 36000 seconds. 0xFFFFFF gives 1398101 hours, capped at 1193046, which is 4294965600
    // seconds.
    const int raw = (received[15] << 16) | (received[16] << 8) | received[17];
    answer.check.result = 1;
    answer.hasValues = true;
    answer.controllerError = (received[22] & kControllerErrorBit) != 0;
    // Whole hours in seconds, as many as the stamp's 32 bits hold (an erased controller sends 0xFFFFFF).
    const std::int64_t hours =
        std::min<std::int64_t>(raw / kOperatingTimePerHour, UINT32_MAX / kSecondsPerHour);
    answer.operatingSeconds = static_cast<std::uint32_t>(hours * kSecondsPerHour);
    return answer;
}

IdleAnswerCheck CheckKelmTpAnswer(const BYTE* received, BYTE count) {
    // Waits for a whole 11-byte frame. The first byte may be kKelmFormat or 0x02. The fourth byte,
    // at the service position of KelmFrame, decides: 0x7E is right, and a negative answer is wrong
    // with no text.
    if (count < kKelmFrameSize) {
        return {0, {}};
    }
    if (received[0] != kKelmFormat && received[0] != 0x02) {
        return {-1, "Wrong 1. Byte while TP-Response!"};
    }
    if (received[3] == 0x7E) {
        return {1, {}};
    }
    if (received[3] == kNegativeAnswerId) {
        return {-1, {}};
    }
    return {-1, "Wrong 2. Byte while TP-Response!"};
}
