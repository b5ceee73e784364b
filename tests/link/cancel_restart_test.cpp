// Cancel-and-restart churn on each link path: a transfer is cancelled at varying moments (before its
// telegram goes, while its answer is on the way, after it) and a request of another service follows
// at once. Every new request must get its own answer and its completion; the link must stay up.
#include "LinkFixture.h"

#include <array>
#include <thread>

namespace {

constexpr int kCycles = 40;
constexpr std::uint16_t kBendingRaw = 0x1234;
constexpr std::uint16_t kSteeringRaw = 0x0567;

struct ChurnPath {
    const char* name;
    sim::Family family;
    OsVersion windows;
};

const ChurnPath kPaths[] = {
    {"Kit", sim::Family::Mor, OsVersion{OsPlatform::NT, 5, 1}},
    {"Uart", sim::Family::Mor, OsVersion{OsPlatform::Windows9x, 4, 0}},
    {"Kelm", sim::Family::Kelm, OsVersion{OsPlatform::NT, 5, 1}},
};

class CancelRestartTest : public LinkTest, public ::testing::WithParamInterface<ChurnPath> {
  protected:
    bool Kelm() const { return GetParam().family == sim::Family::Kelm; }

    // A long transfer first: the parameter image (KELM) or the version (MOR).
    void BuildCancelled() {
        if (Kelm()) {
            m_Comm->BuildReadKelmParameters();
        } else {
            m_Comm->BuildReadVersion();
        }
    }

    // Then the angles, whose answer the first transfer's answers must never stand in for.
    void BuildAngles() {
        if (Kelm()) {
            m_Comm->BuildReadKelmAngles();
        } else {
            m_Comm->BuildReadAngleData();
        }
    }

    bool IsAnglesAnswer(const std::vector<BYTE>& data) const {
        const BYTE bh = kBendingRaw >> 8;
        const BYTE bl = kBendingRaw & 0xFF;
        const BYTE sh = kSteeringRaw >> 8;
        const BYTE sl = kSteeringRaw & 0xFF;
        if (Kelm()) {
            const std::array<BYTE, 8> head{0x87, 0xF1, 0x1C, 0x71, bh, bl, sh, sl};
            return data.size() == 11 && std::equal(head.begin(), head.end(), data.begin());
        }
        return data.size() == 18 && data[1] == 0x61 && data[2] == 0x02 && data[3] == bh && data[4] == bl &&
               data[5] == sh && data[6] == sl;
    }
};

TEST_P(CancelRestartTest, EveryRestartedRequestGetsItsOwnAnswer) {
    Windows().ReportVersion(GetParam().windows);
    Start(GetParam().family);
    m_Sim->SetAngleSensors(kBendingRaw, kSteeringRaw);
    Connect();
    int right = 0;
    int wrong = 0;
    int lost = 0;
    MessageRecorder cancelled;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        BuildCancelled();
        ASSERT_TRUE(m_Comm->StartTransfer(cancelled.Handle(), kDone));
        std::this_thread::sleep_for(std::chrono::milliseconds(cycle % 10 * 6));
        m_Comm->CancelTransfer();
        BuildAngles();
        MessageRecorder fresh;
        ASSERT_TRUE(m_Comm->StartTransfer(fresh.Handle(), kDone)) << "cycle " << cycle;
        if (!fresh.WaitFor(kDone, kWait)) {
            ++lost;
            ASSERT_TRUE(m_Comm->IsConnected()) << "cycle " << cycle << ": link ended with error "
                                               << (fresh.WaitFor(WM_LINK_ERROR, 0ms) ? "posted" : "unposted");
            continue;
        }
        ++(IsAnglesAnswer(Received()) ? right : wrong);
        EXPECT_EQ(Count(fresh, kDone), 1) << "cycle " << cycle;
    }
    EXPECT_EQ(right, kCycles);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(m_Comm->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Paths, CancelRestartTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<ChurnPath>& info) { return info.param.name; });

} // namespace
