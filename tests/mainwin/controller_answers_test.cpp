// Version texts, KELM version numbers and hardware descriptions read out of controller answers.
#include "ControllerAnswers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Builds the header bytes, then the text, then one checksum byte: Answer({0x02, 0x61, 0x03, 0x00},
// "") has five bytes.
Bytes Answer(const Bytes& head, const std::string& text, BYTE checksum = 0x5C) {
    Bytes answer = head;
    answer.insert(answer.end(), text.begin(), text.end());
    answer.push_back(checksum);
    return answer;
}

struct VersionCase {
    const char* name;
    Bytes answer;
    std::string text;
};

// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.name;
}

class VersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextTest, IsTheTextBetweenItsHeaderAndChecksum) {
    EXPECT_EQ(VersionTextOf(GetParam().answer), GetParam().text);
}

// The text lies between the four header bytes and the final checksum, and stops at the first zero
// byte. In CutAtTheBuffer the answer is 4 + 36 + 1 = 41 bytes, and only bytes 4 to 30, 27
// characters, are kept. Without a checksum after the header, or with fewer than four bytes, the
// text is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionTextTest,
    ::testing::Values(VersionCase{"Mor", Answer({0x0E, 0x61, 0x03, 0x0B}, "MOR2X V3.12"), "MOR2X V3.12"},
                      VersionCase{"Kelm", Answer({0x87, 0xF1, 0x1C, 0x5A}, "KEL253"), "KEL253"},
                      VersionCase{"KelmZeroFilled",
                                  Answer({0x87, 0xF1, 0x1C, 0x5A}, std::string("KEL2\0\0", 6)), "KEL2"},
                      // Bytes 4 to 30 of an answer longer than the 32-byte buffer.
                      VersionCase{"CutAtTheBuffer", Answer({0x80, 0x27, 0x61, 0x03}, std::string(36, 'v')),
                                  std::string(27, 'v')},
                      VersionCase{"OnlyTheChecksumAfterTheHeader", Answer({0x02, 0x61, 0x03, 0x00}, ""), ""},
                      VersionCase{"HeaderWithoutChecksum", Bytes{0x02, 0x61, 0x03, 0x00}, ""},
                      VersionCase{"ThreeBytes", Bytes{0x02, 0x61, 0x03}, ""},
                      VersionCase{"Nothing", Bytes{}, ""}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// The number is read after the three leading characters; 70000 % 65536 is 4464.
TEST(KelmVersionNumber, StartsAtTheFourthCharacter) {
    EXPECT_EQ(KelmVersionNumber("KEL253"), 253);
    EXPECT_EQ(KelmVersionNumber("KEL205abc"), 205);
    EXPECT_EQ(KelmVersionNumber("KEL  42"), 42) << "leading blanks are skipped";
    EXPECT_EQ(KelmVersionNumber("KEL"), 0) << "three characters";
    EXPECT_EQ(KelmVersionNumber("KELV12"), 0) << "no digit where the number starts";
    EXPECT_EQ(KelmVersionNumber("253"), 0);
    EXPECT_EQ(KelmVersionNumber("KEL70000"), 70000 % 65536) << "kept as 16 bits";
}

// "MOR_BOOTBLOCK" may stand anywhere in the text, but a shorter prefix of it does not count.
TEST(BootBlockVersion, IsNamedAnywhereInTheText) {
    EXPECT_TRUE(IsBootBlockVersion("MOR_BOOTBLOCK V1.02"));
    EXPECT_TRUE(IsBootBlockVersion("V1 MOR_BOOTBLOCK"));
    EXPECT_FALSE(IsBootBlockVersion("MOR2X V3.12"));
    EXPECT_FALSE(IsBootBlockVersion("MOR_BOOT"));
}

// The description is read from byte 3 and is at most eleven bytes, ending at a zero byte. A first
// byte of 0xFF or 0x01 means no description. A short answer runs to its end, checksum byte
// included, so "HW" yields "HW\x5C". The header alone yields an empty string.
TEST(HardwareDescription, IsElevenBytesFromByteThreeUnlessTheControllerHasNone) {
    const Bytes head{0x0D, 0x61, 0x09};
    EXPECT_EQ(HardwareDescriptionOf(Answer(head, std::string("MOR2X HW04\0", 11))), "MOR2X HW04");
    EXPECT_EQ(HardwareDescriptionOf(Answer(head, "MOR2X HW04XYZ")), "MOR2X HW04X") << "eleven at most";
    EXPECT_EQ(HardwareDescriptionOf(Answer(head, "\xFF"
                                                 "ABCDEFGHIJ")),
              std::nullopt);
    EXPECT_EQ(HardwareDescriptionOf(Answer(head, "\x01"
                                                 "ABCDEFGHIJ")),
              std::nullopt);
    EXPECT_EQ(HardwareDescriptionOf(Answer(head, "HW")), "HW\x5C") << "a short answer ends at its end";
    EXPECT_EQ(HardwareDescriptionOf(head), "");
}

} // namespace
