#pragma once
// Helpers shared by the tests of the application shell: a scratch working folder and a UI double
// that records message texts.
#include "UiServices.h"

#include <filesystem>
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

// A fresh folder that is the working directory while the object lives.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
