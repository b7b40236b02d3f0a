// A profile built with ProfileDetail::HeightsOnly against the full build of the same link:
// the same distances, heights, flags, counts and sources to the bit, no ray, and the same
// prediction over it.

#include "tests/common/CalcTestTile.h"
#include "tests/common/TileFixture.h"

#include "geo/Locator.h"
#include "prediction/classic/P452.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace morrowen;

namespace {

const std::string Runtime = MORROWEN_RUNTIME_DIR;

struct Link {
    const char* label;
    const char* tx;
    const char* rx;
    double k;
    int txMast, rxMast;
};

// The same bits, not merely equal values (0.0 and -0.0 differ here).
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameSamples(const CTerrain& full, const CTerrain& heights) {
    ASSERT_EQ(heights.sampleCount, full.sampleCount);
    const auto n = static_cast<std::size_t>(full.sampleCount);
    ASSERT_EQ(heights.distance.size(), full.distance.size());
    ASSERT_EQ(heights.height.size(), full.height.size());
    ASSERT_EQ(heights.seaSample.size(), full.seaSample.size());
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(SameBits(heights.distance[k], full.distance[k]))
            << heights.distance[k] << " against " << full.distance[k];
        EXPECT_EQ(heights.height[k], full.height[k]);
        EXPECT_EQ(heights.seaSample[k], full.seaSample[k]);
    }
    EXPECT_EQ(heights.seaSamples, full.seaSamples);
    EXPECT_EQ(heights.missingSamples, full.missingSamples);
    EXPECT_EQ(heights.sources, full.sources);
    EXPECT_EQ(heights.txTop, full.txTop);
    EXPECT_EQ(heights.rxTop, full.rxTop);
    EXPECT_EQ(heights.maxHeight, full.maxHeight);
    EXPECT_EQ(heights.midBulge, full.midBulge);

    EXPECT_EQ(full.detail, ProfileDetail::Full);
    EXPECT_EQ(heights.detail, ProfileDetail::HeightsOnly);
    EXPECT_TRUE(heights.bulge.empty());
    EXPECT_TRUE(heights.hullIndex.empty());
    EXPECT_TRUE(heights.fresnel.empty());
    EXPECT_TRUE(heights.losLine.empty());
    EXPECT_EQ(heights.hullCount, 0);

    // The prediction reads the samples alone: the same numbers over either build.
    const LinkParameters link{full.txLocation.GetLatitude(), 1.3, 20, 20, 15, 8, 320, 40};
    const std::vector<double> percentages = {0.01, 1, 50};
    const Prediction a = PredictTransmissionLoss(full, link, percentages);
    const Prediction b = PredictTransmissionLoss(heights, link, percentages);
    EXPECT_EQ(b.pathClass, a.pathClass);
    EXPECT_EQ(b.total, a.total);
    EXPECT_EQ(b.diffraction, a.diffraction);
    EXPECT_EQ(b.ducting, a.ducting);
}

void ExpectSameProfiles(const std::vector<Link>& links, const TerrainView& view) {
    for (const Link& c : links) {
        SCOPED_TRACE(c.label);
        const CLocator tx(c.tx, LocatorFormat::Degrees);
        const CLocator rx(c.rx, LocatorFormat::Degrees);
        const CTerrain full(tx, rx, c.k, 1.3, c.txMast, c.rxMast, view);
        const CTerrain heights(tx, rx, c.k, 1.3, c.txMast, c.rxMast, view,
                               ProfileDetail::HeightsOnly);
        ExpectSameSamples(full, heights);
    }
}

} // namespace

// The small tile of the Calculate tests: land of 100 m and 1 m, the tile's sea, -9998 m
// rows, and beyond the tile no data at all.
TEST(HeightsOnlyProfile, SameSamplesOverTheTestTile) {
    TempDir dir;
    calc_test::WriteTile(dir.path);
    const std::vector<Link> links = {
        {"over 100 m land", "53N 1.5W", "52.5N 1.5W", 1.333, 15, 8},
        {"land to the tile's sea", "53N 1.5W", "53N 1.8E", 1.333, 10, 30},
        {"into the -9998 m rows", "53N 0.2W", "50.5N 0.2W", 0.5, 0, 0},
        {"from the tile to beyond it", "52N 1W", "52N 5E", 10000, 15, 8},
        {"beyond every tile", "40N 10E", "41N 11E", 1.333, 15, 8},
        {"0.3 km", "52.0 N 1.0 W", "52.0026949 N 1.0 W", 1.333, 15, 8},
        {"no length", "52N 1W", "52N 1W", 1.333, 15, 8},
    };
    ExpectSameProfiles(links, TerrainStore::Process().Refresh(dir.Path()));
}

// The regional tiles: real heights, both tiles, the sea, several spacings.
TEST(HeightsOnlyProfile, SameSamplesOverTheRegionalTiles) {
    if (!std::filesystem::exists(Runtime + "/UKMAP.DEM") ||
        !std::filesystem::exists(Runtime + "/EUModified.DEM")) {
        GTEST_SKIP() << "no regional tiles in " << Runtime;
    }
    const std::vector<Link> links = {
        {"the window's example", "53.0 N 2.2 W", "51.5N 1.2 W", 1.333, 15, 8},
        {"Irish Sea", "53.8N 5.5W", "53.6N 4.9W", 1.333, 15, 8},
        {"UKMAP to EUModified, east", "52.3N 4.8E", "52.5N 7.5E", 1.333, 15, 8},
        {"the Alps", "46.0N 6.0E", "47.0N 11.0E", 0.5, 15, 8},
        {"610 km, 0.5 km apart", "57.5N 4.5W", "53.0N 1.0E", 1.333, 15, 8},
        {"4133 km, k 0.1", "69.0N 19.0W", "38.0N 19.0E", 0.1, 15, 8},
    };
    ExpectSameProfiles(links, TerrainStore::Process().Refresh(Runtime));
}
