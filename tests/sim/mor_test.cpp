/*
 * Tests the simulator as a MOR controller through the raw client. The first tests cover the
 * handshake with its timing, its addressing and its patient variant. Inside a session opened by
 * SetUp, the rest cover each service's exact answer after the echo, multi-frame block reads, block
 * writes in write mode, boot block mode and the record of received telegrams. A telegram starts
 * with a byte counting the bytes up to its checksum and ends with the byte sum, and a positive
 * answer's service is the request's plus 0x40.
 */
#include "SimFixture.h"

#include <string>
#include <thread>

namespace simtest {
namespace {

using sim::Family;

class MorSim : public SimFixture {
  protected:
    void SetUp() override { StartConnected(Fast(Family::Mor)); }

    void StartConnected(const sim::SimOptions& options) {
        Start(options);
        ASSERT_EQ(MorHandshake(), kMorHandshake);
    }

    // Echo and answer of one request.
    Bytes Ask(const Bytes& request, std::size_t answerCount) const {
        // Reads the echo plus answerCount bytes.
        return client->Exchange(request, answerCount);
    }
};

TEST(MorHandshake, PacedAtTheLineTimingsBothLinkVariantsAccept) {
    // This is not fast mode, so the simulator paces its bytes at the line timings.
    sim::SimOptions options; // paced, default latency
    auto started = sim::Simulator::Start(options);
    ASSERT_TRUE(started.simulator) << started.error;
    RawClient client(started.simulator->SlavePath());

    const auto sent = std::chrono::steady_clock::now();
    client.Write({0x10});
    EXPECT_EQ(client.Read(1), Bytes{0x10});
    EXPECT_EQ(client.Read(3), (Bytes{0x55, 0x8F, 0xD9}));
    const auto keys = std::chrono::steady_clock::now() - sent;
    // The sync byte must come after the tester's 200 ms wait and baud switch, well within 400 ms on an idle
    // machine.
    EXPECT_GE(keys, 200ms + 20ms);
    // The upper bound is loose, so that only a stalled answer fails the test.
    EXPECT_LT(keys, 2000ms);
    // 0x26 is 0xD9 inverted; the simulator echoes it and closes with 0xEF, which is the address
    // 0x10 inverted.
    EXPECT_EQ(client.Exchange({0x26}, 1), (Bytes{0x26, 0xEF}));
    EXPECT_TRUE(started.simulator->WaitForHandshakes(1, 1000ms));
}

TEST(MorHandshake, IgnoresOtherAddressesButEchoesThem) {
    auto started = sim::Simulator::Start([] {
        sim::SimOptions o;
        o.fast = true;
        o.address = 0x21;
        return o;
    }());
    ASSERT_TRUE(started.simulator);
    RawClient client(started.simulator->SlavePath());
    // With address 0x21, the usual 0x10 is only echoed by the line.
    EXPECT_EQ(client.Exchange({0x10}, 3, 600ms), Bytes{0x10});
    client.Write({0x21});
    EXPECT_EQ(client.Read(4), (Bytes{0x21, 0x55, 0x8F, 0xD9}));
    // The closing byte 0xDE is 0x21 inverted.
    EXPECT_EQ(client.Exchange({0x26}, 1), (Bytes{0x26, 0xDE}));
}

// A patient controller sends sync and key bytes in one burst and still takes an inverted key byte
// that comes well after the usual second, for both families.
TEST(PatientHandshake, SyncAndKeysComeTogetherAndALateInvertedKeyIsTaken) {
    struct Case {
        sim::Family family;
        Bytes wake;
        Bytes burst;
        Bytes closing;
    };
    for (const Case& c : {Case{sim::Family::Mor, {0x10}, {0x10, 0x55, 0x8F, 0xD9}, {0x26, 0xEF}},
                          Case{sim::Family::Kelm, {0x4E}, {0x55, 0x8F, 0xD9}, {0xE3}}}) {
        sim::SimOptions options;
        options.family = c.family;
        options.fast = true;
        options.handshake.patient = true;
        auto started = sim::Simulator::Start(options);
        ASSERT_TRUE(started.simulator) << started.error;
        RawClient client(started.simulator->SlavePath());
        client.Write(c.wake);
        EXPECT_EQ(client.Read(c.burst.size()), c.burst);
        // The inverted key byte is sent 1500 ms later, well past the usual second.
        std::this_thread::sleep_for(1500ms);
        client.Write({0x26});
        EXPECT_EQ(client.Read(c.closing.size()), c.closing);
        EXPECT_TRUE(started.simulator->WaitForHandshakes(1, 1000ms));
    }
}

// One named request and its expected answer, without the echo.
struct Exchange {
    const char* name;
    Bytes request;
    Bytes answer;
};

TEST_F(MorSim, AnswersEachServiceByteExactAfterTheEcho) {
    const std::string version = "MOR2X V3.12";
    // The cases run in order against one session, so the clear must come before the read that
    // follows it. For the version, the length 0x0E = 14 covers 0x61, 0x03, the text length 0x0B =
    // 11 and the 11 text bytes. The angle sensors answer 455 = 0x01C7 twice. An unknown service
    // gets 0x7F, the service and the sum, as 0x02+0x7F+0x10 = 0x91.
    const Exchange cases[] = {
        {"tester present", {0x01, 0x3E, 0x3F}, {0x01, 0x7E, 0x7F}},
        {"current values",
         {0x03, 0x21, 0x01, 0x01, 0x26},
         WithSum({0x15, 0x61, 0x01, 0x00, 0x0A, 0x00, 0x08, 0x00, 0x50, 0x28, 0x00,
                  0x0C, 0x00, 0x03, 0x39, 0x00, 0x08, 0x00, 0x64, 0x02, 0xFF, 0xFF})},
        {"version",
         {0x03, 0x21, 0x03, 0x01, 0x28},
         WithSum(Concat({0x0E, 0x61, 0x03, 0x0B}, Bytes(version.begin(), version.end())))},
        {"hardware",
         {0x03, 0x21, 0x09, 0x01, 0x2E},
         WithSum({0x0D, 0x61, 0x09, 'M', 'O', 'R', '2', 'X', ' ', 'H', 'W', '0', '4', 0x00})},
        {"angle sensors",
         {0x03, 0x21, 0x02, 0x02, 0x28},
         WithSum({0x10, 0x61, 0x02, 0x01, 0xC7, 0x01, 0xC7, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"misuse 1",
         {0x03, 0x21, 0x07, 0x01, 0x2C},
         WithSum({0x0B, 0x61, 0x07, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x01, 0x05})},
        {"misuse 2",
         {0x03, 0x21, 0x08, 0x01, 0x2D},
         WithSum({0x0C, 0x61, 0x08, 0x00, 0x00, 0x18, 0x00, 0x00, 0x30, 0x00, 0x03, 0x10, 0xFB})},
        {"clear misuse", {0x02, 0x3B, 0x01, 0x3E}, {0x02, 0x7B, 0x01, 0x7E}},
        {"misuse 1 after the clear",
         {0x03, 0x21, 0x07, 0x01, 0x2C},
         WithSum({0x0B, 0x61, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"unknown local id", {0x03, 0x21, 0x0A, 0x01, 0x2F}, {0x02, 0x7F, 0x21, 0xA2}},
        {"unknown service", {0x01, 0x10, 0x11}, {0x02, 0x7F, 0x10, 0x91}},
    };
    for (const Exchange& c : cases) {
        EXPECT_EQ(Ask(c.request, c.answer.size()), Concat(c.request, c.answer)) << c.name;
    }
}

TEST_F(MorSim, CurrentValuesCarryTheErrorFlagAndOperatingTime) {
    simulator->SetErrorActive(true);
    // The operating time goes out as three bytes, high byte first.
    simulator->SetOperatingTime(0x012345);
    const Bytes got = Ask({0x03, 0x21, 0x01, 0x01, 0x26}, 23);
    // That is 5 echoed bytes plus the 23-byte answer: a length of 0x15 = 21, then 21 bytes, then
    // the sum.
    ASSERT_EQ(got.size(), 28u);
    // Offsets from the first echo byte, as the tester's check reads them.
    EXPECT_EQ(got[22] & 0x10, 0x10);
    // Offsets 15 to 17 are answer bytes 10 to 12.
    EXPECT_EQ((Bytes{got[15], got[16], got[17]}), (Bytes{0x01, 0x23, 0x45}));
    // The checksum covers only the answer, which starts after the five echoed bytes.
    EXPECT_TRUE(sim::ChecksumOk(Bytes(got.begin() + 5, got.end())));
}

TEST_F(MorSim, StopEndsTheSessionUntilTheNextAddress) {
    // Stop, 0x82, is answered with 0xC2.
    EXPECT_EQ(Ask({0x01, 0x82, 0x83}, 3), (Bytes{0x01, 0x82, 0x83, 0x01, 0xC2, 0xC3}));
    // After the stop only the line's echo returns, until a new handshake is made.
    EXPECT_EQ(client->Exchange({0x01, 0x3E, 0x3F}, 3, 400ms), (Bytes{0x01, 0x3E, 0x3F}));
    EXPECT_EQ(MorHandshake(), kMorHandshake);
    // Both handshakes are counted: SetUp's and this one.
    EXPECT_TRUE(simulator->WaitForHandshakes(2, 1000ms));
}

TEST_F(MorSim, LoneAddressDuringASessionStartsANewHandshake) {
    // An address byte in the middle of a session is taken as a new wake-up, and requests are
    // answered again right after it.
    EXPECT_EQ(MorHandshake(), kMorHandshake);
    EXPECT_EQ(Ask({0x01, 0x3E, 0x3F}, 3), (Bytes{0x01, 0x3E, 0x3F, 0x01, 0x7E, 0x7F}));
}

TEST_F(MorSim, ReadsABlockOfUpTo40BytesInOneAnswer) {
    simulator->SetBlock(0x0123, {1, 2, 3});
    // Block number 0x0123 is sent high byte first, and the 0xE0 answer repeats it before the data.
    EXPECT_EQ(Ask({0x03, 0xA0, 0x01, 0x23, 0xC7}, 8),
              Concat({0x03, 0xA0, 0x01, 0x23, 0xC7}, WithSum({0x06, 0xE0, 0x01, 0x23, 1, 2, 3})));
    simulator->SetBlock(7, Bytes(40, 0xAA));
    // 40 bytes still fit one answer: length, service, two block bytes, 40 data bytes and the sum
    // make 45.
    EXPECT_EQ(Ask(WithSum({0x03, 0xA0, 0x00, 0x07}), 45).size(), 5u + 45u);
    // No frames are left over, so tester present gets its normal answer.
    EXPECT_EQ(Ask({0x01, 0x3E, 0x3F}, 3), (Bytes{0x01, 0x3E, 0x3F, 0x01, 0x7E, 0x7F}));
}

TEST_F(MorSim, LongerBlockComesInFramesFetchedByTesterPresent) {
    Bytes block(90);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i);
    }
    simulator->SetBlock(300, block);
    // Block 300 is 0x012C.
    const Bytes request = WithSum({0x03, 0xA0, 0x01, 0x2C});
    const Bytes tp{0x01, 0x3E, 0x3F};
    const auto frame = [&](std::size_t from, std::size_t count) {
        // Each frame's length byte is count + 3, for the service and the two block bytes.
        return WithSum(Concat({static_cast<std::uint8_t>(count + 3), 0xE0, 0x01, 0x2C},
                              Bytes(block.begin() + from, block.begin() + from + count)));
    };
    EXPECT_EQ(Ask(request, 45), Concat(request, frame(0, 40)));
    // Frames after the first come as answers to tester present, so the 90 bytes go out as 40, 40
    // and 10.
    EXPECT_EQ(Ask(tp, 45), Concat(tp, frame(40, 40)));
    EXPECT_EQ(Ask(tp, 15), Concat(tp, frame(80, 10)));
    EXPECT_EQ(Ask(tp, 3), Concat(tp, {0x01, 0x7E, 0x7F}));
}

TEST_F(MorSim, WritesBlockPiecesOnlyInWriteModeAndInsideTheBlock) {
    simulator->SetBlock(20, Bytes(8, 0));
    // Service 0xA1 writes the three bytes 0x11, 0x22 and 0x33 into block 0x0014 = 20 at offset 2.
    const Bytes piece = WithSum({0x08, 0xA1, 0x00, 0x14, 0x00, 0x02, 0x11, 0x22, 0x33});
    const Bytes refused = {0x02, 0x7F, 0xA1, 0x22};
    EXPECT_EQ(Ask(piece, 4), Concat(piece, refused)) << "no write mode yet";

    // 0xA2 with 0x00 opens write mode, and 0xA2 with 0x01 further down closes it.
    EXPECT_EQ(Ask(WithSum({0x02, 0xA2, 0x00}), 4),
              Concat(WithSum({0x02, 0xA2, 0x00}), WithSum({0x02, 0xE2, 0x00})));
    EXPECT_EQ(Ask(piece, 5), Concat(piece, WithSum({0x03, 0xE1, 0x00, 0x14})));
    const Bytes pastEnd = WithSum({0x08, 0xA1, 0x00, 0x14, 0x00, 0x06, 0x01, 0x02, 0x03});
    // Offset 6 plus three bytes would reach byte 9 of an 8-byte block, so the write is refused.
    EXPECT_EQ(Ask(pastEnd, 4), Concat(pastEnd, refused));
    const Bytes unknownBlock = WithSum({0x06, 0xA1, 0x7F, 0xFF, 0x00, 0x00, 0x01});
    // Block 0x7FFF was never set.
    EXPECT_EQ(Ask(unknownBlock, 4), Concat(unknownBlock, refused));
    EXPECT_EQ(Ask({0x01, 0x3E, 0x3F}, 3), (Bytes{0x01, 0x3E, 0x3F, 0x01, 0x7E, 0x7F}));
    EXPECT_EQ(Ask(WithSum({0x02, 0xA2, 0x01}), 4),
              Concat(WithSum({0x02, 0xA2, 0x01}), WithSum({0x02, 0xE2, 0x01})));
    EXPECT_EQ(Ask(piece, 4), Concat(piece, refused)) << "write mode closed";

    // Only the accepted write changed the block.
    EXPECT_EQ(simulator->Block(20), (Bytes{0, 0, 0x11, 0x22, 0x33, 0, 0, 0}));
}

TEST_F(MorSim, BootBlockAnswersItsVersionAndRefusesTheApplicationServices) {
    simulator->SetBootBlockMode(true);
    const Bytes version = Ask({0x03, 0x21, 0x03, 0x01, 0x28}, 24);
    // The text skips the five echoed bytes plus the answer's length, service, local id and
    // text-length bytes, and it drops the checksum.
    const std::string text(version.begin() + 9, version.end() - 1);
    EXPECT_NE(text.find("MOR_BOOTBLOCK"), std::string::npos) << text;
    EXPECT_EQ(Ask({0x03, 0x21, 0x01, 0x01, 0x26}, 4),
              Concat({0x03, 0x21, 0x01, 0x01, 0x26}, {0x02, 0x7F, 0x21, 0xA2}));
    // The block read is refused as well; 0x02+0x7F+0xA0 gives the sum 0x21 once the carry is
    // dropped.
    EXPECT_EQ(Ask(WithSum({0x03, 0xA0, 0x00, 0x01}), 4),
              Concat(WithSum({0x03, 0xA0, 0x00, 0x01}), {0x02, 0x7F, 0xA0, 0x21}));
    EXPECT_EQ(Ask({0x01, 0x3E, 0x3F}, 3), (Bytes{0x01, 0x3E, 0x3F, 0x01, 0x7E, 0x7F}));
}

TEST_F(MorSim, RecordsEveryReceivedTelegramAndAnswersNoneWithABadChecksum) {
    // 0x40 is one more than the sum 0x01+0x3E, so only the echo comes back.
    EXPECT_EQ(client->Exchange({0x01, 0x3E, 0x40}, 3, 400ms), (Bytes{0x01, 0x3E, 0x40}));
    EXPECT_EQ(Ask({0x03, 0x21, 0x03, 0x01, 0x28}, 16).size(), 21u);
    const auto telegrams = simulator->ReceivedTelegrams();
    // The telegram with the bad checksum is recorded too.
    ASSERT_EQ(telegrams.size(), 2u);
    EXPECT_EQ(telegrams[0].bytes, (Bytes{0x01, 0x3E, 0x40}));
    EXPECT_EQ(telegrams[1].service, 0x21);
    // This finds the telegram that is already recorded, without waiting.
    EXPECT_TRUE(simulator->WaitForTelegram(0x21, 10ms));
    simulator->ClearReceived();
    EXPECT_FALSE(simulator->WaitForTelegram(0x21, 10ms));
}

TEST_F(MorSim, WaitForTelegramReturnsOneThatArrivesLater) {
    // The stop is sent from another thread 50 ms later, well inside the wait's 5000 ms.
    std::thread later([this] {
        std::this_thread::sleep_for(50ms);
        client->Write({0x01, 0x82, 0x83});
    });
    const auto stop = simulator->WaitForTelegram(0x82, 5000ms);
    later.join();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->bytes, (Bytes{0x01, 0x82, 0x83}));
}

} // namespace
} // namespace simtest
