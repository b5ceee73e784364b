// Opening the data source and loading every table of the demo database, then one lookup of every key;
// saving and loading a parameter file of the whole demo set; packing and unpacking every MOR block.
#include "Globals.h"
#include "ParamDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each iteration builds and opens a fresh CParamDatabase, so the time covers the open and table
// loads as well as one lookup of each key from 1 to 4999. The family comes from the benchmark
// argument.
void OpenAndLookUpEveryKey(benchmark::State& state) {
    g_DeviceFamily = static_cast<BYTE>(state.range(0));
    for (auto _ : state) {
        CParamDatabase database;
        if (!database.Open()) {
            state.SkipWithError("the data source MOR_2X cannot be opened");
            return;
        }
        int found = 0;
        NumValueRec number;
        std::string text;
        CurveRec curve;
        DescriptionRec description;
        for (int key = 1; key < 5000; ++key) {
            if (!database.GetDescription(&description, key)) {
                continue;
            }
            // A key counts once: as a number, else a text, else a curve. Types from kTypeBit on
            // count without any lookup, and the total is reported as the keys counter.
            found += database.GetNumValue(key, &number, &text) || database.GetStringValue(key, &text) ||
                     database.GetCurve(key, &curve) || description.P_DataType >= kTypeBit;
        }
        benchmark::DoNotOptimize(found);
        state.counters["keys"] = found;
    }
}
BENCHMARK(OpenAndLookUpEveryKey)->Arg(kFamilyMor)->Arg(kFamilyKelm)->Unit(benchmark::kMillisecond);

// Block keys run from 1 to kMorBlocks. kBlockBuffer bounds one packed block together with its 4
// header bytes.
constexpr int kMorBlocks = 216;
constexpr int kBlockBuffer = 2048;

// Opens the global g_ParamDatabase for the MOR family. On failure it marks the benchmark skipped
// and the caller returns.
bool OpenDemo(benchmark::State& state) {
    g_DeviceFamily = kFamilyMor;
    if (!g_ParamDatabase.Open()) {
        state.SkipWithError("the data source MOR_2X cannot be opened");
        return false;
    }
    return true;
}

// The process id in the name keeps concurrent runs from sharing the scratch file.
std::string ScratchFile() {
    return (std::filesystem::temp_directory_path() / ("bench_" + std::to_string(::getpid()) + ".par"))
        .string();
}

ParameterFileOptions DemoFileOptions() {
    return {g_DeviceFamily, {}, {}, 0};
}

void SaveParameterFileOfTheDemoSet(benchmark::State& state) {
    if (!OpenDemo(state)) {
        return;
    }
    const std::string path = ScratchFile();
    std::optional<ParameterFileMessage> message;
    for (auto _ : state) {
        // Every iteration rewrites the same file, and its size after the loop is reported.
        if (!g_ParamDatabase.SaveParameterFile(path, TRUE, DemoFileOptions(), &message)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(SaveParameterFileOfTheDemoSet)->Unit(benchmark::kMillisecond);

void LoadParameterFileOfTheDemoSet(benchmark::State& state) {
    if (!OpenDemo(state)) {
        return;
    }
    const std::string path = ScratchFile();
    std::optional<ParameterFileMessage> message;
    // One save runs before the loop so that only loads are timed. Its result is not checked, so a
    // failed save shows up as a failed load.
    g_ParamDatabase.SaveParameterFile(path, TRUE, DemoFileOptions(), &message);
    for (auto _ : state) {
        if (!g_ParamDatabase.LoadParameterFile(path, g_DeviceFamily, &message)) {
            state.SkipWithError("load failed");
            break;
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(LoadParameterFileOfTheDemoSet)->Unit(benchmark::kMillisecond);

// Every block packed, and its answer (length byte, service, key, values, checksum).
std::vector<std::vector<BYTE>> PackEveryBlock() {
    std::vector<std::vector<BYTE>> answers;
    for (int key = 1; key <= kMorBlocks; ++key) {
        DescriptionRec block;
        std::vector<BYTE> buffer(kBlockBuffer, 0);
        int length = 0;
        // Values go in at offset 4, behind the header, and the buffer passed shrinks by those same
        // 4 bytes.
        if (!g_ParamDatabase.GetDescription(&block, key) ||
            !g_ParamDatabase.PackParameterBlock(&block, buffer.data() + 4, kBlockBuffer - 4, &length)) {
            // Any failure returns an empty list, which the callers detect by its size.
            return {};
        }
        buffer[0] = static_cast<BYTE>(3 + length);
        buffer[1] = 0xE0;
        buffer[2] = static_cast<BYTE>(key >> 8);
        buffer[3] = static_cast<BYTE>(key);
        // One byte is kept after the values, where BlockAnswer places the checksum. It stays zero
        // from the buffer's fill.
        buffer.resize(4 + length + 1);
        answers.push_back(std::move(buffer));
    }
    return answers;
}

void PackEveryMorBlock(benchmark::State& state) {
    if (!OpenDemo(state)) {
        return;
    }
    for (auto _ : state) {
        const auto answers = PackEveryBlock();
        if (answers.size() != kMorBlocks) {
            state.SkipWithError("a block cannot be packed");
            break;
        }
        benchmark::DoNotOptimize(answers.data());
    }
}
BENCHMARK(PackEveryMorBlock)->Unit(benchmark::kMillisecond);

void UnpackEveryMorBlock(benchmark::State& state) {
    if (!OpenDemo(state)) {
        return;
    }
    const auto answers = PackEveryBlock();
    for (auto _ : state) {
        // Each pass over the 216 answers starts a new transfer.
        g_ParamDatabase.BeginBlockTransfer();
        for (const auto& answer : answers) {
            // answer[0] is the length byte: 3 plus the number of values.
            if (!g_ParamDatabase.UnpackParameterBlock(answer.data(), answer[0])) {
                state.SkipWithError("a block cannot be unpacked");
                return;
            }
        }
    }
}
BENCHMARK(UnpackEveryMorBlock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Overwrite flag 0: an ODBCINI already set in the environment is kept.
    setenv("ODBCINI", KELMCOM_ODBCINI, 0);
    // The application object exists before any benchmark so that Qt can load its SQL driver.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
