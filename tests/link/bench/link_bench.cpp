// The link's pace against the paced simulator (a separate process, so only the link's own CPU is
// counted): a 50-piece block write, the full read of the parameter blocks and a 64 KiB flash download,
// each compared with its wire time at 9600 baud; and the cost of an idle link.
//
// Wire time: every byte of request (its echo is the same time on the line) and answer at ten bit times,
// plus the controller's answer delay after each request, plus, for each transfer the program starts,
// half a 10 ms tick on average (the link takes a started transfer at its next tick).
#include "CommunicationClass.h"
#include "DataFile.h"
#include "Globals.h"
#include "IntelHex.h"
#include "MessageRecorder.h"
#include "Simulator.h"
#include "SlowInit.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
constexpr std::size_t kBlockAnswerOverhead = 5; // N E0 BH BL ... sum
constexpr std::size_t kFlashAnswerBytes = 3;    // 01 74 75, 01 76 77
constexpr std::size_t kCheckAnswerBytes = 4;    // 02 71 80 F3
constexpr int kSheetExpectedLength = 30;        // what the parameter sheet asks a block read for
constexpr double kHalfTick = 0.005;
constexpr DWORD kFlashAreaSize = 0x8000;
constexpr int kHexRecordSize = 16;

class SimProcess {
  public:
    SimProcess(const fs::path& folder, const char* family) {
        const fs::path data = folder / "controller.txt";
        std::ofstream out(data);
        out << std::ifstream(sim::DefaultDataFile()).rdbuf() << "\nblock " << kBlock << "\n";
        for (int i = 0; i < kBlockSize; ++i) {
            out << "00" << ((i + 1) % 32 == 0 ? "\n" : " ");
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
        return comm.StartTransfer(window.Handle(), kDone) && window.WaitFor(kDone, 600s).has_value();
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

// The wire time of one transfer of these telegrams: each with its answer, whose size answerSize gives.
double TransferWireTime(const std::vector<Telegram>& telegrams,
                        const std::function<std::size_t(const Telegram&)>& answerSize) {
    double wire = kHalfTick;
    for (const Telegram& t : telegrams) {
        wire += (t.size() + answerSize(t)) * ByteTime() + kLatencyMs / 1000.0;
    }
    return wire;
}

// Times `run` once an iteration (prepare goes before, untimed) and reports the wire time and the
// ratio to it.
void TimeAgainstWire(benchmark::State& state, double wire, const std::function<void()>& prepare,
                     const std::function<bool()>& run) {
    double total = 0;
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            state.SkipWithError("transfer failed");
            return;
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        total += took;
    }
    state.counters["wire_s"] = wire;
    state.counters["ratio_to_wire"] = total / static_cast<double>(state.iterations()) / wire;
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
    const double wire = TransferWireTime(request.telegrams, [](const Telegram& t) {
        return t[1] == 0xA1 ? kWriteAnswerBytes : kTesterPresentAnswer;
    });
    TimeAgainstWire(
        state, wire, [&] { bench.comm.BuildWriteParameterBlock(kBlock, data.data(), kBlockSize); },
        [&] { return bench.Run(window); });
    state.counters["telegrams"] = static_cast<double>(request.telegrams.size());
}
BENCHMARK(BM_MorBlockWrite50Pieces)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The parameter sheet's read: every shipped block, one transfer each, as the sheet asks for it.
void BM_MorFullParameterRead(benchmark::State& state) {
    Bench bench("mor");
    const sim::DataFileResult shipped = sim::LoadDataFile(sim::DefaultDataFile());
    if (!bench.Ok() || !shipped.ok) {
        state.SkipWithError("no link to the simulator");
        return;
    }
    double wire = 0;
    for (const auto& [number, bytes] : shipped.memory.blocks) {
        const std::size_t answer = kBlockAnswerOverhead + bytes.size();
        wire += TransferWireTime(MakeReadParameterBlock(number, kSheetExpectedLength).telegrams,
                                 [answer](const Telegram&) { return answer; });
    }
    MessageRecorder window;
    TimeAgainstWire(
        state, wire, [] {},
        [&] {
            for (const auto& [number, bytes] : shipped.memory.blocks) {
                bench.comm.BuildReadParameterBlock(number, kSheetExpectedLength);
                if (!bench.Run(window) ||
                    bench.comm.GetReceivedData().data.size() != kBlockAnswerOverhead + bytes.size()) {
                    return false;
                }
            }
            return true;
        });
    state.counters["blocks"] = static_cast<double>(shipped.memory.blocks.size());
}
BENCHMARK(BM_MorFullParameterRead)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// 16-byte records over [start, start + size), after an extended segment address record when the area
// lies above 64 KiB.
std::string HexArea(DWORD start, DWORD size) {
    std::string text = start >= 0x10000 ? HexSegmentLine(start) : std::string();
    std::vector<BYTE> data(kHexRecordSize);
    for (DWORD at = start; at < start + size; at += kHexRecordSize) {
        std::iota(data.begin(), data.end(), static_cast<BYTE>(at));
        text += HexRecordLine(kHexData, static_cast<WORD>(at), data);
    }
    return text;
}

// A 64 KiB flash image (both areas of the simulated controller) downloaded in one transfer.
void BM_MorFlashDownload64KiB(benchmark::State& state) {
    Bench bench("mor");
    if (!bench.Ok()) {
        state.SkipWithError("no link to the simulator");
        return;
    }
    const std::string hex =
        HexArea(0x8000, kFlashAreaSize) + HexArea(0x10000, kFlashAreaSize) + kHexEndRecord;
    const TransferRequest request = MakeFlashDownload(ReadIntelHex(hex));
    const double wire = TransferWireTime(request.telegrams, [](const Telegram& t) {
        return t[1] == 0x31 ? kCheckAnswerBytes : kFlashAnswerBytes;
    });
    MessageRecorder window;
    TimeAgainstWire(
        state, wire, [&] { bench.comm.BuildFlashDownload(hex.data(), static_cast<int>(hex.size())); },
        [&] { return bench.Run(window); });
    state.counters["telegrams"] = static_cast<double>(request.telegrams.size());
}
BENCHMARK(BM_MorFlashDownload64KiB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
