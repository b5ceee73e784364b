/*
 * Drives the simulator's fault injection through the raw client. Each fault is parsed from its
 * command-line text and set either at start-up or while the simulator runs. The bytes that come
 * back are compared with a clean exchange that differs only where the fault says it should.
 * ClearFaults between cases returns the simulator to normal, which several tests check by doing a
 * full handshake afterwards. The last test checks the fault text parser on its own.
 */
#include "SimFixture.h"

namespace simtest {
namespace {

using sim::Family;
using sim::FaultKind;

// On text that will not parse, this fails the current test but still returns a Silent fault, so
// the caller can carry on.
sim::Fault Parsed(const char* text) {
    const auto parsed = sim::ParseFault(text);
    EXPECT_TRUE(parsed.fault) << parsed.error;
    return parsed.fault.value_or(sim::Fault{FaultKind::Silent, std::nullopt});
}

class FaultSim : public SimFixture {};

// The text "off" parses to FaultKind::Silent, so not even the line's echo comes back within the
// 600 ms.
TEST_F(FaultSim, ControllerOffNeitherEchoesNorAnswers) {
    auto options = Fast(Family::Mor);
    options.faults = {Parsed("off")};
    Start(options);
    EXPECT_EQ(client->Exchange({0x10}, 3, 600ms), Bytes{});
    simulator->ClearFaults();
    EXPECT_EQ(MorHandshake(), kMorHandshake);
}

// The text "silent" parses to EchoOnly, so the sent bytes come back but no answer does.
TEST_F(FaultSim, SilentControllerKeepsTheLinesEcho) {
    auto options = Fast(Family::Mor);
    options.faults = {Parsed("silent")};
    Start(options);
    EXPECT_EQ(client->Exchange({0x10}, 3, 600ms), Bytes{0x10});
    EXPECT_EQ(client->Exchange({0x01, 0x3E, 0x3F}, 3, 300ms), (Bytes{0x01, 0x3E, 0x3F}));
    simulator->ClearFaults();
    EXPECT_EQ(MorHandshake(), kMorHandshake);
}

TEST_F(FaultSim, HandshakeFaultsChangeOnlyTheirByte) {
    struct Case {
        const char* fault;
        Bytes received;
    };
    // Each expectation is kMorHandshake with only the fault's change. no-echo drops the echoes of
    // 0x10 and 0x26. wrong-sync sends the given byte, or 0x54 without one. The closing byte
    // becomes 0xEE. With a garbled key byte, 0x26 comes back as 0x27 and no closing byte follows.
    const Case cases[] = {
        {"no-echo", {0x55, 0x8F, 0xD9, 0xEF}},
        {"wrong-sync=AA", {0x10, 0xAA, 0x8F, 0xD9, 0x26, 0xEF}},
        {"wrong-sync", {0x10, 0x54, 0x8F, 0xD9, 0x26, 0xEF}},
        {"wrong-inverted-address", {0x10, 0x55, 0x8F, 0xD9, 0x26, 0xEE}},
        {"garbled-key-byte", {0x10, 0x55, 0x8F, 0xD9, 0x27}},
    };
    Start(Fast(Family::Mor));
    for (const Case& c : cases) {
        simulator->ClearFaults();
        simulator->SetFault(Parsed(c.fault));
        client->Write({0x10});
        // The first read takes all but the last two expected bytes, so one split serves cases of
        // four, five or six bytes; only the total is compared.
        Bytes got = client->Read(c.received.size() - 2);
        client->Write({0x26});
        got = Concat(got, client->Read(2, 500ms));
        EXPECT_EQ(got, c.received) << c.fault;
        // End the session so the next case starts clean.
        client->Write({0x01, 0x82, 0x83});
        // This takes six bytes, the stop's echo and its answer, or fewer when the handshake
        // failed, which the 300 ms time-out allows.
        client->Read(6, 300ms);
    }
}

TEST_F(FaultSim, AnswerFaultsHitTheNamedServiceOnly) {
    const Bytes tp{0x01, 0x3E, 0x3F};
    const Bytes values{0x03, 0x21, 0x01, 0x01, 0x26};
    struct Case {
        const char* fault;
        Bytes request;
        Bytes answer;
    };
    // Only an answer to the service named in the argument changes, and refuse with no argument
    // hits every service. A negative answer is 0x7F, the service and the byte sum, e.g.
    // 0x02+0x7F+0x21 = 0xA2. wrong-service answers 0x8E, and short-answer drops the last byte.
    const Case cases[] = {
        {"refuse=21", values, {0x02, 0x7F, 0x21, 0xA2}}, {"refuse=21", tp, {0x01, 0x7E, 0x7F}},
        {"refuse", tp, {0x02, 0x7F, 0x3E, 0xBF}},        {"wrong-service=3E", tp, {0x01, 0x8E, 0x8F}},
        {"bad-checksum=3E", tp, {0x01, 0x7E, 0x80}},     {"short-answer=3E", tp, {0x01, 0x7E}},
        {"short-answer=21", tp, {0x01, 0x7E, 0x7F}},
    };
    Start(Fast(Family::Mor));
    // One handshake serves all cases, since none of these faults ends the session.
    ASSERT_EQ(MorHandshake(), kMorHandshake);
    for (const Case& c : cases) {
        simulator->ClearFaults();
        simulator->SetFault(Parsed(c.fault));
        const Bytes expected = Concat(c.request, c.answer);
        // Asking for one byte more than expected lets the 300 ms time-out end the read, so any
        // extra byte would show up in the comparison.
        EXPECT_EQ(client->Exchange(c.request, c.answer.size() + 1, 300ms), expected) << c.fault;
    }
}

TEST_F(FaultSim, LineDropsAfterTheGivenNumberOfAnswers) {
    Start(Fast(Family::Mor));
    ASSERT_EQ(MorHandshake(), kMorHandshake);
    // The count starts when the fault is set, so the two tester-present answers below are the last
    // ones the line carries.
    simulator->SetFault(Parsed("drop-after=2"));
    const Bytes tp{0x01, 0x3E, 0x3F};
    EXPECT_EQ(client->Exchange(tp, 3), Concat(tp, {0x01, 0x7E, 0x7F}));
    EXPECT_EQ(client->Exchange(tp, 3), Concat(tp, {0x01, 0x7E, 0x7F}));
    EXPECT_EQ(client->Exchange(tp, 3, 400ms), Bytes{}) << "no echo either: the line is dead";
    EXPECT_EQ(client->Exchange({0x10}, 3, 600ms), Bytes{});
}

TEST_F(FaultSim, MultiFrameReadStopsWhenTheLineDropsMidTransfer) {
    Start(Fast(Family::Mor));
    ASSERT_EQ(MorHandshake(), kMorHandshake);
    simulator->SetBlock(1, Bytes(100, 0x42));
    simulator->SetFault(Parsed("drop-after=2"));
    const Bytes tp{0x01, 0x3E, 0x3F};
    // The 100 bytes go out as 40, 40 and 20. The first answer is 45 bytes (length, service, two
    // block bytes, 40 data bytes, sum), which makes 50 with the five echoed bytes. The second
    // frame comes on tester present: 3 + 45 = 48. The third would be a third answer and never
    // comes.
    EXPECT_EQ(client->Exchange(WithSum({0x03, 0xA0, 0x00, 0x01}), 45).size(), 50u);
    EXPECT_EQ(client->Exchange(tp, 45).size(), 48u);
    EXPECT_EQ(client->Exchange(tp, 25, 400ms), Bytes{});
}

TEST_F(FaultSim, WrongBlockAnswersTheNamedBlocksReadWithTheNextBlock) {
    Start(Fast(Family::Mor));
    ASSERT_EQ(MorHandshake(), kMorHandshake);
    simulator->SetBlock(5, {1, 2});
    simulator->SetBlock(6, {3, 4, 5});
    // A read of block 5 is answered with block 6's number and data, while block 6's own read stays
    // correct.
    simulator->SetFault(Parsed("wrong-block=5"));
    const Bytes read5 = WithSum({0x03, 0xA0, 0x00, 0x05});
    const Bytes read6 = WithSum({0x03, 0xA0, 0x00, 0x06});
    const Bytes answer6 = WithSum({0x06, 0xE0, 0x00, 0x06, 3, 4, 5});
    EXPECT_EQ(client->Exchange(read5, 8), Concat(read5, answer6));
    EXPECT_EQ(client->Exchange(read6, 8), Concat(read6, answer6));
}

// The echo faults hit only a download's records and segment checks; the answers stay right.
TEST_F(FaultSim, EchoFaultsHitOnlyTheDownloadsRecordsAndChecks) {
    // This record's byte 0x42 is looked for afterwards at the start of flash area 0.
    const Bytes record = WithSum({0x07, 0x36, 0x01, 0x80, 0x00, 0x00, 0x42, 0x3D});
    Bytes garbled = record;
    // Flipping the low bit of byte 4 gives the echo that garbled-echo=4 is expected to produce.
    garbled[4] ^= 0x01;
    struct Case {
        const char* fault;
        Bytes echo; // of the record during the download
    };
    const Case cases[] = {
        {"cut-echo=3", Bytes(record.begin(), record.begin() + 3)},
        {"garbled-echo=4", garbled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        auto options = Fast(Family::Mor);
        options.faults = {Parsed(c.fault)};
        // Start runs once per case and replaces the previous simulator and client.
        Start(options);
        ASSERT_EQ(MorHandshake(), kMorHandshake);
        EXPECT_EQ(client->Exchange(record, 4), Concat(record, WithSum({0x02, 0x7F, 0x36})))
            << "outside a download the echo is whole";
        const Bytes request = WithSum({0x01, 0x34});
        // 0x34 opens the download and is answered 0x74. Inside the download the record's echo is
        // cut to three bytes or garbled, while the 0x76 answer stays whole.
        EXPECT_EQ(client->Exchange(request, 3), Concat(request, WithSum({0x01, 0x74})));
        client->Write(record);
        EXPECT_EQ(client->Read(c.echo.size() + 3), Concat(c.echo, WithSum({0x01, 0x76})));
        EXPECT_EQ(simulator->FlashAreas()[0].bytes[0], 0x42) << "the record arrived as sent";
        const Bytes exit = WithSum({0x01, 0x37});
        // 0x37, answered 0x77, closes the download.
        EXPECT_EQ(client->Exchange(exit, 3), Concat(exit, WithSum({0x01, 0x77})));
    }
}

TEST_F(FaultSim, HoldKeepsTheAnswerBackUntilTheFaultIsCleared) {
    Start(Fast(Family::Mor));
    ASSERT_EQ(MorHandshake(), kMorHandshake);
    const Bytes tp{0x01, 0x3E, 0x3F};
    simulator->SetFault(Parsed("hold=21"));
    EXPECT_EQ(client->Exchange(tp, 3), Concat(tp, {0x01, 0x7E, 0x7F})) << "another service is answered";
    simulator->SetFault(Parsed("hold=3E"));
    // With the answer held, only the three echoed bytes arrive within 300 ms.
    EXPECT_EQ(client->Exchange(tp, 3, 300ms), tp) << "the echo, no answer";
    // Clearing just the HoldAnswer kind releases the answer that was kept back, and it then
    // arrives without a new request.
    simulator->ClearFault(FaultKind::HoldAnswer);
    EXPECT_EQ(client->Read(3), (Bytes{0x01, 0x7E, 0x7F}));
}

TEST_F(FaultSim, KelmFaultsWorkOnItsFrames) {
    auto options = Fast(Family::Kelm);
    options.faults = {Parsed("wrong-inverted-address"), Parsed("bad-checksum=3E")};
    Start(options);
    // The closing byte drops from 0xE3 to 0xE2, just as MOR's 0xEF became 0xEE.
    EXPECT_EQ(KelmHandshake(), (Bytes{0x55, 0x8F, 0xD9, 0xE2}));
    const Bytes answer =
        client->Exchange(WithSum({0x87, 0x1C, 0xF1, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 11);
    ASSERT_EQ(answer.size(), 11u);
    // Byte 3 is the answer's service and is still the right 0x7E; only the checksum is broken.
    EXPECT_EQ(answer[3], 0x7E);
    EXPECT_FALSE(sim::ChecksumOk(answer));
}

TEST(FaultParse, NamesAndArguments) {
    struct Case {
        const char* text;
        bool ok;
        FaultKind kind;
        std::optional<int> arg;
    };
    // Service arguments are read as hex, with or without 0x, and must fit a byte, so refuse=100
    // fails. Counts, blocks, positions and milliseconds are read as decimal. silent takes no
    // argument, late and drop-after need one, and an empty argument is refused.
    const Case cases[] = {
        {"off", true, FaultKind::Silent, std::nullopt},
        {"silent", true, FaultKind::EchoOnly, std::nullopt},
        {"refuse=A0", true, FaultKind::Refuse, 0xA0},
        {"refuse=0x21", true, FaultKind::Refuse, 0x21},
        {"drop-after=12", true, FaultKind::DropAfter, 12},
        {"wrong-block=41", true, FaultKind::WrongBlock, 41},
        {"garbled-echo=5", true, FaultKind::GarbledEcho, 5},
        {"late=1500", true, FaultKind::Late, 1500},
        {"late", false, {}, {}},
        {"drop-after", false, {}, {}},
        {"silent=1", false, {}, {}},
        {"refuse=100", false, {}, {}},
        {"refuse=", false, {}, {}},
        {"bogus", false, {}, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = sim::ParseFault(c.text);
        ASSERT_EQ(parsed.fault.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed.fault->kind, c.kind) << c.text;
            EXPECT_EQ(parsed.fault->arg, c.arg) << c.text;
        } else {
            EXPECT_FALSE(parsed.error.empty()) << c.text;
        }
    }
}

} // namespace
} // namespace simtest
