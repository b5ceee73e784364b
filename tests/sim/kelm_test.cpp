/*
 * Tests the simulator as a KELM controller through the raw client. After a clean handshake in
 * SetUp, requests are fixed 11-byte frames and answers come back with no echo. The tests cover the
 * service answers, reading and writing the 130-byte image, frames the controller must ignore, and
 * the offline value stream that the letter M switches.
 */
#include "SimFixture.h"

#include <string>

namespace simtest {
namespace {

using sim::Family;

// A request is 0x87, 0x1C, 0xF1, the service, and six parameter bytes padded with 0xFF, then the
// byte sum: 11 bytes in all.
Bytes Request(std::uint8_t service, Bytes params) {
    params.resize(6, 0xFF);
    return WithSum(Concat({0x87, 0x1C, 0xF1, service}, params));
}

// An answer swaps 0x1C and 0xF1 and carries the answer's service byte, which is the request's plus
// 0x40.
Bytes Answer(std::uint8_t service, Bytes data) {
    data.resize(6, 0xFF);
    return WithSum(Concat({0x87, 0xF1, 0x1C, service}, data));
}

class KelmSim : public SimFixture {
  protected:
    void SetUp() override {
        Start(Fast(Family::Kelm));
        ASSERT_EQ(KelmHandshake(), kKelmHandshake);
    }
    // Reads one whole 11-byte frame, waiting up to the default 2000 ms.
    Bytes Ask(const Bytes& frame) const {
        client->Write(frame);
        return client->Read(11);
    }
};

TEST_F(KelmSim, AnswersWithoutEchoByteExact) {
    EXPECT_EQ(Ask(Request(0x3E, {})), Answer(0x7E, {}));
    EXPECT_EQ(Ask(Request(0x1A, {})), Answer(0x5A, {'K', 'E', 'L', '2', '5', '3'}));
    EXPECT_EQ(Ask(Request(0x31, {})), Answer(0x71, {0x01, 0xC7, 0x01, 0xC7})) << "angle sensors at 455";
    // 0x32 is refused with 0x7F, followed by the service as the first data byte.
    EXPECT_EQ(Ask(Request(0x32, {})), Answer(0x7F, {0x32}));
    // 0x20 is answered with 0x60 and ends the session.
    EXPECT_EQ(Ask(Request(0x20, {})), Answer(0x60, {}));
    // The stop ended the session: no answer until the next wake-up.
    client->Write(Request(0x3E, {}));
    EXPECT_EQ(client->Read(11, 300ms), Bytes{});
    EXPECT_EQ(KelmHandshake(), kKelmHandshake);
}

TEST_F(KelmSim, VersionTextIsPaddedToSixBytes) {
    simulator->SetVersionText("K240");
    // A shorter text is padded with zero bytes, not with 0xFF.
    EXPECT_EQ(Ask(Request(0x1A, {})), Answer(0x5A, {'K', '2', '4', '0', 0, 0}));
}

TEST_F(KelmSim, ImageIsReadInTwentySevenFramesAndWrittenInTwentySix) {
    Bytes image(130);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 3);
    }
    ASSERT_TRUE(simulator->SetKelmImage(image));
    // Only an image of exactly 130 bytes is taken.
    EXPECT_FALSE(simulator->SetKelmImage(Bytes(128)));

    Bytes read;
    for (std::uint8_t i = 0; i < 27; ++i) {
        // Frame i carries its index and then image bytes 5i to 5i+4. The 27 frames give 135 bytes,
        // so the last five are 0xFF padding past byte 130.
        const Bytes frame = Ask(Request(0x23, {i}));
        ASSERT_EQ(frame.size(), 11u);
        EXPECT_EQ((Bytes(frame.begin(), frame.begin() + 5)), (Bytes{0x87, 0xF1, 0x1C, 0x63, i}));
        EXPECT_TRUE(sim::ChecksumOk(frame));
        read.insert(read.end(), frame.begin() + 5, frame.begin() + 10);
    }
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 130), image);
    EXPECT_EQ(Bytes(read.begin() + 130, read.end()), Bytes(5, 0xFF));
    // Index 27 lies past the image and is refused.
    EXPECT_EQ(Ask(Request(0x23, {27})), Answer(0x7F, {0x23}));

    Bytes written(130);
    for (std::uint8_t i = 0; i < 26; ++i) {
        Bytes data{i};
        for (int k = 0; k < 5; ++k) {
            data.push_back(static_cast<std::uint8_t>(0xA0 + i));
        }
        std::fill_n(written.begin() + i * 5, 5, static_cast<std::uint8_t>(0xA0 + i));
        // Each write carries an index and five bytes and is acknowledged with the index; 26 × 5 =
        // 130 bytes.
        EXPECT_EQ(Ask(Request(0x3D, data)), Answer(0x7D, {i}));
    }
    EXPECT_EQ(Ask(Request(0x3D, {26, 1, 2, 3, 4, 5})), Answer(0x7F, {0x3D}));
    EXPECT_EQ(simulator->KelmImage(), written);
}

TEST_F(KelmSim, FramesForAnotherAddressOrWithABadChecksumGetNoAnswer) {
    // The second address byte is 0x1D instead of 0x1C.
    Bytes other = WithSum({0x87, 0x1D, 0xF1, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    client->Write(other);
    EXPECT_EQ(client->Read(11, 300ms), Bytes{});
    Bytes bad = Request(0x3E, {});
    ++bad.back();
    client->Write(bad);
    EXPECT_EQ(client->Read(11, 300ms), Bytes{});
    // Both ignored frames are still recorded.
    EXPECT_EQ(simulator->ReceivedTelegrams().size(), 2u);
    EXPECT_EQ(Ask(Request(0x3E, {})), Answer(0x7E, {}));
}

TEST(KelmOffline, LetterMSwitchesTheValueStreamOnAndOff) {
    sim::SimOptions options;
    options.family = Family::Kelm;
    options.fast = true;
    auto started = sim::Simulator::Start(options);
    ASSERT_TRUE(started.simulator);
    started.simulator->SetOfflineValues({12, 345, -67, 0, 1000, -5, -100, 7});
    RawClient client(started.simulator->SlavePath());

    EXPECT_EQ(client.Read(1, 300ms), Bytes{}) << "no stream before the start byte";
    client.Write({'M'});
    // A blank before every number, also before those of four characters.
    const std::string line = "  12 345 -67   0 1000  -5 -100   7\r";
    // A line is 35 bytes: each value comes after a blank, right-aligned in three columns, 1000 and
    // -100 take four, and the line ends in a carriage return. Two lines are read here.
    const Bytes lines = client.Read(2 * line.size());
    EXPECT_EQ(std::string(lines.begin(), lines.end()), line + line);
    client.Write({'M'});
    // Draining what was already under way after the second M means the next read sees only new
    // output.
    client.Read(200, 300ms); // what was under way
    EXPECT_EQ(client.Read(1, 400ms), Bytes{});
}

TEST(KelmOffline, TheWakeUpByteEndsTheStream) {
    sim::SimOptions options;
    options.family = Family::Kelm;
    options.fast = true;
    auto started = sim::Simulator::Start(options);
    ASSERT_TRUE(started.simulator);
    RawClient client(started.simulator->SlavePath());
    client.Write({'M'});
    // Getting 33 bytes shows that the stream is running.
    EXPECT_EQ(client.Read(33).size(), 33u);
    client.Write({0x4E});
    Bytes got = client.Read(400, 600ms);
    ASSERT_GE(got.size(), 3u);
    // After the wake-up byte, the last three bytes are the sync and key bytes, so the stream
    // stopped and a handshake began.
    EXPECT_EQ(Bytes(got.end() - 3, got.end()), (Bytes{0x55, 0x8F, 0xD9}));
}

} // namespace
} // namespace simtest
