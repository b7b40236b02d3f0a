// Area coverage over the regional tiles of runtime/: the loss of every ray point is the loss
// of the link to that point, for both methods; each cell takes its nearest ray point; the
// exact mode is the link to each cell; bad requests are refused with a sentence.

#include "calc/Coverage.h"
#include "calc/Calculation.h"
#include "geo/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace morrowen;

namespace {

const std::string Runtime = MORROWEN_RUNTIME;

// A transmitter in the English Midlands, where the tiles hold land and some sea lies within
// reach of P.452-18's coastal zones.
CoverageRequest Request(const std::string& method, double percent, double radiusKm) {
    CoverageRequest request;
    request.inputs.startText = "52.6 N 1.9 W";
    request.inputs.locationFormat = LocatorFormat::Degrees;
    request.inputs.method = method;
    request.inputs.txMast = 25;
    request.inputs.rxMast = 10;
    request.inputs.frequency = 7.5;
    request.radiusKm = radiusKm;
    request.percent = percent;
    request.terrain = TerrainStore::Process().Refresh(Runtime);
    request.threads = 4;
    return request;
}

// The link from the request's transmitter to (lat, lon), as `link` runs it: its inputs, the
// receiver at those very degrees.
double LinkLoss(const CoverageRequest& coverage, double lat, double lon) {
    CalcRequest request;
    request.inputs = coverage.inputs;
    request.inputs.endText = coverage.inputs.startText;
    if (FindCommonUse(*MethodOf(request.inputs), PercentOption) != nullptr) {
        request.inputs.percentages = {coverage.percent};
    }
    request.drawMap = false;
    request.terrain = coverage.terrain;
    const CLocator start = MakeStartLocation(request.inputs);
    CLocator end = start;
    end.MoveTo(lat, lon);
    const CalcResult result = RunCalculation(request, start, end);
    if (result.end != RunEnd::Completed || !result.prediction) {
        return std::nan("");
    }
    const Prediction& p = result.prediction->prediction;
    for (std::size_t i = 0; i < p.percentages.size(); ++i) {
        if (p.percentages[i] == coverage.percent && i < p.total.size()) {
            return p.total[i];
        }
    }
    return std::nan("");
}

struct MethodCase {
    const char* method;
    double percent;
};

class CoverageRays : public ::testing::TestWithParam<MethodCase> {};

} // namespace

TEST_P(CoverageRays, ThousandRayPointsEqualTheirLinks) {
    CoverageRequest request = Request(GetParam().method, GetParam().percent, 15);
    request.keepRayPoints = true;
    const CoverageResult result = RunCoverage(request);
    ASSERT_EQ(result.end, CoverageEnd::Completed) << result.error;
    ASSERT_EQ(result.rayPoints.size(), static_cast<std::size_t>(result.rays));
    ASSERT_GT(result.rays, 100);
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> ray(0, result.rays - 1);
    std::uniform_int_distribution<int> point(0, result.pointsPerRay - 1);
    double largest = 0;
    int compared = 0;
    int refused = 0;
    for (int n = 0; n < 1000; ++n) {
        const CoverageRayPoint& p = result.rayPoints[static_cast<std::size_t>(ray(random))]
                                                    [static_cast<std::size_t>(point(random))];
        const double link = LinkLoss(request, p.lat, p.lon);
        // Where the link gives no loss (P.452-18 refuses a profile of two samples, a
        // receiver at the first sample) neither does the coverage.
        if (!std::isfinite(link)) {
            EXPECT_TRUE(std::isnan(p.lossDb)) << p.lat << ", " << p.lon << ": " << p.lossDb;
            ++refused;
            continue;
        }
        const double delta = std::fabs(p.lossDb - link);
        largest = std::max(largest, delta);
        EXPECT_LE(delta, 1e-9) << "at " << p.lat << ", " << p.lon << ": coverage " << p.lossDb
                               << " dB, link " << link << " dB";
        ++compared;
    }
    EXPECT_EQ(compared + refused, 1000);
    EXPECT_GT(compared, 950);
    std::printf("%s: largest |coverage - link| over %d ray points %.3g dB (%d without a loss)\n",
                GetParam().method[0] != '\0' ? GetParam().method : "classic", compared, largest,
                refused);
}

INSTANTIATE_TEST_SUITE_P(BothMethods, CoverageRays,
                         ::testing::Values(MethodCase{"", 50}, MethodCase{"p452-18", 10}),
                         [](const auto& info) {
                             return std::string(info.param.method[0] == '\0' ? "classic"
                                                                             : "p452_18");
                         });

TEST(Coverage, CellsTakeTheirNearestRayPointWithinTheRadius) {
    CoverageRequest request = Request("", 50, 12);
    request.keepRayPoints = true;
    const CoverageResult result = RunCoverage(request);
    ASSERT_EQ(result.end, CoverageEnd::Completed) << result.error;
    const GeoGrid& grid = result.loss;
    // The transmitter at the centre of the middle cell; cells of 30 arc-seconds.
    EXPECT_DOUBLE_EQ(grid.CellSize(), 30.0 / 3600);
    ASSERT_EQ(grid.Width() % 2, 1);
    ASSERT_EQ(grid.Height() % 2, 1);
    const GeoPoint middle = grid.CellCentre(grid.Height() / 2, grid.Width() / 2);
    EXPECT_NEAR(middle.lat, result.txLat, 1e-12);
    EXPECT_NEAR(middle.lon, result.txLon, 1e-12);
    CLocator tx = MakeStartLocation(request.inputs);
    std::size_t inDisc = 0;
    for (int r = 0; r < grid.Height(); ++r) {
        for (int c = 0; c < grid.Width(); ++c) {
            const GeoPoint centre = grid.CellCentre(r, c);
            CLocator cell = tx;
            cell.MoveTo(centre.lat, centre.lon);
            double km = 0;
            double bearing = 0;
            CPath(tx, cell).GetDistanceAzimuth(km, bearing);
            if (km > request.radiusKm) {
                EXPECT_TRUE(std::isnan(grid.At(r, c))) << r << ", " << c;
                continue;
            }
            ++inDisc;
            // A ray point lies within half a cell of the cell's centre, and the cell holds the
            // value of one no more than 0.2 km farther than the nearest (the nearest by bearing
            // and distance, not by great-circle distance).
            double nearest = 1e9;
            for (const auto& ray : result.rayPoints) {
                for (const CoverageRayPoint& p : ray) {
                    CLocator q = tx;
                    q.MoveTo(p.lat, p.lon);
                    double d = 0;
                    double b = 0;
                    CPath(cell, q).GetDistanceAzimuth(d, b);
                    nearest = std::min(nearest, d);
                }
            }
            const double cellKm = 30.0 / 3600 * 6378.16 * 3.141592653589793 / 180;
            EXPECT_LE(nearest, 0.5 * cellKm) << r << ", " << c;
            bool found = false;
            for (const auto& ray : result.rayPoints) {
                for (const CoverageRayPoint& p : ray) {
                    CLocator q = tx;
                    q.MoveTo(p.lat, p.lon);
                    double d = 0;
                    double b = 0;
                    CPath(cell, q).GetDistanceAzimuth(d, b);
                    found = found ||
                            (d <= nearest + 0.2 && static_cast<float>(p.lossDb) == grid.At(r, c));
                }
            }
            EXPECT_TRUE(found) << "cell " << r << ", " << c << " holds " << grid.At(r, c);
        }
    }
    EXPECT_EQ(inDisc, result.cellsInDisc);
    const CoverageSummary summary = SummariseCoverage(result, request.inputs.rxGain);
    // Within a cell's rim of the disc's area.
    const double disc = 3.141592653589793 * 12 * 12;
    EXPECT_NEAR(summary.discAreaKm2, disc, 0.05 * disc);
    EXPECT_EQ(summary.cellsWithValue, inDisc);
    ASSERT_TRUE(summary.minLossDb && summary.medianLossDb && summary.maxLossDb);
    EXPECT_LT(*summary.minLossDb, *summary.medianLossDb);
    EXPECT_LT(*summary.medianLossDb, *summary.maxLossDb);
}

TEST(Coverage, ThresholdAreaCountsCellsOfEnoughLevel) {
    CoverageRequest request = Request("", 50, 8);
    const CoverageResult result = RunCoverage(request);
    ASSERT_EQ(result.end, CoverageEnd::Completed) << result.error;
    const CoverageSummary none = SummariseCoverage(result, 20);
    EXPECT_FALSE(none.aboveThresholdKm2);
    const CoverageSummary summary = SummariseCoverage(result, 20);
    const double median = *summary.medianLossDb;
    // EIRP 40 dBm, 20 dBi: a threshold at the median loss's level takes about half the area.
    const CoverageSummary half = SummariseCoverage(result, 20, 40.0, 40 + 20 - median);
    ASSERT_TRUE(half.aboveThresholdKm2);
    EXPECT_GT(*half.aboveThresholdKm2, 0.3 * summary.discAreaKm2);
    EXPECT_LT(*half.aboveThresholdKm2, 0.7 * summary.discAreaKm2);
    const CoverageSummary all = SummariseCoverage(result, 20, 40.0, 40 + 20 - *summary.maxLossDb);
    EXPECT_NEAR(*all.aboveThresholdKm2, summary.discAreaKm2, 1e-6 * summary.discAreaKm2);
    const CoverageSummary nothing =
        SummariseCoverage(result, 20, 40.0, 40 + 20 - *summary.minLossDb + 0.01);
    EXPECT_EQ(*nothing.aboveThresholdKm2, 0);
}

// The summary's median is the lower middle of the sorted values, and its least and largest
// the ends, over grids with negative values, zeros, repeats, no-data cells and counts odd
// and even (it is found without a copy of the values).
TEST(Coverage, SummaryMedianIsTheLowerMiddleValue) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> loss(-50.0f, 250.0f);
    for (int width : {1, 2, 7, 40}) {
        SCOPED_TRACE(width);
        MapWindow window;
        window.cellSize = 0.01;
        window.width = width;
        window.height = 25;
        CoverageResult result;
        result.loss = GeoGrid(window);
        std::vector<float> values;
        for (int r = 0; r < window.height; ++r) {
            for (int c = 0; c < width; ++c) {
                const int kind = static_cast<int>(random() % 8);
                if (kind == 0) {
                    continue; // no data
                }
                const float v = kind == 1 ? 0.0f : kind == 2 ? 123.5f : loss(random);
                result.loss.Set(r, c, v);
                values.push_back(v);
            }
        }
        ASSERT_FALSE(values.empty());
        std::sort(values.begin(), values.end());
        const CoverageSummary summary = SummariseCoverage(result, 0);
        EXPECT_EQ(summary.cellsWithValue, values.size());
        ASSERT_TRUE(summary.minLossDb && summary.medianLossDb && summary.maxLossDb);
        EXPECT_EQ(*summary.minLossDb, values.front());
        EXPECT_EQ(*summary.medianLossDb, values[(values.size() - 1) / 2]);
        EXPECT_EQ(*summary.maxLossDb, values.back());
    }
}

TEST(Coverage, ExactModeIsTheLinkToEachCell) {
    for (const MethodCase& method : {MethodCase{"", 50}, MethodCase{"p452-18", 20}}) {
        CoverageRequest request = Request(method.method, method.percent, 6);
        request.exact = true;
        const CoverageResult result = RunCoverage(request);
        ASSERT_EQ(result.end, CoverageEnd::Completed) << result.error;
        const GeoGrid& grid = result.loss;
        const int mr = grid.Height() / 2;
        const int mc = grid.Width() / 2;
        for (const auto& [dr, dc] : {std::pair{0, 1}, {3, -4}, {-4, 2}, {-1, -7}, {4, 4}}) {
            const GeoPoint centre = grid.CellCentre(mr + dr, mc + dc);
            const double loss = LinkLoss(request, centre.lat, centre.lon);
            ASSERT_TRUE(std::isfinite(loss)) << method.method << " " << dr << ", " << dc;
            const auto link = static_cast<float>(loss);
            EXPECT_EQ(grid.At(mr + dr, mc + dc), link) << method.method << " " << dr << ", " << dc;
        }
    }
}

// Refinement: each cell holds either its nearest ray point's loss (as without refinement) or
// its own link's (as exact mode), the latter counted; a refinement no step passes changes
// only what has no loss beside a loss; and five shards, each with the rays beside its sector, give
// the whole refined map.
TEST(Coverage, RefinedCellsTakeTheirOwnLinks) {
    for (const MethodCase& method : {MethodCase{"", 50}, MethodCase{"p452-18", 20}}) {
        SCOPED_TRACE(method.method);
        CoverageRequest plain = Request(method.method, method.percent, 8);
        plain.arcSeconds = 6;
        CoverageRequest exact = plain;
        exact.exact = true;
        CoverageRequest fine = plain;
        fine.refineDb = 0.5;
        CoverageRequest coarse = plain;
        coarse.refineDb = MaxCoverageRefineDb;
        const CoverageResult a = RunCoverage(plain);
        const CoverageResult e = RunCoverage(exact);
        const CoverageResult f = RunCoverage(fine);
        const CoverageResult c = RunCoverage(coarse);
        for (const CoverageResult* run : {&a, &e, &f, &c}) {
            ASSERT_EQ(run->end, CoverageEnd::Completed) << run->error;
        }
        EXPECT_EQ(a.cellsRefined, 0u);
        // Beyond any step only a loss against none (P.452-18's refusal of a two-point profile
        // next to the transmitter) is refined; the older method gives a loss everywhere.
        EXPECT_LE(c.cellsRefined, f.cellsRefined);
        if (*method.method == '\0') {
            EXPECT_EQ(c.cellsRefined, 0u);
        }
        std::size_t own = 0;
        std::size_t cells = 0;
        const GeoGrid& g = f.loss;
        for (int r = 0; r < g.Height(); ++r) {
            for (int col = 0; col < g.Width(); ++col) {
                const float fv = g.At(r, col);
                const float av = a.loss.At(r, col);
                const float ev = e.loss.At(r, col);
                const auto same = [&g](float x, float y) {
                    return x == y || (!g.HasValue(x) && !g.HasValue(y));
                };
                const float cv = c.loss.At(r, col);
                EXPECT_TRUE(same(cv, av) || same(cv, ev)) << r << ", " << col;
                if (!g.HasValue(av) && !g.HasValue(ev)) {
                    continue;
                }
                ++cells;
                EXPECT_TRUE(same(fv, av) || same(fv, ev)) << r << ", " << col;
                own += same(fv, ev) && !same(fv, av) ? 1 : 0;
            }
        }
        EXPECT_GT(own, 0u);
        EXPECT_GE(f.cellsRefined, own);
        EXPECT_LT(f.cellsRefined, cells);

        // Shards, at a refinement that a missing neighbour can change.
        CoverageRequest medium = plain;
        medium.refineDb = 3;
        const CoverageResult whole = RunCoverage(medium);
        ASSERT_EQ(whole.end, CoverageEnd::Completed) << whole.error;
        EXPECT_GT(whole.cellsRefined, 0u);
        GeoGrid mosaic(g.Window());
        std::size_t refined = 0;
        for (int k = 1; k <= 5; ++k) {
            CoverageRequest shard = medium;
            shard.shard = k;
            shard.shards = 5;
            const CoverageResult part = RunCoverage(shard);
            ASSERT_EQ(part.end, CoverageEnd::Completed) << part.error;
            refined += part.cellsRefined;
            for (int r = 0; r < g.Height(); ++r) {
                for (int col = 0; col < g.Width(); ++col) {
                    if (part.loss.HasValue(part.loss.At(r, col))) {
                        mosaic.Set(r, col, part.loss.At(r, col));
                    }
                }
            }
        }
        EXPECT_EQ(refined, whole.cellsRefined);
        std::size_t differ = 0;
        for (int r = 0; r < g.Height(); ++r) {
            for (int col = 0; col < g.Width(); ++col) {
                const float m = mosaic.At(r, col);
                const float w = whole.loss.At(r, col);
                differ += m == w || (!g.HasValue(m) && !g.HasValue(w)) ? 0 : 1;
            }
        }
        EXPECT_EQ(differ, 0u) << "cells of the shards unlike the whole map's";
    }
    CoverageRequest bad = Request("", 50, 8);
    for (const double refine : {-1.0, std::nan(""), MaxCoverageRefineDb + 1}) {
        bad.refineDb = refine;
        EXPECT_NE(CheckCoverageRequest(bad).find("refinement"), std::string::npos) << refine;
    }
}

TEST(Coverage, ProgressCountsRaysAndCancelStops) {
    CoverageRequest request = Request("", 50, 6);
    std::atomic<std::size_t> last{0};
    std::atomic<std::size_t> total{0};
    request.progress = [&](std::size_t done, std::size_t all) {
        last = std::max<std::size_t>(last, done);
        total = all;
    };
    const CoverageResult result = RunCoverage(request);
    ASSERT_EQ(result.end, CoverageEnd::Completed) << result.error;
    EXPECT_EQ(total.load(), static_cast<std::size_t>(result.rays));
    EXPECT_EQ(last.load(), total.load());

    CancelToken cancel;
    request.cancel = &cancel;
    request.threads = 1;
    request.progress = [&](std::size_t done, std::size_t) {
        if (done == 3) {
            cancel.Cancel();
        }
    };
    const CoverageResult cancelled = RunCoverage(request);
    EXPECT_EQ(cancelled.end, CoverageEnd::Cancelled);
    EXPECT_FALSE(cancelled.error.empty());
}

TEST(Coverage, BadRequestsAreRefusedWithASentence) {
    struct Case {
        double radiusKm;
        double arcSeconds;
        const char* method;
        double percent;
        const char* says;
    };
    const Case cases[] = {
        {0, 30, "", 50, "radius"},
        {-3, 30, "", 50, "radius"},
        {std::nan(""), 30, "", 50, "radius"},
        {MaxCoverageRadiusKm + 1, 30, "", 50, "radius"},
        {300, 0.5, "", 50, "cells"},
        {10, 0.01, "", 50, "resolution"},
        {10, 30, "", 15, "time percentages"}, // the classic method's table has no 15 %
        {10, 30, "p452-18", 0, "time percentage"},
        {10, 30, "p452-18", 60, "time percentage"},
        {10, 30, "nosuch", 50, "not known"},
    };
    for (const Case& c : cases) {
        CoverageRequest request = Request(c.method, c.percent, c.radiusKm);
        request.arcSeconds = c.arcSeconds;
        const std::string problem = CheckCoverageRequest(request);
        EXPECT_NE(problem.find(c.says), std::string::npos)
            << c.radiusKm << " km, " << c.arcSeconds << "\": '" << problem << "'";
        const CoverageResult result = RunCoverage(request);
        EXPECT_EQ(result.end, CoverageEnd::BadInput);
        EXPECT_EQ(result.error, problem);
    }
    CoverageRequest bad = Request("", 50, 10);
    bad.inputs.startText = "99 N 1 W";
    EXPECT_NE(CheckCoverageRequest(bad).find("not a valid"), std::string::npos);
}

// A shard's block, [ShardStart(K), ShardStart(K + 1)), holds exactly the items i with
// floor(i N / items) = K - 1: the blocks tile the items in order, also with more shards than
// items (empty blocks) and at the largest count, where i N passes 32 bits for large items.
TEST(Coverage, ShardBlocksAreTheItemsOfTheirSector) {
    const int itemCounts[] = {1, 7, 112, 1128, 5'000'000};
    const int shardCounts[] = {1, 3, 4, 16, 113, MaxCoverageShards};
    for (const int items : itemCounts) {
        for (const int shards : shardCounts) {
            SCOPED_TRACE(std::to_string(items) + " items, " + std::to_string(shards) + " shards");
            EXPECT_EQ(ShardStart(items, 1, shards), 0);
            EXPECT_EQ(ShardStart(items, shards + 1, shards), items);
            for (int k = 1; k <= shards; ++k) {
                const int first = ShardStart(items, k, shards);
                const int end = ShardStart(items, k + 1, shards);
                ASSERT_LE(first, end) << k;
                // The items at the block's two edges and just outside it.
                const auto sector = [&](int i) {
                    return static_cast<int>(static_cast<long long>(i) * shards / items);
                };
                if (first < end) {
                    EXPECT_EQ(sector(first), k - 1) << k;
                    EXPECT_EQ(sector(end - 1), k - 1) << k;
                }
                if (first > 0) {
                    EXPECT_LT(sector(first - 1), k - 1) << k;
                }
                if (end < items) {
                    EXPECT_GT(sector(end), k - 1) << k;
                }
            }
        }
    }
    for (const auto& [shard, shards] :
         {std::pair{0, 4}, {5, 4}, {1, 0}, {1, MaxCoverageShards + 1}, {-1, 2}}) {
        CoverageRequest request = Request("", 50, 10);
        request.shard = shard;
        request.shards = shards;
        EXPECT_NE(CheckCoverageRequest(request).find("the shard must be K/N"), std::string::npos)
            << shard << "/" << shards;
    }
}
