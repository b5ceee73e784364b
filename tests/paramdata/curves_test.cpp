// Curves and maps: access by key and by value reference, the curve text of parameter files with
// malformed texts refused, and the byte form inside MOR blocks.
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a two-dimensional curve row with only the key, entry count and X and Y lists set. n must
// stay within 0..255, since it is narrowed to a BYTE.
CurveRec Curve(int ref, int n, const char* x, const char* y) {
    CurveRec curve;
    curve.Val_Ref = ref;
    curve.Val_Entries = static_cast<BYTE>(n);
    curve.Val_Dimensions = 2;
    curve.Val_Data_Dim1 = x;
    curve.Val_Data_Dim2 = y;
    return curve;
}

// Builds the same row as a map by adding a third dimension and its Z list.
CurveRec Map(int ref, int n, const char* x, const char* y, const char* z) {
    CurveRec map = Curve(ref, n, x, y);
    map.Val_Dimensions = 3;
    map.Val_Data_Dim3 = z;
    return map;
}

// Builds a factor row whose b scales physical values into raw ones. For example, Scale(10) turns
// 2.35 into 23.5, which rounds to 24.
FactorRec Scale(float b) {
    FactorRec factors;
    factors.b = b;
    factors.f = 1;
    return factors;
}

// Packs one curve into a zeroed 64-byte buffer and trims it to the end position PackCurve reports,
// so the result holds exactly the bytes written. The EXPECT makes a failed pack fail the calling
// test.
std::vector<BYTE> Pack(const CFGRS& curves, int ref, const FactorRec (&factors)[3]) {
    std::vector<BYTE> buffer(64, 0);
    int pos = 0;
    EXPECT_TRUE(curves.PackCurve(ref, factors, buffer.data(), static_cast<int>(buffer.size()), &pos));
    buffer.resize(pos);
    return buffer;
}

TEST(CurvesByKey, GetSetAndMarkTheOwner) {
    OpenDemoDatabase(kFamilyMor);
    CurveRec map;
    // Key 63 is a map with 3 X entries; its Z list of 6 values is 3 X points times 2 Y points.
    ASSERT_TRUE(g_ParamDatabase.GetCurve(63, &map));
    EXPECT_EQ(map.Val_Dimensions, 3);
    EXPECT_EQ(map.Val_Entries, 3);
    EXPECT_EQ(map.Val_Data_Dim3, "10;30;50;20;40;60;");
    // SetMap with TRUE replaces the three lists, leaves the limits as they were, and sets P_Dirty
    // on the description.
    ASSERT_TRUE(g_ParamDatabase.SetMap(63, "5;30;55;", "10;60;", "1;2;3;4;5;6;", TRUE));
    CurveRec changed;
    ASSERT_TRUE(g_ParamDatabase.GetCurve(63, &changed));
    EXPECT_EQ(changed.Val_Data_Dim1, "5;30;55;");
    EXPECT_EQ(changed.Val_Data_Dim3, "1;2;3;4;5;6;");
    EXPECT_EQ(changed.Val_Max_Z, map.Val_Max_Z) << "everything but the lists stays";
    DescriptionRec description;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&description, 63));
    EXPECT_EQ(description.P_Dirty, 1);

    ASSERT_TRUE(g_ParamDatabase.SetCurve(142, "20;", "1.5;", FALSE)) << "lists are taken as given";
    CurveRec curve;
    ASSERT_TRUE(g_ParamDatabase.GetCurve(142, &curve));
    EXPECT_EQ(curve.Val_Data_Dim1, "20;");
    EXPECT_EQ(map.Val_Data_Dim3, "10;30;50;20;40;60;") << "a copy keeps its own lists";
}

TEST(CurvesByKey, FormatAndDimensionByValueReference) {
    OpenDemoDatabase(kFamilyMor);
    DescriptionRec description;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&description, 60));
    // Curves can also be reached through the value reference held in the description's P_DataRef
    // instead of through the key.
    const int ref = description.P_DataRef;
    int format = -1;
    ASSERT_TRUE(g_ParamDatabase.GetCurveFormat(ref, 0, &format));
    EXPECT_EQ(format, 26);
    format = -1;
    // A dimension index beyond the curve still succeeds but leaves format untouched, and the
    // matching SetCurveDimension below changes nothing.
    ASSERT_TRUE(g_ParamDatabase.GetCurveFormat(ref, 5, &format));
    EXPECT_EQ(format, -1);
    ASSERT_TRUE(g_ParamDatabase.SetCurveDimension(ref, 0, "1;2;3;"));
    ASSERT_TRUE(g_ParamDatabase.SetCurveDimension(ref, 5, "ignored;"));
    CurveRec curve;
    ASSERT_TRUE(g_ParamDatabase.GetCurve(60, &curve));
    EXPECT_EQ(curve.Val_Data_Dim1, "1;2;3;");
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&description, 60));
    EXPECT_EQ(description.P_Dirty, 0) << "no changed flag by value reference";
    // An unknown value reference makes both the format read and the dimension write fail.
    EXPECT_FALSE(g_ParamDatabase.GetCurveFormat(9999, 0, &format));
    EXPECT_FALSE(g_ParamDatabase.SetCurveDimension(9999, 0, "1;"));
}

TEST(CurveText, HeadAndListsInBraces) {
    CFGRS curves;
    curves.Append(Curve(1, 4, "1;2;3;4;", "5;6;7;8;"));
    curves.Append(Map(2, 5, "1;2;3;4;5;", "0;50;", "1;2;3;4;5;6;7;8;9;10;"));
    std::string head, x, y, z = "untouched";
    // A curve's head holds its entry count. A map's head holds its entry count and its Y point
    // count, here {5;2}, since "0;50;" has two points. Each list is wrapped in braces, and the Z
    // out-parameter is left alone for a curve.
    ASSERT_TRUE(curves.GetCurveText(1, &head, &x, &y, &z));
    EXPECT_EQ(head, "{4}");
    EXPECT_EQ(x, "{1;2;3;4;}");
    EXPECT_EQ(y, "{5;6;7;8;}");
    EXPECT_EQ(z, "untouched");
    ASSERT_TRUE(curves.GetCurveText(2, &head, &x, &y, &z));
    EXPECT_EQ(head, "{5;2}");
    EXPECT_EQ(z, "{1;2;3;4;5;6;7;8;9;10;}");
    head = "kept";
    EXPECT_FALSE(curves.GetCurveText(3, &head, &x, &y, &z)) << "a missing row is a failure";
    EXPECT_EQ(head, "kept");
}

TEST(CurveText, ReadBackSkipsUnitLabelsAndEmptiesTheZListOfACurve) {
    CFGRS curves;
    CurveRec curve = Curve(1, 2, "0;0;", "0;0;");
    curve.Val_Data_Dim3 = "left;";
    curves.Append(curve);
    // Text between a closing brace and the next opening brace, such as km/h, is skipped. The
    // curve's old Z list "left;" is cleared because a curve has no Z.
    ASSERT_TRUE(curves.SetFromCurveText(1, "{2}{10;20;}km/h  {1.5;2.5;}Degrees  "));
    CurveRec read;
    ASSERT_TRUE(curves.GetEntry(1, &read));
    EXPECT_EQ(read.Val_Data_Dim1, "10;20;");
    EXPECT_EQ(read.Val_Data_Dim2, "1.5;2.5;");
    EXPECT_EQ(read.Val_Data_Dim3, "");
}

TEST(CurveText, MalformedTextsAreRefusedAndChangeNothing) {
    CFGRS curves;
    curves.Append(Map(1, 9, "x;", "y;", "z;"));
    const std::string longList(513, '1');
    const char* refused[] = {
        "{10;2}{1;}{2;}{3;}", // head braces 5 apart
        "{9;2{1;}{2;}{3;}",   // head without its brace
        "{9;2}{1;}{2;}",      // a map without its Z list
        "{9;2}{1;}{2;",       // Y list not closed
        "no braces at all",
    };
    // Each refused text must leave the row as it was; the unchanged X list checked below bears
    // this out.
    for (const char* text : refused) {
        EXPECT_FALSE(curves.SetFromCurveText(1, text)) << text;
    }
    EXPECT_FALSE(curves.SetFromCurveText(1, "{9;2}{" + longList + "}{2;}{3;}")) << "list of 513 characters";
    CurveRec map;
    ASSERT_TRUE(curves.GetEntry(1, &map));
    EXPECT_EQ(map.Val_Data_Dim1, "x;");
    // A list of 511 characters is still accepted, so the refusal above comes from length alone.
    EXPECT_TRUE(curves.SetFromCurveText(1, "{9;2}{" + std::string(511, '1') + "}{2;}{3;}"));
    EXPECT_FALSE(curves.SetFromCurveText(2, "{9;2}{1;}{2;}{3;}")) << "no row";
}

TEST(CurveBytes, CurveTakesOnlyTheFieldsItHas) {
    CFGRS curves;
    curves.Append(Curve(1, 3, "1;2;", "5;6;7;"));
    const FactorRec identity[3] = {Scale(1), Scale(1), Scale(1)};
    // PackCurve writes the 16-bit entry count, then each field the lists really have, all
    // little-endian. The X list has only two fields though the count is 3, so the bytes are 3,
    // then 1 and 2, then 5, 6 and 7.
    EXPECT_EQ(Pack(curves, 1, identity), (std::vector<BYTE>{3, 0, 1, 0, 2, 0, 5, 0, 6, 0, 7, 0}));
}

TEST(CurveBytes, MapWritesItsYCountAndEveryZValue) {
    CFGRS curves;
    curves.Append(Map(1, 2, "1;2;", "10;20;30;", "1;2;3;4;5;6;"));
    const FactorRec factors[3] = {Scale(1), Scale(10), Scale(1)};
    // A map packs its entry count, Y point count, X, Y and then all n·m Z values as 16-bit words.
    // Y is scaled by 10, so 30 becomes 300 = 0x012C, written 2C 01.
    EXPECT_EQ(Pack(curves, 1, factors), (std::vector<BYTE>{2, 0, 3, 0, 1, 0, 2, 0, 100, 0, 200, 0, 0x2C,
                                                           1, 1, 0, 2, 0, 3, 0, 4, 0,   5, 0,   6, 0}));
}

TEST(CurveBytes, LastFieldWithoutSemicolonAndRounding) {
    CFGRS curves;
    curves.Append(Curve(1, 2, "2.35;6553.5",
                        "1;"
                        "123456789012345678901"));
    const FactorRec factors[3] = {Scale(10), Scale(1), Scale(1)};
    // X is scaled by 10: 2.35 gives 23.5 and rounds to 24, and 6553.5 gives 65535, the top of an
    // unsigned word, written FF FF. The X list needs no final semicolon, and Y packs only its 1.
    EXPECT_EQ(Pack(curves, 1, factors), (std::vector<BYTE>{2, 0, 24, 0, 0xFF, 0xFF, 1, 0}))
        << "halves away from zero; a last field of 20 characters ends the axis";
}

TEST(CurveBytes, PointsOutsideUnsignedSixteenBitsAreRefusedNotWrapped) {
    CFGRS curves;
    curves.Append(Curve(1, 2, "1;-2.35;", "1;2;"));
    curves.Append(Curve(2, 2, "1;6553.55;", "1;2;"));
    const FactorRec factors[3] = {Scale(10), Scale(1), Scale(1)};
    BYTE buffer[16] = {};
    int pos = 0;
    // -2.35 scales to -23.5 and rounds away from zero to -24, while 6553.55 becomes 65536. Both
    // fall outside 0..65535, so both packs fail and pos stays 0.
    EXPECT_FALSE(curves.PackCurve(1, factors, buffer, sizeof buffer, &pos)) << "-24 would read back as 65512";
    EXPECT_FALSE(curves.PackCurve(2, factors, buffer, sizeof buffer, &pos)) << "65536 would read back as 0";
    EXPECT_EQ(pos, 0);
}

TEST(CurveBytes, PackRefusesMissingRowsTooLongFieldsAndSmallBuffers) {
    CFGRS curves;
    curves.Append(Curve(1, 1, "1;", "2;"));
    curves.Append(Curve(2, 1, "1234567890123456789012345678901234;", "2;"));
    const FactorRec identity[3] = {Scale(1), Scale(1), Scale(1)};
    BYTE buffer[8] = {};
    int pos = 0;
    // Row 3 is missing, row 2's X field is 34 characters long, and row 1 needs 2 + 4·1 = 6 bytes,
    // more than the 4 allowed. Each call fails without moving pos.
    EXPECT_FALSE(curves.PackCurve(3, identity, buffer, 8, &pos));
    EXPECT_FALSE(curves.PackCurve(2, identity, buffer, 8, &pos));
    EXPECT_FALSE(curves.PackCurve(1, identity, buffer, 4, &pos));
    EXPECT_EQ(pos, 0);
}

// A point the file reader would refuse is not packed as its leading number either.
TEST(CurveBytes, PointsThatAreNoWholeNumberAreRefusedNotPackedAsTheirBeginning) {
    const FactorRec identity[3] = {Scale(1), Scale(1), Scale(1)};
    // Texts with trailing letters, doubled signs, hexadecimal form or nan are refused whole.
    // Blanks around a number and a leading plus are accepted, as the blanks row shows.
    for (const char* x : {"12abc;3;", "+-5;3;", "0x10;3;", "nan;3;"}) {
        CFGRS curves;
        curves.Append(Curve(1, 2, x, "1;2;"));
        BYTE buffer[16] = {};
        int pos = 0;
        EXPECT_FALSE(curves.PackCurve(1, identity, buffer, sizeof buffer, &pos)) << x;
        EXPECT_EQ(pos, 0) << x;
    }
    CFGRS blanks;
    blanks.Append(Curve(1, 2, " 12 ;+3;", "1;2;"));
    EXPECT_EQ(Pack(blanks, 1, identity), (std::vector<BYTE>{2, 0, 12, 0, 3, 0, 1, 0, 2, 0}));
}

TEST(CurveBytes, UnpackedMapAlwaysHasTwoYPoints) {
    CFGRS curves;
    CurveRec map = Map(1, 2, "", "", "");
    map.Val_PrecY = 1;
    curves.Append(map);
    const FactorRec factors[3] = {Scale(1), Scale(10), Scale(1)};
    // Reading starts at pos 1, past 0xAA, and takes entry count 2, a Y count word of 3, X 10 and
    // 20, Y 5 and 15, then four Z values. Only two Y points and 2·2 Z values are taken, so reading
    // stops at 21, before 0xBB. With Y scaled by 10 and one decimal, 5 and 15 read as 0.5 and 1.5.
    const BYTE data[] = {0xAA, 2, 0, 3, 0, 10, 0, 20, 0, 5, 0, 15, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0xBB};
    int pos = 1;
    ASSERT_TRUE(curves.UnpackCurve(1, factors, FALSE, data, sizeof data, &pos));
    EXPECT_EQ(pos, 21);
    CurveRec read;
    ASSERT_TRUE(curves.GetEntry(1, &read));
    EXPECT_EQ(read.Val_Data_Dim1, "10;20;");
    EXPECT_EQ(read.Val_Data_Dim2, "0.5;1.5;");
    EXPECT_EQ(read.Val_Data_Dim3, "1;2;3;4;");
}

TEST(CurveBytes, ShortFormSharesTheLastXValueAndShortDataIsRefused) {
    CFGRS curves;
    curves.Append(Curve(1, 2, "old;", "old;"));
    const FactorRec identity[3] = {Scale(1), Scale(1), Scale(1)};
    const BYTE data[] = {2, 0, 10, 0, 20, 0, 30, 0};
    int pos = 0;
    // The full curve form is the count, n X words and n Y words, so it needs 2 + 4·2 = 10 bytes;
    // eight bytes are refused and the old lists stay.
    EXPECT_FALSE(curves.UnpackCurve(1, identity, FALSE, data, sizeof data, &pos))
        << "the full form needs 10 bytes";
    CurveRec read;
    ASSERT_TRUE(curves.GetEntry(1, &read));
    EXPECT_EQ(read.Val_Data_Dim1, "old;");
    // In the short form the last X value doubles as the first Y value, so 10 and 20 are X and 20
    // and 30 are Y, eight bytes in all.
    ASSERT_TRUE(curves.UnpackCurve(1, identity, TRUE, data, sizeof data, &pos));
    EXPECT_EQ(pos, 8);
    ASSERT_TRUE(curves.GetEntry(1, &read));
    EXPECT_EQ(read.Val_Data_Dim1, "10;20;");
    EXPECT_EQ(read.Val_Data_Dim2, "20;30;");
}

TEST(CurveBytes, EveryPointReadPacksBackToItsRawValue) {
    CFGRS curves;
    CurveRec curve = Curve(1, 3, "", "");
    curve.Val_PrecX = 1;
    curve.Val_PrecY = 0;
    curves.Append(curve);
    const FactorRec factors[3] = {Scale(100), Scale(10), Scale(1)};
    // X is scaled by 100 with one decimal, so 65535 reads as 655.35, 12345 as 123.45 and 1000 as
    // 10.0. Y is scaled by 10 with no decimals: 65535 would show 6554, which packs to 65540, so
    // 6553.5 is kept. Likewise 1235 reads as 123.5, and 0 reads as 0.
    const std::vector<BYTE> data = {3, 0, 0xFF, 0xFF, 0x39, 0x30, 0xE8, 0x03, 0xFF, 0xFF, 0xD3, 0x04, 0x00, 0x00};
    int pos = 0;
    ASSERT_TRUE(curves.UnpackCurve(1, factors, FALSE, data.data(), static_cast<int>(data.size()), &pos));
    CurveRec read;
    ASSERT_TRUE(curves.GetEntry(1, &read));
    EXPECT_EQ(read.Val_Data_Dim1, "655.35;123.45;10.0;") << "the axis' decimals where they pack back";
    EXPECT_EQ(read.Val_Data_Dim2, "6553.5;123.5;0;");
    // Packing the lists just read must give back the same bytes.
    EXPECT_EQ(Pack(curves, 1, factors), data);
}

TEST(CurveBytes, NegativeAnglesSurviveTheOffsetFactor) {
    OpenDemoDatabase(kFamilyMor);
    CurveRec bending;
    ASSERT_TRUE(g_ParamDatabase.GetCurve(60, &bending));
    FactorRec factors[3];
    // Key 60 is packed with the factors of its own formats, then unpacked into a copy with empty
    // lists; both texts must come back unchanged.
    factors[0].P_Description = bending.Val_Format_Dim1;
    factors[1].P_Description = bending.Val_Format_Dim2;
    ASSERT_TRUE(g_ParamDatabase.GetFactors(&factors[0]));
    ASSERT_TRUE(g_ParamDatabase.GetFactors(&factors[1]));
    CFGRS curves;
    curves.Append(bending);
    BYTE buffer[32] = {};
    int end = 0;
    ASSERT_TRUE(curves.PackCurve(bending.Val_Ref, factors, buffer, sizeof buffer, &end));
    CFGRS read;
    // The copy keeps the precisions and formats, so only the lists come from the bytes.
    CurveRec empty = bending;
    empty.Val_Data_Dim1.clear();
    empty.Val_Data_Dim2.clear();
    read.Append(empty);
    int pos = 0;
    ASSERT_TRUE(read.UnpackCurve(bending.Val_Ref, factors, FALSE, buffer, end, &pos));
    CurveRec back;
    ASSERT_TRUE(read.GetEntry(bending.Val_Ref, &back));
    EXPECT_EQ(back.Val_Data_Dim1, bending.Val_Data_Dim1);
    EXPECT_EQ(back.Val_Data_Dim2, bending.Val_Data_Dim2);
}

} // namespace
