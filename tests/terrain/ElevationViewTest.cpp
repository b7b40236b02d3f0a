// Terrain views over several folders (each tile from the first folder that holds it) and with
// elevation models of the user's asked before the tiles: the precedence, the whole metres a
// model's height becomes, and which source CTerrain says served each sample.

#include "tests/common/TileFixture.h"

#include "geo/Locator.h"
#include "terrain/Gtopo30.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace morrowen;

using morrowen::ElevationRaster;
using morrowen::ElevationSource;
using morrowen::TerrainStore;

namespace {

constexpr int UkMap = 0;      // catalogue entries
constexpr int EuModified = 1; //

// A model that holds `metres` west of 2 W between 52 N and 54 N, no data from 2 W to 1 W,
// and does not cover the rest.
class StripModel : public ElevationSource {
public:
    explicit StripModel(double metres) : metres(metres) {
        rasters.push_back({"/models/strip.tif", 30.0, 52, 54, -3, -1});
    }
    Result Lookup(double lat, double lon, Mode) const override {
        if (lat < 52 || lat >= 54 || lon < -3 || lon >= -1) {
            return {Status::Outside, 0, -1};
        }
        if (lon >= -2) {
            return {Status::NoData, 0, -1};
        }
        return {Status::Served, metres, 0};
    }
    const std::vector<ElevationRaster>& Rasters() const override { return rasters; }

private:
    double metres;
    std::vector<ElevationRaster> rasters;
};

} // namespace

// Each tile comes from the first folder that holds it; the others' copies are passed over.
TEST(ElevationView, TilesFromSeveralFoldersFirstFolderFirst) {
    TempDir first, second;
    WriteConstantTile(first, UkMap, 111);
    WriteConstantTile(second, UkMap, 222);
    WriteConstantTile(second, EuModified, 333);
    const auto view = TerrainStore::Process().Refresh(
        std::vector<std::string>{first.Path(), first.Path() + "/missing", second.Path()});
    EXPECT_EQ(view.AvailableCount(), 2);
    EXPECT_EQ(view.TileDirectory(UkMap), first.Path());
    EXPECT_EQ(view.TileDirectory(EuModified), second.Path());
    EXPECT_EQ(view.Directory(), first.Path());
    CGTOPO30 heights(view);
    EXPECT_EQ(heights.GetHeight(53, -2.5, false), 111); // UKMAP of the first folder
    EXPECT_EQ(heights.GetHeight(40, 0, false), 333);    // EUModified, only in the second
}

// Where the model has data it serves, wherever tiles lie; where it has none, or does not
// cover the point, the tiles serve; its metres become whole metres like the tiles' mean.
TEST(ElevationView, ModelFirstThenTiles) {
    TempDir dir;
    WriteConstantTile(dir, UkMap, 100);
    const auto tiles = TerrainStore::Process().Refresh(dir.Path());
    struct Case {
        double metres;
        double lat, lon;
        int expected;
        int source; // CGTOPO30::LastSource
    };
    const Case cases[] = {
        {812.5, 53, -2.5, 813, TileCount},    // served, rounded half up
        {-3.7, 53, -2.5, -3, TileCount},      // toward zero after + 0.5
        {-20000, 53, -2.5, -9000, TileCount}, // kept clear of the tiles' special values
        {812.5, 53, -1.5, 100, UkMap},        // no data in the model: the tile
        {812.5, 50, 0, 100, UkMap},           // outside the model: the tile
        {812.5, 30, 0, -10000, -1},           // outside both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.metres) + " at " + std::to_string(c.lat) + ", " +
                     std::to_string(c.lon));
        CGTOPO30 heights(tiles.WithElevation(std::make_shared<StripModel>(c.metres)));
        for (bool interpolate : {false, true}) {
            EXPECT_EQ(heights.GetHeight(c.lat, c.lon, interpolate), c.expected);
            EXPECT_EQ(heights.LastSource(), c.source);
        }
    }
    // The view without the model is the tiles alone.
    CGTOPO30 plain(tiles);
    EXPECT_EQ(plain.GetHeight(53, -2.5, true), 100);
}

// A profile along 53 N from 2.9 W to 1.1 W: the model west of 2 W, the tile east of it; the
// sources list names both with their sample counts, model first.
TEST(ElevationView, ProfileCountsItsSources) {
    TempDir dir;
    WriteConstantTile(dir, UkMap, 100);
    const auto view = TerrainStore::Process()
                          .Refresh(dir.Path())
                          .WithElevation(std::make_shared<StripModel>(700));
    const CTerrain profile(CLocator("53.0 N 2.9 W", LocatorFormat::Degrees),
                           CLocator("53.0 N 1.1 W", LocatorFormat::Degrees), 1.333, 2.0, 0, 0,
                           view);
    ASSERT_EQ(profile.sources.size(), 2u);
    EXPECT_EQ(profile.sources[0].name, "/models/strip.tif");
    EXPECT_DOUBLE_EQ(profile.sources[0].resolutionM, 30.0);
    EXPECT_EQ(profile.sources[1].name, "UKMAP");
    EXPECT_EQ(profile.sources[0].samples + profile.sources[1].samples, profile.sampleCount);
    int model = 0;
    for (int i = 0; i < profile.sampleCount; ++i) {
        model += profile.height[static_cast<std::size_t>(i)] == 700 ? 1 : 0;
    }
    EXPECT_EQ(model, profile.sources[0].samples);
    // Half the path lies west of 2 W (the parallel and the great circle part by far less than
    // a sample here).
    EXPECT_NEAR(profile.sources[0].samples, profile.sampleCount / 2.0, 2);
}
