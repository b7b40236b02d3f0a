#include "tests/common/TileFixture.h"

#include "geo/Locator.h"
#include "geo/Path.h"
#include "terrain/Terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

using namespace morrowen;

namespace {

constexpr double K = 1.333;

CLocator Degrees(double lat, double lon) {
    char text[96];
    std::snprintf(text, sizeof text, "%.12f %c %.12f %c", std::fabs(lat), lat < 0 ? 'S' : 'N',
                  std::fabs(lon), lon < 0 ? 'W' : 'E');
    return CLocator(text, LocatorFormat::Degrees);
}

// The point pathKm due north of (lat, lon) on the 6378.16 km sphere.
CLocator NorthOf(double lat, double lon, double pathKm) {
    return Degrees(lat + pathKm / 6378.16 * 180 / std::numbers::pi, lon);
}

// The ray strung over the hull never passes below the terrain: with the bulge added to
// both, height[k] <= losLine[k], to the metre of rounding.
void ExpectRayClearsTerrain(const CTerrain& t) {
    for (int k = 0; k < t.sampleCount; ++k) {
        EXPECT_LE(t.height[k], t.losLine[k] + 1) << "sample " << k;
    }
}

} // namespace

// Samples at i x s below the path length, then the receiver at the length itself.
TEST(CTerrain, SpacingKeepsAtMost2001Samples) {
    struct Case {
        double pathKm;
        double spacingKm;
        int count;
    };
    const Case cases[] = {
        {10, 0.25, 41},         // 0 .. 9.75 km (40), the receiver at 10
        {10.1, 0.25, 42},       // 0 .. 10 km (41), the receiver at 10.1
        {500, 0.25, 2001},      // 0 .. 499.75 km (2000), the receiver at 500
        {500.1, 0.5, 1002},     // 0 .. 500 km (1001)
        {1000, 0.5, 2001},      //
        {1200, 0.75, 1601},     //
        {20037.5, 10.25, 1956}, // half the circumference: ceil(40.075) x 0.25 km apart, 1955
        {4.99, 0.25, 21},       // 0 .. 4.75 km (20), the receiver at 4.99
        {1.4, 0.25, 7},         // 0 .. 1.25 km (6)
        {0.3, 0.25, 3},         // 0, 0.25, the receiver at 0.3
        {0.25, 0.25, 2},        // 0, the receiver at 0.25
        {0.2, 0.25, 2},         // 0, the receiver at 0.2
        {0.0001, 0.25, 2},      //
        {0, 0.25, 1},           // the receiver alone
        {-1, 0.25, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0.25, 0},
        {std::numeric_limits<double>::infinity(), 0.25, 0},
        {1e300, 0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathKm);
        const CTerrain::SampleSpacing s = CTerrain::SpacingFor(c.pathKm);
        EXPECT_EQ(s.spacingKm, c.spacingKm);
        EXPECT_EQ(s.count, c.count);
    }
    // Every length up to 20040 km, in steps of a little over a metre: never more samples
    // than the arrays hold, and never a sample at or beyond the end but the receiver.
    for (double km = 0.0005; km < 20040; km += 1.0007) {
        const CTerrain::SampleSpacing s = CTerrain::SpacingFor(km);
        ASSERT_LE(s.count, CTerrain::MaxSamples) << km;
        ASSERT_LT((s.count - 2) * s.spacingKm, km) << km;
        ASSERT_GE((s.count - 1) * s.spacingKm, km) << km;
    }
}

// No tiles: every height is missing and counts as 0 m. Masts of 10 m at both ends.
TEST(CTerrain, FlatPathOf10Km) {
    TempDir dir;
    const CTerrain t(Degrees(52, -1), NorthOf(52, -1, 10.1), K, 1.3, 10, 10, dir.Path());
    // Samples at 0 .. 10 km, 0.25 km apart (41), and the receiver at 10.1 km.
    ASSERT_EQ(t.sampleCount, 42);
    EXPECT_DOUBLE_EQ(t.distance[40], 10);
    EXPECT_NEAR(t.distance[41], 10.1, 1e-6);
    EXPECT_EQ(t.txTop, 10);
    EXPECT_EQ(t.rxTop, 10);
    EXPECT_EQ(t.height[0], 10);
    EXPECT_EQ(t.height[20], 0);
    EXPECT_EQ(t.height[40], 0);
    EXPECT_EQ(t.height[41], 10);
    EXPECT_EQ(t.maxHeight, 10);
    EXPECT_EQ(t.bulge[0], 0);
    EXPECT_EQ(t.bulge[41], 0);
    // Nothing rises above the line between the antenna tops: the last sample is the only
    // hull point.
    ASSERT_EQ(t.hullCount, 1);
    EXPECT_EQ(t.hullIndex[0], 41);
    EXPECT_EQ(t.hullIndex[1], -1);
    // L = 10100 m, wavelength 0.2998 / 1.3 = 0.2306 m: at 4750 m sqrt(0.2306 x 4750 x 5350 /
    // 10100) = 24.1, at 5000 m sqrt(0.2306 x 5000 x 5100 / 10100) = 24.1, so 24 m; at
    // 10000 m sqrt(0.2306 x 10000 x 100 / 10100) = 4.8, so 5 m.
    EXPECT_EQ(t.fresnel[0], 0);
    EXPECT_EQ(t.fresnel[19], 24);
    EXPECT_EQ(t.fresnel[20], 24);
    EXPECT_EQ(t.fresnel[40], 5);
    EXPECT_EQ(t.fresnel[41], 0);
    // Ray 10 m at both ends less the curvature term 0.001 x 4750 x 5350 / (2 x 1.333 x
    // 6378.16) = 1.49 m at sample 19: trunc(10 - 1.49 + 0.5) = 9.
    EXPECT_EQ(t.losLine[0], 10);
    EXPECT_EQ(t.losLine[19], 9);
    EXPECT_EQ(t.losLine[41], 10);
    ExpectRayClearsTerrain(t);
}

// Level ground, masts of 0 m and a k so large (333.33: R = 2.1 million km) that the bulge
// stays below 0.01 m: every sample is seen at the same angle 0, and the nearest wins each
// time, so every sample becomes a hull point.
TEST(CTerrain, EqualAnglesTakeTheNearestSample) {
    TempDir dir;
    const CTerrain t(Degrees(52, -1), NorthOf(52, -1, 10.1), 333.33, 1.3, 0, 0, dir.Path());
    ASSERT_EQ(t.sampleCount, 42);
    ASSERT_EQ(t.hullCount, 41);
    for (int k = 0; k < 41; ++k) {
        EXPECT_EQ(t.hullIndex[k], k + 1);
        EXPECT_EQ(t.bulge[k], 0);
        EXPECT_EQ(t.fresnel[k], 0); // every segment is one sample long
        EXPECT_EQ(t.losLine[k], 0);
    }
}

TEST(CTerrain, MidPathBulgeOf50Km) {
    TempDir dir;
    const CTerrain t(Degrees(52, -1), NorthOf(52, -1, 50.1), K, 1.3, 10, 10, dir.Path());
    ASSERT_EQ(t.sampleCount, 202); // 0 .. 50 km and the receiver at 50.1 km
    // R = 6378.16 x 1.333 = 8502.087 km. midBulge = trunc(50.1^2 x 125 / R) = trunc(36.9);
    // bulge[100] at 25 km: trunc(8502087.28) - trunc(8502087.28 - 25.05^2 / (2R) x 1000) =
    // 8502087 - 8502050 = 37.
    EXPECT_EQ(t.midBulge, 36);
    EXPECT_EQ(t.bulge[100], 37);
    EXPECT_EQ(t.bulge[0], 0);
    EXPECT_EQ(t.bulge[201], 0);
    // 50 km, 50 m short of the end: 0.05 x 50.05 / (2R) km, 0.147 m, truncated apart.
    EXPECT_GE(t.bulge[200], 0);
    EXPECT_LE(t.bulge[200], 1);
}

// A small k on a long path: the chord is longer than the effective earth's diameter
// (R = 637.8 km, D = 1499.9 km). The arc term then takes the square root of 0 where its
// radicand would be negative (which keeps the bulge continuous as k falls through the
// point where R = D / 2). Far from the small-angle world, the ray line's curvature term no
// longer matches the bulge, so the profile is not checked beyond its numbers.
TEST(CTerrain, ChordLongerThanTheEffectiveDiameter) {
    TempDir dir;
    const CTerrain t(Degrees(0, 10), NorthOf(0, 10, 1499.9), 0.1, 1.3, 10, 10, dir.Path());
    ASSERT_EQ(t.sampleCount, 2001);   // s = 0.75 km: 0 .. 1499.25 km and the receiver
    EXPECT_EQ(t.bulge[100], 0);       // 75 km: 675 km from the middle, beyond R
    EXPECT_GE(t.bulge[1000], 637815); // 50 m from the middle: 1000 R, to rounding
    EXPECT_LE(t.bulge[1000], 637816);
    EXPECT_EQ(t.midBulge, 440899); // trunc(1499.9^2 x 125 / 637.816)
}

// Short paths: the receiver is a sample of its own at the end of the path, so every path
// longer than 0 has two samples at least and ends at its true length.
TEST(CTerrain, ShortPaths) {
    TempDir dir;
    struct Case {
        double pathKm;
        int count;
        int hullCount;
    };
    const Case cases[] = {{4.99, 21, 1}, {0.3, 3, 1}, {0.2, 2, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathKm);
        const CTerrain t(Degrees(52, -1), NorthOf(52, -1, c.pathKm), K, 1.3, 15, 8, dir.Path());
        ASSERT_EQ(t.sampleCount, c.count);
        EXPECT_EQ(t.hullCount, c.hullCount);
        const int last = c.count - 1;
        double pathKm = 0, azimuth = 0;
        t.path.GetDistanceAzimuth(pathKm, azimuth);
        EXPECT_EQ(t.distance[static_cast<std::size_t>(last)], pathKm);
        EXPECT_NEAR(pathKm, c.pathKm, 1e-6); // the end's degrees are written to 12 decimals
        EXPECT_EQ(t.height[static_cast<std::size_t>(last)], 8); // the receiver's mast
        EXPECT_EQ(t.losLine[static_cast<std::size_t>(last)], 8);
        EXPECT_EQ(t.fresnel[static_cast<std::size_t>(last)], 0);
        if (c.count >= 2) {
            // The ray from 15 m down to 8 m: the receiver is the one hull point.
            EXPECT_EQ(t.height[0], 15);
            EXPECT_EQ(t.hullIndex[0], last);
            EXPECT_EQ(t.losLine[0], 15);
        } else { // a path of no length: the receiver alone, no hull point
            EXPECT_EQ(t.hullIndex[0], -1);
        }
    }
}

// From a site at sea (10 N) north over a 300 m ridge to land of 20 m.
TEST(CTerrain, RidgeBecomesAHullPoint) {
    TempDir dir;
    TileGrid grid; // in W020N40: rows 0.01 degree apart from 10.5 N down
    grid.rows = 100;
    grid.cols = 4;
    grid.ulx = 1;
    grid.uly = 10.5;
    grid.xdim = 0.01;
    grid.ydim = 0.01;
    for (int r = 0; r < grid.rows; ++r) {
        // Row r lies at 10.5 - 0.01 r: sea up to 10.02 N, the ridge at 10.04 to 10.06 N.
        const std::int16_t h = r >= 48 ? -9999 : (r >= 44 && r <= 46 ? 300 : 20);
        for (int c = 0; c < grid.cols; ++c) {
            grid.samples.push_back(h);
        }
    }
    WriteTile(dir, "W020N40", grid);
    const CTerrain t(Degrees(10, 1.015), NorthOf(10, 1.015, 10.1), K, 1.3, 10, 10, dir.Path());
    ASSERT_EQ(t.sampleCount, 42);
    EXPECT_EQ(t.txTop, 10); // at sea: the mast alone
    EXPECT_EQ(t.rxTop, 30);
    EXPECT_EQ(t.height[1], 0); // sea counts as 0 m
    EXPECT_EQ(t.maxHeight, 300);
    ASSERT_GE(t.hullCount, 2);
    const int first = t.hullIndex[0];
    EXPECT_GE(t.height[first], 100); // on the ridge
    EXPECT_EQ(t.fresnel[first], 0);
    EXPECT_EQ(t.losLine[first], t.height[first]);
    EXPECT_EQ(t.hullIndex[t.hullCount - 1], 41);
    EXPECT_GT(t.fresnel[first / 2], 0); // between the hull points the zone opens again
    ExpectRayClearsTerrain(t);
}

// Samples without a height are counted: on the tile's no-data value (sea) and outside every
// tile (no data at all). A tile of 2 x 4 nodes half a degree apart, from 10.5 N and 0 E: rows
// 10.5 and 10.0 N sea, rows 9.5 and 9.0 N 200 m. Due north along 0.25 E from 9 N to 12 N
// (D = 3 deg x 6378.16 km = 333.96 km: 1336 samples 0.25 km = 0.00224578 deg apart, then the
// receiver at D, 1337 in all), each
// point interpolated in the cell whose north-west node it snaps to:
//   up to 10.0 N a 200 m node is a corner: samples 0 .. 445 (445.28 x 0.00224578 = 1 deg);
//   above 10.0 N only sea nodes, and up to 11.5 N the sea row 10.5 N stays a corner (a row
//   less than one cell north of the grid snaps to its top row): samples 446 .. 1113;
//   from 11.5 N no corner lies on the grid: samples 1114 .. 1336, the receiver among them.
TEST(CTerrain, CountsSeaAndMissingSamples) {
    TempDir dir;
    TileGrid grid;
    grid.rows = 4;
    grid.cols = 2;
    grid.ulx = 0;
    grid.uly = 10.5;
    grid.xdim = 0.5;
    grid.ydim = 0.5;
    grid.samples = {-9999, -9999, -9999, -9999, 200, 200, 200, 200};
    WriteTile(dir, "W020N40", grid);
    const CTerrain t(Degrees(9, 0.25), Degrees(12, 0.25), K, 1.3, 10, 10, dir.Path());
    ASSERT_EQ(t.sampleCount, 1337);
    EXPECT_EQ(t.seaSamples, 668);
    EXPECT_EQ(t.missingSamples, 223);
    EXPECT_EQ(t.txTop, 210);
    EXPECT_EQ(t.rxTop, 10); // no data at the receiver: the mast alone
    EXPECT_EQ(t.height[445], 200);
    EXPECT_EQ(t.height[446], 0);
    EXPECT_EQ(t.height[1200], 0);

    // Over land alone nothing is counted; without any tile everything is missing.
    const CTerrain land(Degrees(9, 0.25), Degrees(9.9, 0.25), K, 1.3, 10, 10, dir.Path());
    EXPECT_EQ(land.seaSamples, 0);
    EXPECT_EQ(land.missingSamples, 0);
    TempDir empty;
    const CTerrain none(Degrees(9, 0.25), Degrees(12, 0.25), K, 1.3, 10, 10, empty.Path());
    EXPECT_EQ(none.seaSamples, 0);
    EXPECT_EQ(none.missingSamples, 1337);
}

// The profile's points along the path are CPath's to the last bit: paths every way round
// the globe (across the 180 degree meridian, over the poles' neighbourhood, due north, east
// and west, of zero length), at every sample distance and beyond the end.
TEST(PathSampler, GivesCPathsPointsExactly) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> lat(-89.9, 89.9);
    std::uniform_real_distribution<double> lon(-180, 180);
    std::vector<std::pair<CLocator, CLocator>> paths = {
        {Degrees(52, -1), NorthOf(52, -1, 500)}, {Degrees(10, 179.5), Degrees(11, -179.5)},
        {Degrees(-33, 151), Degrees(-33, -151)}, {Degrees(0, 0), Degrees(0, 90)},
        {Degrees(0, 0), Degrees(0, -90)},        {Degrees(89.5, 10), Degrees(89.5, -170)},
        {Degrees(53, -2.2), Degrees(53, -2.2)},  {Degrees(-60, 20), Degrees(60, 20)},
    };
    for (int k = 0; k < 200; ++k) {
        paths.emplace_back(Degrees(lat(rng), lon(rng)), Degrees(lat(rng), lon(rng)));
    }
    int points = 0;
    for (const auto& [from, to] : paths) {
        const CPath path(from, to);
        const morrowen::PathSampler sampler(path, from);
        double pathKm = 0, azimuth = 0;
        path.GetDistanceAzimuth(pathKm, azimuth);
        const double s = CTerrain::SpacingFor(pathKm).spacingKm;
        for (double d = 0; d <= pathKm + 3 * s; d += s * 7.3) {
            double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
            path.PointAlongPath(d, lat1, lon1);
            sampler.PointAlongPath(d, lat2, lon2);
            ASSERT_EQ(std::memcmp(&lat1, &lat2, sizeof lat1), 0) << d << " km";
            ASSERT_EQ(std::memcmp(&lon1, &lon2, sizeof lon1), 0) << d << " km";
            ++points;
        }
    }
    EXPECT_GT(points, 10000);
}
