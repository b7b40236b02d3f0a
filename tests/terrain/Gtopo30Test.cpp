#include "tests/common/TileFixture.h"

#include "terrain/Gtopo30.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace morrowen;

namespace {

constexpr int Outside = -10000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A 3 x 3 grid in the area of W020N90 (entry 2): nodes 0.5 degrees apart from 50 N, 0 E, so
// that node coordinates are exact binary fractions.
TileGrid SmallGrid(std::vector<std::int16_t> samples) {
    TileGrid grid;
    grid.rows = 3;
    grid.cols = 3;
    grid.ulx = 0;
    grid.uly = 50;
    grid.xdim = 0.5;
    grid.ydim = 0.5;
    grid.samples = std::move(samples);
    return grid;
}

// A 2 x 2 UKMAP grid whose cells are 9 degrees wide and 7 high, covering 48..62 N, 12 W..6 E:
// (57 N, 4 W) lies in cell row 0, column 0, and (50 N, 5 E) in row 1, column 1.
TileGrid UkGrid() {
    TileGrid grid;
    grid.rows = 2;
    grid.cols = 2;
    grid.xdim = 9;
    grid.ydim = 7;
    grid.ulx = -7.5;
    grid.uly = 58.5;
    grid.samples = {1, 2, 3, 4};
    return grid;
}

} // namespace

TEST(TileCatalogue, NamesInSearchOrder) {
    const char* const expected[TileCount] = {
        "UKMAP",   "EUModified", "W020N90", "W180N90", "W140N90", "W100N90", "W060N90",
        "E020N90", "E060N90",    "E100N90", "E140N90", "W180N40", "W140N40", "W100N40",
        "W060N40", "W020N40",    "E020N40", "E060N40", "E100N40", "E140N40", "W180S10",
        "W140S10", "W100S10",    "W060S10", "W020S10", "E020S10", "E060S10", "E100S10",
        "E140S10", "W180S60",    "W120S60", "W060S60", "W000S60", "E060S60", "E120S60"};
    for (int t = 0; t < TileCount; ++t) {
        EXPECT_STREQ(TileCatalogue[static_cast<std::size_t>(t)].name, expected[t]) << t;
    }
    const TerrainTile& uk = TileCatalogue[0];
    EXPECT_EQ(uk.latMin, 48);
    EXPECT_EQ(uk.latMax, 62);
    EXPECT_EQ(uk.lonMin, -12);
    EXPECT_EQ(uk.lonMax, 6);
    const TerrainTile& eu = TileCatalogue[1];
    EXPECT_EQ(eu.latMin, 37.5);
    EXPECT_EQ(eu.latMax, 70);
    EXPECT_EQ(eu.lonMin, -20);
    EXPECT_EQ(eu.lonMax, 20);
}

// Each global tile is named after its north-west corner ("W020N90": 20 W, 90 N), and the 33
// together cover every whole-degree cell of the globe exactly once.
TEST(TileCatalogue, GlobalTilesFollowTheirNamesAndCoverTheGlobeOnce) {
    for (int t = 2; t < TileCount; ++t) {
        const TerrainTile& tile = TileCatalogue[static_cast<std::size_t>(t)];
        char ew = 0, ns = 0;
        int lon = 0, lat = 0;
        ASSERT_EQ(std::sscanf(tile.name, "%c%3d%c%2d", &ew, &lon, &ns, &lat), 4) << tile.name;
        EXPECT_EQ(tile.lonMin, ew == 'W' ? -lon : lon) << tile.name;
        EXPECT_EQ(tile.latMax, ns == 'S' ? -lat : lat) << tile.name;
    }
    for (double lat = -89.5; lat < 90; lat += 1) {
        for (double lon = -179.5; lon < 180; lon += 1) {
            int covering = 0;
            for (int t = 2; t < TileCount; ++t) {
                const TerrainTile& tile = TileCatalogue[static_cast<std::size_t>(t)];
                covering += tile.latMin <= lat && lat < tile.latMax && tile.lonMin <= lon &&
                            lon < tile.lonMax;
            }
            ASSERT_EQ(covering, 1) << lat << ", " << lon;
        }
    }
}

TEST(CGTOPO30, SelectsTheFirstPresentTileOfTheCatalogue) {
    struct Case {
        const char* label;
        std::vector<int> present; // catalogue entries written, entry t holding the value t+1
        bool ukHeaderOnly;        // UKMAP.HDR without UKMAP.DEM
        int expected;             // at 57 N, 4 W
    };
    const Case cases[] = {
        {"all three", {0, 1, 2}, false, 1},
        {"UKMAP absent", {1, 2}, false, 2},
        {"UKMAP without its elevation file", {1, 2}, true, 2},
        {"both regional tiles absent", {2}, false, 3},
        {"none", {}, false, Outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const int t : c.present) {
            WriteConstantTile(dir, t, static_cast<std::int16_t>(t + 1));
        }
        if (c.ukHeaderOnly) {
            WriteFile(dir.File("UKMAP.HDR"), HeaderText(UkGrid()));
        }
        CGTOPO30 source(dir.Path());
        for (int t = 0; t < 3; ++t) {
            const bool expected =
                std::find(c.present.begin(), c.present.end(), t) != c.present.end();
            EXPECT_EQ(source.IsAvailable(t), expected) << t;
        }
        EXPECT_EQ(source.GetHeight(57, -4, false), c.expected);
        // Constant tiles: the interpolated height is the same wherever a corner has data.
        EXPECT_EQ(source.GetHeight(57, -4, true), c.expected);
    }
}

TEST(CGTOPO30, NormaliseLatLonFoldsOverThePolesAndWholeTurns) {
    struct Case {
        double lat, lon;
        double expectedLat, expectedLon;
        bool folded;
    };
    const Case cases[] = {
        {95, 10, 85, -170, false},
        {-95, 10, -85, -170, true},
        {90, 180, 90, 180, false},
        {-90, -180, -90, -180, false},
        // 300 -> 180 - 300 = -120 -> -180 + 120 = -60; lon 0 - 180 - 180 = -360 -> 0.
        {300, 0, -60, 0, true},
        {0, 540, 0, 180, false},
        {0, -540, 0, -180, false},
        {0, 180.25, 0, -179.75, false},
        {0, 370.5, 0, 10.5, false},
        {0, -725, 0, -5, false},
        {45, 360170, 45, 170, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
        double lat = c.lat, lon = c.lon;
        EXPECT_EQ(CGTOPO30::NormaliseLatLon(lat, lon), c.folded);
        EXPECT_EQ(lat, c.expectedLat);
        EXPECT_EQ(lon, c.expectedLon);
    }
}

TEST(CGTOPO30, NormaliseLatLonReturnsForHugeAndNonFiniteValues) {
    double lat = 10, lon = 1e300;
    CGTOPO30::NormaliseLatLon(lat, lon);
    EXPECT_TRUE(lon >= -180 && lon <= 180) << lon;
    lat = 10, lon = -1e300;
    CGTOPO30::NormaliseLatLon(lat, lon);
    EXPECT_TRUE(lon >= -180 && lon <= 180) << lon;
    lat = 10, lon = Inf;
    CGTOPO30::NormaliseLatLon(lat, lon);
    EXPECT_TRUE(std::isnan(lon));
    lat = Inf, lon = 10;
    CGTOPO30::NormaliseLatLon(lat, lon);
    EXPECT_FALSE(std::isfinite(lat));
    lat = NaN, lon = -Inf;
    EXPECT_FALSE(CGTOPO30::NormaliseLatLon(lat, lon));
    EXPECT_TRUE(std::isnan(lat));
}

TEST(CGTOPO30, LooksUpFoldedPointsAndTheCatalogueEdges) {
    TempDir dir;
    const int entries[] = {2, 3, 10, 11, 19, 29, 32}; // W020N90, W180N90, E140N90, W180N40,
                                                      // E140N40, W180S60, W000S60
    for (const int t : entries) {
        WriteConstantTile(dir, t, static_cast<std::int16_t>(100 + t));
    }
    struct Case {
        double lat, lon;
        int expected;
    };
    const Case cases[] = {
        {95, 10, 103},       // read as 85 N, 170 W
        {-95, 10, 129},      // read as 85 S, 170 W
        {90, 10, Outside},   // no tile reaches 90 N
        {89.999, 10, 102},   //
        {0, 180, Outside},   // no tile reaches 180 E
        {0, -180, 111},      //
        {0, 541, 111},       // 181 E is 179 W
        {-90, 10, 132},      // the S60 tiles include 90 S
        {45, 360170, 110},   // a thousand turns east of 170 E
        {NaN, 10, Outside},  //
        {10, Inf, Outside},  //
        {-Inf, 10, Outside}, //
    };
    CGTOPO30 source(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
        EXPECT_EQ(source.GetHeight(c.lat, c.lon, false), c.expected);
    }
    // A longitude of no particular place: it must come back with one of the tiles' values
    // or the outside value (and come back at all).
    const int h = source.GetHeight(10, 1e300, false);
    EXPECT_TRUE(h == Outside || (h >= 102 && h <= 132)) << h;
}

TEST(CGTOPO30, NearestNodeIsTheOneAtOrNorthWestOfThePoint) {
    TempDir dir;
    // Sample of row r, column c: 10 (r + 1) + (c + 1).
    WriteTile(dir, "W020N90", SmallGrid({11, 12, 13, 21, 22, 23, 31, 32, 33}));
    struct Case {
        double lat, lon;
        int expected;
    };
    const Case cases[] = {
        {50, 0, 11},         // on the first node
        {49.9, 0.4, 11},     // inside the first cell
        {49.51, 0.49, 11},   // its south-east corner, just inside
        {49.5, 0.5, 22},     // the next node
        {50.2, -0.2, 11},    // the half-cell strip north and west of the first node
        {49.2, 0.9, 22},     //
        {48.8, 1.2, 33},     // the last cell
        {48.2, 0, Outside},  // south of the last row
        {50.6, 0, Outside},  // more than a cell north of the first row
        {50, 1.6, Outside},  // east of the last column
        {50, -0.6, Outside}, // more than a cell west of the first column
    };
    CGTOPO30 source(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
        EXPECT_EQ(source.GetHeight(c.lat, c.lon, false), c.expected);
    }
}

TEST(CGTOPO30, InterpolatesTheFourCornersByDistance) {
    constexpr std::int16_t Sea = -9999;
    struct Case {
        const char* label;
        std::vector<std::int16_t> samples; // 3 x 3, see SmallGrid
        bool withNoData;                   // header has NODATA -9999
        double lat, lon;
        int expected;
    };
    // Corner weights are (diagonal - distance). On the NW node of the 100/200/300/400 cell:
    // weights 1, 1 - 1/sqrt2 (twice), 0 of the diagonal: (100 + 500 (1 - 0.7071)) / (1 +
    // 2 (1 - 0.7071)) = 155.4. A quarter cell in: distances 0.354, 0.791, 0.791, 1.061 cells.
    const std::vector<std::int16_t> cell = {100, 200, 0, 300, 400, 0, 0, 0, 0};
    const Case cases[] = {
        {"NW node", cell, true, 50, 0, 155},
        {"cell centre", cell, true, 49.75, 0.25, 250},
        {"quarter cell east and south", cell, true, 49.875, 0.125, 210},
        {"valid node, three sea corners", {123, Sea, 0, Sea, Sea, 0, 0, 0, 0}, true, 50, 0, 123},
        {"all corners sea", {Sea, Sea, 0, Sea, Sea, 0, 0, 0, 0}, true, 49.75, 0.25, Sea},
        {"two land corners", {100, 300, 0, Sea, Sea, 0, 0, 0, 0}, true, 49.75, 0.25, 200},
        // The last node is sea and the other three corners lie beyond the grid.
        {"sea and outside only", {0, 0, 0, 0, 0, 0, 0, 0, Sea}, true, 49, 1, Sea},
        // On a sea node whose only land corner is the opposite one, of weight 0.
        {"only valid corner of weight 0", {Sea, Sea, 0, Sea, 400, 0, 0, 0, 0}, true, 50, 0, Sea},
        // Without a NODATA line the no-data value stays 0, so the 0 samples do not count.
        {"no NODATA line", {0, 100, 0, 0, 0, 0, 0, 0, 0}, false, 49.75, 0.25, 100},
        {"NODATA line", {0, 100, 0, 0, 0, 0, 0, 0, 0}, true, 49.75, 0.25, 25},
        // Equal weights: means 12.5 and -3.75, plus 0.5, truncated toward zero.
        {"mean 12.5", {10, 10, 0, 15, 15, 0, 0, 0, 0}, true, 49.75, 0.25, 13},
        {"mean -3.75", {-5, -5, 0, -5, 0, 0, 0, 0, 0}, true, 49.75, 0.25, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteTile(dir, "W020N90", SmallGrid(c.samples), c.withNoData);
        CGTOPO30 source(dir.Path()); // the first lookup of a new source
        EXPECT_EQ(source.GetHeight(c.lat, c.lon, true), c.expected);
        EXPECT_EQ(source.NoDataValue(), c.withNoData ? Sea : 0);
    }
}

TEST(CGTOPO30, HeaderWithABadNumberNamesFileKeyAndWord) {
    struct Case {
        const char* line;
        const char* message; // after "<dir>/UKMAP.HDR: "
    };
    const Case cases[] = {
        {"NROWS abc", "NROWS is not a number: 'abc'"},
        {"NCOLS 12.5", "NCOLS is not a number: '12.5'"},
        {"NODATA -9999x", "NODATA is not a number: '-9999x'"},
        {"TOTALROWBYTES 99999999999", "TOTALROWBYTES is out of range: '99999999999'"},
        {"XDIM 0,5", "XDIM is not a number: '0,5'"},
        {"ULYMAP 1e999", "ULYMAP is out of range: '1e999'"},
        {"YDIM", "YDIM is not a number: ''"}, // a key at the end without its value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        WriteTile(dir, "UKMAP", UkGrid());
        WriteFile(dir.File("UKMAP.HDR"), HeaderText(UkGrid()) + c.line + "\n");
        CGTOPO30 source(dir.Path());
        try {
            source.GetHeight(57, -4, false);
            ADD_FAILURE() << "no error";
        } catch (const TileHeaderError& error) {
            EXPECT_EQ(std::string(error.what()), dir.Path() + "/UKMAP.HDR: " + c.message);
        }
    }
}

TEST(CGTOPO30, HeaderWordsMayBeSpreadAnyHowAndUnknownKeysAreSkipped) {
    TempDir dir;
    WriteTile(dir, "UKMAP", UkGrid());
    WriteFile(dir.File("UKMAP.HDR"),
              "NROWS 2\r\nNCOLS\t2 FOO bar ULXMAP -7.5 ULYMAP +58.5\n\n  XDIM 9e0 YDIM 7.0 "
              "NODATA -9999 TOTALROWBYTES 4 LAYOUT BIL");
    CGTOPO30 source(dir.Path());
    EXPECT_EQ(source.GetHeight(57, -4, false), 1);
    EXPECT_EQ(source.GetHeight(50, 5, false), 4);
    EXPECT_EQ(source.NoDataValue(), -9999);
}

// Tiles come from outside: no header value or file size may crash, hang or read astray.
TEST(CGTOPO30, HostileTilesGiveOutsideOrZero) {
    struct Case {
        const char* label;
        const char* extra; // header line appended (a later key wins)
        int demBytes;      // -1: the whole grid
        double lat, lon;   // (57, -4): cell 0, 0; (50, 5): cell 1, 1
        int nearest;       // GetHeight(..., false)
        int interpolated;  // GetHeight(..., true)
    };
    // At (50, 5) the corners other than the north-west lie beyond the tile, so an
    // interpolated lookup there gives the north-west sample.
    const Case cases[] = {
        {"no rows", "NROWS 0", -1, 57, -4, Outside, Outside},
        {"negative rows", "NROWS -5", -1, 57, -4, Outside, Outside},
        {"negative columns", "NCOLS -1", -1, 57, -4, Outside, Outside},
        // Row 1 starts 2^31 - 1 bytes in: far beyond the file (and past 32-bit offsets).
        {"huge grid", "NROWS 2147483647 NCOLS 2147483647 TOTALROWBYTES 2147483647", -1, 50, 5, 0,
         0},
        {"negative row length", "TOTALROWBYTES -4", -1, 50, 5, 0, 0},
        {"column spacing 0", "XDIM 0", -1, 57, -4, Outside, Outside},
        // West of the first column; the one corner inside the grid (NE, moved 9 degrees
        // west) lies farther away than the cell diagonal, so it weighs nothing.
        {"negative column spacing", "XDIM -9", -1, 50, 5, Outside, -9999},
        {"column spacing NaN", "XDIM nan", -1, 57, -4, Outside, Outside},
        {"row spacing 0", "YDIM 0", -1, 57, -4, Outside, Outside},
        // (58.5 - 57) / inf = 0: row 0 is read, but the node lies at latitude NaN, so no
        // corner carries weight and the interpolated lookup has no height to give.
        {"row spacing infinite", "YDIM inf", -1, 57, -4, 1, -9999},
        {"first row far north", "ULYMAP 1e308", -1, 57, -4, Outside, Outside},
        // Weights 7.59, 5.70 on the first row's 1 and 2, 4.88, 3.62 on the missing row:
        // 19.0 / 21.8 = 0.87.
        {"elevation file of one row", "", 4, 57, -4, 1, 1},
        {"elevation file of one row, row 1", "", 4, 50, 5, 0, 0},
        {"elevation file of one byte", "", 1, 57, -4, 0, 0},
        {"empty elevation file", "", 0, 57, -4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::string dem = BigEndian(UkGrid().samples);
        if (c.demBytes >= 0) {
            dem.resize(static_cast<std::size_t>(c.demBytes));
        }
        WriteFile(dir.File("UKMAP.HDR"), HeaderText(UkGrid()) + c.extra + "\n");
        WriteFile(dir.File("UKMAP.DEM"), dem);
        CGTOPO30 source(dir.Path());
        EXPECT_EQ(source.GetHeight(c.lat, c.lon, false), c.nearest);
        EXPECT_EQ(source.GetHeight(c.lat, c.lon, true), c.interpolated);
    }
}

// A source reads the tiles of its refresh: files that vanish afterwards are still served
// (the store has read the header and holds the elevation file open); the next source sees
// the folder as it is then.
TEST(CGTOPO30, TileFilesVanishingAfterConstruction) {
    TempDir dir;
    WriteConstantTile(dir, 0, 1); // UKMAP
    WriteConstantTile(dir, 1, 2); // EUModified
    CGTOPO30 source(dir.Path());
    ASSERT_EQ(source.GetHeight(57, -4, false), 1);
    std::remove(dir.File("EUModified.HDR").c_str());
    std::remove(dir.File("UKMAP.DEM").c_str());
    EXPECT_EQ(source.GetHeight(40, 15, false), 2);
    EXPECT_EQ(source.GetHeight(57, -4, false), 1);

    WriteConstantTile(dir, 1, 3);
    CGTOPO30 second(dir.Path()); // UKMAP incomplete now, EUModified complete again
    ASSERT_FALSE(second.IsAvailable(0));
    std::remove(dir.File("EUModified.DEM").c_str());
    EXPECT_EQ(second.GetHeight(57, -4, false), 3);
    CGTOPO30 third(dir.Path());
    EXPECT_FALSE(third.IsAvailable(1));
    EXPECT_EQ(third.GetHeight(57, -4, false), Outside);
}

TEST(CGTOPO30, FillRasterRefusesBadSizes) {
    struct Case {
        double cellSize;
        int rows, cols;
        RasterStatus expected;
    };
    const Case cases[] = {
        {0, 4, 4, RasterStatus::NoGrid},
        {-0.5, 4, 4, RasterStatus::NoGrid},
        {NaN, 4, 4, RasterStatus::NoGrid},
        {0.5, 0, 4, RasterStatus::NoGrid},
        {0.5, 4, -3, RasterStatus::NoGrid},
        {0.5, 100000, 100000, RasterStatus::MemoryFailure},
        {0.5, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
         RasterStatus::MemoryFailure},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cellSize << " " << c.rows << " x " << c.cols);
        CGTOPO30 source(dir.Path());
        EXPECT_EQ(source.FillRaster(0, 48, c.cols, c.rows, c.cellSize, false), c.expected);
        EXPECT_EQ(source.gridRows, 0);
        EXPECT_EQ(source.gridCols, 0);
        EXPECT_TRUE(source.Grid().empty());
    }
}

TEST(CGTOPO30, FillRasterCopiesTheTileAndItsExtremes) {
    constexpr std::int16_t Sea = -9999;
    struct Case {
        const char* label;
        std::vector<std::int16_t> samples;
        int gridMax, gridMin;
    };
    const Case cases[] = {
        {"land and sea, top-left 0 m", {0, -20, 30, Sea, 5, 7, 100, Sea, -3}, 100, -20},
        {"nothing above sea level", {-5, Sea, -1, -2, -3, -4, Sea, -2, -1}, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteTile(dir, "W020N90", SmallGrid(c.samples));
        CGTOPO30 source(dir.Path());
        // Rows from 50 N down, columns from 0 E, one node apart; the fourth column, at
        // 1.5 E, lies east of the grid.
        ASSERT_EQ(source.FillRaster(0, 48.5, 4, 3, 0.5, false), RasterStatus::Success);
        ASSERT_EQ(source.gridRows, 3);
        ASSERT_EQ(source.gridCols, 4);
        for (int r = 0; r < 3; ++r) {
            for (int c4 = 0; c4 < 3; ++c4) {
                EXPECT_EQ(source.GridAt(r, c4), c.samples[static_cast<std::size_t>(3 * r + c4)])
                    << r << ", " << c4;
            }
            EXPECT_EQ(source.GridAt(r, 3), Outside);
        }
        EXPECT_EQ(source.gridMax, c.gridMax);
        EXPECT_EQ(source.gridMin, c.gridMin);
    }
}

TEST(CGTOPO30, SwapBytesReversesAValueInPlace) {
    struct Case {
        int size;
        std::vector<unsigned char> bytes, expected;
    };
    const Case cases[] = {
        {1, {0x12}, {0x12}},
        {2, {0x12, 0x34}, {0x34, 0x12}},
        {4, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<unsigned char> bytes = c.bytes;
        CGTOPO30::SwapBytes(bytes.data(), c.size);
        EXPECT_EQ(bytes, c.expected);
    }
}
