// The output commands of both families and the MOR reply.
#include "OutputPayloads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Kinds are numbered from 1, so each listed kind sets the slot one below it, for example kind 2
// sets checked[1]; the other slots keep their default.
MorOutputChoice MorChoice(std::vector<BYTE> checked, int cycle, int duty, int level) {
    MorOutputChoice choice;
    for (const BYTE kind : checked) {
        choice.checked[kind - 1U] = true;
    }
    // The cycle is given in milliseconds, while duty and level are percentages; the cases below
    // show how each one reaches the frame.
    choice.cycleMs = cycle;
    choice.dutyPercent = duty;
    choice.levelPercent = level;
    return choice;
}

// Codes are numbered from 1, like the MOR kinds, so code 7 sets checked[6]; analog and damping are
// percentages.
KelmOutputChoice KelmChoice(std::vector<BYTE> checked, int analog, int damping) {
    KelmOutputChoice choice;
    for (const BYTE code : checked) {
        choice.checked[code - 1U] = true;
    }
    choice.analogPercent = analog;
    choice.dampingPercent = damping;
    return choice;
}

} // namespace

// Going by the cases, the frame reads {kind, on, cycle/10, duty or level, analog flag}: cycle 1259
// ms is sent as 125, and emergency damping at duty 30 is sent as 70 while 30 is kept. An unchecked
// box with a kept output switches that kind off and leaves kNoOutput.
TEST(MorOutputCommand, CheckedOutputIsSwitchedOnAndKeptOrTheKeptOneOff) {
    struct Case {
        const char* name;
        MorOutputChoice choice;
        KeptOutput keptBefore;
        std::array<BYTE, 5> bytes;
        KeptOutput keptAfter;
    };
    // A default-constructed KeptOutput stands for nothing kept from an earlier command.
    const KeptOutput none;
    const Case cases[] = {
        {"stop lamp on", MorChoice({kStopLamp}, 1000, 100, 0), none, {2, 1, 100, 100, 0}, {2, 100, 100}},
        {"stop lamp off",
         MorChoice({}, 1000, 100, 0),
         {2, 100, 100},
         {2, 0, 100, 100, 0},
         {kNoOutput, 100, 100}},
        {"proportional valve at 40",
         MorChoice({kProportionalValve}, 1000, 100, 40),
         none,
         {9, 1, 100, 40, 1},
         {9, 100, 40}},
        {"DKR is analog", MorChoice({kDkr}, 20, 100, 7), none, {8, 1, 2, 7, 1}, {8, 2, 7}},
        {"emergency damping inverts the duty",
         MorChoice({kEmergencyDamping}, 2500, 30, 0),
         none,
         {10, 1, 250, 70, 0},
         {10, 250, 30}},
        {"cycle remainder dropped",
         MorChoice({kWarningLamp}, 1259, 50, 0),
         none,
         {1, 1, 125, 50, 0},
         {1, 125, 50}},
        {"nothing checked and nothing on",
         MorChoice({}, 1000, 100, 0),
         none,
         {0, 1, 100, 100, 0},
         {0, 100, 100}},
        {"a later box in the test order wins",
         MorChoice({kInterlock, kWarningBuzzer}, 1000, 10, 0),
         none,
         {3, 1, 100, 10, 0},
         {3, 100, 10}},
    };
    for (const Case& c : cases) {
        // The cases share the assertion lines below, so the trace names the failing case.
        SCOPED_TRACE(c.name);
        // The returned kept state is what the next command is built against, so it is compared as
        // well as the bytes.
        const MorOutputCommand command = BuildMorOutputCommand(c.choice, c.keptBefore);
        EXPECT_EQ(command.bytes, c.bytes);
        EXPECT_EQ(command.kept, c.keptAfter);
    }
}

TEST(MorOutputCommand, StateQueryReplyAndGroups) {
    // The query frame is {kind, 2, 0, 0, 0}.
    EXPECT_EQ(MorOutputStateQuery(kWarningLamp), (std::array<BYTE, 5>{1, 2, 0, 0, 0}));
    // In a reply, the third byte is the kind and the fourth byte is the on flag.
    const BYTE on[] = {0x03, 0x70, 6, 1};
    const BYTE off[] = {0x03, 0x70, 10, 0};
    EXPECT_EQ(DecodeMorOutputReply(on).kind, 6);
    EXPECT_TRUE(DecodeMorOutputReply(on).on);
    EXPECT_FALSE(DecodeMorOutputReply(off).on);
    // Kinds 0 and 11 are rejected, which places the first valid kind at 1 and the last at 10.
    EXPECT_FALSE(IsMorOutputKind(0));
    EXPECT_FALSE(IsMorOutputKind(11));
    // An empty selection has no group.
    EXPECT_EQ(MorOutputGroup(std::nullopt), OutputGroup::None);
    EXPECT_EQ(MorOutputGroup(kEmergencyDamping), OutputGroup::Timing);
    EXPECT_EQ(MorOutputGroup(kEgasAnalog), OutputGroup::Analog);
    EXPECT_EQ(MorOutputGroup(kEgas1), OutputGroup::Timing);
}

// A KELM frame is six bytes, and the unused bytes are 0xFF. The second byte is 1 for a plain
// output, 0 to switch the kept output off, or the damping or analog percentage. The kept state
// holds code, damping and analog, so DKR at 50 keeps {7, 0, 50}.
TEST(KelmOutputCommand, OneFramePerChangeWithTheLevelKept) {
    struct Case {
        const char* name;
        KelmOutputChoice choice;
        KeptOutput keptBefore;
        std::array<BYTE, 6> bytes;
        KeptOutput keptAfter;
    };
    const KeptOutput none;
    const Case cases[] = {
        {"function lamp on",
         KelmChoice({kKelmFunctionLamp}, 0, 0),
         none,
         {2, 1, 0xFF, 0xFF, 0xFF, 0xFF},
         {2, 0, 0}},
        {"function lamp off",
         KelmChoice({}, 0, 0),
         {2, 0, 0},
         {2, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         {kNoOutput, 0, 0}},
        {"damping at 35",
         KelmChoice({kKelmDamping}, 50, 35),
         none,
         {1, 35, 0xFF, 0xFF, 0xFF, 0xFF},
         {1, 35, 0}},
        {"DKR at 50", KelmChoice({kKelmDkr}, 50, 35), none, {7, 50, 0xFF, 0xFF, 0xFF, 0xFF}, {7, 0, 50}},
        {"EGAS analog",
         KelmChoice({kKelmEgasAnalog}, 20, 0),
         none,
         {8, 20, 0xFF, 0xFF, 0xFF, 0xFF},
         {8, 0, 20}},
        {"nothing checked, nothing on",
         KelmChoice({}, 10, 10),
         none,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         none},
        {"a later box in the test order wins",
         KelmChoice({kKelmInterlock, kKelmDamping}, 0, 5),
         none,
         {1, 5, 0xFF, 0xFF, 0xFF, 0xFF},
         {1, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With nothing checked and nothing kept, the frame is all 0xFF and the kept state stays
        // empty.
        const KelmOutputCommand command = BuildKelmOutputCommand(c.choice, c.keptBefore);
        EXPECT_EQ(command.bytes, c.bytes);
        EXPECT_EQ(command.kept, c.keptAfter);
    }
    EXPECT_EQ(KelmOutputGroup(kKelmDkr), OutputGroup::Analog);
    EXPECT_EQ(KelmOutputGroup(kKelmDamping), OutputGroup::Damping);
    // Emergency damping belongs to no group in this family, while in the MOR family it is Timing.
    EXPECT_EQ(KelmOutputGroup(kKelmEmergencyDamping), OutputGroup::None);
}
