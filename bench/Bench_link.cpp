// One link as morrowen-cli link computes it, in the process and on one thread: the Calculate
// run without the map, the location feedback of both ends and the path summary, over the
// regional tiles in runtime/. BM_LinkDefaultExample is the window's example (53.0 N 2.2 W to
// 51.5 N 1.2 W, 180 km); BM_LinkReport adds the text report that `link` prints.
//
// BM_LinkOnEveryThread runs the example on 1 to all of the machine's threads at once over one
// terrain view, as `batch` rows do but with nothing between them (no file, no pipeline, no
// output), and BM_ArithmeticOnEveryThread a loop of sines and arc cosines on private data: their
// items_per_second at N threads against N x the 1-thread figure is how far this machine itself
// lets the batch scale.

#include "cli/Link.h"

#include "terrain/TerrainStore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

using namespace morrowen;

namespace {

CalcInputs DefaultExample() {
    CalcInputs inputs;
    inputs.startText = "53.0 N 2.2 W";
    inputs.endText = "51.5N 1.2 W";
    inputs.locationFormat = LocatorFormat::Degrees;
    return inputs;
}

void BM_LinkDefaultExample(benchmark::State& state) {
    const CalcInputs inputs = DefaultExample();
    for (auto _ : state) {
        LinkRun run = RunLink(inputs, MORROWEN_RUNTIME_DIR);
        if (run.status != ExitOk) {
            state.SkipWithError("the link did not run");
            break;
        }
        benchmark::DoNotOptimize(run);
    }
}

void BM_LinkReport(benchmark::State& state) {
    const CalcInputs inputs = DefaultExample();
    for (auto _ : state) {
        const LinkRun run = RunLink(inputs, MORROWEN_RUNTIME_DIR);
        if (run.status != ExitOk) {
            state.SkipWithError("the link did not run");
            break;
        }
        std::string report = LinkReport(run);
        benchmark::DoNotOptimize(report);
    }
}

void BM_LinkOnEveryThread(benchmark::State& state) {
    const CalcInputs inputs = DefaultExample();
    const TerrainView terrain = TerrainStore::Process().Refresh(MORROWEN_RUNTIME_DIR);
    LinkOptions options;
    options.tables = false; // as a batch row in text
    for (auto _ : state) {
        LinkRun run = RunLink(inputs, terrain, options);
        if (run.status != ExitOk) {
            state.SkipWithError("the link did not run");
            break;
        }
        benchmark::DoNotOptimize(run);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ArithmeticOnEveryThread(benchmark::State& state) {
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 10000; ++i) {
            sum += std::sin(i * 1e-3) * std::acos((i % 1000) * 1e-3);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

// 1, 2, 4, 8, ... and every thread of the machine.
void EveryThreadCount(benchmark::internal::Benchmark* b) {
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int t = 1; t < all; t *= 2) {
        b->Threads(t);
    }
    b->Threads(all);
}

} // namespace

BENCHMARK(BM_LinkDefaultExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkOnEveryThread)
    ->Apply(EveryThreadCount)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticOnEveryThread)
    ->Apply(EveryThreadCount)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
