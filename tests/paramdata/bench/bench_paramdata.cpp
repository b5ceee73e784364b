// Opening the data source and loading every table of the demo database, then one lookup of every key.
#include "Globals.h"
#include "ParamDatabase.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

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
            found += database.GetNumValue(key, &number, &text) || database.GetStringValue(key, &text) ||
                     database.GetCurve(key, &curve) || description.P_DataType >= kTypeBit;
        }
        benchmark::DoNotOptimize(found);
        state.counters["keys"] = found;
    }
}
BENCHMARK(OpenAndLookUpEveryKey)->Arg(kFamilyMor)->Arg(kFamilyKelm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("ODBCINI", KELMCOM_ODBCINI, 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
