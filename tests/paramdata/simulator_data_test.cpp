// The simulator starts from the demo database's values: its blocks and image, read through the
// program's unpackers, give back every value of the demo set.
#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamTestSupport.h"
#include "SimData.h"

#include <gtest/gtest.h>

namespace {

// The demo values are disturbed, then each block the transfer asks for is answered from the
// simulator's memory. Getting the demo set back shows the simulator holds the same values.
TEST(SimulatorData, MorBlocksReadThroughTheProgramGiveTheDemoValues) {
    DemoCopy copy(kFamilyMor, {});
    const std::vector<std::string> demo = AllValues();
    const SimulatorMemory memory = ReadSimulatorData();
    DisturbAllValues();
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    // NextBlockToRead gives blocks until it returns 0. Every block asked for must be present in
    // the simulator's memory.
    for (int block; (block = g_ParamDatabase.NextBlockToRead()) != 0;) {
        ASSERT_TRUE(memory.blocks.contains(block)) << block;
        const auto answer = BlockAnswer(block, memory.blocks.at(block));
        ASSERT_TRUE(g_ParamDatabase.UnpackParameterBlock(answer.data(), answer[0])) << block;
    }
    // 216 blocks, the same count of top-level keys the transfer tests use.
    EXPECT_EQ(memory.blocks.size(), 216u);
    EXPECT_EQ(AllValues(), demo);
}

TEST(SimulatorData, KelmImageReadThroughTheProgramGivesTheDemoValues) {
    DemoCopy copy(kFamilyKelm, {});
    // The same version is passed to the unpacker below.
    g_KelmVersion = 270;
    const std::vector<std::string> demo = AllValues();
    DisturbAllValues();
    const auto frames = KelmReadFrames(ReadSimulatorData().image);
    ASSERT_TRUE(g_ParamDatabase.UnpackKelmParameters(frames.data(), static_cast<int>(frames.size()), 26,
                                                     g_KelmVersion));
    EXPECT_EQ(AllValues(), demo);
}

} // namespace
