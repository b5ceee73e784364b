/*
 * Runs the kelmsim program as a child process and checks it only from outside: it prints the
 * device path it serves as its first output line, answers the protocol there and through its link,
 * and ends with status 0 when standard input closes or on SIGTERM, or with 2 on bad arguments.
 * Kelmsim wraps fork and execv with two pipes, and each test reads FirstLine, talks through a
 * RawClient, then ends the program and checks Wait.
 */
#include "RawClient.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace simtest {
namespace {

namespace fs = std::filesystem;

// kelmsim as a child process with pipes on its standard input and output.
class Kelmsim {
  public:
    explicit Kelmsim(std::vector<std::string> args) {
        int in[2], out[2];
        // When a pipe cannot be made there is no child: pid_ stays -1, so the destructor kills
        // nothing, and FirstLine's read on -1 fails at once and returns an empty line.
        if (pipe(in) != 0 || pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            // The argv pointers point into the moved-in args, which stay alive until execv
            // replaces the child's image.
            std::vector<char*> argv{const_cast<char*>(KELMSIM_PATH)};
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(KELMSIM_PATH, argv.data());
            // Status 127 shows that execv failed; _exit leaves the parent's copied buffers and
            // exit handlers alone.
            _exit(127);
        }
        // The parent closes the child's ends so that CloseInput gives the child end of file and
        // output_ reaches end of file once the child is gone.
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Kelmsim() {
        CloseInput();
        if (output_ >= 0) {
            close(output_);
        }
        // A child that Wait never reaped is killed and reaped here, so no test leaves a process
        // behind.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    std::string FirstLine() const {
        std::string line;
        char c = 0;
        // Reads one byte at a time so nothing past the newline is taken from the pipe; an empty
        // string means the child printed nothing before closing.
        while (read(output_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    void CloseInput() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
        }
    }
    void Signal(int signal) const { kill(pid_, signal); }
    // Exit status, or -1 when it has not ended within the time-out.
    int Wait(std::chrono::milliseconds timeout = 3000ms) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        // waitpid has no time-out, so it is polled every 10 ms until the deadline; ending by a
        // signal also gives -1.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool exited_ = false;
};

class KelmsimProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelmsim_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directory(dir / "ports");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(KelmsimProgram, ServesThroughItsLinkUntilStandardInputCloses) {
    const fs::path link = dir / "ports" / "COM1";
    Kelmsim program({"--family", "mor", "--fast", "--latency", "0", "--link", link.string(), "--log",
                     (dir / "line.log").string()});
    const std::string slave = program.FirstLine();
    ASSERT_FALSE(slave.empty());
    EXPECT_EQ(fs::read_symlink(link), slave);
    {
        RawClient client(link.string());
        client.Write({0x10});
        EXPECT_EQ(client.Read(4), (Bytes{0x10, 0x55, 0x8F, 0xD9}));
        EXPECT_EQ(client.Exchange({0x26}, 1), (Bytes{0x26, 0xEF}));
        EXPECT_EQ(client.Exchange({0x01, 0x3E, 0x3F}, 3), (Bytes{0x01, 0x3E, 0x3F, 0x01, 0x7E, 0x7F}));
    }
    program.CloseInput();
    EXPECT_EQ(program.Wait(), 0);
    // Closing standard input also removes the link that the program made.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_GT(fs::file_size(dir / "line.log"), 0u);
}

TEST_F(KelmsimProgram, EndsOnSigtermAndAppliesCommandLineFaults) {
    Kelmsim program({"--family", "kelm", "--fast", "--fault", "wrong-sync=AA"});
    const std::string slave = program.FirstLine();
    ASSERT_FALSE(slave.empty());
    {
        RawClient client(slave);
        client.Write({0x4E});
        // With the fault, the answer to 0x4E begins with AA instead of a proper sync byte.
        EXPECT_EQ(client.Read(3), (Bytes{0xAA, 0x8F, 0xD9}));
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
}

TEST_F(KelmsimProgram, BadArgumentsEndWithUsage) {
    // An unknown family prints nothing to standard output and exits with 2.
    Kelmsim program({"--family", "neither"});
    EXPECT_EQ(program.FirstLine(), "");
    EXPECT_EQ(program.Wait(), 2);
}

} // namespace
} // namespace simtest
