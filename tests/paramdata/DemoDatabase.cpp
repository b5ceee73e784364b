/*
 * Prepares every test of the program to reach the demo data. A global environment sets ODBCINI and
 * keeps a QCoreApplication alive from before the first test until after the last. OpenDemoDatabase
 * resets the globals, picks the family and opens g_ParamDatabase on its default data source.
 */
#include "DemoDatabase.h"

#include "Globals.h"
#include "ParamDatabase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// ODBCINI names this build's data sources; Qt loads its SQL driver only with an application object.
class DemoDataSourceEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Overwrite flag 1: this build's file replaces any ODBCINI already in the environment.
        setenv("ODBCINI", KELMCOM_ODBCINI, 1);
        // argc and argv are static because QCoreApplication keeps references to them for as long
        // as it lives.
        static int argc = 1;
        static char name[] = "test_paramdata";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QCoreApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DemoDataSourceEnvironment);

} // namespace

std::string SqliteConnectString(const std::string& file) {
    return std::string("DRIVER={") + KELMCOM_SQLITE_ODBC_DRIVER + "};Database=" + file + ";NoCreat=1";
}

void OpenDemoDatabase(unsigned char family) {
    ResetGlobals();
    g_DeviceFamily = family;
    ASSERT_TRUE(g_ParamDatabase.Open());
}
