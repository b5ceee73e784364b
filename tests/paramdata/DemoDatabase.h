#pragma once
// The demo parameter database of the build, reached as the data source MOR_2X.
#include <string>

// Connect string that reaches an SQLite file through the SQLite ODBC driver, without a data source.
std::string SqliteConnectString(const std::string& file);

// Opens g_ParamDatabase on the demo data for a family (kFamilyMor or kFamilyKelm); fails the test if it
// cannot.
void OpenDemoDatabase(unsigned char family);
