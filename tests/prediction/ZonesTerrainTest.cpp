// The radio-climatic zones over the tiles (P.452-18 Table 3): coastal land (A1) is land up
// to 100 m high within 50 km of the nearest sea in any direction, not only along the path.
// The fixture is a tile along 53 N: sea west of 2 W, a 20 m coastal plain to 1.6 W, a 150 m
// plateau (a cliff on either side) to 1.0 W, and the 20 m plain again to 1 E.

#include "calc/Calculation.h"
#include "calc/SeaDistances.h"
#include "prediction/itu/Zones.h"
#include "terrain/ElevationSource.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainStore.h"
#include "tests/common/TileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <variant>

using namespace morrowen;

namespace {

using Zone = itu::RadioClimaticZone;

constexpr double Step = 0.01;     // degrees between the tile's samples
constexpr double CoastLon = -2.0; // sea west of it
constexpr double CliffWest = -1.6;
constexpr double CliffEast = -1.0;
// Km of a degree of longitude at 53 N on the 6371 km sphere: 6371 pi / 180 cos 53 deg.
const double KmPerLonDegree =
    6371.0 * std::numbers::pi / 180 * std::cos(53 * std::numbers::pi / 180);

void WriteCoastTile(const TempDir& dir, bool withSea = true) {
    TileGrid grid;
    grid.rows = 200; // 54 N to 52 N
    grid.cols = 400; // 3 W to 1 E
    grid.xdim = Step;
    grid.ydim = Step;
    grid.ulx = -3.0 + Step / 2;
    grid.uly = 54.0 - Step / 2;
    grid.noData = -9999;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            const double lon = grid.ulx + c * Step;
            grid.samples.push_back(withSea && lon < CoastLon             ? -9999
                                   : lon >= CliffWest && lon < CliffEast ? 150
                                                                         : 20);
        }
    }
    WriteTile(dir, "UKMAP", grid);
}

TEST(ZonesOverTheTiles, CoastalLandIsWithin50KmOfTheSeaInAnyDirectionAndUpTo100m) {
    TempDir dir;
    WriteCoastTile(dir);
    const TerrainView view = TerrainStore::Process().Refresh(dir.Path());
    struct Case {
        const char* label;
        const char* start;
        const char* end;
        double lon;     // of the path's middle sample
        Zone middle;    // its zone
        bool seaOnPath; // the path touches the sea
    };
    const Case cases[] = {
        // Parallel to the coast 20 km inland: no sea on the path, coastal land all along.
        {"plain along the coast", "52.6N 1.7W", "53.4N 1.7W", -1.7, Zone::CoastalLand, false},
        // On the plateau, 33 km from the sea: within 50 km but 150 m high.
        {"plateau", "52.6N 1.5W", "53.4N 1.5W", -1.5, Zone::Inland, false},
        // On the plain beyond, 74 km from the sea: low but too far.
        {"plain beyond", "52.6N 0.9W", "53.4N 0.9W", -0.9, Zone::Inland, false},
        // From the sea onto the plain.
        {"sea to plain", "53N 2.6W", "53N 1.8W", -2.2, Zone::Sea, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CLocator tx(c.start, LocatorFormat::Degrees);
        const CLocator rx(c.end, LocatorFormat::Degrees);
        const CTerrain terrain(tx, rx, 1.333, 2, 10, 10, view, ProfileDetail::HeightsOnly);
        const auto n = static_cast<std::size_t>(terrain.sampleCount);
        ASSERT_GT(n, 10u);
        const std::vector<double> distances = SeaDistancesOf(terrain, view);
        ASSERT_EQ(distances.size(), n);
        std::vector<double> ground(terrain.height.begin(), terrain.height.begin() + n);
        ground.front() -= 10;
        ground.back() -= 10;
        const std::vector<unsigned char> sea(terrain.seaSample.begin(),
                                             terrain.seaSample.begin() + n);
        const std::vector<Zone> zones = itu::ZonesFromCoast(sea, distances, ground);
        ASSERT_EQ(zones.size(), n);
        const std::size_t mid = n / 2;
        EXPECT_EQ(zones[mid], c.middle);
        // The distance from the middle sample to the coast, by hand: the longitude
        // difference at 53 N (within the grid's 1 km and the tile's 0.01 degree).
        const double byHand = (c.lon - CoastLon) * KmPerLonDegree;
        if (!c.seaOnPath && byHand < itu::CoastalLandKm) {
            EXPECT_NEAR(distances[mid], byHand, SeaGridCellKm); // within a cell of the grid
        } else if (!c.seaOnPath) {
            EXPECT_GT(distances[mid], itu::CoastalLandKm); // beyond the grid: infinity
        } else {
            EXPECT_EQ(distances[mid], 0);
            EXPECT_EQ(zones.back(), Zone::CoastalLand); // 13 km inland at 1.8 W, 20 m
        }
        EXPECT_EQ(std::count(sea.begin(), sea.end(), 1) > 0, c.seaOnPath);
    }
}

// The distances are kept per view and block, by the loads of the tiles: a tile rewritten
// (a new load at the next refresh) gives new ones.
TEST(ZonesOverTheTiles, ARewrittenTileGivesNewDistances) {
    TempDir dir;
    const CLocator tx("52.6N 1.7W", LocatorFormat::Degrees);
    const CLocator rx("53.4N 1.7W", LocatorFormat::Degrees);
    const auto middle = [&] {
        const TerrainView view = TerrainStore::Process().Refresh(dir.Path());
        const CTerrain terrain(tx, rx, 1.333, 2, 10, 10, view, ProfileDetail::HeightsOnly);
        return SeaDistancesOf(terrain, view)[static_cast<std::size_t>(terrain.sampleCount / 2)];
    };
    WriteCoastTile(dir);
    EXPECT_NEAR(middle(), 0.3 * KmPerLonDegree, SeaGridCellKm);
    EXPECT_NEAR(middle(), 0.3 * KmPerLonDegree, SeaGridCellKm); // the same from the cache
    WriteCoastTile(dir, false);                                 // the sea filled in
    EXPECT_EQ(middle(), std::numeric_limits<double>::infinity());
}

// With elevation models the distances are those of the view's own heights: a model that
// fills in the sea (and a little beyond its edge) gives none within reach, and a view of the same
// tiles without it (or with another source object) is never served the first one's blocks.
TEST(ZonesOverTheTiles, ElevationModelsHaveTheirOwnDistances) {
    class LandOverTheSea : public ElevationSource {
    public:
        LandOverTheSea() { rasters.push_back({"/models/land.tif", 30.0, 52, 54, -3, -1.9}); }
        Result Lookup(double lat, double lon, Mode) const override {
            if (lat < 52 || lat >= 54 || lon < -3 || lon >= -1.9) {
                return {Status::Outside, 0, -1};
            }
            return {Status::Served, 5, 0};
        }
        const std::vector<ElevationRaster>& Rasters() const override { return rasters; }

    private:
        std::vector<ElevationRaster> rasters;
    };
    TempDir dir;
    WriteCoastTile(dir);
    const TerrainView tiles = TerrainStore::Process().Refresh(dir.Path());
    const std::vector<unsigned char> land{0};
    const auto at = [&](const TerrainView& view) {
        return SeaDistancesAt({53.0}, {-1.7}, land, view).front();
    };
    const double overTiles = at(tiles);
    EXPECT_NEAR(overTiles, 0.3 * KmPerLonDegree, SeaGridCellKm);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const TerrainView filled = tiles.WithElevation(std::make_shared<LandOverTheSea>());
        EXPECT_EQ(at(filled), std::numeric_limits<double>::infinity());
        EXPECT_EQ(at(tiles), overTiles);
    }
}

// The run gives the method these zones: the path along the coast is all coastal land, so
// it has no inland section (dlm 0), as the path's own samples alone (no sea among them)
// would not give.
TEST(ZonesOverTheTiles, TheP452_18RunTakesThem) {
    TempDir dir;
    WriteCoastTile(dir);
    CalcRequest request;
    request.inputs.startText = "52.6N 1.7W";
    request.inputs.endText = "53.4N 1.7W";
    request.inputs.locationFormat = LocatorFormat::Degrees;
    request.inputs.method = "p452-18";
    request.drawMap = false;
    request.terrain = TerrainStore::Process().Refresh(dir.Path());
    const CalcResult result = RunCalculation(request);
    ASSERT_EQ(result.end, RunEnd::Completed) << result.message.value_or("");
    ASSERT_TRUE(result.prediction && result.prediction->methodAnalysis);
    double dlm = -1;
    double dtm = -1;
    for (const auto& [key, value] : *result.prediction->methodAnalysis) {
        if (key == "dlm") {
            dlm = std::get<double>(value.value);
        } else if (key == "dtm") {
            dtm = std::get<double>(value.value);
        }
    }
    EXPECT_EQ(dlm, 0);
    EXPECT_GT(dtm, 80); // the whole 89 km path is land
}

} // namespace
