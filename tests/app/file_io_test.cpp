// Saving over and reading from what is no regular file: a pipe never stops the program.
#include "FileIo.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A call that waits on a pipe never returns by itself; this is far beyond any that does not.
constexpr auto kHangLimit = std::chrono::seconds(10);

std::vector<BYTE> Pattern(std::size_t size) {
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
    }
    return bytes;
}

// More than a pipe holds, so the writer cannot end before the reader has taken most of it.
const std::vector<BYTE> kLarge = Pattern(1 << 20);

// The result of call, run on a thread of its own. A call still waiting after the limit fails the
// test and is let go by opening the FIFO's other end (otherEnd: O_RDONLY or O_WRONLY).
std::error_code ReturnsPromptly(const std::function<std::error_code()>& call, const std::string& fifo,
                                int otherEnd) {
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(kHangLimit) == std::future_status::ready) {
        return running.get();
    }
    ADD_FAILURE() << "still waiting on " << fifo;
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

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0); }

    bool StillAFifo() const {
        struct stat status {};
        return ::stat(m_fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    }

    ScratchFolder m_folder;
    const std::string m_fifo = m_folder.File("pipe");
};

TEST_F(FileIoTest, TargetThatCannotTakeTheBytesIsToldAtOnce) {
    ASSERT_TRUE(std::filesystem::exists("/dev/full"));
    const struct {
        std::string path;
        std::errc error;
    } cases[] = {
        {m_fifo, std::errc::no_such_device_or_address}, // nobody reads the pipe
        {"/dev/full", std::errc::no_space_on_device},
        {m_folder.File("missing/out.par"), std::errc::no_such_file_or_directory},
    };
    const std::vector<BYTE> bytes = Pattern(100);
    for (const auto& target : cases) {
        const std::error_code error =
            ReturnsPromptly([&] { return ReplaceFile(target.path, bytes); }, m_fifo, O_RDONLY);
        EXPECT_EQ(error, std::make_error_code(target.error)) << target.path;
    }
    EXPECT_TRUE(StillAFifo());
}

TEST_F(FileIoTest, PipeWithAReaderGetsEveryByte) {
    const int reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto writing = std::async(std::launch::async, [&] { return ReplaceFile(m_fifo, kLarge); });
    std::vector<BYTE> received;
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    bool closed = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Looked at before the read: an empty read after the writer has closed is the end.
        closed = writing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        BYTE chunk[65536];
        const ssize_t got = ::read(reader, chunk, sizeof chunk);
        if (got > 0) {
            received.insert(received.end(), chunk, chunk + got);
        } else if (got == 0 && closed) {
            break;
        } else {
            pollfd wait{reader, POLLIN, 0};
            ::poll(&wait, 1, 100);
        }
    }
    ::close(reader);
    EXPECT_TRUE(closed) << "the save did not end";
    EXPECT_FALSE(writing.get());
    EXPECT_TRUE(received == kLarge) << received.size() << " of " << kLarge.size() << " bytes arrived";
}

// The reader leaves half way: the save fails with its reason, and the program lives on.
TEST_F(FileIoTest, ReaderThatLeavesEarlyFailsTheSave) {
    sigset_t maskBefore;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    const int reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::thread leaving([reader] {
        pollfd wait{reader, POLLIN, 0};
        BYTE chunk[16];
        while (::poll(&wait, 1, -1) < 0 || ::read(reader, chunk, sizeof chunk) <= 0) {
        }
        ::close(reader);
    });
    const std::error_code error = ReplaceFile(m_fifo, kLarge);
    leaving.join();
    EXPECT_EQ(error, std::make_error_code(std::errc::broken_pipe));

    sigset_t pending;
    sigset_t maskAfter;
    sigpending(&pending);
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "the signal is taken";
    EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE)) << "the mask is restored";
}

TEST_F(FileIoTest, ReadingAPipeRefusesItWithoutWaitingForAWriter) {
    std::vector<BYTE> bytes{1, 2, 3};
    const std::error_code error =
        ReturnsPromptly([&] { return ReadWholeFile(m_fifo, bytes); }, m_fifo, O_WRONLY);
    EXPECT_EQ(error, std::make_error_code(std::errc::invalid_argument));
    EXPECT_TRUE(bytes.empty());
}

} // namespace
