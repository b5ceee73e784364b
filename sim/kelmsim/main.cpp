// kelmsim: a simulated MOR or KELM controller on a pseudo-terminal.
// Prints the slave's path on its first line and serves until SIGTERM or the end of its standard input,
// taking commands from its standard input line by line.

#include "SimCommandLine.h"
#include "Simulator.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr std::size_t kInputChunk = 256;

// Takes the complete lines of standard input as commands.
void TakeInput(std::string& pending, sim::Simulator& simulator) {
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (const auto angles = sim::ParseAngleCommand(line)) {
            simulator.SetAngleSensors(angles->bending, angles->steering, angles->displayMode);
        } else if (line.find_first_not_of(" \t\r") != std::string::npos) {
            std::fprintf(stderr, "kelmsim: unknown command: %s\n", line.c_str());
        }
    }
}

// Returns when SIGTERM or SIGINT arrives or standard input ends.
void WaitForEnd(int signals, sim::Simulator& simulator) {
    std::array<pollfd, 2> fds{pollfd{signals, POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0}};
    std::string pending;
    while (true) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents != 0) {
            std::array<char, kInputChunk> buffer{};
            const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
            if (got <= 0) {
                return;
            }
            pending.append(buffer.data(), static_cast<std::size_t>(got));
            TakeInput(pending, simulator);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto command = sim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.ok) {
        std::fprintf(stderr, "kelmsim: %s\n%s", command.error.c_str(), sim::kUsage);
        return 2;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Blocked before the simulator's thread starts, so only the signal descriptor sees them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    const int signals = signalfd(-1, &set, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("kelmsim: signalfd");
        return 1;
    }
    auto started = sim::Simulator::Start(command.options);
    if (!started.simulator) {
        std::fprintf(stderr, "kelmsim: %s\n", started.error.c_str());
        return 1;
    }
    std::printf("%s\n", started.simulator->SlavePath().c_str());
    std::fflush(stdout);
    WaitForEnd(signals, *started.simulator);
    started.simulator->Stop();
    return 0;
}
