// Decoding of the current values of both families.
#include "CurrentValuePayloads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One overwrite of the answer: its bytes are copied into the answer starting at offset, one after
// another.
struct Patch {
    int offset;
    std::vector<BYTE> bytes;
};

// A MOR current-values answer of zeros with the patches applied.
std::array<BYTE, kMorCurrentValuesSize> MorAnswer(const std::vector<Patch>& patches) {
    // Only the first three bytes are preset and every other byte starts at zero; patches are
    // applied in order, so where two overlap the later one wins.
    std::array<BYTE, kMorCurrentValuesSize> answer{0x15, 0x61, 0x01};
    for (const Patch& patch : patches) {
        for (std::size_t i = 0; i < patch.bytes.size(); ++i) {
            answer[static_cast<std::size_t>(patch.offset) + i] = patch.bytes[i];
        }
    }
    return answer;
}

} // namespace

// Each case patches one field and compares its shown text. 0xFFF6 at offset 3 is -10 as a signed
// big-endian word and shows as -5.00. The counter 0x000C00 is 3072, divided by 12 to give 256.00.
// A zero battery word still shows 0.40, so the voltage carries an offset. Damping halves with
// whole-number division, so 201 gives 100 and 1 gives 0.
TEST(MorCurrentValues, ValuesAreScaledAndShownWithTwoDecimals) {
    struct Case {
        const char* name;
        std::vector<Patch> patches;
        std::function<std::string(const MorCurrentValues&)> shown;
        std::string expected;
    };
    // Turns a pointer to a double member into a function that reads that member and formats it
    // with two decimals.
    const auto two = [](double MorCurrentValues::*field) {
        return [field](const MorCurrentValues& v) { return TwoDecimals(v.*field); };
    };
    const Case cases[] = {
        {"bending -10 halves", {{3, {0xFF, 0xF6}}}, two(&MorCurrentValues::bendingAngle), "-5.00"},
        {"steering", {{5, {0x00, 0x07}}}, two(&MorCurrentValues::steeringAngle), "3.50"},
        {"pressure 1", {{7, {0x01, 0x00}}}, two(&MorCurrentValues::pressure1), "128.00"},
        {"speed 101", {{9, {101}}}, two(&MorCurrentValues::speedKmh), "50.50"},
        {"speed in mph",
         {{9, {101}}},
         [](const MorCurrentValues& v) { return TwoDecimals(v.speedKmh * kKmhToMph); },
         "31.38"},
        {"counter 0x000C00", {{10, {0x00, 0x0C, 0x00}}}, two(&MorCurrentValues::operatingHours), "256.00"},
        {"counter 24 bits", {{10, {0xFF, 0xFF, 0xFF}}}, two(&MorCurrentValues::operatingHours), "1398101.25"},
        {"battery 400", {{13, {0x01, 0x90}}}, two(&MorCurrentValues::batteryVolts), "12.04"},
        {"battery 0", {}, two(&MorCurrentValues::batteryVolts), "0.40"},
        {"throttle unscaled",
         {{15, {77}}},
         [](const MorCurrentValues& v) { return TwoDecimals(v.throttleReduction); },
         "77.00"},
        {"damping 201 in whole numbers",
         {{18, {201}}},
         [](const MorCurrentValues& v) { return std::to_string(v.damping); },
         "100"},
        {"damping 1", {{18, {1}}}, [](const MorCurrentValues& v) { return std::to_string(v.damping); }, "0"},
        {"difference signed byte", {{19, {0xF6}}}, two(&MorCurrentValues::angleDifference), "-5.00"},
        {"pressure 2 0xFFFE", {{20, {0xFF, 0xFE}}}, two(&MorCurrentValues::pressure2), "32767.00"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since all cases share one loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown(DecodeMorCurrentValues(MorAnswer(c.patches).data())), c.expected);
    }
}

// Switch bits are read least significant first. 0b1010'0101 gives true, false, true, false, false,
// true, false, true for switches 0-7, and the low four bits of 0b1111'1010 give false, true,
// false, true. A second pressure word of 0xFFFF reads as no sensor fitted, while 0xFFFE counts as
// fitted.
TEST(MorCurrentValues, SwitchesErrorFlagAndSecondPressureSensor) {
    auto values = DecodeMorCurrentValues(
        MorAnswer({{16, {0b1010'0101}}, {17, {0b1111'1010}}, {20, {0xFF, 0xFF}}}).data());
    const std::array<bool, kMorSwitchCount> expected{true,  false, true,  false, false, true,
                                                     false, true,  false, true,  false, true};
    EXPECT_EQ(values.switches, expected) << "byte 16 bits 0-7, byte 17 bits 0-3";
    EXPECT_TRUE(values.errorActive);
    EXPECT_FALSE(values.pressure2Fitted);

    values = DecodeMorCurrentValues(MorAnswer({{17, {0xEF}}, {20, {0xFF, 0xFE}}}).data());
    EXPECT_FALSE(values.errorActive) << "only bit 4 of byte 17";
    EXPECT_TRUE(values.pressure2Fitted);
    // Pressure switch 2 is bit 1 of byte 16: 0x02 sets it and 0xFD clears only that bit.
    EXPECT_TRUE(MorPressureSwitch2(MorAnswer({{16, {0x02}}}).data()));
    EXPECT_FALSE(MorPressureSwitch2(MorAnswer({{16, {0xFD}}}).data()));
}

// Ids run from 9 up to 14 and then wrap back to 9, so the eighth id is 10 again.
TEST(KelmCurrentValues, TransactionIdsCycleAndAnswersAreRead) {
    std::vector<int> ids;
    BYTE id = kFirstTransactionId;
    for (int i = 0; i < 8; ++i) {
        ids.push_back(id);
        id = NextTransactionId(id);
    }
    EXPECT_EQ(ids, (std::vector<int>{9, 10, 11, 12, 13, 14, 9, 10}));
    // A request is the id followed by five 0xFF bytes.
    EXPECT_EQ(KelmCurrentValueRequest(12), (std::array<BYTE, 6>{12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(IsTransactionId(7));
    EXPECT_FALSE(IsTransactionId(15));
    EXPECT_TRUE(IsTransactionId(11));

    // In this frame byte 4 carries the id 9, byte 5 is 100, and bytes 6-7 hold 0xFFF6, which reads
    // as the signed angle -10.
    const BYTE frame[kKelmAnswerFrameSize] = {0x87, 0xF1, 0x1C, 0x70, 9, 100, 0xFF, 0xF6, 0xFF, 0xFF, 0};
    EXPECT_EQ(AnswerTransactionId(frame), 9);
    EXPECT_EQ(KelmAngle(frame), -10);
    EXPECT_EQ(KelmSpeed(frame), 100);
    EXPECT_EQ(KelmInputs(frame), 100);
}

TEST(KelmCurrentValues, ErrorIndicatorCarriesTheCodeUnsigned) {
    EXPECT_EQ(ErrorIndicatorText("Error active", 12), "Error active (12)");
    // A code of -1 is shown as 65535, so the code is printed as an unsigned 16-bit value.
    EXPECT_EQ(ErrorIndicatorText("Error active", -1), "Error active (65535)");
}
