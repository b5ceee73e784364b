/*
 * Backs the shell tests with a working folder of their own, whole-file byte access and a watchdog
 * for calls that block on a FIFO. ScratchFolder switches the process's working directory, so while
 * one lives, relative paths used by the code under test land in it.
 */
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

// m_previous is taken in the initializer list, before the switch, and mkdtemp rewrites the XXXXXX
// of pattern in place.
ScratchFolder::ScratchFolder() : m_previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmcom-app-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    m_path = pattern;
    std::filesystem::current_path(m_path);
}

ScratchFolder::~ScratchFolder() {
    std::filesystem::current_path(m_previous);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::error_code ReturnsPromptly(const std::function<std::error_code()>& call, const std::string& fifo,
                                int otherEnd) {
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(kHangLimit) == std::future_status::ready) {
        return running.get();
    }
    ADD_FAILURE() << "still waiting on " << fifo;
    // Opened non-blocking so this thread cannot hang as well; the blocked open or read on the
    // other side then goes on.
    const int fd = ::open(fifo.c_str(), otherEnd | O_NONBLOCK | O_CLOEXEC);
    if (otherEnd == O_WRONLY) {
        ::close(fd); // the reader sees the end at once
    }
    const std::error_code error = running.get();
    if (otherEnd == O_RDONLY) {
        ::close(fd);
    }
    return error;
}
