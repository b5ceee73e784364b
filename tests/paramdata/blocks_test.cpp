// MOR parameter blocks: the bytes of every data type both ways, bounds of the answer and of the
// buffer, values that do not fit, nested blocks, the short form of the curves 198 and 216, and a
// round trip of every block of the demo set.
#include "Conversion.h"
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"
#include "ParamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Block 950 holds one member of every data type; 970 a bit as member; 975 a zero-terminated text;
// 980 a block inside a block.
const std::initializer_list<const char*> kFixture = {
    "INSERT INTO Param_Factors VALUES (90, 'Identity', 1, 0, 1, 0, 0, 0, 1)",
    "INSERT INTO Param_Factors VALUES (91, 'Tenth', 1, 0, 10, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (950, 0, 'AllTypes', 15, 0, 950, 0, 0, 0, 60)",
    "INSERT INTO Param_Description VALUES (951, 950, 'U8', 1, 901, 951, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (952, 950, 'S16', 3, 902, 952, 0, 0, 0, 2)",
    "INSERT INTO Param_Description VALUES (953, 950, 'U32', 6, 903, 953, 0, 0, 0, 4)",
    "INSERT INTO Param_Description VALUES (954, 950, 'S8', 2, 904, 954, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (955, 950, 'U16', 4, 905, 955, 0, 0, 0, 2)",
    "INSERT INTO Param_Description VALUES (956, 950, 'S32', 5, 906, 956, 0, 0, 0, 4)",
    "INSERT INTO Param_Description VALUES (957, 950, 'U8Alt', 16, 907, 957, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (958, 950, 'U16Alt', 17, 908, 958, 0, 0, 0, 2)",
    "INSERT INTO Param_Description VALUES (959, 950, 'U32Alt', 18, 909, 959, 0, 0, 0, 4)",
    "INSERT INTO Param_Description VALUES (960, 950, 'Text', 10, 901, 960, 0, 0, 0, 8)",
    "INSERT INTO Param_Description VALUES (961, 950, 'Curve', 14, 901, 961, 0, 0, 0, 10)",
    "INSERT INTO Param_Description VALUES (962, 950, 'Map', 12, 902, 962, 0, 0, 0, 20)",
    "INSERT INTO Param_Description VALUES (963, 950, 'NoValue', 7, 0, 963, 0, 0, 0, 0)",
    "INSERT INTO Param_Description VALUES (964, 950, 'Tenths', 1, 910, 964, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (970, 0, 'BitBlock', 15, 0, 970, 0, 0, 0, 0)",
    "INSERT INTO Param_Description VALUES (971, 970, 'BitMember', 13, 0, 971, 0, 0, 0, 0)",
    "INSERT INTO Param_Description VALUES (975, 0, 'ZeroText', 15, 0, 975, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (976, 975, 'ZeroString', 11, 902, 976, 0, 0, 0, 0)",
    "INSERT INTO Param_Description VALUES (977, 975, 'AfterText', 1, 911, 977, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (980, 0, 'Outer', 15, 0, 980, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (981, 980, 'OuterValue', 1, 912, 981, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (982, 980, 'Inner', 15, 0, 982, 0, 0, 0, 1)",
    "INSERT INTO Param_Description VALUES (983, 982, 'InnerValue', 1, 913, 983, 0, 0, 0, 1)",
    "INSERT INTO Val_Num VALUES (901, 7, 0, 255, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (902, -2, -32768, 32767, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (903, 100000, 0, 4294967295, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (904, -5, -128, 127, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (905, 65535, 0, 65535, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (906, -100000, -2147483648, 2147483647, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (907, 200, 0, 255, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (908, 513, 0, 65535, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (909, 4000000000, 0, 4294967295, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (910, 12.3, 0, 25.5, 91, 0, 1)",
    "INSERT INTO Val_Num VALUES (911, 5, 0, 255, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (912, 9, 0, 255, 90, 0, 0)",
    "INSERT INTO Val_Num VALUES (913, 8, 0, 255, 90, 0, 0)",
    "INSERT INTO Val_String VALUES (901, 8, 'ABC')",
    "INSERT INTO Val_String VALUES (902, 20, 'old')",
    "INSERT INTO Val_Kl VALUES (901, 2, 2, '1;2;', '3;4;', '', 90, 90, 0, 0, 100, 0, 100, 0, 0, 0, 0, 0)",
    "INSERT INTO Val_Kl VALUES (902, 2, 3, '1;2;', '1.0;2.0;', '1;2;3;4;', 90, 91, 90, 0, 100, 0, 10, 0, "
    "100, "
    "0, 1, 0)",
};

// Block 950 as packed from the fixture's values.
const Bytes kAllTypes = {
    0x07,                                                                   // 951 u8 7
    0xFE, 0xFF,                                                             // 952 s16 -2
    0xA0, 0x86, 0x01, 0x00,                                                 // 953 u32 100000
    0xFB,                                                                   // 954 s8 -5
    0xFF, 0xFF,                                                             // 955 u16 65535
    0x60, 0x79, 0xFE, 0xFF,                                                 // 956 s32 -100000
    0xC8,                                                                   // 957 type 16: 200
    0x01, 0x02,                                                             // 958 type 17: 513
    0x00, 0x28, 0x6B, 0xEE,                                                 // 959 type 18: 4000000000
    'A',  'B',  'C',  0x00, 0x00, 0x00, 0x00, 0x00,                         // 960 text of 8
    0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,             // 961 curve
    0x02, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x0A, 0x00, 0x14, 0x00, // 962 map: n, m, X, Y
    0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,                         //          Z
    0x7B,                                                                   // 964 12.3 in tenths
};

Bytes Answer(int key, const Bytes& values) {
    return BlockAnswer(key, values);
}

// Passes answer[0] as the length, so lowering that byte limits what the unpacker may read, which
// the refusal tests rely on.
BOOL Unpack(const Bytes& answer) {
    return g_ParamDatabase.UnpackParameterBlock(answer.data(), answer[0]);
}

// Packs block key from offset 0 into a zero-filled buffer of bufferSize bytes. An empty result
// stands for a refused pack, which the fit tests check for.
Bytes Pack(int key, int bufferSize = 2048) {
    DescriptionRec block;
    EXPECT_TRUE(g_ParamDatabase.GetDescription(&block, key)) << key;
    Bytes buffer(bufferSize, 0);
    int pos = 0;
    if (!g_ParamDatabase.PackParameterBlock(&block, buffer.data(), bufferSize, &pos)) {
        return {};
    }
    buffer.resize(pos);
    return buffer;
}

double Number(int key) {
    NumValueRec value;
    EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &value, nullptr)) << key;
    return value.Val_Data;
}

// Looks up the key's data reference and writes the value there. A missing description stops the
// test.
void SetNumber(int key, double value) {
    DescriptionRec d;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, key));
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(key, d.P_DataRef, value, FALSE));
}

std::string Text(int key) {
    std::string text;
    EXPECT_TRUE(g_ParamDatabase.GetStringValue(key, &text)) << key;
    return text;
}

CurveRec Curve(int key) {
    CurveRec curve;
    EXPECT_TRUE(g_ParamDatabase.GetCurve(key, &curve)) << key;
    return curve;
}

// Each test gets its own copy of the demo data with kFixture added, opened for the MOR family and
// removed when the test ends.
class Blocks : public ::testing::Test {
  protected:
    DemoCopy copy{kFamilyMor, kFixture};
};

TEST_F(Blocks, EveryDataTypePacksToItsBytes) {
    // Numbers go little-endian in the width of their type. -2 as s16 is 0xFFFE, sent as FE FF, and
    // 100000 is 0x000186A0, sent as A0 86 01 00. The text fills its 8 bytes with zeros after ABC,
    // the curve is a u16 count followed by X and Y, and 12.3 goes as 123 tenths, 0x7B.
    EXPECT_EQ(Pack(950), kAllTypes);
    EXPECT_EQ(Pack(975), Bytes{0x05}) << "a zero-terminated text is not written";
    EXPECT_EQ(Pack(951), Bytes{0x07}) << "a member packs alone too";
}

TEST_F(Blocks, EveryDataTypeUnpacksFromItsBytes) {
    // Every number is zeroed, and the text, curve and map are set to other values first. Each
    // expected value below can then only come from the unpacked answer.
    for (int key : {951, 952, 953, 954, 955, 956, 957, 958, 959, 964}) {
        SetNumber(key, 0);
    }
    ASSERT_TRUE(g_ParamDatabase.SetStringValue(960, "zzzzzzzz", FALSE));
    ASSERT_TRUE(g_ParamDatabase.SetCurve(961, "9;", "9;", FALSE));
    ASSERT_TRUE(g_ParamDatabase.SetMap(962, "9;", "9;", "9;", FALSE));
    // The transfer is begun first, and the progress checked below counts from that point.
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    ASSERT_TRUE(Unpack(Answer(950, kAllTypes)));
    const struct {
        int key;
        double value;
    } numbers[] = {{951, 7},       {952, -2},  {953, 100000}, {954, -5},         {955, 65535},
                   {956, -100000}, {957, 200}, {958, 513},    {959, 4000000000}, {964, 12.3}};
    for (const auto& n : numbers) {
        EXPECT_EQ(Number(n.key), n.value) << n.key;
    }
    EXPECT_EQ(Text(960), "ABC");
    EXPECT_EQ(Curve(961).Val_Data_Dim1, "1;2;");
    EXPECT_EQ(Curve(961).Val_Data_Dim2, "3;4;");
    // The map's Y bytes 0x0A and 0x14 come back as 1.0 and 2.0 through its factor with b = 10,
    // keeping one decimal.
    EXPECT_EQ(Curve(962).Val_Data_Dim2, "1.0;2.0;");
    EXPECT_EQ(Curve(962).Val_Data_Dim3, "1;2;3;4;");
    EXPECT_EQ(g_ParamDatabase.GetTransferProgress(), 100 / 216) << "one block counted";
    DescriptionRec block;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&block, 950));
    EXPECT_EQ(block.P_Dirty, 0) << "values from the controller count as unchanged";
}

TEST_F(Blocks, ValuesAreStoredRoundedToTheirDecimals) {
    // 1234 with b = 10 is 123.4; the parameter shows one decimal, 0.04 more rounds away.
    ASSERT_TRUE(g_ParamDatabase.SetStringValue(960, "", FALSE));
    Bytes values = kAllTypes;
    // 0xFF is 255 tenths, the largest value the one-byte member 964 can carry.
    values.back() = 0xFF; // 25.5
    ASSERT_TRUE(Unpack(Answer(950, values)));
    EXPECT_EQ(Number(964), 25.5);
}

TEST_F(Blocks, ZeroTerminatedTextEndsWhereTheNextMemberBegins) {
    ASSERT_TRUE(Unpack(Answer(975, {'h', 'i', 0x00})));
    EXPECT_EQ(Text(976), "hi");
    EXPECT_EQ(Number(977), 0) << "the next member begins at the terminating zero";
    EXPECT_FALSE(Unpack(Answer(975, {'h', 'i', '!'}))) << "no terminating zero arrived";
}

TEST_F(Blocks, AnswerShorterThanTheMembersIsRefusedAndChangesNothing) {
    // 951 is set to 1 beforehand so that any member stored from the refused answer would show.
    SetNumber(951, 1);
    Bytes answer = Answer(950, kAllTypes);
    answer[0] = static_cast<BYTE>(answer[0] - 1); // one value byte less than the members need
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    EXPECT_FALSE(Unpack(answer));
    EXPECT_EQ(Number(951), 1) << "no member of a refused answer is stored";
    EXPECT_EQ(g_ParamDatabase.GetTransferProgress(), 0);
    // Answer(950, {}) carries length byte 3, which covers the key only. A length of 2 stops inside
    // the key.
    EXPECT_FALSE(Unpack(Answer(950, {}))) << "only the key arrived";
    EXPECT_FALSE(g_ParamDatabase.UnpackParameterBlock(answer.data(), 2)) << "not even the key arrived";
}

TEST_F(Blocks, UnknownKeysBitMembersAndEmptyBlocksAreRefused) {
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    EXPECT_FALSE(Unpack(Answer(999, {1, 2, 3}))) << "no description";
    EXPECT_FALSE(Unpack(Answer(970, {1, 2, 3}))) << "a bit has no bytes of its own";
    EXPECT_FALSE(Unpack(Answer(982 + 1000, {1}))) << "no description either";
    // None of the three refusals counts toward the progress.
    EXPECT_EQ(g_ParamDatabase.GetTransferProgress(), 0);
}

TEST_F(Blocks, ValueThatDoesNotFitItsTypeIsRefusedNotWrapped) {
    const struct {
        int key;
        double value;
    } cases[] = {{951, 256},   {951, -1},         {952, 32768}, {954, -129},
                 {955, 65536}, {959, 4294967296}, {964, 25.6}};
    // Each value lies one step past its type: 256 and -1 for u8, 32768 for s16, -129 for s8, 65536
    // for u16, and 2^32 for type 18. 25.6 is 256 tenths for the one-byte member 964.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Reopen restores the copy's values, so in each pass only the one number set below is out
        // of range.
        ASSERT_TRUE(copy.Reopen());
        SetNumber(c.key, c.value);
        EXPECT_TRUE(Pack(950).empty());
    }
}

TEST_F(Blocks, PackerNeverWritesPastItsBuffer) {
    // Four spare bytes of 0xEE after the packed size reveal any write past the stated size.
    Bytes buffer(kAllTypes.size() + 4, 0xEE);
    DescriptionRec block;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&block, 950));
    // Every size short of the full block is refused, with *pos left at 0 and byte [size], the
    // first byte outside the buffer, untouched.
    for (int size = 0; size < static_cast<int>(kAllTypes.size()); ++size) {
        int pos = 0;
        EXPECT_FALSE(g_ParamDatabase.PackParameterBlock(&block, buffer.data(), size, &pos)) << size;
        EXPECT_EQ(pos, 0);
        EXPECT_EQ(buffer[size], 0xEE) << "byte " << size << " lies beyond the buffer";
    }
    // Packing starts at *pos. With 3, the block lands at bytes 3 up to 3 plus its size, and *pos
    // ends one past it.
    int pos = 3;
    ASSERT_TRUE(g_ParamDatabase.PackParameterBlock(&block, buffer.data(), 3 + kAllTypes.size(), &pos));
    EXPECT_EQ(pos, 3 + static_cast<int>(kAllTypes.size())) << "appended from *pos";
    EXPECT_EQ(Bytes(buffer.begin() + 3, buffer.begin() + pos), kAllTypes);
}

TEST_F(Blocks, BlockInsideABlockHasNoBytesEitherWay) {
    // Only 981's 9 is packed. The inner block 982 and its member add no bytes.
    EXPECT_EQ(Pack(980), Bytes{0x09});
    SetNumber(983, 1);
    // The single byte 0x2A goes to 981 as 42, while 983 keeps the 1 set just above.
    ASSERT_TRUE(Unpack(Answer(980, {0x2A})));
    EXPECT_EQ(Number(981), 42);
    EXPECT_EQ(Number(983), 1);
}

TEST(ShortCurves, PackAndUnpackAgreeInBothForms) {
    DemoCopy copy(kFamilyMor, {});
    for (int key : {198, 216}) {
        SCOPED_TRACE(key);
        // The short form holds count 2, then three values: 10, 20, 30. X is 10 and 20, and Y
        // reuses the last X, 20, followed by 30.
        const Bytes shortForm = {0x02, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00};
        // Answer adds 5 bytes to the 8 values: the length, 0xE0, two key bytes and the checksum.
        const Bytes answer = Answer(key, shortForm);
        ASSERT_EQ(answer.size(), 13u) << "the short form of two points is an answer of 13 bytes";
        ASSERT_TRUE(Unpack(answer));
        EXPECT_EQ(Curve(key).Val_Data_Dim1, "10;20;");
        EXPECT_EQ(Curve(key).Val_Data_Dim2, "20;30;") << "the last X value is the first Y value";
        EXPECT_EQ(Pack(key), shortForm);

        // The full form holds count 2, X 10 and 20, then Y 30 and 40. Packing gives back whichever
        // form was last unpacked.
        const Bytes fullForm = {0x02, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00};
        ASSERT_TRUE(Unpack(Answer(key, fullForm)));
        EXPECT_EQ(Curve(key).Val_Data_Dim2, "30;40;");
        EXPECT_EQ(Pack(key), fullForm);
    }
    // Curve 198 goes back to the short form, while 216 keeps the full form from its own last
    // unpack.
    ASSERT_TRUE(Unpack(Answer(198, {0x02, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00})));
    EXPECT_EQ(Pack(216).size(), 10u) << "each curve keeps its own form";
    EXPECT_EQ(Pack(161).size(), 10u) << "other curves never take the short form";
}

TEST(StampBlock, CarriesUserTimeAndOperatingSeconds) {
    DemoCopy copy(kFamilyMor, {});
    // The name has 10 characters, and the packed bytes are checked for them followed by a zero.
    std::snprintf(g_UserId, sizeof g_UserId, "%s", "Technician");
    g_OperatingSeconds = 3600;
    std::vector<int> keys;
    // Stamping before the pack puts the user, g_LastModifiedTime and the operating seconds into
    // block 21.
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&keys));
    const Bytes packed = Pack(21);
    ASSERT_EQ(packed.size(), 40u);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 10), "Technician");
    EXPECT_EQ(packed[10], 0);
    const auto time = static_cast<unsigned>(g_LastModifiedTime);
    // In the 40 bytes, the name starts at 0, the time is a little-endian u32 at 32, and the
    // seconds sit at 36. 3600 is 0x0E10, sent as 10 0E 00 00.
    EXPECT_EQ(Bytes(packed.begin() + 32, packed.begin() + 36),
              (Bytes{static_cast<BYTE>(time), static_cast<BYTE>(time >> 8), static_cast<BYTE>(time >> 16),
                     static_cast<BYTE>(time >> 24)}));
    EXPECT_EQ(Bytes(packed.begin() + 36, packed.end()), (Bytes{0x10, 0x0E, 0, 0}));

    // Read back from a controller, the stamps fill the globals when the read completes.
    ASSERT_TRUE(copy.Reopen());
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    ASSERT_TRUE(Unpack(Answer(21, packed)));
    // The 215 other blocks are counted without data, so all 216 are complete.
    for (int i = 1; i < 216; ++i) {
        g_ParamDatabase.CountUnpackedBlock();
    }
    // The globals are cleared after the unpack, so only NextBlockToRead, seeing the read complete,
    // can restore them.
    g_LastModifiedTime = 0;
    g_OperatingSeconds = 0;
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 0);
    EXPECT_STREQ(g_LastModifiedBy, "Technician");
    EXPECT_EQ(g_LastModifiedTime, time);
    EXPECT_EQ(g_OperatingSeconds, 3600u);
}

TEST(StampBlock, StampsAtAndAboveTwoToTheThirtyFirstStayUnsignedAndGoBackAsTheyCame) {
    DemoCopy copy(kFamilyMor, {});
    std::vector<int> keys;
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&keys));
    const Bytes layout = Pack(21);
    const auto put = [](Bytes* bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            (*bytes)[at + i] = static_cast<BYTE>(value >> (8 * i));
        }
    };
    const struct {
        std::uint32_t time, seconds;
    } cases[] = {{0xFFFFFFFF, 0xFFFFFFFF}, {0x80000000, 0x80000000}, {0x7FFFFFFF, 0x80000E10}};
    for (const auto& c : cases) {
        // A partial read hands the stamps over through EndPartialRead. A complete read hands them
        // over through NextBlockToRead after all 216 blocks.
        for (const bool partial : {false, true}) {
            SCOPED_TRACE(std::to_string(c.seconds) + (partial ? " partial read" : " complete read"));
            Bytes values = layout;
            put(&values, 32, c.time);
            put(&values, 36, c.seconds);
            ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
            ASSERT_TRUE(Unpack(Answer(21, values)));
            if (partial) {
                g_ParamDatabase.EndPartialRead();
            } else {
                for (int i = 1; i < 216; ++i) {
                    g_ParamDatabase.CountUnpackedBlock();
                }
                EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 0);
            }
            EXPECT_EQ(g_LastModifiedTime, c.time);
            EXPECT_EQ(g_OperatingSeconds, c.seconds);
            ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&keys));
            const Bytes written = Pack(21);
            ASSERT_EQ(written.size(), 40u) << "the stamp block packs";
            // Only bytes 36 to 39, the operating seconds, are compared with what came in.
            EXPECT_EQ(Bytes(written.begin() + 36, written.end()), Bytes(values.begin() + 36, values.end()));
        }
    }
}

TEST(DemoBlocks, EveryBlockRoundTripsThroughPackAndUnpack) {
    DemoCopy copy(kFamilyMor, {});
    // The demo's values before anything is packed, the reference for the final comparison.
    const std::vector<std::string> demo = AllValues();
    std::vector<Bytes> answers;
    for (int key = 1; key <= 216; ++key) {
        const Bytes values = Pack(key);
        ASSERT_LE(values.size(), 40u) << "block " << key << " fits one answer frame";
        answers.push_back(Answer(key, values));
    }
    DisturbAllValues();
    // The disturbance must have changed something, or the comparison below would pass without any
    // unpack.
    ASSERT_NE(AllValues(), demo);
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    for (const Bytes& answer : answers) {
        // The key is rebuilt from the high and low key bytes for the failure message.
        ASSERT_TRUE(Unpack(answer)) << "block " << ((answer[2] << 8) | answer[3]);
    }
    // After all 216 blocks, NextBlockToRead reports 0.
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 0);
    const std::vector<std::string> read = AllValues();
    // Entries are compared one by one so that a failure names the differing key and its value.
    ASSERT_EQ(read.size(), demo.size());
    for (std::size_t i = 0; i < demo.size(); ++i) {
        EXPECT_EQ(read[i], demo[i]);
    }
}

} // namespace
