// The payload decoders of both error memories: collected bytes in, entries and texts out.
#include "ErrorMemoryPayloads.h"
#include "Globals.h"
#include "TextServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PayloadTest : public ::testing::Test {
  protected:
    // Names and status texts are loaded from the text server, so each test gets fresh globals and
    // its own server.
    void SetUp() override {
        ResetGlobals();
        g_pTextServer = new CTextServer;
    }
    void TearDown() override {
        delete g_pTextServer;
        g_pTextServer = nullptr;
    }
};

using Bytes = std::vector<BYTE>;

// The receive buffer of a MOR log read: header, the records, one trailing byte.
Bytes MorLog(const std::vector<Bytes>& records) {
    // Three header bytes, the records, then one zero; two long records make 40 bytes, matching the
    // 40-byte, three-frame case that selects 18-byte records.
    Bytes log{0x14, 0x61, 0x04};
    for (const Bytes& record : records) {
        log.insert(log.end(), record.begin(), record.end());
    }
    log.push_back(0x00);
    return log;
}

// Code 12, status 0x98, 4 times, first 00 01 00, bending 0xF6, speed 101, steering 3, target 40,
// pressure 35, gradient 7, inputs 0x41, battery 0xC0, backward 9, last 00 02 00.
const Bytes kLongRecord{0x0C, 0x98, 0x04, 0x00, 0x01, 0x00, 0xF6, 0x65, 0x03,
                        0x28, 0x23, 0x07, 0x41, 0xC0, 0x09, 0x00, 0x02, 0x00};
// The first 13 bytes match the long record; the backward counter 9 follows, with no battery or
// last occurrence, for 14 bytes in all.
const Bytes kShortRecord{0x0C, 0x98, 0x04, 0x00, 0x01, 0x00, 0xF6, 0x65, 0x03, 0x28, 0x23, 0x07, 0x41, 0x09};

// The record size depends on buffer length and frame count together: 40 bytes give 18 from three
// frames but 14 from two.
TEST_F(PayloadTest, RecordFormFollowsLengthAndFrameCount) {
    struct Case {
        int length;
        int frames;
        int size;
    };
    for (const Case& c :
         {Case{40, 3, 18}, Case{22, 2, 18}, Case{40, 2, 14}, Case{32, 3, 14}, Case{4, 1, 18}}) {
        EXPECT_EQ(MorRecordSize(c.length, c.frames), c.size) << c.length << " bytes from " << c.frames;
    }
}

TEST_F(PayloadTest, LongRecordDecodesEveryField) {
    const MorErrorLog log = DecodeMorErrorLog(MorLog({kLongRecord, kLongRecord}), 3);
    ASSERT_FALSE(log.shortForm);
    ASSERT_EQ(log.count, 2);
    const ErrorMemoryEntry& e = log.entries[0];
    EXPECT_EQ(e.code, 12);
    EXPECT_EQ(e.status, 0x98);
    EXPECT_EQ(e.count, 4);
    // 0x000100 is 256, divided by 12. The speed byte 0x65 is 101, halved to 50.5. The battery byte
    // 0xC0 is 192, which gives 24 after division by 8. The bending byte 0xF6 is the signed value
    // -10.
    EXPECT_FLOAT_EQ(e.firstOccurrence, 256.0f / 12);
    EXPECT_FLOAT_EQ(e.bendingAngle, -10);
    EXPECT_FLOAT_EQ(e.speed, 50.5f);
    EXPECT_FLOAT_EQ(e.steeringAngle, 3);
    EXPECT_FLOAT_EQ(e.pressureTarget, 40);
    EXPECT_FLOAT_EQ(e.pressure, 35);
    EXPECT_FLOAT_EQ(e.gradient, 7);
    EXPECT_EQ(e.inputs, 0x41);
    EXPECT_FLOAT_EQ(e.batteryVoltage, 24);
    EXPECT_EQ(e.backwardCounter, 9);
    EXPECT_FLOAT_EQ(e.lastOccurrence, 512.0f / 12);

    // Texts are cut to two decimals; for example, 50.5 km/h gives 31.37 mph.
    const MorEntryTexts t = FormatMorEntry(e);
    EXPECT_EQ(t.firstOccurrence, "21.33");
    EXPECT_EQ(t.bendingAngle, "-10.00");
    EXPECT_EQ(t.speedKmh, "50.50");
    EXPECT_EQ(t.speedMph, "31.37");
    EXPECT_EQ(t.batteryVoltage, "24.00");
    EXPECT_EQ(t.count, "4");
    EXPECT_EQ(t.name, "Backward signal error");
    EXPECT_EQ(MorPageTitle(e), "* # 12 Backward signal error");
}

TEST_F(PayloadTest, ShortRecordTakesTheBackwardCounterFromByte13AndLeavesTheLongFieldsZero) {
    // Three short records make 3 + 42 + 1 = 46 bytes from four frames, which selects the 14-byte
    // form.
    const MorErrorLog log = DecodeMorErrorLog(MorLog({kShortRecord, kShortRecord, kShortRecord}), 4);
    ASSERT_TRUE(log.shortForm);
    ASSERT_EQ(log.count, 3);
    EXPECT_EQ(log.entries[2].backwardCounter, 9);
    EXPECT_EQ(log.entries[2].batteryVoltage, 0);
    EXPECT_EQ(log.entries[2].lastOccurrence, 0);
    EXPECT_EQ(log.entries[2].inputs, 0x41);
}

// A record with code 0 ends the log but stays in the entries, so entries can hold one more than
// count.
TEST_F(PayloadTest, LogEndsAtZeroCodeAtTheLastWholeRecordOrAfterThirty) {
    Bytes zero(18, 0);
    const MorErrorLog empty = DecodeMorErrorLog(MorLog({zero}), 2);
    EXPECT_EQ(empty.count, 0);
    ASSERT_EQ(empty.entries.size(), 1u) << "the zero-code entry stays in slot 0";
    EXPECT_EQ(empty.entries[0].code, 0);

    const MorErrorLog stopped = DecodeMorErrorLog(MorLog({kLongRecord, zero, kLongRecord}), 4);
    EXPECT_EQ(stopped.count, 1);
    EXPECT_EQ(stopped.entries.size(), 2u);

    Bytes cut = MorLog({kShortRecord, kShortRecord, kShortRecord});
    // Dropping three bytes leaves 40 after the header. That is two whole 14-byte records with 12
    // bytes over, too few for the third.
    cut.resize(cut.size() - 3);
    EXPECT_EQ(DecodeMorErrorLog(cut, 4).count, 2) << "a record that does not fit whole is left out";

    // Five bytes hold no whole record, so nothing is counted.
    EXPECT_EQ(DecodeMorErrorLog(Bytes{0x14, 0x61, 0x04, 0x01, 0x02}, 2).count, 0);

    // 35 records are offered, but decoding stops at 30 in both count and entries.
    const MorErrorLog full = DecodeMorErrorLog(MorLog(std::vector<Bytes>(35, kLongRecord)), 36);
    EXPECT_EQ(full.count, 30);
    EXPECT_EQ(full.entries.size(), 30u);
}

// Codes 1 to 20 map to 11706 + code (1 → 11707, 20 → 11726). Code 21 maps to 11740 + code, giving
// 11761. From 22 the base is 11741, so 22 → 11763 and 11762 is never used. 59 → 11800 is the last
// named code.
TEST_F(PayloadTest, ErrorNamesSkipText11762) {
    struct Case {
        int code;
        UINT id;
        const char* name;
    };
    for (const Case& c :
         {Case{1, 11707, "Bending angle sensor error"}, Case{20, 11726, "Pressure valve cylinder 2 error"},
          Case{21, 11761, "pressure sensor cylinder 2 error"}, Case{22, 11763, "Pressure comparison error"},
          Case{30, 11771, "Error 30"}, Case{59, 11800, "Reserved"}}) {
        EXPECT_EQ(MorErrorNameId(c.code), c.id) << c.code;
        EXPECT_EQ(MorErrorName(c.code), c.name) << c.code;
    }
}

// A code beyond the named ones would reach unrelated texts (11741 + 60 is an input's name).
TEST_F(PayloadTest, UnnamedErrorCodesAreCalledByTheirNumber) {
    // Code 0 and codes from 60 up get the text "Error" and their number; an entry with only its
    // code set gets a title without the "* # " prefix.
    for (const int code : {0, 60, 61, 200, 255}) {
        EXPECT_EQ(MorErrorName(code), "Error " + std::to_string(code));
    }
    ErrorMemoryEntry entry;
    entry.code = 60;
    EXPECT_EQ(MorPageTitle(entry), "60 Error 60");
    EXPECT_EQ(FormatMorEntry(entry).name, "Error 60");
}

TEST_F(PayloadTest, StatusAndInputTexts) {
    struct Case {
        BYTE status;
        UINT pageSporadic;
        UINT reportSporadic;
        UINT faultKind;
    };
    // Bit 0x20 switches the sporadic text. The page uses 10636 for it and the report uses 10376;
    // without the bit both use 10637. The fault kind depends on the status: 0x00 → 10638, 0x40 →
    // 10639, 0x98 → 10643, 0xE0 → 10644.
    for (const Case& c :
         {Case{0x00, 10637, 10637, 10638}, Case{0x20, 10636, 10376, 10638}, Case{0x40, 10637, 10637, 10639},
          Case{0x98, 10637, 10637, 10643}, Case{0xE0, 10636, 10376, 10644}}) {
        EXPECT_EQ(MorSporadicTextId(c.status, false), c.pageSporadic) << int(c.status);
        EXPECT_EQ(MorSporadicTextId(c.status, true), c.reportSporadic) << int(c.status);
        EXPECT_EQ(MorFaultKindTextId(c.status), c.faultKind) << int(c.status);
    }
    // Loads the actual texts to tie two of the ids to their wording.
    EXPECT_EQ(g_pTextServer->LoadText(MorFaultKindTextId(0x98)), "Plausibilitätsfehler 1");
    EXPECT_EQ(g_pTextServer->LoadText(MorInputTextId(6)), "Throttle reduction");
}

TEST_F(PayloadTest, FloatsAreCutAfterTheSecondDecimal) {
    struct Case {
        double value;
        const char* text;
    };
    // FormatCut drops digits beyond two decimals, so 0.999999 gives 0.99, not 1.00. 16777215/12,
    // the largest 24-bit counter, gives 1398101.25.
    for (const Case& c : {Case{12.345678, "12.34"}, Case{-10, "-10.00"}, Case{0.999999, "0.99"},
                          Case{1.0 / 3, "0.33"}, Case{-0.5, "-0.50"}, Case{16777215.0 / 12, "1398101.25"}}) {
        EXPECT_EQ(FormatCut(c.value), c.text) << c.value;
    }
}

// The receive buffer of a KELM block read: 88 answer frames with the block in data bytes 5..9.
Bytes KelmFrames(const Bytes& block, BYTE service = 0x53) {
    // Each frame is 11 bytes: four header bytes ending in the service byte, the frame index, five
    // block bytes and a zero. 88 frames carry 440 bytes, so the 8 bytes past a 432-byte block are
    // filled with 0xFF.
    Bytes frames;
    for (int i = 0; i < 88; ++i) {
        Bytes frame{0x87, 0xF1, 0x1C, service, static_cast<BYTE>(i)};
        for (int j = 0; j < 5; ++j) {
            const std::size_t pos = static_cast<std::size_t>(i * 5 + j);
            frame.push_back(pos < block.size() ? block[pos] : 0xFF);
        }
        frame.push_back(0x00);
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    return frames;
}

void PutRecord(Bytes& block, int kind, int record, const Bytes& bytes) {
    // The 432-byte block holds 18 kinds of four 6-byte records, so kind k, slot r starts at ((k -
    // 1) * 4 + r) * 6. Kind 18, slot 3 starts at 426 and ends at 432, the block's end.
    std::copy(bytes.begin(), bytes.end(), block.begin() + ((kind - 1) * 4 + record) * 6);
}

TEST_F(PayloadTest, KelmBlockGivesRowsTitlesAndFormatsPerKind) {
    Bytes block(432, 0);
    PutRecord(block, 3, 0, {0x05, 0x02, 0x00, 0x10, 0x04, 0xB0});
    PutRecord(block, 3, 2, {0x01, 0x01, 0xFF, 0xFF, 0x00, 0x00});
    PutRecord(block, 11, 0, {0x02, 0x93, 0x04, 0x4C, 0x00, 0xFA});
    PutRecord(block, 18, 3, {0x07, 0x10, 0x12, 0x34, 0x56, 0x78});
    const KelmErrorBlock decoded = DecodeKelmErrorBlock(KelmFrames(block));
    ASSERT_FALSE(decoded.refused);

    std::vector<int> kinds;
    for (int kind = 1; kind <= kKelmErrorKinds; ++kind) {
        if (KindHasEntries(decoded.records[kind - 1])) {
            kinds.push_back(kind);
        }
    }
    // Only kinds 3, 11 and 18 get data; every other kind stays zero and reports no entries.
    EXPECT_EQ(kinds, (std::vector<int>{3, 11, 18}));

    // Kind 3 rows come from slots 0 and 2 in order, since slot 1 is zero. Statuses 0x02 and 0x01
    // pick the two texts. data1 is right-aligned to five places, so 0xFFFF shows as 65535.
    const auto damping = KelmRows(decoded.records[2], 3);
    ASSERT_EQ(damping.size(), 2u);
    EXPECT_EQ(damping[0].status, "Disruption proportional valve");
    EXPECT_EQ(damping[0].counter, "5");
    EXPECT_EQ(damping[0].data1, "   16");
    EXPECT_EQ(damping[0].data2, "20.0");
    EXPECT_EQ(damping[1].status, "Short circuit proportional valve");
    EXPECT_EQ(damping[1].data1, "65535");
    EXPECT_EQ(damping[1].data2, "0.0") << "a word of 0 in an A column";
    EXPECT_EQ(KelmPageTitle(decoded.records[2], 3), "3 Damping error");

    const auto dkr = KelmRows(decoded.records[10], 11);
    ASSERT_EQ(dkr.size(), 1u);
    EXPECT_EQ(dkr[0].status, "DKR input not plausible");
    EXPECT_EQ(dkr[0].data1, "10.0");
    EXPECT_EQ(dkr[0].data2, "25.0");
    EXPECT_EQ(KelmPageTitle(decoded.records[10], 11), "* # 11 DKR Interface error");

    // Kind 18, slot 3 has a count, yet it gives only the default text and blank data columns.
    const auto unused = KelmRows(decoded.records[17], 18);
    ASSERT_EQ(unused.size(), 1u);
    EXPECT_EQ(unused[0].status, kDefaultText);
    EXPECT_EQ(unused[0].data1, "");
    EXPECT_EQ(unused[0].data2, "");
}

// A status whose low nibble is 0, here 0x10, reads text 13227 + 255; SetText puts a known string
// at that id. data1 0x03E8 is 1000, padded to five places.
TEST_F(PayloadTest, KelmSubErrorOfLowNibbleZeroIsBasePlus255) {
    ASSERT_TRUE(g_pTextServer->SetText(13227 + 255, "sub-error 255"));
    Bytes block(432, 0);
    PutRecord(block, 3, 0, {0x01, 0x10, 0x03, 0xE8, 0x00, 0x00});
    const auto rows = KelmRows(DecodeKelmErrorBlock(KelmFrames(block)).records[2], 3);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "sub-error 255");
    EXPECT_EQ(rows[0].data1, " 1000");
}

// Kind 4 uses the signed B format, where the word 0xFF9C is -100 and shows as -10.0. Block bytes
// 432 to 434 lie in frame 86, data bytes 2 to 4, past the last kind. Setting them to 0x55 must not
// make any kind other than 4 report entries.
TEST_F(PayloadTest, KelmBFormatIsSignedAndTheImageTailIsNotUsed) {
    Bytes block(432, 0);
    PutRecord(block, 4, 0, {0x01, 0x01, 0x03, 0x84, 0xFF, 0x9C});
    Bytes frames = KelmFrames(block);
    for (int i = 432; i < 435; ++i) {
        frames[static_cast<std::size_t>((i / 5) * 11 + 5 + i % 5)] = 0x55;
    }
    const KelmErrorBlock decoded = DecodeKelmErrorBlock(frames);
    const auto rows = KelmRows(decoded.records[3], 4);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].data1, "-10.0");
    EXPECT_EQ(rows[0].data2, "-10.0");
    for (int kind = 1; kind <= kKelmErrorKinds; ++kind) {
        EXPECT_EQ(KindHasEntries(decoded.records[kind - 1]), kind == 4) << kind;
    }
}

TEST_F(PayloadTest, KelmNegativeAnswerFrameMarksTheBlockRefused) {
    Bytes frames = KelmFrames(Bytes(432, 0));
    EXPECT_FALSE(DecodeKelmErrorBlock(frames).refused);
    // Byte 3 is the service byte; setting it to 0x7F in frame 40 marks a negative answer, and that
    // one frame marks the whole block refused.
    frames[40 * 11 + 3] = 0x7F;
    EXPECT_TRUE(DecodeKelmErrorBlock(frames).refused);
    EXPECT_FALSE(DecodeKelmErrorBlock(Bytes(100, 0)).refused) << "a short buffer reads as zeros";
}

} // namespace
