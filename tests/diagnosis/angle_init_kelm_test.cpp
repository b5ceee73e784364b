/*
 * Runs the KELM angle-initialisation dialog against the simulated controller, with each test's
 * steps running inside the dialog's modal loop through RunModal. Opening the dialog reads the
 * parameter image and fills six stored-value fields. BeginRun sets the simulated sensors, presses
 * INIT and starts collecting, and Store writes the whole image and then reads it back. The tests
 * check telegram counts, the image bytes the simulator holds, the dialog's fields and buttons, and
 * how refusals and a silent line are reported. Counts come from the simulator's record of received
 * telegrams, so m_sim->ClearReceived before a step makes the later counts start from zero.
 */
#include "AngleInitFixture.h"
#include "AngleInitKelm.h"
#include "CommunicationClass.h"
#include "ParamDatabase.h"

#include <QPushButton>

namespace {

// These are service ids as the simulator records them; the tests compare how many of each arrived
// after a step.
constexpr std::uint8_t kReadImage = 0x23;
constexpr std::uint8_t kWriteImage = 0x3D;
constexpr std::uint8_t kReadAngles = 0x31;
constexpr std::size_t kSteeringSensorByte = 88; // key 80 in the image
// Text ids, loaded through LoadText and compared with the dialog's status or with the UI's
// messages.
constexpr UINT kTextStoreBending = 10269;
constexpr UINT kTextLinkTerminated = 10027;

class AngleInitKelmTest : public AngleInitTest {
  protected:
    void SetUp() override { Start(sim::Family::Kelm); }

    bool WaitForStoredRead(CAngleInitKelmDlg& dialog) {
        // The read counts as done once the last of the six stored fields has text and no wait
        // cursor is left open.
        return ProcessUntil([&] { return !Text(&dialog, 1120).empty() && m_ui.WaitCursorDepth() == 0; });
    }

    // INIT and START at the straight raw values; returns when collecting.
    bool BeginRun(CAngleInitKelmDlg& dialog, int initButton, std::uint16_t bending, std::uint16_t steering) {
        // The sensors are set before INIT. Waiting for two more angle polls than were counted
        // ensures readings at these values have arrived before StartCollecting.
        m_sim->SetAngleSensors(bending, steering);
        const std::size_t polls = Count(kReadAngles);
        Click(dialog, initButton);
        if (!WaitForTelegrams(kReadAngles, polls + 2)) {
            return false;
        }
        return StartCollecting(dialog);
    }

    // Image bytes from..to (excluded).
    sim::Bytes Image(std::size_t from, std::size_t to) const {
        // Returns bytes from up to to − 1 of a copy of the image; Image(4, 10) is the six bytes of
        // keys 3 to 5.
        const sim::Bytes image = m_sim->KelmImage();
        return sim::Bytes(image.begin() + static_cast<long>(from), image.begin() + static_cast<long>(to));
    }
};

TEST_F(AngleInitKelmTest, OpeningReadsTheImageOnceAndThenShowsItWithoutTraffic) {
    {
        CAngleInitKelmDlg dialog(nullptr);
        RunModal(dialog, [&] {
            ASSERT_TRUE(WaitForStoredRead(dialog));
            // The first opening makes 27 image reads; the second opening below must make none.
            EXPECT_EQ(Count(kReadImage), 27u);
            EXPECT_EQ(Text(&dialog, 1100), "2048");
            EXPECT_EQ(Text(&dialog, 1104), "400");
            EXPECT_EQ(Text(&dialog, 1108), "3700");
            EXPECT_EQ(Text(&dialog, 1112), "2048");
            EXPECT_EQ(Text(&dialog, 1116), "500");
            EXPECT_EQ(Text(&dialog, 1120), "3600");
            for (int unit : {1101, 1105, 1113, 1117}) {
                EXPECT_EQ(Text(&dialog, unit), "digits");
            }
            EXPECT_TRUE(Enabled(&dialog, IDC_INIT_STEERING)) << "key 80 is 1";
        });
    }
    // Clearing the record isolates the second opening's traffic from the first.
    m_sim->ClearReceived();
    CAngleInitKelmDlg again(nullptr);
    RunModal(again, [&] {
        EXPECT_EQ(Text(&again, 1108), "3700") << "shown at once";
        EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
        // A read the opening had posted is under way now.
        ASSERT_TRUE(DeliverPosted());
        EXPECT_TRUE(g_pComm->IsIdle()) << "a request is open";
        EXPECT_EQ(Count(kReadImage), 0u);
    });
}

TEST_F(AngleInitKelmTest, BendingRunStoresKeys3To5AndWritesTheWholeImage) {
    sim::Bytes image = m_sim->KelmImage();
    // A zero at the steering-sensor byte makes the dialog disable steering initialisation.
    image[kSteeringSensorByte] = 0;
    m_sim->SetKelmImage(image);
    CAngleInitKelmDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog));
        EXPECT_FALSE(Enabled(&dialog, IDC_INIT_STEERING)) << "key 80 is 0";
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 2010, 500));
        ASSERT_TRUE(Move(dialog, 35, 500, 1106, "35.00"));
        ASSERT_TRUE(Move(dialog, 3980, 500, 1109, "3980.00"));
        EXPECT_NE(Text(&dialog, IDC_ANGLE_STATUS), LoadText(kTextStoreBending))
            << "the ends are compared with 1 and 4 in digits";
        // From here only the store's traffic is counted: 26 image writes, then 27 reads to read
        // the image back.
        m_sim->ClearReceived();
        Click(dialog, IDC_STORE_ANGLES);
        EXPECT_FALSE(g_IncludeAngleInit) << "the user's setting is back after the store";
        ASSERT_TRUE(WaitForTelegrams(kReadImage, 27)) << "the image is read back";
        EXPECT_EQ(Count(kWriteImage), 26u);
        // Keys 3 to 5 are big-endian words: 0x07DA = 2010 (straight), 0x0023 = 35 (minimum) and
        // 0x0F8C = 3980 (maximum), the values this run collected.
        EXPECT_EQ(Image(4, 10), (sim::Bytes{0x07, 0xDA, 0x00, 0x23, 0x0F, 0x8C}));
        EXPECT_EQ(Image(10, 16), (sim::Bytes{0x08, 0x00, 0x01, 0xF4, 0x0E, 0x10}))
            << "steering keys unchanged";
        // The fields update after the read-back; field 1104 is the one waited on because it
        // changes from 400 to 35.
        ASSERT_TRUE(WaitForText(&dialog, 1104, "35"));
        EXPECT_EQ(Text(&dialog, 1100), "2010");
        EXPECT_EQ(Text(&dialog, 1108), "3980");
        EXPECT_FALSE(Enabled(&dialog, IDC_INIT_STEERING)) << "still no steering sensor after a store";
        EXPECT_TRUE(Enabled(&dialog, IDC_INIT_BENDING) && Enabled(&dialog, IDC_ANGLE_OK));
    });
}

// A refused image write is reported; the parameter set keeps the controller's calibration, and
// the collected values stay so that Store can be tried again.
TEST_F(AngleInitKelmTest, RefusedImageWriteIsReportedAndCanBeRetried) {
    CAngleInitKelmDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 2010, 500));
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES)) << "the sensor has not moved";
        ASSERT_TRUE(Move(dialog, 35, 500, 1106, "35.00"));
        ASSERT_TRUE(Move(dialog, 3980, 500, 1109, "3980.00"));
        ASSERT_TRUE(Enabled(&dialog, IDC_STORE_ANGLES));
        const sim::Bytes before = m_sim->KelmImage();
        // The fault refuses only the write service, so angle reads still answer while the store
        // fails.
        m_sim->SetFault({sim::FaultKind::Refuse, kWriteImage});
        Click(dialog, IDC_STORE_ANGLES);
        ASSERT_TRUE(
            ProcessUntil([&] { return !Messages().empty() && Messages().back() == LoadText(10100); }));
        EXPECT_EQ(m_sim->KelmImage(), before);
        EXPECT_EQ(dialog.Step(), AngleStep::CollectingBending);
        EXPECT_TRUE(Enabled(&dialog, IDC_STORE_ANGLES) && Enabled(&dialog, IDC_CANCEL_INIT));
        EXPECT_FALSE(g_IncludeAngleInit);
        NumValueRec straight;
        // Key 3 of the parameter set is the bending straight value that Image(4, 10) writes in the
        // other tests.
        ASSERT_TRUE(g_ParamDatabase.GetNumValue(3, &straight, nullptr));
        EXPECT_EQ(straight.Val_Data, 2048) << "the controller's value, not the refused one";

        // With the fault and the record cleared, the retry stores the same collected values and
        // can be checked on its own.
        m_sim->ClearFaults();
        m_sim->ClearReceived();
        Click(dialog, IDC_STORE_ANGLES);
        ASSERT_TRUE(WaitForTelegrams(kReadImage, 27)) << "written, then read back";
        EXPECT_EQ(Image(4, 10), (sim::Bytes{0x07, 0xDA, 0x00, 0x23, 0x0F, 0x8C}));
    });
}

TEST_F(AngleInitKelmTest, SteeringRunStoresKeys6To8) {
    CAngleInitKelmDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_STEERING, 2048, 1990));
        ASSERT_TRUE(Move(dialog, 2048, 120, 1111, "120.00"));
        ASSERT_TRUE(Move(dialog, 2048, 3900, 1115, "3900.00"));
        Click(dialog, IDC_STORE_ANGLES);
        // 54 reads in all: 27 from the opening, which this test does not clear, and 27 from the
        // read-back after the store.
        ASSERT_TRUE(WaitForTelegrams(kReadImage, 54));
        EXPECT_EQ(Image(4, 10), (sim::Bytes{0x08, 0x00, 0x01, 0x90, 0x0E, 0x74})) << "bending keys unchanged";
        // 0x07C6 = 1990, 0x0078 = 120 and 0x0F3C = 3900 are the straight, minimum and maximum of
        // the steering run.
        EXPECT_EQ(Image(10, 16), (sim::Bytes{0x07, 0xC6, 0x00, 0x78, 0x0F, 0x3C}));
    });
}

TEST_F(AngleInitKelmTest, DroppedLineEndsTheDialog) {
    CAngleInitKelmDlg dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 2010, 500));
        // The controller stops answering. The dialog then closes by itself as accepted, shows the
        // link-terminated text as its last message, and leaves no wait cursor open.
        m_sim->SetFault({sim::FaultKind::Silent, 0});
        ProcessUntil([&] { return !dialog.isVisible(); });
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Messages().back(), LoadText(kTextLinkTerminated));
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

TEST_F(AngleInitKelmTest, RefusedAngleReadEndsTheInitialisation) {
    CAngleInitKelmDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(WaitForStoredRead(dialog));
        ASSERT_TRUE(BeginRun(dialog, IDC_INIT_BENDING, 2010, 500));
        m_sim->SetFault({sim::FaultKind::Refuse, kReadAngles});
        // A refused angle read ends the collecting step: INIT is offered again, and Store is not.
        ASSERT_TRUE(ProcessUntil([&] { return dialog.Step() == AngleStep::Finished; }));
        EXPECT_EQ(Messages().back(), LoadText(10042));
        EXPECT_TRUE(Enabled(&dialog, IDC_INIT_BENDING));
        EXPECT_FALSE(Enabled(&dialog, IDC_STORE_ANGLES));
    });
}

// A refused image read shows no refusal bytes, stores nothing and is told once; a store could not
// write an image that was never read.
TEST_F(AngleInitKelmTest, RefusedImageReadShowsAndStoresNothing) {
    // The fault is set before the dialog opens, so the very first image read is already refused.
    m_sim->SetFault({sim::FaultKind::Refuse, kReadImage});
    CAngleInitKelmDlg dialog(nullptr);
    RunModal(dialog, [&] {
        ASSERT_TRUE(ProcessUntil([&] { return !Messages().empty() && m_ui.WaitCursorDepth() == 0; }));
        for (int field : {1100, 1104, 1108, 1112, 1116, 1120}) {
            EXPECT_EQ(Text(&dialog, field), "") << field;
        }
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{LoadText(10035)});
    EXPECT_FALSE(g_ParamDatabase.AreParametersRead());
    // With no image read, AreParametersRead is false, and PackKelmParameters also declines to
    // build an image into the 256-byte buffer.
    BYTE image[256] = {};
    int length = 0;
    std::vector<std::string> messages;
    EXPECT_FALSE(g_ParamDatabase.PackKelmParameters(image, 256, &length, &messages, g_KelmVersion,
                                                    g_IncludeAngleInit));
}

} // namespace
