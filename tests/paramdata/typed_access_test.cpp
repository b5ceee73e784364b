// Typed access by key on the demo database: values, limits, formats, texts, flag bits, changed
// flags of the owning blocks, the stamp parameters and the bookkeeping of a block-by-block read.
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class TypedAccess : public ::testing::Test {
  protected:
    // Each test starts from a freshly opened MOR demo database, so values set in one test do not
    // carry into the next.
    void SetUp() override { OpenDemoDatabase(kFamilyMor); }

    // The value row reference, which the setters take together with the key.
    int Ref(int key) {
        DescriptionRec description;
        EXPECT_TRUE(g_ParamDatabase.GetDescription(&description, key)) << key;
        return description.P_DataRef;
    }
    // The description's changed mark.
    int Dirty(int key) {
        DescriptionRec description;
        EXPECT_TRUE(g_ParamDatabase.GetDescription(&description, key)) << key;
        return description.P_Dirty;
    }
};

struct NumberCase {
    int key;
    double value;
    double min, max;
    int format;
    int decimals;
    const char* unitText;
    // Filled from the stored value row for each case.
    const char* textBeforeAssigned; // the minimum, as a page shows a value never read
};

TEST_F(TypedAccess, NumbersCarryValueLimitsFormatDecimalsAndUnit) {
    const NumberCase cases[] = {
        {3, 2800, 1, 9999, 1, 0, "  --", "1"},  {6, 3.0, 0, 9.9, 5, 1, "s", "0.0"},
        {9, 1.25, 0, 5, 18, 2, "  --", "0.00"}, {85, 0, -60, 60, 9, 0, "Degrees", "-60"},
        {140, 5, 0, 50, 21, 0, "bar", "0"},     {1122, 100, 10, 1000, 2, 0, "ms", "10"},
        {4104, 1.0, 0, 25.5, 5, 1, "s", "0.0"}, {4202, 0.0039, 0, 6.5535, 25, 4, "  --", "0.0000"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.key);
        NumValueRec stored;
        ASSERT_TRUE(g_ParamDatabase.GetNumValue(c.key, &stored, nullptr));
        EXPECT_DOUBLE_EQ(stored.Val_Data, c.value);
        EXPECT_DOUBLE_EQ(stored.Val_Min, c.min);
        EXPECT_DOUBLE_EQ(stored.Val_Max, c.max);
        EXPECT_EQ(stored.Val_Format, c.format);
        EXPECT_EQ(stored.Val_Prec, c.decimals);
        // The demo values start unassigned.
        EXPECT_EQ(stored.Assigned, 0);
        std::string text;
        NumValueRec shown;
        // Asking for the text shows an unassigned value as its minimum, in the row's decimals. For
        // example, key 6 holds 3.0 but shows "0.0", and key 85 shows "-60".
        ASSERT_TRUE(g_ParamDatabase.GetNumValue(c.key, &shown, &text));
        EXPECT_EQ(text, c.textBeforeAssigned);
        EXPECT_DOUBLE_EQ(shown.Val_Data, c.min);
        BYTE unit = 0;
        std::string unitText;
        // The unit is found through the value's format, not stored on the value itself.
        ASSERT_TRUE(g_ParamDatabase.GetUnitId(stored.Val_Format, &unit));
        ASSERT_TRUE(g_ParamDatabase.GetUnitText(unit, &unitText));
        EXPECT_EQ(unitText, c.unitText);
    }
}

TEST_F(TypedAccess, AssignedValuesAreShownRoundedToTheirDecimals) {
    // With one decimal, 12.345 shows as "12.3".
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(6, Ref(6), 12.345, TRUE));
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(3, Ref(3), 12.5, TRUE));
    NumValueRec value;
    std::string text;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(6, &value, &text));
    EXPECT_EQ(text, "12.3");
    EXPECT_EQ(value.Assigned, 1);
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(3, &value, &text));
    EXPECT_EQ(text, "13") << "no point with 0 decimals; halves away from zero";
    std::string shown, unit, range;
    ASSERT_TRUE(g_ParamDatabase.GetDisplayInfo(85, false, &shown, &unit, &range));
    // The range is shown as minimum, four dots and maximum in square brackets.
    EXPECT_EQ(range, "[-60....60]");
}

TEST_F(TypedAccess, FlagWordBitsAreBitParametersOfTheirWord) {
    NumValueRec flags;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(1000, &flags, nullptr));
    // Each bit below is read from this word at the position its own description gives.
    const int word = static_cast<int>(flags.Val_Data);
    const struct {
        int key;
        bool set;
    } bits[] = {{1001, true}, {1002, true},  {1003, false}, {1007, true},
                {1008, true}, {1011, false}, {1013, true}};
    for (const auto& bit : bits) {
        DescriptionRec description;
        ASSERT_TRUE(g_ParamDatabase.GetDescription(&description, bit.key));
        EXPECT_EQ(description.P_DataType, kTypeBit);
        EXPECT_EQ(description.P_Subkey, 1000);
        EXPECT_EQ(((word >> description.P_Bit) & 1) != 0, bit.set) << bit.key;
    }
}

TEST_F(TypedAccess, GettersRefuseADescriptionOfAnotherKind) {
    NumValueRec number;
    // Curve 60's and string 83's references also name numeric rows. The getters below must
    // therefore refuse by the description's type, not by a missing row.
    ASSERT_TRUE(g_ParamDatabase.GetNumEntry(Ref(60), &number))
        << "curve 60's reference also names a numeric row";
    ASSERT_TRUE(g_ParamDatabase.GetNumEntry(Ref(83), &number))
        << "string 83's reference also names a numeric row";
    std::string text;
    CurveRec curve;
    EXPECT_FALSE(g_ParamDatabase.GetNumValue(60, &number, &text));
    EXPECT_FALSE(g_ParamDatabase.GetNumValue(83, &number, &text));
    EXPECT_FALSE(g_ParamDatabase.GetNumValue(1001, &number, &text)) << "a bit has no value row";
    EXPECT_FALSE(g_ParamDatabase.GetNumValue(1, &number, &text)) << "a block has no value row";
    EXPECT_FALSE(g_ParamDatabase.GetStringValue(3, &text));
    EXPECT_FALSE(g_ParamDatabase.GetCurve(3, &curve));
    EXPECT_FALSE(g_ParamDatabase.SetCurve(63, "1;2;3;", "1;2;", TRUE)) << "63 is a map";
    EXPECT_FALSE(g_ParamDatabase.SetMap(60, "1;2;3;", "1;2;", "1;2;3;4;5;6;", TRUE)) << "60 is a curve";
    EXPECT_FALSE(g_ParamDatabase.SetStringValue(3, "text", TRUE));
}

TEST_F(TypedAccess, MissingRowsReportFailureAndLeaveOutputsAlone) {
    NumValueRec number;
    // Set before each failing call, so it can be checked that a failure leaves the output
    // untouched.
    number.Val_Data = 42;
    std::string text = "kept";
    EXPECT_FALSE(g_ParamDatabase.GetNumValue(99999, &number, &text));
    EXPECT_EQ(number.Val_Data, 42);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(g_ParamDatabase.GetNumEntry(99999, &number));
    int format = -1;
    EXPECT_FALSE(g_ParamDatabase.GetNumFormat(99999, &format));
    EXPECT_EQ(format, -1);
    FactorRec factors;
    // No description 99 exists in the demo data, so the lookup must fail.
    factors.P_Description = 99;
    EXPECT_FALSE(g_ParamDatabase.GetFactors(&factors));
    BYTE unit = 0;
    EXPECT_FALSE(g_ParamDatabase.GetUnitId(99, &unit));
    EXPECT_FALSE(g_ParamDatabase.GetUnitText(99, &text));
    EXPECT_FALSE(g_ParamDatabase.SetNumValue(3, 99999, 1, TRUE));
}

TEST_F(TypedAccess, RawValuesAreStoredAsPhysicalValuesWithoutAssigning) {
    FactorRec factors;
    factors.P_Description = 5; // 0.1 s
    ASSERT_TRUE(g_ParamDatabase.GetFactors(&factors));
    // Raw 25 with a 0.1 s factor is stored as 2.5. It is not counted as assigned, unlike
    // SetNumValue with its mark.
    ASSERT_TRUE(g_ParamDatabase.SetNumValueFromRaw(Ref(6), 25, factors));
    NumValueRec value;
    ASSERT_TRUE(g_ParamDatabase.GetNumEntry(Ref(6), &value));
    EXPECT_DOUBLE_EQ(value.Val_Data, 2.5);
    EXPECT_EQ(value.Assigned, 0);
}

TEST_F(TypedAccess, SettersMarkTheOwningBlock) {
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(24, Ref(24), 16, TRUE));
    EXPECT_EQ(Dirty(24), 1) << "a top-level parameter is its own block";
    // Key 4002 belongs to block 22, so the mark goes on block 22 and not on the member.
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(4002, Ref(4002), 50, TRUE));
    EXPECT_EQ(Dirty(22), 1);
    EXPECT_EQ(Dirty(4002), 0);
    // A store without a mark, on another member of block 22, clears the mark of the whole block.
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(4001, Ref(4001), 20, FALSE));
    EXPECT_EQ(Dirty(22), 0) << "an unmarked store clears the whole block";
    ASSERT_TRUE(g_ParamDatabase.SetStringValue(1150, "Tech", TRUE));
    EXPECT_EQ(Dirty(21), 1);
    ASSERT_TRUE(g_ParamDatabase.SetCurve(70, "6;41;", "21;61;", TRUE));
    EXPECT_EQ(Dirty(70), 1);
}

TEST_F(TypedAccess, UnknownKeyWithAValidReferenceStoresButFails) {
    // The value is written to the row of key 3's reference even though the key is unknown. The
    // call still reports failure.
    EXPECT_FALSE(g_ParamDatabase.SetNumValue(99999, Ref(3), 77, TRUE));
    NumValueRec value;
    ASSERT_TRUE(g_ParamDatabase.GetNumValue(3, &value, nullptr));
    EXPECT_EQ(value.Val_Data, 77);
}

TEST_F(TypedAccess, StampAndCollectWritesTheStampsAndListsChangedBlocks) {
    // The user and operating seconds are written into the stamp parameters below.
    std::strcpy(g_UserId, "Service");
    g_OperatingSeconds = 3600;
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(26, Ref(26), 21, TRUE));
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(20, Ref(20), 2000, TRUE));
    std::vector<int> keys;
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&keys));
    // The list comes in key order. Block 20 is left out while g_IncludeAngleInit is off.
    EXPECT_EQ(keys, (std::vector<int>{21, 26})) << "angle-initialisation block 20 left out";
    std::string user;
    ASSERT_TRUE(g_ParamDatabase.GetStringValue(1150, &user));
    EXPECT_EQ(user, "Service");
    NumValueRec stamp;
    ASSERT_TRUE(g_ParamDatabase.GetNumEntry(330, &stamp));
    // Key 330 receives the last modification time, and key 331 the operating seconds.
    EXPECT_EQ(stamp.Val_Data, g_LastModifiedTime);
    ASSERT_TRUE(g_ParamDatabase.GetNumEntry(331, &stamp));
    EXPECT_EQ(stamp.Val_Data, 3600);

    // With g_IncludeAngleInit on, block 20 is listed. g_TransferAll then lists every top-level
    // key, changed or not.
    g_IncludeAngleInit = TRUE;
    keys.clear();
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&keys));
    EXPECT_EQ(keys, (std::vector<int>{20, 21, 26}));
    g_TransferAll = TRUE;
    keys.clear();
    ASSERT_TRUE(g_ParamDatabase.StampAndCollectChanges(&keys));
    EXPECT_EQ(keys.size(), 216u) << "every top-level key";
}

TEST_F(TypedAccess, FullReadCountsEveryTopLevelBlockAndCopiesTheStamps) {
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    // A full read starts at block 1.
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 1);
    for (int block = 1; block <= 54; ++block) {
        g_ParamDatabase.CountUnpackedBlock();
    }
    // 54 of 216 blocks is 25 percent.
    EXPECT_EQ(g_ParamDatabase.GetTransferProgress(), 25);
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 55);
    for (int block = 55; block <= 216; ++block) {
        g_ParamDatabase.CountUnpackedBlock();
    }
    // Row 331 is set to 7200 before the read completes, as if the controller had sent it.
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(1152, 331, 7200, FALSE));
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 0);
    EXPECT_TRUE(g_ParamDatabase.AreParametersRead());
    EXPECT_STREQ(g_LastModifiedBy, "Demo");
    // Completing the read copies the stored last modifier and operating seconds into the globals.
    EXPECT_EQ(g_OperatingSeconds.load(), 7200u);
    g_ParamDatabase.ResetTransferState();
    // Resetting the transfer state makes the parameters count as unread again.
    EXPECT_FALSE(g_ParamDatabase.AreParametersRead());
}

TEST_F(TypedAccess, AfterAPartialReadOnlyDeliveredBlocksAndHighOwnersAreEditable) {
    ASSERT_TRUE(g_ParamDatabase.StartBlockTransfer());
    for (int block = 1; block <= 12; ++block) {
        g_ParamDatabase.CountUnpackedBlock();
    }
    // Before the read ends as partial, every key stays editable.
    EXPECT_TRUE(g_ParamDatabase.IsParameterEditable(13)) << "nothing is limited before a refusal";
    ASSERT_TRUE(g_ParamDatabase.SetStringValue(1150, std::string(50, 'x'), FALSE));
    // Ending after 12 delivered blocks limits editing to what was delivered.
    ASSERT_TRUE(g_ParamDatabase.EndPartialRead());
    // The 50 characters stored in key 1150 are cut to 43 when copied into the setting.
    EXPECT_EQ(std::strlen(g_LastModifiedBy), 43u) << "cut to the size of the setting";
    const struct {
        int key;
        bool editable;
    } cases[] = {{12, true},
                 {13, false},
                 {4001, false} /* block 22 */,
                 {1000, true} /* block 1 */,
                 {1001, true} /* owner 1000 */,
                 {4050, false} /* owner 23 */,
                 {2110, false} /* block 164 */,
                 {99999, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(g_ParamDatabase.IsParameterEditable(c.key) == TRUE, c.editable) << c.key;
    }
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    // Starting a new read keeps the limit. Only a complete read lifts it.
    EXPECT_FALSE(g_ParamDatabase.IsParameterEditable(13)) << "the limit outlives the next read";
    for (int block = 1; block <= 216; ++block) {
        g_ParamDatabase.CountUnpackedBlock();
    }
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 0);
    EXPECT_TRUE(g_ParamDatabase.IsParameterEditable(13)) << "a complete read lifts the limit";
    EXPECT_TRUE(g_ParamDatabase.IsParameterEditable(4001));
}

TEST_F(TypedAccess, BlocksHoldValuesOnceEditedOrReadUntilTheTransferStateIsReset) {
    EXPECT_FALSE(g_ParamDatabase.HoldsBlockValues(41));
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(41, Ref(41), 5, FALSE));
    // A store without the changed mark does not make the block count as holding values.
    EXPECT_FALSE(g_ParamDatabase.HoldsBlockValues(41)) << "set without a changed mark";
    ASSERT_TRUE(g_ParamDatabase.SetNumValue(4001, Ref(4001), 5, TRUE));
    EXPECT_TRUE(g_ParamDatabase.HoldsBlockValues(22)) << "the owner of an edited member";
    EXPECT_EQ(Dirty(22), 1);
    // A read of block 22 replaces the edit and its changed mark.
    const BYTE answer[] = {0x09, 0xE0, 0x00, 22, 1, 2, 3, 4, 5, 6, 0};
    // The answer's first byte is passed as its length.
    ASSERT_TRUE(g_ParamDatabase.UnpackParameterBlock(answer, answer[0]));
    EXPECT_EQ(Dirty(22), 0);
    const BYTE block42[] = {0x04, 0xE0, 0x00, 42, 9, 0};
    ASSERT_TRUE(g_ParamDatabase.UnpackParameterBlock(block42, block42[0]));
    // A block unpacked from an answer holds values too.
    EXPECT_TRUE(g_ParamDatabase.HoldsBlockValues(42));
    ASSERT_TRUE(g_ParamDatabase.SetBlockChanged(42, TRUE));
    EXPECT_EQ(Dirty(42), 1);
    // Resetting the transfer state drops both the edited and the read blocks.
    g_ParamDatabase.ResetTransferState();
    EXPECT_FALSE(g_ParamDatabase.HoldsBlockValues(22));
    EXPECT_FALSE(g_ParamDatabase.HoldsBlockValues(42));
}

TEST(CountLeadingBlocks, CountsTopLevelRowsBeforeTheFirstMember) {
    CDescriptionRS descriptions;
    int count = -1;
    // An empty record set counts zero leading blocks and still succeeds.
    ASSERT_TRUE(descriptions.CountLeadingBlocks(&count));
    EXPECT_EQ(count, 0);
    for (int key : {1, 2, 3}) {
        DescriptionRec rec;
        rec.P_Key = key;
        descriptions.Append(rec);
    }
    ASSERT_TRUE(descriptions.CountLeadingBlocks(&count));
    EXPECT_EQ(count, 3) << "every row is top-level";
    DescriptionRec member;
    member.P_Key = 1000;
    member.P_Subkey = 1;
    // A row with a P_Subkey is a member of the block that P_Subkey names.
    descriptions.Append(member);
    std::vector<int> members;
    descriptions.CollectMembers(1, &members);
    EXPECT_EQ(members, std::vector<int>{1000});
    ASSERT_TRUE(descriptions.CountLeadingBlocks(&count));
    // The member follows the three top-level rows, so the leading count stays 3.
    EXPECT_EQ(count, 3);
}

} // namespace
