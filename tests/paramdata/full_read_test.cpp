// A full parameter read through the link from the simulated controller, which starts from the demo
// database's values, gives back every value of the demo set (both families).
#include "CommunicationClass.h"
#include "Globals.h"
#include "MessageRecorder.h"
#include "ParamDatabase.h"
#include "ParamTestSupport.h"
#include "SlowInit.h"

#include "Simulator.h"
#include "SimulatorOnCom1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Message number that StartTransfer posts to the recorder's window when a transfer ends; WaitFor
// blocks on the same number, so the two must match.
constexpr UINT kDone = 0x7000;
constexpr auto kWait = 10s;
constexpr int kBlockAnswerBuffer = 256; // what the parameter sheet copies of an answer

// The simulator on ports/COM1 of a scratch working folder and a connected link to it.
class FullRead : public ::testing::Test {
  protected:
    void Connect(sim::Family family) {
        // The driver opens the port by this name, and the simulator's link is ports/COM1 under the
        // scratch folder, which becomes the working folder below; the three must agree for the
        // link to connect.
        std::strcpy(g_PortName, "COM1");
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/kelmcom-fullread-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::create_directory(folder_ / "ports");
        sim::SimOptions options;
        options.family = family;
        options.fast = true;
        options.handshake.patient = true;
        options.latencyMs = 0;
        options.linkPath = (folder_ / "ports" / "COM1").string();
        auto started = sim::Simulator::Start(options);
        ASSERT_TRUE(started.simulator) << started.error;
        sim_ = std::move(started.simulator);
        // The old working folder is saved before changing it; TearDown treats a non-empty
        // previous_ as the sign that the change happened, and only then goes back and deletes the
        // scratch folder.
        previous_ = fs::current_path();
        fs::current_path(folder_);
        TestStartup();
        comm_ = std::make_unique<CommunicationClass>();
        ASSERT_TRUE(comm_->OpenDriver());
        ASSERT_TRUE(comm_->EstablishSerialConnection());
    }

    void TearDown() override {
        if (comm_) {
            comm_->CloseConnection();
            comm_->CloseDriver();
        }
        // The link is destroyed before the simulator so the port is released while the simulator's
        // end still exists.
        comm_.reset();
        sim_.reset();
        RestoreStartup();
        if (!previous_.empty()) {
            fs::current_path(previous_);
            fs::remove_all(folder_);
        }
    }

    // Runs the queued transfer and copies the answer out as the windows do.
    std::vector<BYTE> Transfer(std::size_t size) {
        MessageRecorder window;
        EXPECT_TRUE(comm_->StartTransfer(window.Handle(), kDone));
        EXPECT_TRUE(window.WaitFor(kDone, kWait)) << "no completion";
        const ReceivedAnswer received = comm_->GetReceivedData();
        // Pads the answer to at least size bytes, as the parameter sheet's fixed buffer would;
        // with size 0 the answer comes back at its own length.
        return received.Padded(std::max(size, received.data.size()));
    }

    fs::path folder_;
    fs::path previous_;
    std::unique_ptr<sim::Simulator> sim_;
    std::unique_ptr<CommunicationClass> comm_;
};

TEST_F(FullRead, MorBlocksOneByOneGiveTheDemoValues) {
    DemoCopy copy(kFamilyMor, {});
    const std::vector<std::string> demo = AllValues();
    // Values are changed after the demo values are saved, so equality at the end can only come
    // from what the link delivered.
    DisturbAllValues();
    Connect(sim::Family::Mor);
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    // NextBlockToRead yields 0 once no block is left to read, which ends the loop.
    for (int block; (block = g_ParamDatabase.NextBlockToRead()) != 0;) {
        comm_->BuildReadParameterBlock(static_cast<WORD>(block), 30);
        const std::vector<BYTE> answer = Transfer(kBlockAnswerBuffer);
        ASSERT_TRUE(g_ParamDatabase.UnpackParameterBlock(answer.data(), answer[0])) << "block " << block;
    }
    EXPECT_TRUE(g_ParamDatabase.AreParametersRead());
    EXPECT_EQ(AllValues(), demo);
    // Each of the 216 blocks is packed again from the database and compared with what the
    // simulator holds, so the read and pack paths must agree byte for byte.
    for (int block = 1; block <= 216; ++block) {
        DescriptionRec description;
        ASSERT_TRUE(g_ParamDatabase.GetDescription(&description, block));
        std::vector<BYTE> buffer(2048, 0);
        int length = 0;
        ASSERT_TRUE(g_ParamDatabase.PackParameterBlock(&description, buffer.data(), 2048, &length));
        buffer.resize(length);
        EXPECT_EQ(sim::Bytes(buffer.begin(), buffer.end()), sim_->Block(static_cast<std::uint16_t>(block)))
            << "a write gives block " << block << " back as it came";
    }
}

TEST_F(FullRead, KelmImageGivesTheDemoValues) {
    DemoCopy copy(kFamilyKelm, {});
    g_KelmVersion = 270; // the image holds all 94 parameters
    const std::vector<std::string> demo = AllValues();
    DisturbAllValues();
    Connect(sim::Family::Kelm);
    comm_->BuildReadKelmParameters();
    const std::vector<BYTE> frames = Transfer(0);
    // The simulator sends the whole image at once; any other length means frames were lost or
    // added.
    ASSERT_EQ(frames.size(), 297u);
    ASSERT_TRUE(g_ParamDatabase.UnpackKelmParameters(frames.data(), static_cast<int>(frames.size()), 26,
                                                     g_KelmVersion));
    EXPECT_EQ(AllValues(), demo);
}

} // namespace
