// The handshake options that make the simulator a stricter peer: key bytes, sync delay, strict timing.
#include "SimFixture.h"

#include <algorithm>
#include <thread>

namespace simtest {
namespace {

using sim::Family;

class HandshakeOptionsSim : public SimFixture {
  protected:
    static sim::SimOptions With(Family family, sim::HandshakeOptions handshake) {
        auto options = Fast(family);
        options.handshake = handshake;
        return options;
    }
};

TEST_F(HandshakeOptionsSim, KeyBytesAreSentAndOnlyTheirInverseClosesTheHandshake) {
    struct Case {
        Family family;
        Bytes wake;
        Bytes expected; // after the wake byte, then after the tester's inverted key byte
        std::uint8_t closing;
    };
    const Case cases[] = {
        {Family::Mor, {0x10}, {0x10, 0x55, 0x08, 0x94}, 0xEF},
        {Family::Kelm, {0x4E}, {0x55, 0x08, 0x94}, 0xE3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family == Family::Mor ? "MOR" : "KELM");
        Start(With(c.family, {.keyByte1 = 0x08, .keyByte2 = 0x94}));
        client->Write(c.wake);
        EXPECT_EQ(client->Read(c.expected.size()), c.expected);
        // The fallback key byte's inverse no longer closes it.
        client->Write({0x26});
        const Bytes refused = client->Read(2, 300ms);
        EXPECT_EQ(std::count(refused.begin(), refused.end(), c.closing), 0);
        std::this_thread::sleep_for(150ms);
        client->Write(c.wake);
        client->Read(c.expected.size());
        client->Write({0x6B});
        const Bytes closed = client->Read(c.family == Family::Mor ? 2 : 1);
        ASSERT_FALSE(closed.empty());
        EXPECT_EQ(closed.back(), c.closing);
        EXPECT_TRUE(simulator->WaitForHandshakes(1, 1000ms)); // counted once the closing byte is out
        EXPECT_EQ(simulator->HandshakeCount(), 1);
    }
}

TEST_F(HandshakeOptionsSim, SyncByteComesAfterTheSyncDelay) {
    Start(With(Family::Kelm, {.syncDelay = 500ms}));
    const auto sent = std::chrono::steady_clock::now();
    client->Write({0x4E});
    EXPECT_EQ(client->Read(1), Bytes{0x55});
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 500ms);
}

// A tester that is late with its inverted key byte, or pauses inside a telegram: the lenient profile
// takes both, strict timing drops them.
TEST_F(HandshakeOptionsSim, StrictTimingRefusesALateInvertedKeyByteAndLongGaps) {
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "lenient");
        Start(With(Family::Kelm, {.strictTiming = strict}));
        client->Write({0x4E});
        client->Read(3);
        std::this_thread::sleep_for(150ms);
        client->Write({0x26});
        EXPECT_EQ(client->Read(1, 300ms), strict ? Bytes{} : Bytes{0xE3});
        if (strict) {
            client->Write({0x4E});
            client->Read(3);
            client->Write({0x26});
            ASSERT_EQ(client->Read(1), Bytes{0xE3});
        }
        const Bytes tp = WithSum({0x87, 0x1C, 0xF1, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        client->Write(Bytes(tp.begin(), tp.begin() + 5));
        std::this_thread::sleep_for(40ms);
        client->Write(Bytes(tp.begin() + 5, tp.end()));
        EXPECT_EQ(client->Read(11, 400ms).size(), strict ? 0u : 11u);
    }
}

} // namespace
} // namespace simtest
