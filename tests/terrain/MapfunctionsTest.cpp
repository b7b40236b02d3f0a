#include "tests/common/TileFixture.h"

#include "terrain/Gtopo30.h"
#include "terrain/Mapfunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace morrowen;

namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

// The pixels as a picture: 'X' where the colour is mark, '.' elsewhere.
std::vector<std::string> Picture(const std::vector<std::uint32_t>& pixels, int width, int height,
                                 std::uint32_t mark) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += pixels[static_cast<std::size_t>(y * width + x)] == mark ? 'X' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// The colour scale of a map whose highest valid height is 1000 m.
TEST(MapColour, ScaleFromMinus1000ToTop) {
    struct Case {
        int height;
        std::uint32_t r, g, b; // trunc(256 x) of the HSV result
    };
    const Case cases[] = {
        {-5000, 230, 69, 69}, {-1000, 230, 69, 69}, {-500, 230, 109, 69}, {-1, 230, 149, 69},
        {0, 149, 230, 69},    {100, 77, 230, 69},   {250, 69, 230, 169},  {333, 69, 230, 230},
        {500, 69, 109, 230},  {667, 150, 69, 230},  {750, 210, 69, 230},  {900, 230, 69, 141},
        {999, 230, 69, 69},   {1000, 230, 69, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const std::uint32_t colour = MapColour(static_cast<std::int16_t>(c.height), 0, 1000);
        EXPECT_EQ(colour, 65536 * c.r + 256 * c.g + c.b);
        // Shown with the low byte as red.
        EXPECT_EQ(DisplayedColour(colour), Rgb(c.b, c.g, c.r));
    }
}

TEST(MapColour, OtherScales) {
    struct Case {
        const char* label;
        int height, reference, top, bottom;
        std::uint32_t displayed;
    };
    const Case cases[] = {
        // Nothing above sea level: the top becomes 1 m and sea level sits at hue 90.
        {"top 0, sea level", 0, 0, 0, -1000, Rgb(69, 230, 149)},
        // Half way down a -500 m bottom: hue 15, like -500 m on the -1000 m scale.
        {"bottom -500", -250, 0, 1000, -500, Rgb(69, 109, 230)},
        // Top and bottom given the other way round.
        {"swapped ends", -250, 0, -500, 1000, Rgb(69, 109, 230)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DisplayedColour(HeightColour(
                      static_cast<std::int16_t>(c.height), static_cast<std::int16_t>(c.reference),
                      static_cast<std::int16_t>(c.top), static_cast<std::int16_t>(c.bottom))),
                  c.displayed);
    }
}

TEST(HsvToRgb, Sectors) {
    struct Case {
        double hue, s, v;
        double r, g, b;
    };
    const Case cases[] = {
        {200, 0, 0.5, 0.5, 0.5, 0.5},      // no saturation: grey
        {0, 1, 1, 1, 0, 0},                //
        {60, 1, 1, 1, 1, 0},               //
        {120, 1, 1, 0, 1, 0},              //
        {180, 1, 1, 0, 1, 1},              //
        {240, 1, 1, 0, 0, 1},              //
        {300, 1, 1, 1, 0, 1},              //
        {30, 0.7, 0.9, 0.9, 0.585, 0.27},  // f = 0.5: t = 0.9 (1 - 0.35)
        {360, 0.7, 0.9, 0.9, 0.27, 0.9},   // sector 6 takes the last case, f = 0
        {-30, 0.7, 0.9, 0.9, 0.27, 0.585}, // sector -1 likewise, f = 0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        const RgbUnit rgb = HsvToRgb(c.hue, c.s, c.v);
        EXPECT_NEAR(rgb.red, c.r, 1e-12);
        EXPECT_NEAR(rgb.green, c.g, 1e-12);
        EXPECT_NEAR(rgb.blue, c.b, 1e-12);
    }
}

TEST(MapWindowFor, SpanOfThePathSetsThePixelSize) {
    struct Case {
        const char* label;
        double latA, lonA, latB, lonB;
        double cellSize, west, south; // degrees
    };
    // 323 x 323 pixels; the larger span (3 degrees) x 1.2 over 323 pixels sets the size, and
    // the window starts 0.1 x 323 pixels (0.36 degrees) west and south of the path.
    const Case cases[] = {
        {"due east", 51, -3, 51, 0, 3.6 / 323, -3.36, 50.64},
        {"due north", 50, -1, 53, -1, 3.6 / 323, -1.36, 49.64},
        {"south-west, wider than high", 52, 1, 50, -2, 3.6 / 323, -2.36, 49.64},
        {"one point", 50, -1, 50, -1, 0, -1, 50},
        // Across 180 degrees the short way: 179.5 W is 180.5 E, one degree east of the
        // transmitter, not 359 degrees west: 1.2 / 323 a pixel, from 179.38 E.
        {"due east across 180 degrees", 10, 179.5, 10, -179.5, 1.2 / 323, 179.38, 9.88},
        {"due west across 180 degrees", 10, -179.5, 10, 179.5, 1.2 / 323, -180.62, 9.88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MapWindow w = MapWindowFor(c.latA, c.lonA, c.latB, c.lonB, 323, 323);
        EXPECT_NEAR(w.cellSize, c.cellSize, 1e-12);
        EXPECT_NEAR(w.west, c.west, 1e-12);
        EXPECT_NEAR(w.south, c.south, 1e-12);
        EXPECT_EQ(w.width, 323);
        EXPECT_EQ(w.height, 323);
    }
}

// A path whose window would cover less than 0.25 degrees: the window spans 0.25 degrees
// round the path's middle, so that the map shows more than the one or two tile cells round
// a short link (which it painted as one solid square).
TEST(MapWindowFor, ShortPathsGetTheLeastSpanRoundTheirMiddle) {
    struct Case {
        const char* label;
        double latA, lonA, latB, lonB;
        int width, height;
        double cellSize, west, south;
    };
    const Case cases[] = {
        // 1.2 x 0.01 degrees of latitude: middle 52.005 N 1 W, 0.125 degrees each way.
        {"1.1 km due north", 52, -1, 52.01, -1, 323, 323, 0.25 / 323, -1.125, 51.88},
        // A wide image: the longer side spans 0.25 degrees (0.25 / 400 a pixel).
        {"0.7 km due east, wide image", 52, -1, 52, -0.99, 400, 200, 0.25 / 400, -1.12, 51.9375},
        // 179.995 W is 180.005 E: the middle lies on 180.
        {"across 180 degrees", 0, 179.995, 0, -179.995, 323, 323, 0.25 / 323, 179.875, -0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const MapWindow w = MapWindowFor(c.latA, c.lonA, c.latB, c.lonB, c.width, c.height);
        EXPECT_TRUE(w.widened);
        EXPECT_NEAR(w.cellSize, c.cellSize, 1e-15);
        EXPECT_NEAR(w.west, c.west, 1e-9);
        EXPECT_NEAR(w.south, c.south, 1e-9);
    }
    // A path of 0.21 degrees (x 1.2 = 0.252) keeps its own window.
    EXPECT_FALSE(MapWindowFor(52, -1, 52.21, -1, 323, 323).widened);
}

TEST(LongitudeNear, TheShortWayRound) {
    struct Case {
        double lonA, lonB, near;
    };
    const Case cases[] = {
        {179.5, -179.5, 180.5}, {-179.5, 179.5, -180.5}, {0, 180, 180}, {0, -180, -180},
        {10, 20, 20},           {-170, 200, -160},       {0, 900, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lonA << " " << c.lonB);
        EXPECT_DOUBLE_EQ(LongitudeNear(c.lonA, c.lonB), c.near);
    }
}

TEST(DrawLine, NearestPixelsClippedToTheBuffer) {
    struct Case {
        const char* label;
        int width, height, x0, y0, x1, y1;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"shallow", 5, 3, 0, 0, 4, 2, {"X....", ".XX..", "...XX"}},
        {"shallow, drawn back", 5, 3, 4, 2, 0, 0, {"XX...", "..XX.", "....X"}},
        {"steep through the buffer", 3, 3, 1, -10, 1, 10, {".X.", ".X.", ".X."}},
        {"from the west, outside", 4, 3, -5, 1, 3, 1, {"....", "XXXX", "...."}},
        {"one row past the bottom", 4, 3, 0, 3, 3, 3, {"....", "....", "...."}},
        {"diagonal in and out", 4, 4, -2, -2, 5, 5, {"X...", ".X..", "..X.", "...X"}},
        {"one point", 4, 3, 2, 1, 2, 1, {"....", "..X.", "...."}},
        {"beyond 2^28", 4, 3, -(1 << 29), 0, 2, 0, {"....", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width * c.height), 0);
        DrawLine(pixels, c.width, c.height, c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_EQ(Picture(pixels, c.width, c.height, 1), c.expected);
    }
}

TEST(PaintMap, ColoursEachPixelAndDrawsThePath) {
    constexpr std::int16_t Sea = -9999;
    TempDir dir;
    TileGrid grid;
    grid.rows = 3;
    grid.cols = 3;
    grid.ulx = 0;
    grid.uly = 50;
    grid.xdim = 0.5;
    grid.ydim = 0.5;
    grid.samples = {Sea, 250, 0, -500, 125, Sea, 0, 0, 0};
    WriteTile(dir, "W020N90", grid);
    CGTOPO30 source(dir.Path());
    // Three rows from 50 N, four columns from 0 E; the fourth lies beyond the tile.
    const MapWindow window{0.5, 0, 48.5, 4, 3};
    ASSERT_EQ(source.FillRaster(window.west, window.south, 4, 3, window.cellSize, false),
              RasterStatus::Success);
    ASSERT_EQ(source.gridMax, 250);

    // A path of one point, at 50 N 1.5 E: column 1.5 / 0.5 = 3, row 3 - floor(3 + 0.5) = 0.
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(PaintMap(source, window, 50, 1.5, 50, 1.5, pixels), MapPaintStatus::Painted);
    const std::uint32_t navy = Rgb(0, 0, 128), black = 0, white = Rgb(255, 255, 255);
    const std::uint32_t top = Rgb(230, 69, 230);  // hue 360
    const std::uint32_t half = Rgb(230, 109, 69); // 125 of 250 m: hue 225
    const std::uint32_t sea = Rgb(69, 230, 149);  // 0 m: hue 90
    const std::uint32_t deep = Rgb(69, 109, 230); // -500 m: hue 15
    const std::vector<std::uint32_t> expected = {
        navy, top,  sea,  white, //
        deep, half, navy, black, //
        sea,  sea,  sea,  black,
    };
    EXPECT_EQ(pixels, expected);

    CGTOPO30 empty(dir.Path()); // no raster
    EXPECT_EQ(PaintMap(empty, window, 50, 1.5, 50, 1.5, pixels), MapPaintStatus::NoGrid);
    const MapWindow other{0.5, 0, 48.5, 5, 3}; // not the raster's size
    EXPECT_EQ(PaintMap(source, other, 50, 1.5, 50, 1.5, pixels), MapPaintStatus::NoGrid);
}

// A tile of quarter-degree nodes a quarter cell off the half-degree window's points: node
// (row i, column j) at 50.125 - 0.25 i N, -0.125 + 0.25 j E holds 100 i + j, node (2, 2) is
// sea. The node at or north-west of the point of cell (r, c), 50 - 0.5 r N, 0.5 c E, is node
// (2 r, 2 c); column 4 (2 E) lies beyond the tile's last node (1.625 E).
TEST(HeightGrid, EachCellHoldsTheHeightAtItsPoint) {
    TempDir dir;
    TileGrid tile;
    tile.rows = 6;
    tile.cols = 8;
    tile.ulx = -0.125;
    tile.uly = 50.125;
    tile.xdim = 0.25;
    tile.ydim = 0.25;
    for (int i = 0; i < tile.rows; ++i) {
        for (int j = 0; j < tile.cols; ++j) {
            tile.samples.push_back(static_cast<std::int16_t>(100 * i + j));
        }
    }
    tile.samples[2 * 8 + 2] = -9999;
    WriteTile(dir, "W020N90", tile);
    CGTOPO30 source(dir.Path());
    const MapWindow window{0.5, 0, 48.5, 5, 3};
    ASSERT_EQ(source.FillRaster(window.west, window.south, 5, 3, window.cellSize, false),
              RasterStatus::Success);

    const GeoGrid heights = HeightGrid(source, window);
    ASSERT_EQ(heights.Width(), 5);
    ASSERT_EQ(heights.Height(), 3);
    EXPECT_EQ(heights.NoDataValue(), -9999);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + ", " + std::to_string(c));
            const float v = heights.At(r, c);
            if (c == 4) {
                EXPECT_TRUE(std::isnan(v)) << v;
            } else if (r == 1 && c == 1) {
                EXPECT_EQ(v, -9999);
                EXPECT_FALSE(heights.HasValue(v));
            } else {
                EXPECT_EQ(v, 200 * r + 2 * c);
            }
        }
    }
    // A raster of another size than the window's: no grid.
    EXPECT_EQ(HeightGrid(source, MapWindow{0.5, 0, 48.5, 4, 3}).Width(), 0);
    EXPECT_EQ(HeightGrid(CGTOPO30(dir.Path()), window).Width(), 0);

    // The map stage keeps the grid it painted: sea navy, nothing black, heights coloured.
    const TerrainMap map = BuildTerrainMap(49, 0, 50, 1, 5, 3, dir.Path());
    ASSERT_EQ(map.status, TerrainMapStatus::Painted);
    const GeoGrid& painted = map.heights;
    ASSERT_EQ(painted.Width(), 5);
    ASSERT_EQ(painted.Height(), 3);
    EXPECT_EQ(painted.Window().west, map.window.west);
    EXPECT_EQ(painted.Window().south, map.window.south);
    EXPECT_EQ(painted.Window().cellSize, map.window.cellSize);
    for (std::size_t k = 0; k < map.pixels.size(); ++k) {
        SCOPED_TRACE(k);
        const float v = painted.Values()[k];
        const std::uint32_t pixel = map.pixels[k];
        if (pixel == MapPathColour) {
            continue;
        }
        EXPECT_EQ(pixel == MapNoDataColour, v == -9999);
        EXPECT_EQ(pixel == MapOutsideColour, std::isnan(v));
    }
}

TEST(BuildTerrainMap, PathLineOfTheDefaultWindow) {
    TempDir dir; // no tiles: every pixel is outside and black
    struct Case {
        const char* label;
        double latA, lonA, latB, lonB;
        int x0, y0, x1, y1; // the white pixels span this rectangle
    };
    // West or south end: floor(0.1 x 323 + 0.5) = 32 and 323 - 32 = 291. East or north end:
    // (3.36 / (3.6 / 323)) = 301.47, so column 301 and row 323 - 301 = 22.
    const Case cases[] = {
        {"due east", 51, -3, 51, 0, 32, 291, 301, 291},
        {"due north", 50, -1, 53, -1, 32, 22, 32, 291},
        // One degree east across 180: the same line as any one-degree path due east.
        {"due east across 180 degrees", 10, 179.5, 10, -179.5, 32, 291, 301, 291},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TerrainMap map =
            BuildTerrainMap(c.latA, c.lonA, c.latB, c.lonB, 323, 323, dir.Path());
        ASSERT_EQ(map.status, TerrainMapStatus::Painted);
        ASSERT_EQ(map.pixels.size(), 323u * 323u);
        EXPECT_EQ(map.gridMax, 0);
        int wrong = 0;
        for (int y = 0; y < 323; ++y) {
            for (int x = 0; x < 323; ++x) {
                const bool onLine = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                wrong += map.pixels[static_cast<std::size_t>(y * 323 + x)] !=
                         (onLine ? MapPathColour : MapOutsideColour);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(BuildTerrainMap, Failures) {
    TempDir dir;
    // Equal locations: nothing to paint, the run goes on.
    EXPECT_EQ(BuildTerrainMap(50, -1, 50, -1, 323, 323, dir.Path()).status,
              TerrainMapStatus::BitmapProblem);
    // A raster too large to hold: the run stops.
    EXPECT_EQ(BuildTerrainMap(50, -1, 51, 0, 100000, 100000, dir.Path()).status,
              TerrainMapStatus::RasterProblem);
}
