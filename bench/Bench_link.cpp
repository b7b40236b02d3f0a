// One link as morrowen-cli link computes it, in the process and on one thread: the Calculate
// run without the map, the location feedback of both ends and the path summary, over the
// regional tiles in runtime/. BM_LinkDefaultExample is the window's example (53.0 N 2.2 W to
// 51.5 N 1.2 W, 180 km); BM_LinkReport adds the text report that `link` prints.

#include "cli/Link.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_LinkDefaultExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkReport)->Unit(benchmark::kMillisecond);
