/*
 * Drives the MOR angle-initialisation dialog against a simulated controller through the
 * AngleInitTest fixture; each test runs the dialog modally and acts from inside its event loop.
 * Opening reads five blocks with service A0, and every test waits for that read before it clicks
 * anything. A run is INIT, the straight position confirmed, the sensor moved to both ends and
 * Store, which writes curve 60 and block 20 (bending) or curve 61 alone (steering) between A2 0
 * and A2 1, then reads the blocks back. Further tests cover a missing steering sensor, the digits
 * display, a failed range check, a refused write, a silent line and a wrong block answer.
 */
#include "AngleInitFixture.h"
#include "AngleInitMor.h"
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "Messages.h"
#include "ParamDatabase.h"

#include <QPushButton>

namespace {

// Text ids handed to LoadText, so each expected status or message string comes from the same text
// table the dialog loads from.
constexpr UINT kTextMoveStraight = 10266;
constexpr UINT kTextMoveBending = 10268;
constexpr UINT kTextStoreBending = 10269;
constexpr UINT kTextIsStraight = 10270;
constexpr UINT kTextStoreSteering = 10337;
constexpr UINT kTextBelowLower = 10086;
constexpr UINT kTextNotTransferred = 10100;
constexpr UINT kTextLinkTerminated = 10027;

constexpr std::uint8_t kReadLocalId = 0x21;                // the angle reads
constexpr auto kIdleLook = std::chrono::milliseconds(200); // a transfer's look for an idle link

// The reads made on opening, in this order, as BlockTraffic lists them; WaitForStoredRead(dialog,
// 5) counts exactly these five.
const std::vector<std::string> kStoredRead{"A0 1", "A0 20", "A0 12", "A0 60", "A0 61"};

class AngleInitMorTest : public AngleInitTest {
  protected:
    // Every test starts the simulator as a MOR, so each dialog below finds a MOR answering.
    void SetUp() override { Start(sim::Family::Mor); }

    // Waits until the stored calibration has been read (the steering curve shown last).
    bool WaitForStoredRead(CAngleInitMorDlg& dialog, std::size_t reads) {
        // Both checks are needed: the 0xA0 count can be reached before the last answer has been
        // shown, and field 1120 is only filled once it has.
        return WaitForTelegrams(0xA0, reads) && ProcessUntil([&] { return !Text(&dialog, 1120).empty(); });
    }

    // INIT, the straight position confirmed at straight raw values; returns when collecting.
    bool BeginRun(CAngleInitMorDlg& dialog, int initButton, std::uint16_t bending, std::uint16_t steering,
                  std::uint8_t displayMode = 0) {
        // The sensors are set before INIT so that the two 0x21 reads awaited next already see
        // these raw values as the straight position.
        m_sim->SetAngleSensors(bending, steering, displayMode);
        Click(dialog, initButton);
        if (!WaitForTelegrams(kReadLocalId, 2)) {
            return false;
        }
        return StartCollecting(dialog);
    }

    // Packs each value as a 16-bit little-endian pair, low byte first; for example 1593 (0x0639)
    // gives 0x39, 0x06.
    static sim::Bytes Le16(std::initializer_list<int> values) {
        sim::Bytes bytes;
        for (int v : values) {
            bytes.push_back(static_cast<std::uint8_t>(v));
            bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        return bytes;
    }
};

TEST_F(AngleInitMorTest, OpeningShowsTheStoredCalibrationOfTheController) {
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        // The opening reads must come in exactly the kStoredRead order, with nothing else between
        // them.
        EXPECT_EQ(BlockTraffic(), kStoredRead);
        // Curve 60 points 400, 2048, 3700 less the stored offset 2048 in volts; curve 61 in volts.
        EXPECT_EQ(Text(&dialog, 1104), "388.74");
        EXPECT_EQ(Text(&dialog, 1100), "2036.74");
        EXPECT_EQ(Text(&dialog, 1108), "3688.74");
        EXPECT_EQ(Text(&dialog, 1116), "0.50");
        EXPECT_EQ(Text(&dialog, 1112), "2.50");
        EXPECT_EQ(Text(&dialog, 1120), "4.50");
        EXPECT_EQ(Text(&dialog, 1113), "Volts");
        EXPECT_TRUE(Enabled(&dialog, IDC_INIT_BENDING));
        EXPECT_TRUE(Enabled(&dialog, IDC_INIT_STEERING)) << "bit 7 of parameter 1000 is set";
        // Before any run only the two INIT buttons are usable; Start, Store and Cancel wait for a
        // run to begin.
        EXPECT_FALSE(Enabled(&dialog, IDC_START_INIT) || Enabled(&dialog, IDC_STORE_ANGLES) ||
                     Enabled(&dialog, IDC_CANCEL_INIT));
        EXPECT_FALSE(Visible(&dialog, IDC_ANGLE_STATUS));
    });
    // A normal opening shows no message box at all.
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(AngleInitMorTest, WithoutSteeringSensorItsInitStaysDisabledAlsoAfterACancel) {
    // Block 1 is changed before the dialog opens, so its opening read already sees the cleared
    // steering flag.
    sim::Bytes flags = *m_sim->Block(1);
    flags[0] &= 0x7F; // parameter 1000, low byte first
    m_sim->SetBlock(1, flags);
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        EXPECT_FALSE(Enabled(&dialog, IDC_INIT_STEERING));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 455, 455));
        // Answers the confirmation that Cancel asks with Yes, so the run really ends.
        m_ui.QueueAnswer(MsgAnswer::Yes);
        Click(dialog, IDC_CANCEL_INIT);
        EXPECT_EQ(dialog.Step(), AngleStep::Finished);
        EXPECT_TRUE(Enabled(&dialog, IDC_INIT_BENDING) && Enabled(&dialog, IDC_ANGLE_OK));
        // Cancelling re-enables the controls from the flags just read, so the cleared bit keeps
        // steering INIT off.
        EXPECT_FALSE(Enabled(&dialog, IDC_INIT_STEERING));
    });
}

TEST_F(AngleInitMorTest, BendingRunWritesCurve60AndOffset20ThenReadsTheCalibrationBack) {
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        // Raw 455 on both sensors is the straight position; the volts shown follow raw × 4.5 /
        // 819, so 455 shows 2.50 and 178 shows 0.98.
        m_sim->SetAngleSensors(455, 455);
        Click(dialog, IDC_INIT_BENDING);
        EXPECT_EQ(Text(&dialog, IDC_ANGLE_STATUS), LoadText(kTextMoveStraight));
        ASSERT_TRUE(WaitForText(&dialog, 1103, "2.50"));
        EXPECT_EQ(Text(&dialog, 1105), "Volts");
        // Yes answers the straight-position question that Start asks, whose text the next line
        // checks.
        m_ui.QueueAnswer(MsgAnswer::Yes);
        Click(dialog, IDC_START_INIT);
        EXPECT_EQ(m_ui.MessageTexts().back(), LoadText(kTextIsStraight));
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES)) << "nothing collected yet";
        ASSERT_TRUE(WaitForText(&dialog, IDC_ANGLE_STATUS, LoadText(kTextMoveBending)));
        // Field 1106 holds the lower end and 1109 the upper; 178 and then 91 both land in 1106, so
        // the prompt to store waits until 819 reaches 1109.
        ASSERT_TRUE(Move(dialog, 178, 455, 1106, "0.98"));
        EXPECT_NE(Text(&dialog, IDC_ANGLE_STATUS), LoadText(kTextStoreBending)) << "only one end reached";
        ASSERT_TRUE(Move(dialog, 91, 455, 1106, "0.50"));
        ASSERT_TRUE(Move(dialog, 819, 455, 1109, "4.50"));
        ASSERT_TRUE(WaitForText(&dialog, IDC_ANGLE_STATUS, LoadText(kTextStoreBending)));
        // Clears the simulator's record so that BlockTraffic lists only what Store sends.
        m_sim->ClearReceived();
        Click(dialog, IDC_STORE_ANGLES); // runs the progress dialog until the write is done
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        // Writes go between A2 0 and A2 1, curve 60 before offset block 20, and the five opening
        // reads follow.
        EXPECT_EQ(BlockTraffic(), (std::vector<std::string>{"A2 0", "A1 60", "A1 20", "A2 1", "A0 1", "A0 20",
                                                            "A0 12", "A0 60", "A0 61"}));
        // Offset 2048 - 455 = 1593; the ends 91 and 819 on the offset scale.
        EXPECT_EQ(*m_sim->Block(20), Le16({1593}));
        // The point count 3, then x points 91 + 1593 = 1684, 455 + 1593 = 2048 and 819 + 1593 =
        // 2412.
        sim::Bytes curve = Le16({3, 1684, 2048, 2412});
        const sim::Bytes y = Le16({50, 600, 1150}); // -55, 0, 55 degrees as before
        curve.insert(curve.end(), y.begin(), y.end());
        EXPECT_EQ(*m_sim->Block(60), curve);
        // After the read-back each stored point is shown less the new offset in volts, 1593 × 4.5
        // / 819 ≈ 8.75: 1684 gives 1675.24, 2048 gives 2039.24 and 2412 gives 2403.24.
        EXPECT_TRUE(ProcessUntil([&] { return Text(&dialog, 1104) == "1675.24"; }));
        EXPECT_EQ(Text(&dialog, 1100), "2039.24");
        EXPECT_EQ(Text(&dialog, 1108), "2403.24");
        EXPECT_EQ(Text(&dialog, 1106), "") << "the current fields are cleared";
        EXPECT_TRUE(Enabled(&dialog, IDC_ANGLE_OK) && Enabled(&dialog, IDC_INIT_BENDING));
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES) || Enabled(&dialog, IDC_START_INIT));
    });
    // The global progress dialog pointer is null again once the store has ended.
    EXPECT_EQ(g_pProgressDlg, nullptr);
}

// From the simulator's straight position (2.5 V) the steering sensor is turned to 0.55 V and 4.40 V, far
// enough for the store prompt: the range check passes and curve 61 holds the ends in volts.
TEST_F(AngleInitMorTest, SteeringRunFromTheStraightPositionWritesOnlyCurve61) {
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        Click(dialog, IDC_INIT_STEERING);
        // No sensors are set, so the simulator's default steering value is the straight position.
        ASSERT_TRUE(WaitForText(&dialog, 1107, "2.50")) << "the simulator's straight position";
        ASSERT_TRUE(StartCollecting(dialog));
        ASSERT_TRUE(Move(dialog, 455, 100, 1111, "0.55"));
        ASSERT_TRUE(Move(dialog, 455, 800, 1115, "4.40"));
        ASSERT_TRUE(WaitForText(&dialog, IDC_ANGLE_STATUS, LoadText(kTextStoreSteering)));
        m_sim->ClearReceived();
        Click(dialog, IDC_STORE_ANGLES);
        ASSERT_TRUE(WaitForStoredRead(dialog, 5)) << ::testing::PrintToString(Messages());
        // A steering run writes curve 61 only, with no offset block, and reads all five blocks
        // back.
        EXPECT_EQ(BlockTraffic(), (std::vector<std::string>{"A2 0", "A1 61", "A2 1", "A0 1", "A0 20", "A0 12",
                                                            "A0 60", "A0 61"}));
        const sim::Bytes curve = *m_sim->Block(61);
        // Only the first eight bytes are compared: the count 3 and the raw points 100, 455 and
        // 800.
        EXPECT_EQ(sim::Bytes(curve.begin(), curve.begin() + 8), Le16({3, 100, 455, 800}));
        EXPECT_TRUE(ProcessUntil([&] { return Text(&dialog, 1116) == "0.55"; }));
        EXPECT_EQ(Text(&dialog, 1112), "2.50");
        EXPECT_EQ(Text(&dialog, 1120), "4.40");
    });
    // The straight-position question is the only message of the whole run; the range check passes
    // silently.
    EXPECT_EQ(Messages(), std::vector<std::string>{LoadText(kTextIsStraight)});
}

TEST_F(AngleInitMorTest, DigitsDisplayShowsIntegersOnTheWrappedScaleAndNeverPrompts) {
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        // Raw 3900 is taken as the straight position in digits mode.
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 3900, 455, kDigitsDisplayMode));
        EXPECT_EQ(Text(&dialog, 1101), "digits");
        // The straight position is always drawn at 2048 on the digits scale, whatever its raw
        // value.
        ASSERT_TRUE(WaitForText(&dialog, 1106, "2048")) << "the straight position lies at 2048";
        m_sim->SetAngleSensors(100, 455, kDigitsDisplayMode);
        // The scale wraps at 4096: 4096 − 3900 + 100 = 296 counts past straight, so 2048 + 296 =
        // 2344.
        ASSERT_TRUE(WaitForText(&dialog, 1109, "2344")) << "100 lies 296 counts beyond the straight 3900";
        m_sim->SetAngleSensors(3000, 455, kDigitsDisplayMode);
        // 3000 lies 900 counts below 3900, so 2048 − 900 = 1148.
        ASSERT_TRUE(WaitForText(&dialog, 1106, "1148"));
        EXPECT_EQ(Text(&dialog, IDC_ANGLE_STATUS), LoadText(kTextMoveBending));
        EXPECT_TRUE(Enabled(&dialog, IDC_STORE_ANGLES)) << "both sides reached, without a prompt";
    });
}

// A sensor that has not been bent from the straight position to both sides gives no calibration: Store stays
// disabled, and nothing is written over the controller's calibration.
TEST_F(AngleInitMorTest, StoreNeedsTheSensorOnBothSidesOfTheStraightPosition) {
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 455, 455));
        // Three more polls after the current count make sure the unmoved sensor has been sampled
        // several times.
        const std::size_t polls = Count(kReadLocalId);
        ASSERT_TRUE(WaitForTelegrams(kReadLocalId, polls + 3));
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES)) << "the sensor did not move";
        m_sim->ClearReceived();
        // Calling OnStore directly, past the disabled button, must leave the step unchanged and
        // send nothing.
        dialog.OnStore();
        EXPECT_EQ(dialog.Step(), AngleStep::CollectingBending);
        // Two counts either side of 455 are not enough to count as a side reached.
        ASSERT_TRUE(Move(dialog, 453, 455, 1106, "2.49"));
        ASSERT_TRUE(Move(dialog, 457, 455, 1109, "2.51"));
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES)) << "jitter about the straight position";
        ASSERT_TRUE(Move(dialog, 300, 455, 1106, "1.65"));
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES)) << "one side only";
        ASSERT_TRUE(Move(dialog, 600, 455, 1109, "3.30"));
        EXPECT_TRUE(Enabled(&dialog, IDC_STORE_ANGLES));
        EXPECT_TRUE(BlockTraffic().empty());
    });
}

TEST_F(AngleInitMorTest, RangeCheckFailureWritesNothingAndClearsTheCurrentFields) {
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 455, 455));
        // Raw 5 shows as 0.03 V and fails the lower limit only when Store is pressed, not while
        // collecting.
        ASSERT_TRUE(Move(dialog, 5, 455, 1106, "0.03"));
        ASSERT_TRUE(Move(dialog, 819, 455, 1109, "4.50"));
        const sim::Bytes before = *m_sim->Block(60);
        m_sim->ClearReceived();
        Click(dialog, IDC_STORE_ANGLES);
        EXPECT_EQ(m_ui.MessageTexts().back(), LoadText(kTextBelowLower));
        // The failed check clears both end fields and keeps Cancel, so the run must be begun
        // again.
        EXPECT_EQ(Text(&dialog, 1106), "");
        EXPECT_EQ(Text(&dialog, 1109), "");
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES));
        EXPECT_TRUE(Enabled(&dialog, IDC_CANCEL_INIT));
        // The poll has stopped: once its last answer is taken, a write asked for would start at the
        // transfer's next look for an idle link.
        ASSERT_TRUE(DeliverPosted());
        ASSERT_TRUE(ProcessUntil([] { return g_pComm->IsIdle() == TRUE; }));
        // Waits two idle looks of the transfer, scaled by Delay, so a write queued by Store would
        // have had its chance to start.
        ASSERT_TRUE(ProcessUntilTimerFired(2 * Delay(kIdleLook)));
        EXPECT_FALSE(g_pComm->HasStartedTelegrams());
        EXPECT_TRUE(BlockTraffic().empty());
        // Block 60 on the simulator is the same bytes as before Store was pressed.
        EXPECT_EQ(*m_sim->Block(60), before);
    });
}

TEST_F(AngleInitMorTest, RefusedBlockWriteClosesTheWriteModeReportsAndReadsBack) {
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 455, 455));
        ASSERT_TRUE(Move(dialog, 91, 455, 1106, "0.50"));
        ASSERT_TRUE(Move(dialog, 819, 455, 1109, "4.50"));
        // Only the A1 writes are refused; the reads and the A2 telegrams still get answers.
        m_sim->SetFault({sim::FaultKind::Refuse, 0xA1});
        m_sim->ClearReceived();
        Click(dialog, IDC_STORE_ANGLES);
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        // After the refused A1 60, A1 20 is never sent; A2 1 still follows, then the read-back.
        EXPECT_EQ(BlockTraffic(), (std::vector<std::string>{"A2 0", "A1 60", "A2 1", "A0 1", "A0 20", "A0 12",
                                                            "A0 60", "A0 61"}));
        EXPECT_EQ(m_ui.MessageTexts().back(), LoadText(kTextNotTransferred));
        // The refusal is reported by a message and the dialog stays open, ready for a new run.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(Enabled(&dialog, IDC_INIT_BENDING));
    });
    EXPECT_EQ(g_pProgressDlg, nullptr);
}

TEST_F(AngleInitMorTest, DroppedLineEndsTheDialogWithOneMessage) {
    CAngleInitMorDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog, 5));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 455, 455));
        // The simulator stops answering altogether, and the dialog is expected to close itself.
        m_sim->SetFault({sim::FaultKind::Silent, 0});
        ProcessUntil([&] { return !dialog.isVisible(); });
    });
    // A dialog that ends because of the link still returns Accepted.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{LoadText(kTextIsStraight), LoadText(kTextLinkTerminated)}))
        << "the link error that follows is not shown again";
}

TEST_F(AngleInitMorTest, WithoutLinkOrApplicationTheDialogDoesNotOpen) {
    // The application flag stays FALSE for the second dialog as well.
    g_ControllerAppPresent = FALSE;
    CAngleInitMorDlg withoutApplication(nullptr);
    EXPECT_EQ(withoutApplication.exec(), QDialog::Rejected);
    g_pComm->CloseConnection();
    CAngleInitMorDlg withoutLink(nullptr);
    EXPECT_EQ(withoutLink.exec(), QDialog::Rejected);
    // With both the application and the link missing, the second dialog shows only 10010, one
    // message for each dialog.
    EXPECT_EQ(Messages(), (std::vector<std::string>{LoadText(10071), LoadText(10010)}));
}

// Block 61 answers the read of block 60: asked three times, then told once; the bending curve's
// stored fields stay empty and the read goes no further.
TEST_F(AngleInitMorTest, AnotherBlocksAnswerIsAskedForAgainThenToldAndNeverShown) {
    // The simulator answers the read of block 60 with another block.
    m_sim->SetFault({sim::FaultKind::WrongBlock, 60});
    CAngleInitMorDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(ProcessUntil([&] { return !Messages().empty(); }));
        // The link's next tester present comes after 3 s without a request: a read asked for after
        // the message has gone out by then.
        ASSERT_TRUE(WaitForTelegrams(0x3E, Count(0x3E) + 1));
        EXPECT_EQ(BlockTraffic(),
                  (std::vector<std::string>{"A0 1", "A0 20", "A0 12", "A0 60", "A0 60", "A0 60"}));
        // The stored bending fields stay empty, since the wrong block's data is never shown.
        for (int field : {1100, 1104, 1108}) {
            EXPECT_EQ(Text(&dialog, field), "") << field;
        }
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{LoadText(10070)});
}

} // namespace
