#pragma once
// A copy of the demo database with rows of a test's own, and a UI double that records messages.
#include "UiServices.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

class RecordingUi : public IUiServices {
  public:
    std::vector<std::string> messages;

    MsgAnswer MessageBox(const std::string& text, MsgButtons, MsgIcon) override {
        messages.push_back(text);
        return MsgAnswer::Ok;
    }
    std::optional<std::string> OpenFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
    bool PrinterSetup() override { return false; }
    void Beep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool LaunchDocument(const std::string&) override { return false; }
};

// The UI double every test of this program sees; cleared by DemoCopy.
RecordingUi& TestUi();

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
