// Parameter transfers end to end against the simulated controller: every operation of both
// families under the controller's refusal, an answer that is not the one asked for and a line that
// goes silent in the middle. A transfer ends with one result or, when the line is lost, with the
// link's message at the owner window; nothing that was not the answer asked for is stored, the
// controller keeps its data, and a write mode that was opened is closed again.
#include "ControllerTransfer.h"

#include "CommunicationClass.h"
#include "DriverLoading.h"
#include "Globals.h"
#include "MessageRecorder.h"
#include "Messages.h"
#include "ProcessUntil.h"
#include "ParamDatabase.h"
#include "ScriptedUiServices.h"
#include "SimulatorOnCom1.h"
#include "WindowsServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

// Used by both MOR block cases. The test sets the controller's copy to the one byte
// kControllerValue, so a read that was done, or a write that was not, can be seen.
constexpr int kBlock = 41;          // one byte, a block of its own
constexpr int kUnknownBlock = 9999; // not in the database: cannot be packed
constexpr BYTE kControllerValue = 77;
constexpr WORD kSimulatorKelmVersion = 253; // "KEL253": every key of the image

// WriteUnknownBlock asks WriteBlocks for kUnknownBlock, which the database cannot describe or
// pack, so the transfer ends before any write mode is opened.
enum class Operation { ReadBlock, WriteBlock, WriteUnknownBlock, ReadImage, WriteImage };

// One row of the table below. The name becomes the test's suffix through PrintCase, so it must
// hold only letters, digits and underscores.
struct Case {
    const char* name;
    Operation operation;
    const char* fault; // as on kelmsim's command line; "" for none
    // nullopt: the line is lost and the owner gets the link's message instead of a result.
    std::optional<TransferResult> result;
};

// Block operations run against the MOR family and image operations against KELM; SetUp sets
// g_DeviceFamily and the simulator's family from this.
bool IsMor(Operation operation) {
    return operation == Operation::ReadBlock || operation == Operation::WriteBlock ||
           operation == Operation::WriteUnknownBlock;
}

std::string PrintCase(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class TransferTest : public testing::TestWithParam<Case> {
  protected:
    // Every case builds its own folder, database, simulator and link, in this order. The simulator
    // is started on folder/ports/COM1 before the link connects there, and the transfer gets its
    // owner last.
    void SetUp() override {
        ResetGlobals();
        Windows().Reset();
        m_folder = MakePortsFolder("/tmp/kelmcom-transfer-XXXXXX");
        m_previous = std::filesystem::current_path();
        // The link looks for ports/COM1 under the working folder, so each case runs in its own
        // folder; m_previous lets TearDown go back.
        std::filesystem::current_path(m_folder);
        g_BaseDir = m_folder.string();
        setenv("ODBCINI", KELMCOM_ODBCINI, 1);
        SetUi(&m_ui);
        TestStartup();
        const bool mor = IsMor(GetParam().operation);
        g_DeviceFamily = mor ? kFamilyMor : kFamilyKelm;
        g_KelmVersion = kSimulatorKelmVersion;
        ASSERT_TRUE(g_ParamDatabase.Open());
        g_ParamDatabase.ResetTransferState();
        sim::SimOptions options;
        options.family = mor ? sim::Family::Mor : sim::Family::Kelm;
        options.fast = true;
        options.latencyMs = 0;
        ASSERT_NO_FATAL_FAILURE(StartSimulatorOnCom1(m_folder, options, m_sim));
        std::strcpy(g_PortName, "COM1");
        ASSERT_EQ(DetectWindowsVersion(), 1);
        m_comm = std::make_unique<CommunicationClass>();
        ASSERT_TRUE(m_comm->OpenDriver());
        ASSERT_TRUE(m_comm->EstablishSerialConnection());
        // ControllerTransfer reaches the link only through g_pComm, while m_comm keeps ownership.
        g_pComm = m_comm.get();
        g_ControllerAppPresent = TRUE;
        // Lost-link messages are forwarded to this window, where Ended and the silent cases look
        // for WM_LINK_TERMINATED.
        m_transfer.SetOwner(m_owner.Handle());
    }

    // Cancel runs first, while g_pComm still points at the link, so a transfer still under way is
    // cancelled on it. g_pComm is cleared before the link is destroyed, and the simulator goes
    // only after the link is closed.
    void TearDown() override {
        m_transfer.Cancel();
        g_pComm = nullptr;
        m_comm->CloseConnection();
        m_comm->CloseDriver();
        m_comm.reset();
        m_sim.reset();
        RestoreStartup();
        SetUi(nullptr);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
        Windows().Reset();
        ResetGlobals();
    }

    static double DatabaseValue() {
        NumValueRec value;
        EXPECT_TRUE(g_ParamDatabase.GetNumValue(kBlock, &value, nullptr));
        return value.Val_Data;
    }

    // Flips the lowest bit of every byte, so each byte differs and applying it twice gives the
    // image back: 0x4C becomes 0x4D, then 0x4C again.
    static sim::Bytes Altered(sim::Bytes image) {
        for (BYTE& b : image) {
            b = static_cast<BYTE>(b ^ 0x01);
        }
        return image;
    }

    void Record(TransferResult result) { m_results.push_back(result); }

    // A transfer has ended once a result was recorded or the owner received WM_LINK_TERMINATED;
    // the silent cases end the second way.
    bool Ended() const {
        const auto messages = m_owner.Messages();
        return !m_results.empty() ||
               std::any_of(messages.begin(), messages.end(),
                           [](const PostedMessage& m) { return m.msg == WM_LINK_TERMINATED; });
    }

    // Runs the operation and waits for its end, and a little longer for anything that follows it.
    void Run(Operation operation) {
        // Shared by the write and image operations; ReadBlock's callback also receives the bytes,
        // which the test ignores.
        const auto finished = [this](TransferResult result) { Record(result); };
        switch (operation) {
        case Operation::ReadBlock:
            m_transfer.ReadBlock(kBlock,
                                 [this](TransferResult result, const std::vector<BYTE>&) { Record(result); });
            break;
        case Operation::WriteBlock:
        case Operation::WriteUnknownBlock:
            // m_written collects each block the controller acknowledged, reported by WriteBlocks
            // before it moves to the next.
            m_transfer.WriteBlocks(
                {operation == Operation::WriteBlock ? kBlock : kUnknownBlock},
                [this](int block) { m_written.push_back(block); }, finished);
            break;
        case Operation::ReadImage:
            m_transfer.ReadKelmImage(finished);
            break;
        case Operation::WriteImage: {
            // The image to write is packed from the database, which a preceding ReadImage filled.
            // An ASSERT here leaves only Run, so callers wrap Run in ASSERT_NO_FATAL_FAILURE.
            BYTE image[256] = {};
            int length = 0;
            std::vector<std::string> messages;
            ASSERT_TRUE(g_ParamDatabase.PackKelmParameters(image, 256, &length, &messages, g_KelmVersion,
                                                           g_IncludeAngleInit));
            m_transfer.WriteKelmImage(image, length, finished);
            break;
        }
        }
        ASSERT_TRUE(ProcessUntil([this] { return Ended(); }));
        // After the end, the loop runs another 300 ms with a predicate that never holds, so a
        // second result or a late message would still be recorded and fail the exactly-one check.
        ProcessUntil([] { return false; }, 300ms);
    }

    // The write-mode requests the controller received, their mode bytes in order.
    std::vector<BYTE> WriteModes() const {
        std::vector<BYTE> modes;
        for (const sim::ReceivedTelegram& telegram : m_sim->ReceivedTelegrams()) {
            // 0xA2 is the write-mode service, the one that refuse=A2 refuses. Byte 2 of each such
            // telegram is its mode: 0 to open and 1 to close, as ControllerTransfer sends them.
            if (telegram.service == 0xA2) {
                modes.push_back(telegram.bytes[2]);
            }
        }
        return modes;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    ScriptedUiServices m_ui;
    std::unique_ptr<sim::Simulator> m_sim;
    std::unique_ptr<CommunicationClass> m_comm;
    MessageRecorder m_owner;
    ControllerTransfer m_transfer;
    std::vector<TransferResult> m_results;
    std::vector<int> m_written;
};

TEST_P(TransferTest, EndsOnceStoresOnlyTheAnswerAskedForAndLeavesTheControllerAsItWas) {
    const Case& c = GetParam();
    // The starting values are captured first; then the controller is set apart from the database,
    // so a done transfer can be told from one that changed nothing.
    const double demoValue = DatabaseValue();
    const sim::Bytes demoBlock = *m_sim->Block(kBlock);
    const sim::Bytes image = m_sim->KelmImage();
    if (c.operation == Operation::ReadBlock) {
        m_sim->SetBlock(kBlock, {kControllerValue});
    }
    // A done write replaces the controller's kControllerValue with what the database packs, which
    // the check below expects to equal the simulator's starting block.
    if (c.operation == Operation::WriteBlock) {
        m_sim->SetBlock(kBlock, {kControllerValue});
    }
    if (c.operation == Operation::ReadImage) {
        m_sim->SetKelmImage(Altered(image));
    }
    // The write needs a database holding the image, so a read comes first. Only then are the
    // controller altered and the fault set, so neither touches the preparatory read.
    if (c.operation == Operation::WriteImage) {
        ASSERT_NO_FATAL_FAILURE(Run(Operation::ReadImage));
        m_results.clear();
        m_sim->SetKelmImage(Altered(image));
    }
    if (*c.fault) {
        m_sim->SetFault(*sim::ParseFault(c.fault).fault);
    }
    m_sim->ClearReceived();
    ASSERT_NO_FATAL_FAILURE(Run(c.operation));

    if (c.result) {
        EXPECT_EQ(m_results, std::vector<TransferResult>{*c.result});
    } else {
        EXPECT_TRUE(m_results.empty());
        EXPECT_TRUE(m_owner.WaitFor(WM_LINK_TERMINATED, 0ms));
    }
    // A silent case has no result, and an empty optional compares unequal to Done, so done is
    // false there.
    const bool done = c.result == TransferResult::Done;
    switch (c.operation) {
    case Operation::ReadBlock:
        EXPECT_EQ(DatabaseValue(), done ? kControllerValue : demoValue);
        break;
    case Operation::WriteBlock:
        EXPECT_EQ(*m_sim->Block(kBlock), done ? demoBlock : sim::Bytes{kControllerValue});
        EXPECT_EQ(m_written, done ? std::vector<int>{kBlock} : std::vector<int>{});
        break;
    case Operation::WriteUnknownBlock:
        EXPECT_TRUE(m_written.empty());
        break;
    case Operation::ReadImage: {
        const sim::Bytes altered = Altered(image);
        // The sum of the bytes is kept to 16 bits: a total of 70000 becomes 4464.
        const WORD controllerSum = static_cast<WORD>(std::accumulate(altered.begin(), altered.end(), 0));
        EXPECT_EQ(g_ParamDatabase.GetImageSum(), done ? controllerSum : 0);
        BYTE packed[256] = {};
        int length = 0;
        std::vector<std::string> messages;
        EXPECT_EQ(g_ParamDatabase.PackKelmParameters(packed, 256, &length, &messages, g_KelmVersion,
                                                     g_IncludeAngleInit),
                  done ? TRUE : FALSE)
            << "only a whole image counts as read";
        break;
    }
    case Operation::WriteImage:
        // The image read goes back unchanged, byte for byte; a line lost in the middle leaves the
        // frames written so far.
        if (c.result) {
            EXPECT_EQ(m_sim->KelmImage(), done ? image : Altered(image));
        }
        break;
    }
    if (c.operation == Operation::WriteUnknownBlock) {
        EXPECT_TRUE(WriteModes().empty()) << "a block that cannot be packed ends the write before it opens";
    } else if (IsMor(c.operation) && c.operation != Operation::ReadBlock && c.result) {
        EXPECT_EQ(WriteModes(), (std::vector<BYTE>{0, 1})) << "the write mode opened is closed again";
    }
}

// refuse names the service by its hex id, matching the read-block 0xA0, read-image 0x23 and
// write-image 0x3D constants of ControllerTransfer.
INSTANTIATE_TEST_SUITE_P(
    CallsAndFaults, TransferTest,
    testing::Values(
        Case{"MorReadDone", Operation::ReadBlock, "", TransferResult::Done},
        Case{"MorReadRefused", Operation::ReadBlock, "refuse=A0", TransferResult::Refused},
        Case{"MorReadOtherBlock", Operation::ReadBlock, "wrong-block=41", TransferResult::WrongAnswer},
        Case{"MorReadSilent", Operation::ReadBlock, "drop-after=0", std::nullopt},
        Case{"MorWriteDone", Operation::WriteBlock, "", TransferResult::Done},
        Case{"MorWriteRefused", Operation::WriteBlock, "refuse=A1", TransferResult::Refused},
        Case{"MorWriteModeRefused", Operation::WriteBlock, "refuse=A2", TransferResult::Refused},
        Case{"MorWriteUnpackable", Operation::WriteUnknownBlock, "", TransferResult::PackFailed},
        Case{"MorWriteSilent", Operation::WriteBlock, "drop-after=1", std::nullopt},
        Case{"KelmReadDone", Operation::ReadImage, "", TransferResult::Done},
        Case{"KelmReadRefused", Operation::ReadImage, "refuse=23", TransferResult::Refused},
        Case{"KelmReadOtherService", Operation::ReadImage, "wrong-service=23", TransferResult::WrongAnswer},
        Case{"KelmReadSilent", Operation::ReadImage, "drop-after=10", std::nullopt},
        Case{"KelmWriteDone", Operation::WriteImage, "", TransferResult::Done},
        Case{"KelmWriteRefused", Operation::WriteImage, "refuse=3D", TransferResult::Refused},
        Case{"KelmWriteSilent", Operation::WriteImage, "drop-after=10", std::nullopt}),
    PrintCase);

// Each frame is 11 bytes with the service id at index 3; 0x7D is the positive answer to 0x3D and
// 0x7F the refusal.
TEST(KelmFrames, ImageWriteCountsOnlyWhenEveryFrameIsAnswered) {
    const auto answers = [](BYTE service, std::size_t frames) {
        std::vector<BYTE> bytes;
        for (std::size_t i = 0; i < frames; ++i) {
            bytes.insert(bytes.end(), {0x87, 0xF1, 0x1C, service, static_cast<BYTE>(i), 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0x00});
        }
        return bytes;
    };
    EXPECT_TRUE(AllFramesPositive(answers(0x7D, 26), 0x3D, 26));
    EXPECT_FALSE(AllFramesPositive(answers(0x7F, 26), 0x3D, 26)) << "refused";
    EXPECT_FALSE(AllFramesPositive(answers(0x7D, 25), 0x3D, 26)) << "a frame missing";
    std::vector<BYTE> oneRefused = answers(0x7D, 26);
    // Index 11 * 25 + 3 = 278 is the service byte of the last of the 26 frames.
    oneRefused[11 * 25 + 3] = 0x7F;
    EXPECT_FALSE(AllFramesPositive(oneRefused, 0x3D, 26));
    // An empty answer fails on length alone, since 0 is not 26 * 11 = 286.
    EXPECT_FALSE(AllFramesPositive({}, 0x3D, 26));
}

} // namespace
