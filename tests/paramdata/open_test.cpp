// Opening the parameter database: both families from the demo data, and the failures that
// must stop the program (missing data source, table or column).
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ParamDatabaseOpen, MorFamilyLoadsMorTablesAndSharedCurvesAndStrings) {
    OpenDemoDatabase(kFamilyMor);
    DescriptionRec block;
    ASSERT_TRUE(g_ParamDatabase.GetDescription(&block, 1));
    EXPECT_EQ(block.P_DataType, kTypeBlock);
    EXPECT_EQ(block.P_Dirty, 0);
    std::string version;
    EXPECT_TRUE(g_ParamDatabase.GetStringValue(83, &version));
    EXPECT_EQ(version, "MOR2.10");
    CurveRec curve;
    EXPECT_TRUE(g_ParamDatabase.GetCurve(60, &curve));
    EXPECT_FALSE(g_ParamDatabase.GetDescription(&block, 4200 + 40)) << "a key the demo data does not hold";
}

TEST(ParamDatabaseOpen, KelmFamilyReadsTheKelmTables) {
    OpenDemoDatabase(kFamilyKelm);
    DescriptionRec description;
    EXPECT_FALSE(g_ParamDatabase.GetDescription(&description, 1000)) << "MOR keys are not in the KELM table";
    std::string value, unit, range;
    ASSERT_TRUE(g_ParamDatabase.GetDisplayInfo(1, true, &value, &unit, &range));
    EXPECT_EQ(value, "0") << "never assigned: the minimum";
    EXPECT_EQ(unit, "mA") << "the KELM unit table";
    EXPECT_EQ(range, "[0....2000]");
    std::string version;
    EXPECT_TRUE(g_ParamDatabase.GetStringValue(83, &version) == FALSE) << "KELM key 83 is a number";
    CurveRec curve;
    EXPECT_TRUE(g_ParamDatabase.GetCurveEntry(1, &curve)) << "the curve table is shared";
}

// A database that was never opened refuses every lookup and change.
TEST(ParamDatabaseOpen, LookupsFailBeforeOpenAndAfterAFailedOpen) {
    CParamDatabase database;
    NumValueRec value;
    EXPECT_FALSE(database.GetNumValue(3, &value, nullptr));
    EXPECT_FALSE(database.SetNumValue(3, 1, 5, TRUE));
    EXPECT_FALSE(database.IsParameterEditable(3));
    EXPECT_FALSE(database.BeginBlockTransfer());

    // Globals are reset so Open without a name uses the default source and family.
    ResetGlobals();
    ASSERT_TRUE(database.Open());
    EXPECT_TRUE(database.GetNumValue(3, &value, nullptr));
    EXPECT_FALSE(database.Open("NO_SUCH_SOURCE"));
    // A failed Open drops what the earlier successful Open loaded.
    EXPECT_FALSE(database.GetNumValue(3, &value, nullptr));
}

// A copy of the demo database with one change made through ODBC.
class BrokenDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGlobals();
        // The process id keeps the copy apart from copies of other test runs.
        file_ = fs::temp_directory_path() / ("paramdata_broken_" + std::to_string(::getpid()) + ".sqlite");
        fs::copy_file(KELMCOM_DEMO_DATABASE, file_, fs::copy_options::overwrite_existing);
    }
    void TearDown() override { fs::remove(file_); }

    void Change(const char* sql) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "broken");
            db.setDatabaseName(QString::fromStdString(SqliteConnectString(file_.string())));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(sql)) << sql;
        }
        QSqlDatabase::removeDatabase("broken");
    }

    fs::path file_;
};

TEST_F(BrokenDatabase, TheUnchangedCopyOpens) {
    CParamDatabase database;
    EXPECT_TRUE(database.Open(SqliteConnectString(file_.string())));
}

TEST_F(BrokenDatabase, MissingDataSourceOrFileFailsOpen) {
    CParamDatabase database;
    EXPECT_FALSE(database.Open("NO_SUCH_SOURCE"));
    EXPECT_FALSE(database.Open(SqliteConnectString(file_.string() + ".missing")));
    EXPECT_FALSE(fs::exists(file_.string() + ".missing")) << "the driver must not create an empty database";
}

TEST_F(BrokenDatabase, MissingTableFailsOpen) {
    Change("DROP TABLE Val_String");
    CParamDatabase database;
    EXPECT_FALSE(database.Open(SqliteConnectString(file_.string())));
}

TEST_F(BrokenDatabase, MissingKeptOrUnkeptColumnFailsOpen) {
    for (const char* sql :
         {"ALTER TABLE Val_Num DROP COLUMN Last_Token", "ALTER TABLE Val_Kl DROP COLUMN Val_PrecZ"}) {
        // Each statement gets a fresh copy, so each missing column is tested alone.
        TearDown();
        SetUp();
        Change(sql);
        CParamDatabase database;
        EXPECT_FALSE(database.Open(SqliteConnectString(file_.string()))) << sql;
    }
}

// The default family does not need the KELM unit table, so the first Open succeeds.
TEST_F(BrokenDatabase, MissingKelmTableFailsOnlyTheKelmFamily) {
    Change("DROP TABLE Param_Unit_KELM");
    CParamDatabase database;
    EXPECT_TRUE(database.Open(SqliteConnectString(file_.string())));
    // With the family set to KELM the same file must fail, because that table is now required.
    g_DeviceFamily = kFamilyKelm;
    EXPECT_FALSE(database.Open(SqliteConnectString(file_.string())));
}

TEST_F(BrokenDatabase, EmptyTableLoadsAsAnEmptyList) {
    Change("DELETE FROM Val_String");
    CParamDatabase database;
    ASSERT_TRUE(database.Open(SqliteConnectString(file_.string())));
    std::string text;
    // An empty table opens as an empty list, so the lookup of key 83 simply finds nothing.
    EXPECT_FALSE(database.GetStringValue(83, &text));
}

TEST_F(BrokenDatabase, TheChangedColumnOfTheTableIsIgnoredAndTheFirstDuplicateWins) {
    // Every stored P_Dirty is set to 1, but a loaded description must still report 0.
    Change("UPDATE Param_Description SET P_Dirty = 1");
    Change("INSERT INTO Val_String VALUES (1, 8, 'second')");
    // A second row for key 3 with the alias Second is added after the original; the original must
    // be the one kept.
    Change("INSERT INTO Param_Description SELECT P_Key, P_Subkey, 'Second', P_DataType, P_DataRef, P_Text, "
           "P_Activate, P_Bit, P_Dirty, P_Size FROM Param_Description WHERE P_Key = 3");
    CParamDatabase database;
    ASSERT_TRUE(database.Open(SqliteConnectString(file_.string())));
    std::vector<int> changed;
    g_TransferAll = FALSE;
    DescriptionRec description;
    ASSERT_TRUE(database.GetDescription(&description, 3));
    EXPECT_EQ(description.P_Dirty, 0);
    EXPECT_STRNE(description.P_Alias, "Second");
    std::string text;
    // The extra string row must not replace the value of key 83.
    ASSERT_TRUE(database.GetStringValue(83, &text));
    EXPECT_EQ(text, "MOR2.10");
}

} // namespace
