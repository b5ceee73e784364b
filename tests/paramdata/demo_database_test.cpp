// The demo parameter database holds what every page, dialog and list loads, and keeps the rules
// of the tables: values within limits, formats and units that exist, curves with their points,
// transfer blocks 1..N ahead of their members, blocks that fit one answer telegram, a stored name
// text for every parameter.
#include "CurveForms.h"
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamConversion.h"
#include "ParamDatabase.h"
#include "ParamFile.h"
#include "StringTable.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keys 1..216 are the top-level MOR blocks that a transfer reads in order.
constexpr int kLastMorBlock = 216;
constexpr int kMaxBlockBytes = 40; // values of a block answer that fits one answer frame
// KELM parameters are keys 1..94. The image those keys fill may take at most 130 bytes.
constexpr int kKelmKeys = 94;
constexpr int kKelmImageBytes = 130;

// Counts the rows a query of the demo database returns in its first column.
class DemoTables : public ::testing::Test {
  protected:
    // Opens a connection under its own name for each query and lets both handles end within the
    // inner scope, so none still holds it when removeDatabase runs. It returns -1 when the query
    // gives no row, which never equals an expected 0.
    static int Count(const char* sql) {
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "validator");
            db.setDatabaseName(kParamDataSource);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql)) << sql;
            if (query.next()) {
                count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase("validator");
        return count;
    }
};

// Each query counts the rows that break a rule, so 0 means every row keeps it. A value must lie
// between its limits, with the minimum strictly below the maximum. Curve rows need rising limits
// on X and Y, and on Z only when they have three dimensions.
TEST_F(DemoTables, ValuesLieWithinLimitsThatAreInOrder) {
    for (const char* table : {"Val_Num", "Val_Num_KELM"}) {
        const std::string sql =
            std::string("SELECT count(*) FROM ") + table +
            " WHERE NOT (Val_Min <= Val_Data AND Val_Data <= Val_Max AND Val_Min < Val_Max)";
        EXPECT_EQ(Count(sql.c_str()), 0) << table;
    }
    EXPECT_EQ(
        Count("SELECT count(*) FROM Val_Kl WHERE NOT (Val_Min_X < Val_Max_X AND Val_Min_Y < Val_Max_Y AND "
              "(Val_Dimensions = 2 OR Val_Min_Z < Val_Max_Z))"),
        0);
}

// Every format must name a factor row of the same family, and every unit must name a unit row of
// the same family. MOR unit codes lie in 1..14.
TEST_F(DemoTables, EveryFormatNamesAFactorRowAndEveryUnitCodeAUnitRow) {
    const char* checks[] = {
        "SELECT count(*) FROM Val_Num WHERE Val_Format NOT IN (SELECT P_Description FROM Param_Factors)",
        "SELECT count(*) FROM Val_Num_KELM WHERE Val_Format NOT IN (SELECT P_Description FROM "
        "Param_Factors_KELM)",
        "SELECT count(*) FROM Val_Kl WHERE Val_Format_Dim1 NOT IN (SELECT P_Description FROM Param_Factors) "
        "OR "
        "Val_Format_Dim2 NOT IN (SELECT P_Description FROM Param_Factors) OR "
        "(Val_Dimensions = 3 AND Val_Format_Dim3 NOT IN (SELECT P_Description FROM Param_Factors))",
        "SELECT count(*) FROM Param_Factors WHERE P_Unit NOT IN (SELECT P_unit FROM Param_Unit_049)",
        "SELECT count(*) FROM Param_Factors_KELM WHERE P_Unit NOT IN (SELECT P_unit FROM Param_Unit_KELM)",
        "SELECT count(*) FROM Param_Unit_049 WHERE P_unit < 1 OR P_unit > 14",
    };
    for (const char* sql : checks) {
        EXPECT_EQ(Count(sql), 0) << sql;
    }
}

// count(*) minus count(DISTINCT ...) is the number of repeated rows, so 0 means no key or
// reference repeats. Aliases must be 1..31 characters long, and stored strings no longer than
// their maximum.
TEST_F(DemoTables, KeysAndValueReferencesAreUniqueAndAliasesFit) {
    const char* checks[] = {
        "SELECT count(*) - count(DISTINCT P_Key) FROM Param_Description",
        "SELECT count(*) - count(DISTINCT P_Key) FROM Param_Description_KELM",
        "SELECT count(*) - count(DISTINCT Val_Ref) FROM Val_Num",
        "SELECT count(*) - count(DISTINCT Val_Ref) FROM Val_Num_KELM",
        "SELECT count(*) - count(DISTINCT Val_Ref) FROM Val_Kl",
        "SELECT count(*) - count(DISTINCT Val_Ref) FROM Val_String",
        "SELECT count(*) FROM Param_Description WHERE length(P_Alias) NOT BETWEEN 1 AND 31",
        "SELECT count(*) FROM Val_String WHERE length(Val_Data) > Val_Len_Max",
    };
    for (const char* sql : checks) {
        EXPECT_EQ(Count(sql), 0) << sql;
    }
}

// Each KELM table is declared as its MOR table: the same columns, types and NOT NULL.
TEST_F(DemoTables, KelmTablesAreDeclaredLikeTheirMorTables) {
    const std::pair<std::string, std::string> pairs[] = {{"Param_Description", "Param_Description_KELM"},
                                                         {"Param_Factors", "Param_Factors_KELM"},
                                                         {"Param_Unit_049", "Param_Unit_KELM"},
                                                         {"Val_Num", "Val_Num_KELM"}};
    for (const auto& [mor, kelm] : pairs) {
        const std::string nullable = "SELECT count(*) FROM pragma_table_info('" + kelm + "') WHERE \"notnull\" = 0";
        // Adds both column counts and subtracts twice the number of columns matching on position,
        // name, type and NOT NULL. The result is 0 only when each column of either table has its
        // twin.
        const std::string differing = "SELECT (SELECT count(*) FROM pragma_table_info('" + mor +
                                      "')) + (SELECT count(*) FROM pragma_table_info('" + kelm +
                                      "')) - 2 * (SELECT count(*) FROM pragma_table_info('" + mor +
                                      "') JOIN pragma_table_info('" + kelm + "') USING (cid, name, type, \"notnull\"))";
        EXPECT_EQ(Count(nullable.c_str()), 0) << kelm;
        EXPECT_EQ(Count(differing.c_str()), 0) << kelm;
    }
}

// The name of every parameter line of a parameter file is a language text with a built-in text.
TEST_F(DemoTables, EveryParameterIsNamedByAStoredLanguageText) {
    // Both families are checked in turn on one connection name, which is released at the end of
    // each pass.
    for (const bool mor : {true, false}) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "names");
        db.setDatabaseName(kParamDataSource);
        ASSERT_TRUE(db.open());
        {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(mor ? "SELECT P_Key, P_Text, P_DataType FROM Param_Description ORDER BY P_Key"
                                       : "SELECT P_Key, P_Text, P_DataType FROM Param_Description_KELM "
                                         "ORDER BY P_Key"));
            int lines = 0;
            // position counts every row in key order, including the block rows skipped below,
            // since ++position also runs after continue.
            for (std::size_t position = 0; query.next(); ++position) {
                const int key = query.value(0).toInt();
                // Types from kTypeBlock on are not parameter lines, so they need no name.
                if (query.value(2).toInt() >= kTypeBlock) {
                    continue;
                }
                // The id must lie within the language slots and have a built-in text.
                const UINT id = ParameterNameTextId(key, query.value(1).toInt(), position, mor);
                EXPECT_TRUE(id >= kFirstLanguageId && id < kFirstLanguageId + kLanguageSlots) << key;
                EXPECT_NE(BuiltInText(id), nullptr) << key << " is named by text " << id;
                ++lines;
            }
            EXPECT_GT(lines, 0);
        }
        // The query has already ended with its scope; the handle is closed and replaced by an
        // empty one, so removeDatabase finds the connection unused.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("names");
    }
}

class DemoMor : public ::testing::Test {
  protected:
    // Each test opens the MOR demo database first.
    void SetUp() override { OpenDemoDatabase(kFamilyMor); }

    // Gives the byte width of a numeric type on the line; any type not listed counts as 4.
    static int NumberBytes(BYTE type) {
        switch (type) {
        case kTypeUnsigned8:
        case kTypeSigned8:
        case kTypeUnsigned8Alt:
            return 1;
        case kTypeSigned16:
        case kTypeUnsigned16:
        case kTypeUnsigned16Alt:
            return 2;
        default:
            return 4;
        }
    }

    // Bytes of one parameter inside a MOR block.
    static int PackedBytes(const DescriptionRec& d) {
        // Strings take their declared P_Size. A map takes two count words plus n X, m Y and n·m Z
        // words; for example, n = 3 and m = 2 gives 4 + 6 + 4 + 12 = 26. A curve takes its count
        // plus n X and n Y words. Anything else adds 0.
        if (IsNumericType(d.P_DataType)) {
            return NumberBytes(d.P_DataType);
        }
        std::string text;
        if (IsStringType(d.P_DataType) && g_ParamDatabase.GetStringValue(d.P_Key, &text)) {
            return d.P_Size;
        }
        CurveRec curve;
        if (IsCurveType(d.P_DataType) && g_ParamDatabase.GetCurve(d.P_Key, &curve)) {
            const int n = curve.Val_Entries;
            const int m = CountPoints(curve.Val_Data_Dim2);
            return curve.Val_Dimensions == 3 ? 4 + 2 * n + 2 * m + 2 * n * m : 2 + 4 * n;
        }
        return 0;
    }
};

TEST_F(DemoMor, TopLevelBlocksAreOneToNAheadOfEveryMember) {
    // BeginBlockTransfer starts at block 1, and each CountUnpackedBlock moves on by one. After
    // block 216, NextBlockToRead gives 0, and every key on the way has a description with no
    // parent.
    ASSERT_TRUE(g_ParamDatabase.BeginBlockTransfer());
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 1);
    for (int key = 1; key <= kLastMorBlock; ++key) {
        DescriptionRec d;
        ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, key)) << key;
        EXPECT_EQ(d.P_Subkey, 0) << key;
        g_ParamDatabase.CountUnpackedBlock();
    }
    EXPECT_EQ(g_ParamDatabase.NextBlockToRead(), 0) << "the read ends after block " << kLastMorBlock;
}

TEST_F(DemoMor, EveryDescriptionReachesItsRowAndEveryBlockFitsOneTelegram) {
    std::map<int, int> blockBytes;
    DescriptionRec d;
    // Keys up to 4999 are scanned, and keys with no description are skipped.
    for (int key = 1; key < 5000; ++key) {
        if (!g_ParamDatabase.GetDescription(&d, key)) {
            continue;
        }
        SCOPED_TRACE(key);
        NumValueRec number;
        std::string text;
        CurveRec curve;
        DescriptionRec parent;
        switch (d.P_DataType) {
        case kTypeBlock:
            EXPECT_EQ(d.P_Subkey, 0);
            // try_emplace records the block with 0 bytes without overwriting a sum that its
            // members have already added.
            blockBytes.try_emplace(key, 0);
            break;
        case kTypeBit:
            // A bit lives in the parent named by P_Subkey. The parent must be numeric, and the bit
            // index must be below its width, for example below 16 for two bytes.
            ASSERT_TRUE(g_ParamDatabase.GetDescription(&parent, d.P_Subkey));
            EXPECT_TRUE(IsNumericType(parent.P_DataType));
            EXPECT_LT(d.P_Bit, 8 * NumberBytes(parent.P_DataType));
            break;
        default:
            EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &number, &text) ||
                        g_ParamDatabase.GetStringValue(key, &text) || g_ParamDatabase.GetCurve(key, &curve));
            if (IsCurveType(d.P_DataType)) {
                EXPECT_EQ(curve.Val_Dimensions, d.P_DataType == kTypeMap ? 3 : 2);
            }
            // A parameter with no parent counts as its own block.
            const int block = d.P_Subkey != 0 ? d.P_Subkey : key;
            blockBytes[block] += PackedBytes(d);
        }
    }
    // Each block's members must fit in 40 bytes, and a key up to 216 that is a block must have at
    // least one member with bytes.
    for (const auto& [block, bytes] : blockBytes) {
        EXPECT_LE(bytes, kMaxBlockBytes) << "block " << block;
        if (block <= kLastMorBlock) {
            DescriptionRec b;
            ASSERT_TRUE(g_ParamDatabase.GetDescription(&b, block));
            EXPECT_TRUE(b.P_DataType != kTypeBlock || bytes > 0) << "block " << block << " has members";
        }
    }
}

TEST_F(DemoMor, NumbersFitTheirDataTypeOnTheLine) {
    DescriptionRec d;
    for (int key = 1; key < 5000; ++key) {
        NumValueRec number;
        if (!g_ParamDatabase.GetDescription(&d, key) || !g_ParamDatabase.GetNumValue(key, &number, nullptr)) {
            continue;
        }
        FactorRec factors;
        factors.P_Description = number.Val_Format;
        ASSERT_TRUE(g_ParamDatabase.GetFactors(&factors)) << key;
        // The range comes from width and sign: two signed bytes give -32768..32767, and four
        // unsigned bytes give 0..4294967295. The minimum, maximum and value must each convert to a
        // raw value inside it.
        const bool isSigned =
            d.P_DataType == kTypeSigned8 || d.P_DataType == kTypeSigned16 || d.P_DataType == kTypeSigned32;
        const double bits = 8.0 * NumberBytes(d.P_DataType);
        const double low = isSigned ? -std::pow(2.0, bits - 1) : 0;
        const double high = isSigned ? std::pow(2.0, bits - 1) - 1 : std::pow(2.0, bits) - 1;
        for (double value : {number.Val_Min, number.Val_Max, number.Val_Data}) {
            const auto raw = FactorPhysicalToRaw(factors, value);
            ASSERT_TRUE(raw.has_value()) << key << ": " << value;
            EXPECT_TRUE(*raw >= low && *raw <= high) << key << ": " << value;
        }
    }
}

// Holds an inclusive key range with the kind that all its keys must have.
struct PageKey {
    int first, last;
    const char* kind; // "number", "string", "bit", "curve n", "map n m"
};

// The keys the pages, the sheet, the diagnosis dialogs and the parameter files name.
const PageKey kPageKeys[] = {
    {2, 3, "number"},       {5, 20, "number"},      {23, 34, "number"},     {36, 37, "number"},
    {40, 42, "number"},     {45, 58, "number"},     {79, 82, "number"},     {84, 86, "number"},
    {88, 94, "number"},     {96, 97, "number"},     {140, 141, "number"},   {143, 157, "number"},
    {163, 163, "number"},   {1000, 1000, "number"}, {1020, 1020, "number"}, {1121, 1122, "number"},
    {1126, 1127, "number"}, {1151, 1152, "number"}, {4001, 4002, "number"}, {4005, 4008, "number"},
    {4010, 4015, "number"}, {4017, 4017, "number"}, {4060, 4060, "number"}, {4100, 4116, "number"},
    {4200, 4239, "number"}, {4300, 4301, "number"}, {83, 83, "string"},     {1150, 1150, "string"},
    {1001, 1016, "bit"},    {1021, 1022, "bit"},    {1024, 1025, "bit"},    {1100, 1104, "bit"},
    {1108, 1112, "bit"},    {4050, 4056, "bit"},    {4070, 4076, "bit"},    {59, 59, "curve 2"},
    {103, 107, "curve 2"},  {67, 67, "curve 7"},    {98, 102, "curve 7"},   {77, 77, "curve 8"},
    {128, 132, "curve 8"},  {60, 61, "curve 3"},    {62, 62, "curve 2"},    {65, 65, "curve 6"},
    {66, 66, "curve 2"},    {68, 72, "curve 2"},    {73, 73, "curve 6"},    {74, 76, "curve 2"},
    {142, 142, "curve 2"},  {161, 161, "curve 2"},  {198, 198, "curve 2"},  {216, 216, "curve 2"},
    {63, 63, "map 3 2"},    {64, 64, "map 2 2"},
};

TEST_F(DemoMor, EveryKeyAPageNamesExistsWithItsKind) {
    for (const PageKey& range : kPageKeys) {
        for (int key = range.first; key <= range.last; ++key) {
            SCOPED_TRACE(key);
            const std::string kind = range.kind;
            NumValueRec number;
            std::string text;
            CurveRec curve;
            DescriptionRec d;
            ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, key));
            if (kind == "number") {
                EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &number, &text));
            } else if (kind == "string") {
                EXPECT_TRUE(g_ParamDatabase.GetStringValue(key, &text));
            } else if (kind == "bit") {
                EXPECT_EQ(d.P_DataType, kTypeBit);
            } else {
                ASSERT_TRUE(g_ParamDatabase.GetCurve(key, &curve));
                const bool isMap = kind.starts_with("map");
                EXPECT_EQ(d.P_DataType, isMap ? kTypeMap : kTypeCurve);
                // In "curve n", n is read from position 6. In "map n m", n is read from position
                // 4, where stoi stops at the blank, and m from position 6, so "map 3 2" gives 3
                // entries and 2 Y points.
                EXPECT_EQ(curve.Val_Entries, std::stoi(kind.substr(isMap ? 4 : 6)));
                if (isMap) {
                    EXPECT_EQ(CountPoints(curve.Val_Data_Dim2), std::stoi(kind.substr(6)));
                }
            }
        }
    }
}

TEST_F(DemoMor, ErrorTypesHoldSevenValuesAndTwentyTwoBoxKeys) {
    for (int t = 0; t < 30; ++t) {
        // There are 30 error types at keys 2110, 2160 and so on up to 2110 + 50·29 = 3560. Each
        // has seven numbers with the first type's formats, followed by 22 bit keys from base + 7
        // to base + 28.
        const int base = 2110 + 50 * t;
        SCOPED_TRACE(base);
        NumValueRec number;
        NumValueRec first;
        DescriptionRec d;
        for (int k = 0; k < 7; ++k) {
            ASSERT_TRUE(g_ParamDatabase.GetNumValue(base + k, &number, nullptr));
            ASSERT_TRUE(g_ParamDatabase.GetNumValue(2110 + k, &first, nullptr));
            EXPECT_EQ(number.Val_Format, first.Val_Format) << "every type shows the first type's units";
        }
        for (int n = 0; n < 22; ++n) {
            ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, base + 7 + n));
            EXPECT_EQ(d.P_DataType, kTypeBit);
        }
    }
}

TEST_F(DemoMor, CurvesHaveTheirPointsInRangeAndRisingX) {
    for (int key = 1; key <= kLastMorBlock; ++key) {
        CurveRec c;
        if (!g_ParamDatabase.GetCurve(key, &c)) {
            continue;
        }
        SCOPED_TRACE(key);
        const int n = c.Val_Entries;
        // A curve has as many Y points as entries, while a map takes its Y count from its list;
        // only a map has Z, with n·m values.
        const int m = c.Val_Dimensions == 3 ? CountPoints(c.Val_Data_Dim2) : n;
        EXPECT_EQ(CountPoints(c.Val_Data_Dim1), n);
        EXPECT_EQ(CountPoints(c.Val_Data_Dim2), m);
        EXPECT_EQ(CountPoints(c.Val_Data_Dim3), c.Val_Dimensions == 3 ? n * m : 0);
        const struct {
            const std::string& list;
            double min, max;
            int decimals;
        } axes[] = {{c.Val_Data_Dim1, c.Val_Min_X, c.Val_Max_X, c.Val_PrecX},
                    {c.Val_Data_Dim2, c.Val_Min_Y, c.Val_Max_Y, c.Val_PrecY},
                    {c.Val_Data_Dim3, c.Val_Min_Z, c.Val_Max_Z, c.Val_PrecZ}};
        for (const auto& axis : axes) {
            // Each list may be at most 255 characters long.
            EXPECT_LE(axis.list.size(), 255u);
            std::size_t start = 0;
            double previous = 0;
            // Walks the fields that end in ';', so text after the last ';' is not checked.
            for (std::size_t end; (end = axis.list.find(';', start)) != std::string::npos; start = end + 1) {
                const std::string field = axis.list.substr(start, end - start);
                const double value = ParseNumber(field);
                EXPECT_TRUE(value >= axis.min && value <= axis.max) << field;
                // Writing the parsed value with the axis' decimals must give back the stored text,
                // so "10" on an axis with one decimal would fail.
                EXPECT_EQ(FormatFixed(value, axis.decimals), field) << "written with the axis' decimals";
                // Only X must rise strictly, and the first field is compared with nothing.
                if (&axis == &axes[0] && start > 0) {
                    EXPECT_GT(value, previous) << "X points rise";
                }
                previous = value;
            }
        }
    }
}

TEST_F(DemoMor, AnglePageOrderRulesHold) {
    auto value = [](int key) {
        NumValueRec number;
        EXPECT_TRUE(g_ParamDatabase.GetNumValue(key, &number, nullptr)) << key;
        return number.Val_Data;
    };
    // On the angle page, key 24 must exceed 25, and 26 > 27 > 28 must hold. Each chain below must
    // not fall, and key 4100 must lie in 1..5.
    EXPECT_GT(value(24), value(25));
    EXPECT_GT(value(26), value(27));
    EXPECT_GT(value(27), value(28));
    for (const std::vector<int>& rising : {std::vector<int>{4001, 4002, 4060},
                                           {4005, 4006, 4007, 4008},
                                           {4010, 4011, 4017},
                                           {4012, 4013, 4014, 4015}}) {
        for (std::size_t i = 1; i < rising.size(); ++i) {
            EXPECT_LE(value(rising[i - 1]), value(rising[i])) << rising[i];
        }
    }
    EXPECT_TRUE(value(4100) >= 1 && value(4100) <= 5);
}

TEST(DemoKelm, KeysOneToNinetyFourFillTheImage) {
    OpenDemoDatabase(kFamilyKelm);
    int imageBytes = 0;
    for (int key = 1; key <= kKelmKeys; ++key) {
        SCOPED_TRACE(key);
        DescriptionRec d;
        NumValueRec number;
        std::string value, unit, range;
        ASSERT_TRUE(g_ParamDatabase.GetDescription(&d, key));
        EXPECT_TRUE(d.P_DataType >= kTypeUnsigned8 && d.P_DataType <= kTypeUnsigned16)
            << "types the image packs";
        EXPECT_EQ(d.P_DataRef, key) << "KELM values are referenced by their key";
        EXPECT_TRUE(g_ParamDatabase.GetDisplayInfo(key, true, &value, &unit, &range));
        // Types up to kTypeSigned8 fill one image byte and the rest fill two. Keys 1..8 must sum
        // to 16 bytes, and all 94 keys must stay within 130.
        imageBytes += d.P_DataType <= kTypeSigned8 ? 1 : 2;
        if (key == 8) {
            EXPECT_EQ(imageBytes, 16) << "keys 3 to 8 are image bytes 4 to 15";
        }
    }
    EXPECT_LE(imageBytes, kKelmImageBytes);
}

} // namespace
