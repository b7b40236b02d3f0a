// The prediction over a 2000-point trans-horizon profile with the 20 time percentages,
// against one DeygoutLoss over the same profile. The prediction analyses the path once and
// needs two three-edge losses (k = 3 and k50) for all percentages together, so it should
// cost a small multiple of one DeygoutLoss; PredictionOverDeygout reports that multiple.

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace morrowen;

namespace {

constexpr int Points = 2000;
constexpr double SpacingKm = 0.05;

// Rolling hills of whole metres, 100 km long: trans-horizon for 15 m and 8 m masts.
struct BenchProfile {
    std::vector<double> distanceKm;
    std::vector<double> groundM;
    std::vector<double> workingM; // antenna heights above sea level at the ends
    LinkParameters link{51.5, 1.2968, 20, 20, 15, 8, 320, 12};

    BenchProfile() {
        for (int i = 0; i < Points; ++i) {
            const double x = i * SpacingKm;
            distanceKm.push_back(x);
            groundM.push_back(std::trunc(200 + 120 * std::sin(x / 7.3) + 60 * std::sin(x / 2.1) +
                                         15 * std::sin(x / 0.37)));
        }
        workingM = groundM;
        workingM.front() += link.txHeightM;
        workingM.back() += link.rxHeightM;
    }
};

const BenchProfile& Profile() {
    static const BenchProfile profile;
    return profile;
}

void Prediction(benchmark::State& state) {
    const BenchProfile& p = Profile();
    for (auto _ : state) {
        auto result = PredictTransmissionLoss(p.distanceKm, p.groundM, p.link, TimePercentages);
        benchmark::DoNotOptimize(result.total.data());
        if (result.pathClass != PathClass::TransHorizon) {
            state.SkipWithError("the profile is not trans-horizon");
            break;
        }
    }
}
BENCHMARK(Prediction);

// The window's form: caller-owned arrays, no record.
void PredictionIntoArrays(benchmark::State& state) {
    const BenchProfile& p = Profile();
    std::vector<int> tops(p.workingM.begin(), p.workingM.end());
    double out[5][20];
    const p452::LossOutputs arrays{out[0], out[1], out[2], out[3], out[4]};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p452::PredictOverTops(Points, p.distanceKm, tops, p.link,
                                                       TimePercentages, arrays, nullptr));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PredictionIntoArrays);

void Deygout(benchmark::State& state) {
    const BenchProfile& p = Profile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeygoutLoss(p.link.frequencyGHz, p.distanceKm.data(),
                                             p.workingM.data(), Points, 157.0 / 145.0));
    }
}
BENCHMARK(Deygout);

// Both in one loop, so that the ratio comes from the same conditions.
void PredictionOverDeygout(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const BenchProfile& p = Profile();
    Clock::duration prediction{};
    Clock::duration deygout{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto result = PredictTransmissionLoss(p.distanceKm, p.groundM, p.link, TimePercentages);
        benchmark::DoNotOptimize(result.total.data());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(DeygoutLoss(p.link.frequencyGHz, p.distanceKm.data(),
                                             p.workingM.data(), Points, 157.0 / 145.0));
        const auto t2 = Clock::now();
        prediction += t1 - t0;
        deygout += t2 - t1;
    }
    state.counters["ratio"] =
        static_cast<double>(prediction.count()) / static_cast<double>(deygout.count());
}
BENCHMARK(PredictionOverDeygout);

} // namespace
