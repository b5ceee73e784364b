/*
 * Checks the decoding of misuse answers into records and the text shown for their hours. The cases
 * give the layout after the three header bytes: first and last hours as three bytes each, high
 * first, then a two-byte count, a conditions byte, and a signed angle byte only when asked for. An
 * hours value shows as the raw value divided by 12.
 */
#include "MisuseRecord.h"

#include <gtest/gtest.h>

namespace {

TEST(MisuseRecord, AnswersDecodeIntoRecords) {
    struct Case {
        const char* name;
        std::vector<BYTE> answer;
        bool withAngle;
        std::string first;
        std::string last;
        WORD count;
        BYTE conditions;
        short angle;
    } const cases[] = {
        {"function 1",
         {0x0B, 0x61, 0x07, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x01, 0x05},
         false,
         "1.00",
         "21.33",
         1,
         0x05,
         0},
        {"function 2 with a negative angle",
         {0x0C, 0x61, 0x08, 0x00, 0x00, 0x18, 0x00, 0x00, 0x30, 0x01, 0x02, 0x7F, 0xFB},
         true,
         "2.00",
         "4.00",
         258,
         0x7F,
         -5},
        {"24-bit hours",
         {0x0B, 0x61, 0x07, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00},
         false,
         "1398101.25",
         "0.08",
         1,
         0,
         0},
        {"a short answer: the missing bytes count as zero",
         {0x0B, 0x61, 0x07, 0x00, 0x00, 0x0C, 0x00},
         true,
         "1.00",
         "0.00",
         0,
         0,
         0},
    };
    // Traced: 00 00 0C is 12 and 12 / 12 = 1.00; 00 01 00 is 256 and 256 / 12 = 21.33; 01 02 is a
    // count of 258; FB read as signed is -5.
    for (const Case& c : cases) {
        const MisuseRecord record = DecodeMisuseAnswer(c.answer, c.withAngle);
        EXPECT_EQ(MisuseHoursText(record.firstHours), c.first) << c.name;
        EXPECT_EQ(MisuseHoursText(record.lastHours), c.last) << c.name;
        EXPECT_EQ(record.count, c.count) << c.name;
        EXPECT_EQ(record.conditions, c.conditions) << c.name;
        EXPECT_EQ(record.lastBendingAngle, c.angle) << c.name;
    }
}

TEST(MisuseRecord, HoursAreCutNotRounded) {
    EXPECT_EQ(MisuseHoursText(256.0f / 12), "21.33");
    // 23 / 12 = 1.9166 keeps two decimals by cutting.
    EXPECT_EQ(MisuseHoursText(23.0f / 12), "1.91") << "1.916666 is not rounded up";
    EXPECT_EQ(MisuseHoursText(0), "0.00");
}

TEST(MisuseRecord, ARecordWithoutOccurrencesShowsZerosWhateverItsOtherBytesHold) {
    const MisuseRecord none = DecodeMisuseAnswer(
        {0x0C, 0x61, 0x08, 0x12, 0x34, 0x56, 0x12, 0x34, 0x56, 0x00, 0x00, 0x7F, 0xFB}, true);
    // The count bytes are 00 00, so ShownMisuse clears the rest.
    const MisuseRecord shown = ShownMisuse(none);
    EXPECT_EQ(shown.firstHours, 0);
    EXPECT_EQ(shown.lastHours, 0);
    EXPECT_EQ(shown.conditions, 0);
    EXPECT_EQ(shown.lastBendingAngle, 0);
    MisuseRecord once = none;
    once.count = 1;
    EXPECT_EQ(ShownMisuse(once).conditions, 0x7F);
}

} // namespace
