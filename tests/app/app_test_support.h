#pragma once
// Helpers shared by the tests of the application shell: a scratch working folder, file bytes and
// calls that must not wait on a pipe.
#include "ScriptedUiServices.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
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

// A call that waits on a pipe never returns by itself; this is far beyond any that does not.
inline constexpr auto kHangLimit = std::chrono::seconds(10);

// The result of call, run on a thread of its own. A call still waiting after the limit fails the
// test and is let go by opening the FIFO's other end (otherEnd: O_RDONLY or O_WRONLY).
std::error_code ReturnsPromptly(const std::function<std::error_code()>& call, const std::string& fifo,
                                int otherEnd);
