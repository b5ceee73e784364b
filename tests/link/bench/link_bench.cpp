// The link's pace against the simulator (a separate process, so only the link's own CPU is counted):
// a 50-piece block write compared with its wire time at 9600 baud, and the cost of an idle link.
#include "CommunicationClass.h"
#include "Globals.h"
#include "MessageRecorder.h"
#include "SlowInit.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kBaud = 9600;
constexpr int kLatencyMs = 25;
constexpr int kPieces = 50;
constexpr int kBlock = 900;
constexpr int kBlockSize = kPieces * kMaxPieceBytes;
constexpr UINT kDone = 0x7000;
constexpr std::size_t kWriteAnswerBytes = 5;    // 03 E1 BH BL sum
constexpr std::size_t kTesterPresentAnswer = 3; // 01 7E 7F

class SimProcess {
  public:
    SimProcess(const fs::path& folder, const char* family) {
        const fs::path data = folder / "controller.txt";
        std::ofstream out(data);
        out << "block " << kBlock << "\n";
        for (int i = 0; i < kBlockSize; ++i) {
            out << "00" << ((i + 1) % 32 == 0 ? "\n" : " ");
        }
        out << "\nimage\n";
        for (int i = 0; i < 130; ++i) {
            out << "00 ";
        }
        out.close();
        int toSim[2];
        int fromSim[2];
        if (pipe(toSim) != 0 || pipe(fromSim) != 0) {
            return;
        }
        const std::string link = (folder / "ports" / "COM1").string();
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(toSim[0], STDIN_FILENO);
            dup2(fromSim[1], STDOUT_FILENO);
            execl(KELMSIM_PATH, KELMSIM_PATH, "--family", family, "--link", link.c_str(), "--data",
                  data.c_str(), nullptr);
            _exit(127);
        }
        close(toSim[0]);
        close(fromSim[1]);
        m_Input = toSim[1];
        char line[256] = {};
        FILE* output = fdopen(fromSim[0], "r");
        m_Ready = std::fgets(line, sizeof line, output) != nullptr;
        std::fclose(output);
    }
    ~SimProcess() {
        if (m_Pid > 0) {
            close(m_Input);
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    bool Ready() const { return m_Ready; }

  private:
    pid_t m_Pid = -1;
    int m_Input = -1;
    bool m_Ready = false;
};

class Bench {
  public:
    explicit Bench(const char* family) {
        ResetGlobals();
        g_DeviceFamily = std::strcmp(family, "kelm") == 0 ? kFamilyKelm : kFamilyMor;
        std::strcpy(g_PortName, "COM1");
        char pattern[] = "/tmp/kelmcom-bench-XXXXXX";
        m_Folder = mkdtemp(pattern);
        fs::create_directory(m_Folder / "ports");
        m_Previous = fs::current_path();
        m_Sim = std::make_unique<SimProcess>(m_Folder, family);
        fs::current_path(m_Folder);
        SetSlowInitBitTime(1ms);
        m_Ok = m_Sim->Ready() && comm.OpenDriver() && comm.EstablishSerialConnection();
    }
    ~Bench() {
        comm.CloseConnection();
        comm.CloseDriver();
        m_Sim.reset();
        fs::current_path(m_Previous);
        fs::remove_all(m_Folder);
    }
    bool Ok() const { return m_Ok; }

    bool Run(MessageRecorder& window) {
        return comm.StartTransfer(window.Handle(), kDone) && window.WaitFor(kDone, 60s).has_value();
    }

    CommunicationClass comm;

  private:
    fs::path m_Folder;
    fs::path m_Previous;
    std::unique_ptr<SimProcess> m_Sim;
    bool m_Ok = false;
};

double ByteTime() {
    return 10.0 / kBaud;
}

void BM_MorBlockWrite50Pieces(benchmark::State& state) {
    Bench bench("mor");
    if (!bench.Ok()) {
        state.SkipWithError("no link to the simulator");
        return;
    }
    MessageRecorder window;
    bench.comm.BuildParameterModeRequest(0);
    bench.Run(window);
    std::vector<BYTE> data(kBlockSize);
    std::iota(data.begin(), data.end(), BYTE{0});
    const TransferRequest request = MakeWriteParameterBlock(kBlock, data.data(), kBlockSize);
    // Wire time: every byte of request and answer at 9600 baud plus the answer delay. On a
    // pseudo-terminal the request and its echo are not paced, so the simulator's own part (paced
    // answers plus delay) is the floor the link can reach there.
    double wire = 0;
    double simulator = 0;
    for (const Telegram& t : request.telegrams) {
        const std::size_t answer = t[1] == 0xA1 ? kWriteAnswerBytes : kTesterPresentAnswer;
        wire += (t.size() + answer) * ByteTime() + kLatencyMs / 1000.0;
        simulator += answer * ByteTime() + kLatencyMs / 1000.0;
    }
    double total = 0;
    for (auto _ : state) {
        bench.comm.BuildWriteParameterBlock(kBlock, data.data(), kBlockSize);
        const auto start = std::chrono::steady_clock::now();
        if (!bench.Run(window)) {
            state.SkipWithError("transfer failed");
            return;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        total += took;
    }
    state.counters["telegrams"] = static_cast<double>(request.telegrams.size());
    state.counters["wire_s"] = wire;
    state.counters["ratio_to_wire"] = total / static_cast<double>(state.iterations()) / wire;
    state.counters["ratio_to_simulator"] = total / static_cast<double>(state.iterations()) / simulator;
}
BENCHMARK(BM_MorBlockWrite50Pieces)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

void IdleLink(benchmark::State& state, const char* family) {
    Bench bench(family);
    if (!bench.Ok()) {
        state.SkipWithError("no link to the simulator");
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(5s);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += CpuSeconds() - before;
    }
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    state.counters["connected"] = bench.comm.IsConnected();
}

void BM_MorIdleLink(benchmark::State& state) {
    IdleLink(state, "mor");
}
void BM_KelmIdleLink(benchmark::State& state) {
    IdleLink(state, "kelm");
}
BENCHMARK(BM_MorIdleLink)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KelmIdleLink)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
