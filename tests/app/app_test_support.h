#pragma once
// Helpers shared by the tests of the application shell: a scratch working folder and file bytes.
#include "ScriptedUiServices.h"

#include <filesystem>
#include <string>
#include <vector>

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
