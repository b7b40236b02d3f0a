// The work pool's own cost: items that do almost nothing, so that the time per item is the
// pool's hand-out, hand-back and (ordered) delivery, on 1, 4 and every core's threads.

#include "calc/Parallel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace morrowen;

namespace {

constexpr std::size_t Items = 100000;

void UnorderedPerItem(benchmark::State& state) {
    ParallelOptions options;
    options.threads = static_cast<int>(state.range(0));
    std::vector<std::size_t> cells(Items);
    for (auto _ : state) {
        ForEachIndex(
            Items, [&cells](std::size_t index) { cells[index] = index; }, options);
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Items));
}
BENCHMARK(UnorderedPerItem)->ArgName("threads")->Arg(1)->Arg(4)->Arg(0)->UseRealTime();

void OrderedPerItem(benchmark::State& state) {
    ParallelOptions options;
    options.threads = static_cast<int>(state.range(0));
    OrderedLimits limits;
    limits.itemsAhead = std::size_t{ThreadCountFor(options.threads)} * 32;
    for (auto _ : state) {
        std::size_t next = 0;
        std::size_t sum = 0;
        RunOrdered<std::size_t>(
            [&next](std::size_t& item) {
                item = next;
                return next++ < Items;
            },
            [](std::size_t& item, std::size_t) { return item * 2; },
            [&sum](std::vector<std::size_t>& ready) {
                for (const std::size_t value : ready) {
                    sum += value;
                }
                return true;
            },
            options, limits);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Items));
}
BENCHMARK(OrderedPerItem)->ArgName("threads")->Arg(1)->Arg(4)->Arg(0)->UseRealTime();

} // namespace
