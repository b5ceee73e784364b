/*
 * Tests how CommunicationClass judges the answers the line returns. The AnswerCheck fixture queues
 * a request with a Build* call and takes its telegram with GetNextTelegram, as the link thread
 * does. It then appends an answer to that echo and passes the whole buffer to ProcessResponse
 * under the chosen family. The cases cover single answers judged by length, checksum and service,
 * multi-frame reads, a transfer replaced or cancelled while its answer is still coming, and KELM
 * frames. IsBusy, IsIdle, HasPendingTelegrams and GetReceivedData show the resulting state.
 */
#include "CommunicationClass.h"
#include "Globals.h"

#include <gtest/gtest.h>

namespace {

class AnswerCheck : public ::testing::Test {
  protected:
    // Globals are reset before every test so each case starts from the same shared state.
    void SetUp() override { ResetGlobals(); }

    // Takes the current telegram as the link thread does and returns it (the line's echo).
    Telegram Take() {
        // The length comes back in a BYTE, so a telegram taken here holds 0 to 255 bytes.
        BYTE bytes[256];
        BYTE n = 0;
        // If nothing is queued the failure is recorded but the method still returns, giving a
        // telegram of whatever n holds.
        EXPECT_TRUE(comm.GetNextTelegram(bytes, &n));
        return Telegram(bytes, bytes + n);
    }

    // ProcessResponse receives what came off the line: the sent telegram echoed back, then the
    // answer. KELM tests pass an empty echo so the answer stands alone, and the family member
    // chooses which framing is checked.
    int Answer(const Telegram& echo, std::vector<BYTE> answer) {
        Telegram all(echo);
        all.insert(all.end(), answer.begin(), answer.end());
        return comm.ProcessResponse(all.data(), static_cast<int>(all.size()), family);
    }

    CommunicationClass comm;
    // KELM tests overwrite this before building their request.
    BYTE family = kFamilyMor;
};

} // namespace

TEST_F(AnswerCheck, MorAnswersByShapeChecksumAndService) {
    struct Case {
        const char* name;
        std::vector<BYTE> answer;
        int result;
    };
    // The cases differ by one byte each. "One byte short" lacks its checksum, so it is incomplete.
    // One extra byte or a zero checksum is malformed. 0x7F in the service position is negative,
    // and 0x62 where 0x61 is expected is the wrong service. A leading 0x80 ahead of the length is
    // still accepted once whole.
    const Case cases[] = {
        {"complete", WithChecksum({0x03, 0x61, 0x01, 0xAA}), kAnswerAccepted},
        {"one byte short", {0x03, 0x61, 0x01, 0xAA}, kAnswerIncomplete},
        {"echo only", {}, kAnswerIncomplete},
        {"one byte too long",
         [] {
             Telegram t = WithChecksum({0x03, 0x61, 0x01, 0xAA});
             t.push_back(0);
             return t;
         }(),
         kAnswerMalformed},
        {"wrong checksum", {0x03, 0x61, 0x01, 0xAA, 0x00}, kAnswerMalformed},
        {"negative answer", WithChecksum({0x03, 0x7F, 0x21, 0x12}), kAnswerNegative},
        {"wrong service", WithChecksum({0x03, 0x62, 0x01, 0xAA}), kAnswerWrongService},
        {"separate length byte", WithChecksum({0x80, 0x03, 0x61, 0x01, 0xAA}), kAnswerAccepted},
        {"separate length byte, short", {0x80, 0x03, 0x61, 0x01, 0xAA}, kAnswerIncomplete},
    };
    // Each pass queues a fresh current-values request and takes its telegram, so every answer is
    // checked against a request just sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        comm.BuildReadCurrentValues();
        EXPECT_EQ(Answer(Take(), c.answer), c.result);
    }
    // The received record names the request service 0x21 and the answer service 0x61, which is
    // 0x21 plus 0x40.
    const ReceivedAnswer last = comm.GetReceivedData();
    EXPECT_EQ(last.requestId, 0x21);
    EXPECT_EQ(last.answerId, 0x61);
}

// The collected data equals the answer alone, so the echo in front of it is not kept.
TEST_F(AnswerCheck, AcceptedAnswerIsCollectedWithoutItsEcho) {
    comm.BuildReadCurrentValues();
    const Telegram answer = WithChecksum({0x04, 0x61, 0x01, 0x12, 0x34});
    EXPECT_EQ(Answer(Take(), answer), kAnswerAccepted);
    EXPECT_FALSE(comm.HasPendingTelegrams());
    EXPECT_FALSE(comm.IsBusy());
    EXPECT_EQ(comm.GetReceivedData().data, answer);
    EXPECT_TRUE(comm.IsIdle());
}

// With nothing queued any answer is malformed. A request that gets no answer can be taken three
// times; the fourth GetNextTelegram is refused and the count stays at 3.
TEST_F(AnswerCheck, NothingPendingIsMalformedAndTheFourthSendingIsRefused) {
    const BYTE answer[] = {0x01, 0x7E, 0x7F};
    EXPECT_EQ(comm.ProcessResponse(answer, 3, family), kAnswerMalformed);
    comm.BuildReadVersion();
    BYTE bytes[256];
    BYTE n = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(comm.GetNextTelegram(bytes, &n));
    }
    EXPECT_FALSE(comm.GetNextTelegram(bytes, &n));
    EXPECT_EQ(comm.GetAttemptCount(), 3);
}

// Each accepted frame leads to another request until the bare tester present (0x01 0x3E 0x3F) is
// sent, and its plain answer 0x01 0x7E 0x7F ends the read. The collected data keeps the first
// frame's header and payload, then only 0x44 0x55 0x66 of the second, with no checksums. That
// gives 10 bytes from 3 frames.
TEST_F(AnswerCheck, MultiFrameAnswerFetchesFramesUntilTheBareTesterPresentAnswer) {
    comm.BuildReadErrorMemory();
    EXPECT_EQ(Answer(Take(), WithChecksum({0x05, 0x61, 0x04, 0x11, 0x22, 0x33})), kAnswerAccepted);
    EXPECT_EQ(Answer(Take(), WithChecksum({0x05, 0x61, 0x04, 0x44, 0x55, 0x66})), kAnswerAccepted);
    const Telegram lastTp = Take();
    EXPECT_EQ(lastTp, (Telegram{0x01, 0x3E, 0x3F}));
    EXPECT_EQ(Answer(lastTp, {0x01, 0x7E, 0x7F}), kAnswerAccepted);
    EXPECT_FALSE(comm.HasPendingTelegrams());
    const ReceivedAnswer received = comm.GetReceivedData();
    EXPECT_EQ(received.frames, 3);
    EXPECT_EQ(received.data, (std::vector<BYTE>{0x05, 0x61, 0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00}));
}

// The loop is capped at kQueueSlots + 10 so a read that never fails cannot spin for ever. Failure
// is expected at exactly kQueueSlots frames.
TEST_F(AnswerCheck, MultiFrameAnswerThatNeverEndsFailsInsteadOfFillingTheQueue) {
    comm.BuildReadErrorMemory();
    const Telegram frame = WithChecksum({0x05, 0x61, 0x04, 0x11, 0x22, 0x33});
    int result = kAnswerAccepted;
    int frames = 0;
    while (result == kAnswerAccepted && frames < kQueueSlots + 10) {
        result = Answer(Take(), frame);
        ++frames;
    }
    EXPECT_EQ(result, kAnswerMalformed);
    EXPECT_EQ(frames, kQueueSlots);
}

// A new request is built after the old telegram was sent.
TEST_F(AnswerCheck, AnswerToAReplacedTransferLeavesTheNewQueueUntouched) {
    // Whatever the old answer says, once whole it frees the line for the new transfer.
    const std::vector<BYTE> oldAnswers[] = {WithChecksum({0x03, 0x61, 0x01, 0xAA}),
                                            WithChecksum({0x03, 0x7F, 0x21, 0x12}),
                                            WithChecksum({0x03, 0x62, 0x01, 0xAA})};
    for (const auto& oldAnswer : oldAnswers) {
        comm.BuildReadCurrentValues();
        const Telegram old = Take();
        comm.BuildReadHardwareDescription();
        // The old answer without its checksum byte is incomplete and keeps the line busy.
        EXPECT_EQ(Answer(old, {oldAnswer.begin(), oldAnswer.end() - 1}), kAnswerIncomplete);
        EXPECT_TRUE(comm.IsBusy()) << "the old answer is still coming";
        // Once whole, the old answer is accepted whatever it says, and it neither starts nor feeds
        // the new queue.
        EXPECT_EQ(Answer(old, oldAnswer), kAnswerAccepted);
        EXPECT_FALSE(comm.IsBusy());
        EXPECT_TRUE(comm.HasPendingTelegrams());
        EXPECT_FALSE(comm.HasStartedTelegrams()) << "the new transfer is not started";
        EXPECT_TRUE(comm.GetReceivedData().data.empty());
        EXPECT_EQ(Take(), (Telegram{0x03, 0x21, 0x09, 0x01, 0x2E}));
    }
}

// The answer to the taken KELM telegram is still accepted after the cancel, but nothing is
// collected and the queue is gone.
TEST_F(AnswerCheck, CancelDropsTheQueueAfterTheNextAcceptedAnswer) {
    family = kFamilyKelm;
    comm.BuildReadKelmParameters();
    Take();
    comm.CancelTransfer();
    EXPECT_TRUE(comm.IsIdle());
    EXPECT_EQ(Answer({}, WithChecksum({0x87, 0xF1, 0x1C, 0x63, 0, 1, 2, 3, 4, 5})), kAnswerAccepted);
    EXPECT_FALSE(comm.HasPendingTelegrams());
    EXPECT_TRUE(comm.GetReceivedData().data.empty());
}

// KELM frames are 11 bytes: 10 bytes is incomplete, 12 bytes or a flipped checksum is malformed.
// Accepted frames are stored whole, header and checksum included, so 88 frames give 88 × 11 = 968
// bytes.
TEST_F(AnswerCheck, KelmFramesAreElevenBytesAndCollectedWhole) {
    family = kFamilyKelm;
    const Telegram frame = WithChecksum({0x87, 0xF1, 0x1C, 0x53, 0, 1, 2, 3, 4, 5});
    comm.BuildReadKelmErrorMemory();
    Take();
    EXPECT_EQ(comm.ProcessResponse(frame.data(), 10, family), kAnswerIncomplete);
    Telegram bad(frame);
    bad.back() ^= 0xFF;
    EXPECT_EQ(Answer({}, bad), kAnswerMalformed);
    Telegram longer(frame);
    longer.push_back(0);
    EXPECT_EQ(Answer({}, longer), kAnswerMalformed);
    for (int i = 0; i < 88; ++i) {
        Take();
        ASSERT_EQ(Answer({}, frame), kAnswerAccepted);
    }
    EXPECT_EQ(comm.GetReceivedData().data.size(), 88u * 11);
}
