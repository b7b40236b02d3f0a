// WriteGeoTiff through the plug-in, as the programs call it; the files read back with GDAL's own
// command-line tools.

#include "RasterFixture.h"

#include "terrain-gdal/GeoTiffWriter.h"
#include "terrain/Mapfunctions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace morrowen;
using morrowen::test::LatLon;
using morrowen::test::LocationAxes;
using morrowen::test::LocationInfo;
using morrowen::test::RunProgram;
using morrowen::test::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string Runtime = MORROWEN_RUNTIME_DIR;

nlohmann::json GdalInfo(const std::string& file) {
    const std::string text = RunProgram({MORROWEN_GDALINFO, "-json", file});
    return nlohmann::json::parse(text, nullptr, false);
}

std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What gdalinfo says of a file against the grid it was written from: size, geotransform,
// corners, coordinate system (OSGB36 degrees, longitude first), one float32 band.
void ExpectLayoutOf(const nlohmann::json& info, const GeoGrid& grid) {
    ASSERT_TRUE(info.is_object()) << "gdalinfo printed no JSON";
    EXPECT_EQ(info["driverShortName"], "GTiff");
    EXPECT_EQ(info["size"], nlohmann::json::array({grid.Width(), grid.Height()}));
    const std::vector<double> gt = info["geoTransform"].get<std::vector<double>>();
    ASSERT_EQ(gt.size(), 6u);
    // gdalinfo gives the geotransform rounded (16 significant digits, at most 16 decimals):
    // within 1e-14 degrees of the grid's, a millionth of a millionth of a small cell.
    constexpr double Rounded = 1e-14;
    EXPECT_NEAR(gt[0], grid.West(), Rounded);
    EXPECT_NEAR(gt[1], grid.CellSize(), Rounded);
    EXPECT_EQ(gt[2], 0);
    EXPECT_NEAR(gt[3], grid.North(), Rounded);
    EXPECT_EQ(gt[4], 0);
    EXPECT_NEAR(gt[5], -grid.CellSize(), Rounded);
    // gdalinfo gives the corners to 7 decimals.
    const nlohmann::json& corners = info["cornerCoordinates"];
    EXPECT_NEAR(corners["upperLeft"][0].get<double>(), grid.West(), 1e-7);
    EXPECT_NEAR(corners["upperLeft"][1].get<double>(), grid.North(), 1e-7);
    EXPECT_NEAR(corners["lowerRight"][0].get<double>(), grid.East(), 1e-7);
    EXPECT_NEAR(corners["lowerRight"][1].get<double>(), grid.South(), 1e-7);
    const std::string wkt = info["coordinateSystem"]["wkt"].get<std::string>();
    EXPECT_NE(wkt.find("GEOGCRS[\"OSGB36\""), std::string::npos) << wkt;
    EXPECT_NE(wkt.find("ID[\"EPSG\",4277]"), std::string::npos) << wkt;
    EXPECT_EQ(info["coordinateSystem"]["dataAxisToSRSAxisMapping"], nlohmann::json::array({2, 1}));
    ASSERT_EQ(info["bands"].size(), 1u);
    EXPECT_EQ(info["bands"][0]["type"], "Float32");
}

} // namespace

// The heights of the default example's map (TX 53.0 N 2.2 W, RX 51.5 N 1.2 W, 323 x 323
// pixels, the regional tiles) as GDAL reads them back.
TEST(WriteGeoTiff, HeightsOfTheDefaultMapReadBack) {
    if (!fs::exists(Runtime + "/UKMAP.DEM") || !fs::exists(Runtime + "/EUModified.DEM")) {
        GTEST_SKIP() << "no regional tiles in " << Runtime;
    }
    const TerrainMap map = BuildTerrainMap(53.0, -2.2, 51.5, -1.2, 323, 323, Runtime);
    ASSERT_EQ(map.status, TerrainMapStatus::Painted);
    const GeoGrid& heights = map.heights;
    ASSERT_EQ(heights.Width(), 323);
    ASSERT_EQ(heights.Height(), 323);

    const TempDir dir;
    const std::string file = dir / "heights.tif";
    ASSERT_EQ(WriteGeoTiff(heights, file, {"terrain height", "m"}), "");
    EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>{"heights.tif"});

    const nlohmann::json info = GdalInfo(file);
    ExpectLayoutOf(info, heights);
    const nlohmann::json& band = info["bands"][0];
    EXPECT_EQ(band["noDataValue"], -9999); // the tiles' NODATA (runtime/TERRAIN.md)
    EXPECT_EQ(band["unit"], "m");
    EXPECT_EQ(band["description"], "terrain height");

    // Cells across the map: its corners, middle, the path's ends and the highest cell, each
    // asked at its centre and near two of its corners (a third of a cell in from each edge).
    std::vector<GeoCell> cells = {{0, 0}, {0, 322}, {322, 0}, {322, 322}, {161, 161}, {40, 250}};
    for (const GeoPoint end : {GeoPoint{53.0, -2.2}, GeoPoint{51.5, -1.2}}) {
        const std::optional<GeoCell> cell = heights.CellAt(end.lat, end.lon);
        ASSERT_TRUE(cell.has_value());
        cells.push_back(*cell);
    }
    GeoCell highest{0, 0};
    for (int r = 0; r < 323; ++r) {
        for (int c = 0; c < 323; ++c) {
            if (heights.At(r, c) > heights.At(highest.row, highest.col)) {
                highest = {r, c};
            }
        }
    }
    ASSERT_EQ(heights.At(highest.row, highest.col), map.gridMax);
    cells.push_back(highest);

    const double third = heights.CellSize() / 3;
    std::vector<LatLon> points;
    std::vector<float> expected;
    for (const GeoCell& cell : cells) {
        const GeoPoint centre = heights.CellCentre(cell.row, cell.col);
        for (const LatLon p :
             {LatLon{centre.lat, centre.lon}, LatLon{centre.lat + third, centre.lon - third},
              LatLon{centre.lat - third, centre.lon + third}}) {
            points.push_back(p);
            expected.push_back(heights.At(cell.row, cell.col));
        }
    }
    // Half a cell beyond the west edge and beyond the south edge: off the raster.
    points.push_back({heights.CellCentre(100, 0).lat, heights.West() - heights.CellSize() / 2});
    points.push_back({heights.South() - heights.CellSize() / 2, heights.CellCentre(0, 100).lon});

    const std::vector<std::optional<double>> got = LocationInfo(file, points, LocationAxes::Raster);
    ASSERT_EQ(got.size(), points.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i) + ": " + std::to_string(points[i].lat) + " N " +
                     std::to_string(points[i].lon) + " E");
        ASSERT_TRUE(got[i].has_value());
        EXPECT_EQ(*got[i], expected[i]);
    }
    EXPECT_FALSE(got[expected.size()].has_value());
    EXPECT_FALSE(got[expected.size() + 1].has_value());
}

// A grid made by hand: three columns of half-degree cells centred on 2, 1.5 and 1 W, two rows
// on 52 and 51.5 N, so the file's west edge is 2.25 W and its north edge 52.25 N.
TEST(WriteGeoTiff, NoDataAndNanCellsReadBackAsTheNoDataValue) {
    const MapWindow window{0.5, -2, 51, 3, 2};
    struct Case {
        const char* label;
        float noData;
        const char* noDataText; // as gdalinfo gives it, when not a number
    };
    const Case cases[] = {
        {"no-data -9999", -9999, nullptr},
        {"no-data NaN", GeoGrid::NoValue, "NaN"},
    };
    const TempDir dir;
    const std::string file = dir / "grid.tif";
    // Each case writes over the file of the one before: the file is replaced whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GeoGrid grid(window, 0, c.noData);
        grid.Values() = {1.5F, c.noData, GeoGrid::NoValue, 250.25F, -3, 1e6F};
        ASSERT_EQ(WriteGeoTiff(grid, file), "");
        EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>{"grid.tif"});

        const nlohmann::json info = GdalInfo(file);
        ExpectLayoutOf(info, grid);
        const std::vector<double> gt = info["geoTransform"].get<std::vector<double>>();
        ASSERT_EQ(gt.size(), 6u);
        EXPECT_EQ(gt[0], -2.25);
        EXPECT_EQ(gt[3], 52.25);
        const nlohmann::json& noData = info["bands"][0]["noDataValue"];
        if (c.noDataText != nullptr) {
            EXPECT_EQ(noData, c.noDataText);
        } else {
            EXPECT_EQ(noData, c.noData);
        }

        const std::vector<std::optional<double>> got = LocationInfo(
            file, {{52, -2}, {52, -1.5}, {52, -1}, {51.5, -2}, {51.5, -1.5}, {51.5, -1}},
            LocationAxes::Raster);
        ASSERT_EQ(got.size(), 6u);
        const std::vector<double> values = {1.5, 250.25, -3, 1e6};
        const std::size_t valued[] = {0, 3, 4, 5};
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(got[valued[i]].has_value());
            EXPECT_EQ(*got[valued[i]], values[i]);
        }
        for (const std::size_t i : {1u, 2u}) {
            // A no-data cell: GDAL up to 3.9 prints the no-data value, 3.10 an empty line
            // (for a number; NaN it prints as such).
            if (!got[i].has_value()) {
                EXPECT_FALSE(std::isnan(c.noData));
                continue;
            }
            if (std::isnan(c.noData)) {
                EXPECT_TRUE(std::isnan(*got[i])) << *got[i];
            } else {
                EXPECT_EQ(*got[i], c.noData);
            }
        }
    }
}

TEST(WriteGeoTiff, FailuresNameTheFileAndLeaveNothing) {
    const TempDir dir;
    const std::string plainFile = dir / "plain.txt";
    std::ofstream(plainFile) << "not a folder\n";
    const std::string taken = dir.Sub("taken.tif");
    std::ofstream(taken + "/inside.txt") << "kept\n";
    const std::string locked = dir.Sub("locked");
    ::chmod(locked.c_str(), 0555);

    GeoGrid grid(MapWindow{0.5, -2, 51, 3, 2}, 10);
    struct Case {
        const char* label;
        std::string path;
        std::string folder; // what must hold what it held before
        bool empty = false; // write an empty grid
        bool needsLockedFolder = false;
    };
    const Case cases[] = {
        {"a folder that does not exist", dir / "missing/out.tif", dir.Path()},
        {"a folder that is a file", plainFile + "/out.tif", dir.Path()},
        {"a name taken by a folder", taken, dir.Path()},
        {"a folder that may not be written", locked + "/out.tif", locked, false, true},
        {"a grid of no cells", dir / "empty.tif", dir.Path(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsLockedFolder && ::geteuid() == 0) {
            continue; // permissions do not stop root
        }
        const std::set<std::string> before = FolderNames(c.folder);
        const std::string sentence = WriteGeoTiff(c.empty ? GeoGrid() : grid, c.path);
        EXPECT_EQ(sentence.rfind("cannot write the GeoTIFF " + c.path + ": ", 0), 0u) << sentence;
        EXPECT_GT(sentence.size(), ("cannot write the GeoTIFF " + c.path + ": ").size());
        EXPECT_EQ(FolderNames(c.folder), before);
    }
    EXPECT_EQ(FolderNames(taken), std::set<std::string>{"inside.txt"});
    ::chmod(locked.c_str(), 0755);
}
