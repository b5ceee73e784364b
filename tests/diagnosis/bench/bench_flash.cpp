// Reading an Intel HEX file of a full flash image (two areas of 32 KiB, as the simulated MOR has)
// and of the largest file the download takes, and building the download telegrams from it.
#include "CommunicationClass.h"
#include "IntelHex.h"
#include "Telegrams.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kAreaSize = 0x8000;
constexpr std::size_t kMaxFileSize = 0x40000;
constexpr int kRecordSize = 16;

// 16-byte records over [start, start + size), with an address jump before a page other than the first.
std::string Area(DWORD start, DWORD size) {
    std::string text = start >= 0x10000 ? HexSegmentLine(start) : std::string();
    std::vector<BYTE> data(kRecordSize);
    for (DWORD at = start; at < start + size; at += kRecordSize) {
        for (int i = 0; i < kRecordSize; ++i) {
            data[static_cast<std::size_t>(i)] = static_cast<BYTE>((at + static_cast<DWORD>(i)) * 7 + 3);
        }
        text += HexRecordLine(kHexData, static_cast<WORD>(at), data);
    }
    return text;
}

std::string FullImage() {
    return Area(0x8000, kAreaSize) + Area(0x10000, kAreaSize) + kHexEndRecord + kHexLineEnd;
}

// As many records as a file of 262,144 bytes holds.
std::string LargestFile() {
    const std::size_t records = (kMaxFileSize - 64) / 45; // 45 characters a record line
    return Area(0x0000, static_cast<DWORD>(records * kRecordSize / 2)) +
           Area(0x10000, static_cast<DWORD>(records * kRecordSize / 2)) + kHexEndRecord;
}

void Read(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        IntelHexRead read = ReadIntelHex(text);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ReadFullFlashImage(benchmark::State& state) {
    Read(state, FullImage());
}
BENCHMARK(BM_ReadFullFlashImage)->Unit(benchmark::kMillisecond);

void BM_ReadLargestFile(benchmark::State& state) {
    Read(state, LargestFile());
}
BENCHMARK(BM_ReadLargestFile)->Unit(benchmark::kMillisecond);

void BM_BuildDownloadOfFullFlashImage(benchmark::State& state) {
    const std::string text = FullImage();
    CommunicationClass comm;
    for (auto _ : state) {
        benchmark::DoNotOptimize(comm.BuildFlashDownload(text.data(), static_cast<int>(text.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BuildDownloadOfFullFlashImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
