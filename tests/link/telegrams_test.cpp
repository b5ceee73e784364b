/*
 * Checks the free request builders and idle answer checks. Each Make* function returns a
 * TransferRequest carrying the telegrams to send plus collect, multiFrame and expectedFrames. MOR
 * telegrams open with a length byte that counts the bytes between it and the last byte, which is
 * the low byte of the sum of all the others. KELM telegrams are 11 bytes: the header 0x87 0x1C
 * 0xF1, a service, six data bytes and the same byte sum. The idle checks return 1 for a good
 * answer, 0 for one still incomplete and -1 with a text for a bad one. AnswerAfterCutEcho finds
 * where the answer begins behind a partial or garbled echo.
 */
#include "Telegrams.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// One expected builder result: the exact telegrams and the three flags, compared field by field.
struct BuilderCase {
    const char* name;
    TransferRequest request;
    std::vector<Telegram> telegrams;
    bool collect;
    bool multiFrame;
    int expectedFrames;
};

// Builds the KELM request layout with service, index p0 and five fill bytes. For example,
// Kelm(0x23, 26) is the 27th parameter-read telegram.
Telegram Kelm(BYTE service, BYTE p0, BYTE fill = 0xFF) {
    return WithChecksum({0x87, 0x1C, 0xF1, service, p0, fill, fill, fill, fill, fill});
}

} // namespace

TEST(RequestBuilders, QueueTheTelegramsOfEachService) {
    const BYTE io[5] = {1, 2, 3, 4, 5};
    const BYTE kelmIo[6] = {9, 8, 7, 6, 5, 4};
    // Worked sum for "memory": after length 0x07 come 0x21 0x06 0x01, the address 0x123456 in
    // three bytes and the count 0x20. Those seven bytes sum with the length to 0xEB. The "block
    // read" rows show the frame rule: up to 40 bytes is one answer, while 41 and 80 give 2 frames
    // and 81 gives 3, one per 40 bytes begun.
    const BuilderCase cases[] = {
        {"current values", MakeReadCurrentValues(), {{0x03, 0x21, 0x01, 0x01, 0x26}}, true, false, 0},
        {"angle data", MakeReadAngleData(), {{0x03, 0x21, 0x02, 0x02, 0x28}}, true, false, 0},
        {"version", MakeReadVersion(), {{0x03, 0x21, 0x03, 0x01, 0x28}}, true, false, 0},
        {"error memory", MakeReadErrorMemory(), {{0x03, 0x21, 0x04, 0x01, 0x29}}, true, true, 20},
        {"memory structure", MakeReadMemoryStructure(), {{0x03, 0x21, 0x05, 0x01, 0x2A}}, true, true, 2},
        {"memory",
         MakeReadMemory(0x123456, 0x20),
         {{0x07, 0x21, 0x06, 0x01, 0x12, 0x34, 0x56, 0x20, 0xEB}},
         true,
         false,
         0},
        {"misuse 1", MakeReadMisuseData1(), {{0x03, 0x21, 0x07, 0x01, 0x2C}}, true, false, 1},
        {"misuse 2", MakeReadMisuseData2(), {{0x03, 0x21, 0x08, 0x01, 0x2D}}, true, false, 1},
        {"hardware", MakeReadHardwareDescription(), {{0x03, 0x21, 0x09, 0x01, 0x2E}}, true, false, 0},
        {"clear errors", MakeClearErrorMemory(), {{0x01, 0x14, 0x15}}, false, false, 0},
        {"clear misuse", MakeClearMisuseData(), {{0x02, 0x3B, 0x01, 0x3E}}, false, false, 0},
        {"io control", MakeIoControl(io, 5), {{0x06, 0x30, 1, 2, 3, 4, 5, 0x45}}, true, false, 0},
        {"block read 40",
         MakeReadParameterBlock(0x0123, 40),
         {{0x03, 0xA0, 0x01, 0x23, 0xC7}},
         true,
         false,
         0},
        {"block read 41",
         MakeReadParameterBlock(0x0123, 41),
         {{0x03, 0xA0, 0x01, 0x23, 0xC7}},
         true,
         true,
         2},
        {"block read 80",
         MakeReadParameterBlock(0x0123, 80),
         {{0x03, 0xA0, 0x01, 0x23, 0xC7}},
         true,
         true,
         2},
        {"block read 81",
         MakeReadParameterBlock(0x0123, 81),
         {{0x03, 0xA0, 0x01, 0x23, 0xC7}},
         true,
         true,
         3},
        {"empty block write", MakeWriteParameterBlock(7, nullptr, 0), {{0x01, 0x3E, 0x3F}}, true, false, 0},
        {"mode 0", MakeParameterModeRequest(0), {{0x02, 0xA2, 0x00, 0xA4}}, true, false, 0},
        {"stop", MakeStopCommunication(), {{0x01, 0x82, 0x83}}, true, false, 0},
        {"transfer exit", MakeRequestTransferExit(), {{0x01, 0x37, 0x38}}, false, false, 0},
        {"kelm clear errors",
         MakeClearKelmErrorMemory(),
         {{0x87, 0x1C, 0xF1, 0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA2}},
         true,
         false,
         0},
        {"kelm angles",
         MakeReadKelmAngles(),
         {{0x87, 0x1C, 0xF1, 0x31, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBF}},
         true,
         false,
         0},
        {"kelm version",
         MakeReadKelmVersion(),
         {{0x87, 0x1C, 0xF1, 0x1A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xA8}},
         true,
         false,
         0},
        {"kelm stop",
         MakeKelmStopCommunication(),
         {{0x87, 0x1C, 0xF1, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAE}},
         true,
         false,
         0},
        {"kelm io",
         MakeKelmIoControl(kelmIo, 6),
         {WithChecksum({0x87, 0x1C, 0xF1, 0x30, 9, 8, 7, 6, 5, 4})},
         true,
         false,
         0},
    };
    // Only the fields listed are compared; resetFrameCount is checked separately below, for the
    // error memory read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.telegrams, c.telegrams);
        EXPECT_EQ(c.request.collect, c.collect);
        EXPECT_EQ(c.request.multiFrame, c.multiFrame);
        EXPECT_EQ(c.request.expectedFrames, c.expectedFrames);
    }
    EXPECT_EQ(KelmTesterPresent(),
              (Telegram{0x87, 0x1C, 0xF1, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xCC}));
    EXPECT_TRUE(MakeReadErrorMemory().resetFrameCount);
}

// 100 bytes split into 40, 40 and 20. Each piece's length byte is its data plus the five bytes
// 0xA1, block 0x0123 and a two-byte offset. That gives 45 = 0x2D and 25 = 0x19, with offsets
// 0x0000, 0x0028 = 40 and 0x0050 = 80. A telegram is its data plus 7 bytes (47 or 27), and the
// write ends with a bare tester present.
TEST(RequestBuilders, BlockWriteIsSplitIntoPiecesOfAtMost40Bytes) {
    std::vector<BYTE> data(100);
    std::iota(data.begin(), data.end(), BYTE{0});
    const TransferRequest request = MakeWriteParameterBlock(0x0123, data.data(), 100);
    ASSERT_EQ(request.telegrams.size(), 4u);
    const BYTE heads[3][6] = {{0x2D, 0xA1, 0x01, 0x23, 0x00, 0x00},
                              {0x2D, 0xA1, 0x01, 0x23, 0x00, 0x28},
                              {0x19, 0xA1, 0x01, 0x23, 0x00, 0x50}};
    for (int i = 0; i < 3; ++i) {
        const Telegram& t = request.telegrams[i];
        const int n = i < 2 ? 40 : 20;
        ASSERT_EQ(t.size(), static_cast<std::size_t>(n + 7));
        EXPECT_TRUE(std::equal(heads[i], heads[i] + 6, t.begin()));
        EXPECT_TRUE(std::equal(data.begin() + 40 * i, data.begin() + 40 * i + n, t.begin() + 6));
        // The last byte is the sum of all the bytes before it, truncated to 8 bits.
        EXPECT_EQ(t.back(), ByteSum(t.data(), t.size() - 1));
    }
    EXPECT_EQ(request.telegrams[3], (Telegram{0x01, 0x3E, 0x3F}));
}

// Writing a 128-byte image takes 26 frames of five bytes each, since 26 × 5 = 130. Frame 25
// carries image bytes 125..127 (values 126, 127, 128) padded with two zeros. The read builders
// index their frames 0..26 and 0..87.
TEST(RequestBuilders, KelmFramesCarryTheirIndexAndTheImage) {
    const TransferRequest read = MakeReadKelmParameters();
    ASSERT_EQ(read.telegrams.size(), 27u);
    EXPECT_EQ(read.telegrams[26], Kelm(0x23, 26));
    EXPECT_EQ(MakeReadKelmErrorMemory().telegrams.size(), 88u);
    EXPECT_EQ(MakeReadKelmErrorMemory().telegrams[87], Kelm(0x13, 87));

    std::vector<BYTE> image(128);
    std::iota(image.begin(), image.end(), BYTE{1});
    const TransferRequest write = MakeWriteKelmParameters(image.data(), 128);
    ASSERT_EQ(write.telegrams.size(), 26u);
    EXPECT_EQ(write.telegrams[0], WithChecksum({0x87, 0x1C, 0xF1, 0x3D, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(write.telegrams[25], WithChecksum({0x87, 0x1C, 0xF1, 0x3D, 25, 126, 127, 128, 0, 0}));
}

TEST(IdleAnswerChecks, TesterPresentAnswers) {
    const BYTE tp[] = {0x01, 0x3E, 0x3F};
    struct Case {
        std::vector<BYTE> received;
        int result;
        const char* text;
    };
    // The texts are compared verbatim. A four-byte buffer holds the echo and only the answer's
    // length byte, so it is incomplete (0) rather than wrong. A bad second byte is in the echo,
    // and a bad fourth byte is the answer's length.
    const Case cases[] = {
        {{0x01, 0x3E, 0x3F, 0x01, 0x7E, 0x7F}, 1, ""},
        {{0x01, 0x3E, 0x3F, 0x01, 0x7F, 0x80}, -1, "Steuerung quittierte mit NAK"},
        {{0x01, 0x3E, 0x3F, 0x01, 0x7E, 0x7E}, -1, "Wrong checksum!"},
        {{0x01, 0x3E, 0x3F, 0x01}, 0, ""},
        {{0x01, 0x3F, 0x3F, 0x01, 0x7E, 0x7F}, -1, "Falsches 2. Byte bei ACK Telegramm!"},
        {{0x01, 0x3E, 0x3F, 0x05, 0x7E, 0x7F}, -1, "Falsches 4. Byte bei ACK Telegramm!"},
    };
    for (const auto& c : cases) {
        const IdleAnswerCheck check =
            CheckMorAckAnswer(tp, c.received.data(), static_cast<BYTE>(c.received.size()));
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.text, c.text);
    }
}

// The 5-byte echo comes first, so answer[10..12] lands at received[15..17]. There 0x00012C = 300
// twelfths of an hour is 25 h, giving 90000 seconds.
TEST(IdleAnswerChecks, CurrentValuesAnswerGivesErrorFlagAndOperatingTime) {
    const Telegram sent = MorCurrentValuesQuery();
    std::vector<BYTE> answer(22, 0);
    answer[0] = 21;
    answer[1] = 0x61;
    answer[2] = 0x01;
    answer[10] = 0x00; // received[15..17]: 24-bit operating time in 1/12 h
    answer[11] = 0x01;
    answer[12] = 0x2C; // 300 -> 25 h
    answer[17] = 0x10; // received[22]: controller error
    answer.push_back(ByteSum(answer.data(), answer.size()));
    std::vector<BYTE> received(sent);
    received.insert(received.end(), answer.begin(), answer.end());

    const CurrentValuesAnswer ok =
        CheckMorCurrentValuesAnswer(sent.data(), received.data(), static_cast<BYTE>(received.size()), 20);
    EXPECT_EQ(ok.check.result, 1);
    EXPECT_TRUE(ok.controllerError);
    EXPECT_EQ(ok.operatingSeconds, 25u * 3600);

    // A checksum flipped by one bit fails the check; a changed echo byte names the reflected byte
    // in its text.
    received.back() ^= 1;
    EXPECT_EQ(
        CheckMorCurrentValuesAnswer(sent.data(), received.data(), static_cast<BYTE>(received.size()), 20)
            .check.result,
        -1);
    received[2] = 0x02;
    EXPECT_EQ(
        CheckMorCurrentValuesAnswer(sent.data(), received.data(), static_cast<BYTE>(received.size()), 20)
            .check.text,
        "Wrong reflection of the third Byte of current values telegram!");
}

// Seconds are whole hours × 3600, with hours = twelfths / 12 rounded down. 0x6D3A0F = 7158287
// gives 596523 h = 2147482800 s, and 0x6D3A10 gives 596524 h, just past 2^31. 0xDA7408 gives
// 1193046 h = 4294965600 s. 0xDA7414 would be 1193047 h, beyond 32 bits, so it stays at 1193046 h,
// as does 0xFFFFFF.
TEST(IdleAnswerChecks, OperatingTimesBeyondThirtyOneBitsOfSecondsKeepWholeHours) {
    const Telegram sent = MorCurrentValuesQuery();
    const struct {
        std::uint32_t twelfths;
        std::uint32_t seconds;
    } cases[] = {
        {0x6D3A0F, 596523u * 3600},  // the last hour below 2^31 seconds
        {0x6D3A10, 596524u * 3600},  // the first above
        {0xDA7408, 1193046u * 3600}, // the last hour 32 bits of seconds hold
        {0xDA7414, 1193046u * 3600}, // one more stays there
        {0xFFFFFF, 1193046u * 3600}, // an erased controller: as many hours as 32 bits of seconds hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twelfths);
        std::vector<BYTE> received(sent);
        std::vector<BYTE> answer(22, 0);
        answer[0] = 21;
        answer[1] = 0x61;
        answer[2] = 0x01;
        answer[10] = static_cast<BYTE>(c.twelfths >> 16);
        answer[11] = static_cast<BYTE>(c.twelfths >> 8);
        answer[12] = static_cast<BYTE>(c.twelfths);
        answer.push_back(ByteSum(answer.data(), answer.size()));
        received.insert(received.end(), answer.begin(), answer.end());
        const CurrentValuesAnswer result =
            CheckMorCurrentValuesAnswer(sent.data(), received.data(), static_cast<BYTE>(received.size()), 20);
        EXPECT_EQ(result.check.result, 1);
        EXPECT_EQ(result.operatingSeconds, c.seconds);
    }
}

// Ten of the eleven bytes is still incomplete (0). A NAK fails with no text, while a wrong first
// byte fails with a text.
TEST(IdleAnswerChecks, KelmTesterPresentAnswer) {
    const Telegram ok = WithChecksum({0x87, 0xF1, 0x1C, 0x7E, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(CheckKelmTpAnswer(ok.data(), 10).result, 0);
    EXPECT_EQ(CheckKelmTpAnswer(ok.data(), 11).result, 1);
    const Telegram nak = WithChecksum({0x87, 0xF1, 0x1C, 0x7F, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(CheckKelmTpAnswer(nak.data(), 11).result, -1);
    EXPECT_EQ(CheckKelmTpAnswer(nak.data(), 11).text, "");
    const Telegram wrong = WithChecksum({0x55, 0xF1, 0x1C, 0x7E, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(CheckKelmTpAnswer(wrong.data(), 11).text, "Wrong 1. Byte while TP-Response!");
}

// The sent telegram is 9 bytes and the default answer 0x01 0x76 plus checksum is 3. The result is
// the index where the answer starts, or nullopt when no whole answer with a correct checksum can
// be found behind the echo.
TEST(IdleAnswerChecks, AnswerAfterACutOrGarbledEchoStartsBehindTheEcho) {
    const Telegram sent = WithChecksum({0x07, 0x36, 0x01, 0x80, 0x00, 0x00, 0x42, 0x3D});
    const auto echoOf = [&](std::size_t count, const Telegram& answer = WithChecksum({0x01, 0x76})) {
        Telegram bytes(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(count));
        bytes.insert(bytes.end(), answer.begin(), answer.end());
        return bytes;
    };
    // Flips one bit of a whole 12-byte exchange, then keeps count bytes. At 11 bytes the answer's
    // checksum is cut off, so no answer is found.
    const auto garbled = [&](std::size_t at, std::size_t count = 12) {
        Telegram bytes = echoOf(9);
        bytes[at] ^= 0x01;
        bytes.resize(count);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> received;
        std::optional<std::size_t> at;
    };
    const Case cases[] = {
        {"no echo", echoOf(0), 0},
        {"two echo bytes", echoOf(2), 2},
        {"all but the last echo byte", echoOf(8), 8},
        {"the whole echo", echoOf(9), 9},
        {"a whole echo with a garbled byte", garbled(4), 9},
        {"a whole echo with a garbled checksum", garbled(8), 9},
        {"a garbled echo, the answer cut short", garbled(4, 11), std::nullopt},
        {"a negative answer", echoOf(3, WithChecksum({0x02, 0x7F, 0x36})), 3},
        {"answer with a length byte", echoOf(1, WithChecksum({0x80, 0x01, 0x76})), 1},
        {"answer cut short", {0x07, 0x36, 0x01, 0x76}, std::nullopt},
        {"wrong answer checksum", {0x07, 0x36, 0x01, 0x76, 0x78}, std::nullopt},
        {"echo only", Telegram(sent.begin(), sent.begin() + 4), std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnswerAfterCutEcho(sent.data(), sent.size(), c.received), c.at) << c.name;
    }
}
