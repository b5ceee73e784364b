#pragma once
// A copy of the demo database with rows of a test's own, and the UI services the tests see.
#include "ScriptedUiServices.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// The scripted UI services every test of this program sees; cleared by DemoCopy.
ScriptedUiServices& TestUi();

// A copy of the demo database in the temporary folder, changed by SQL statements and opened as
// g_ParamDatabase for a family; removed again at the end.
class DemoCopy {
  public:
    DemoCopy(unsigned char family, std::initializer_list<const char*> statements);
    ~DemoCopy();
    DemoCopy(const DemoCopy&) = delete;
    DemoCopy& operator=(const DemoCopy&) = delete;

    // Opens g_ParamDatabase on the copy again: every value back to the copy's.
    bool Reopen() const;

  private:
    std::filesystem::path file_;
};

// Every value of g_ParamDatabase as "key=value": numbers with their decimals, texts, point lists.
std::vector<std::string> AllValues();
// Changes every number, fixed text, curve and map of g_ParamDatabase.
void DisturbAllValues();
// A MOR block answer as the link delivers it: length byte, 0xE0, key, values, checksum.
std::vector<unsigned char> BlockAnswer(int key, const std::vector<unsigned char>& values);
