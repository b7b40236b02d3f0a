// The headless Calculate run over the regional tiles in runtime/: the default example path
// (53.0 N 2.2 W to 51.5 N 1.2 W, 180 km, 723 samples) and a 498 km path (55.8 N 3.0 W to
// 52.0 N 1.0 E, 1992 samples), each with the window's 323 x 323 map and without it (what
// morrowen-cli runs).

#include "calc/Calculation.h"
#include "terrain/TerrainStore.h"

#include <benchmark/benchmark.h>

using namespace morrowen;

namespace {

void Calculate(benchmark::State& state, const char* start, const char* end) {
    CalcRequest request;
    request.inputs.startText = start;
    request.inputs.endText = end;
    request.inputs.locationFormat = LocatorFormat::Degrees;
    request.drawMap = state.range(0) != 0;
    for (auto _ : state) {
        // The folder looked at again for each run, as a run from the folder's name does.
        request.terrain = TerrainStore::Process().Refresh(MORROWEN_RUNTIME_DIR);
        CalcResult result = RunCalculation(request);
        if (result.end != RunEnd::Completed) {
            state.SkipWithError("the run did not complete");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_CalculateDefaultExample(benchmark::State& state) {
    Calculate(state, "53.0 N 2.2 W", "51.5N 1.2 W");
}
void BM_Calculate500km(benchmark::State& state) {
    Calculate(state, "55.8N 3.0W", "52.0N 1.0 E");
}

} // namespace

BENCHMARK(BM_CalculateDefaultExample)
    ->ArgName("map")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calculate500km)->ArgName("map")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
