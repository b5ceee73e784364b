#include "SimFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace simtest {
namespace {

using Clock = std::chrono::steady_clock;

// Reads a 960-byte block (24 frames fetched by tester present) and returns how long the answers took.
Clock::duration ReadLargeBlock(bool fast) {
    sim::SimOptions options;
    options.fast = fast;
    options.latencyMs = 0;
    auto started = sim::Simulator::Start(options);
    EXPECT_TRUE(started.simulator) << started.error;
    started.simulator->SetBlock(500, Bytes(960, 0x5A));
    RawClient client(started.simulator->SlavePath());
    client.Write({0x10});
    client.Read(4);
    client.Write({0x26});
    EXPECT_EQ(client.Read(2), (Bytes{0x26, 0xEF}));

    const auto begin = Clock::now();
    std::size_t data = 0;
    Bytes request = WithSum({0x03, 0xA0, 0x01, 0xF4});
    for (int frame = 0; frame < 24; ++frame) {
        const Bytes got = client.Exchange(request, 45);
        EXPECT_EQ(got.size(), request.size() + 45) << "frame " << frame;
        data += got.size() - request.size() - 5;
        request = {0x01, 0x3E, 0x3F};
    }
    EXPECT_EQ(data, 960u);
    return Clock::now() - begin;
}

TEST(Pacing, LargeAnswerTakesItsLineTimeAt9600BaudAndFastRemovesIt) {
    // 24 frames of 45 bytes at ten bit times each: 1.125 s on the line.
    EXPECT_GE(ReadLargeBlock(false), 900ms);
    EXPECT_LT(ReadLargeBlock(true), 400ms);
}

struct LoggedByte {
    double time;
    std::uint8_t byte;
};

// The bytes of one kind ("RX", "EC") in a simulator's byte log, each with the time of its line.
std::vector<LoggedByte> LoggedBytes(const std::string& logPath, const std::string& kind) {
    std::ifstream log(logPath);
    std::vector<LoggedByte> bytes;
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        double time = 0;
        std::string lineKind;
        std::string hex;
        if (fields >> time >> lineKind && lineKind == kind) {
            while (fields >> hex) {
                bytes.push_back({time, static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16))});
            }
        }
    }
    return bytes;
}

// The simulator catches up on its deadlines after a late wake-up, so the echoes have no least
// spacing; what holds is that none comes before its byte arrived and had its line time, and that the
// whole echo takes at least the line time of all its bytes.
TEST(Pacing, EchoTakesEachBytesLineTimeAndTheAnswerFollowsTheLastOne) {
    char folder[] = "/tmp/kelmsim-pacing-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/line.log";
    sim::SimOptions options;
    options.logPath = log;
    options.handshake.patient = true;
    auto started = sim::Simulator::Start(options);
    ASSERT_TRUE(started.simulator) << started.error;
    RawClient client(started.simulator->SlavePath());
    client.Write({0x10});
    client.Read(4);
    client.Write({0x26});
    ASSERT_EQ(client.Read(2), (Bytes{0x26, 0xEF}));

    // A block-write piece of 47 bytes, written at once; outside write mode it gets the negative answer.
    Bytes piece{0x2D, 0xA1, 0x01, 0xF4, 0x00, 0x00};
    piece.resize(46, 0x11);
    piece = WithSum(piece);
    const auto byteTime = std::chrono::duration<double>(10.0 / 9600);
    const auto begin = Clock::now();
    client.Write(piece);
    EXPECT_EQ(client.Read(piece.size()), piece);
    const auto echoed = Clock::now() - begin;
    EXPECT_EQ(client.Read(4).size(), 4u);
    const auto answered = Clock::now() - begin;
    started.simulator->Stop();

    EXPECT_GE(echoed, byteTime * 47);
    EXPECT_GE(answered, byteTime * 51 + 25ms) << "the latency counts from the last echoed byte";
    // The handshake's two bytes, then the piece; the log's times are rounded to microseconds.
    const std::vector<LoggedByte> arrived = LoggedBytes(log, "RX");
    const std::vector<LoggedByte> echoes = LoggedBytes(log, "EC");
    ASSERT_EQ(arrived.size(), 2u + 47u);
    ASSERT_EQ(echoes.size(), arrived.size());
    constexpr double kRounding = 2e-6;
    for (std::size_t i = 2; i < echoes.size(); ++i) {
        EXPECT_EQ(echoes[i].byte, arrived[i].byte) << i;
        EXPECT_GE(echoes[i].time, arrived[i].time + byteTime.count() - kRounding) << i;
    }
    EXPECT_GE(echoes.back().time - arrived[2].time, (byteTime * 47).count() - kRounding);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace simtest
