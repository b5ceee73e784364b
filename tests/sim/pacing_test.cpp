#include "SimFixture.h"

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

} // namespace
} // namespace simtest
