#include "terrain/GeoGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace morrowen;

namespace {

// Three rows of four half-degree cells: the map takes them at 50, 49.5 and 49 N and at 0, 0.5,
// 1 and 1.5 E (south + (3 - row) x 0.5, west + col x 0.5).
const MapWindow Small{0.5, 0, 48.5, 4, 3};

} // namespace

TEST(GeoGrid, CellCentresAndCornersOfTheWindow) {
    const GeoGrid grid(Small);
    ASSERT_EQ(grid.Width(), 4);
    ASSERT_EQ(grid.Height(), 3);
    ASSERT_EQ(grid.Values().size(), 12u);
    struct Case {
        int row, col;
        double lat, lon;             // centre
        double cornerLat, cornerLon; // north-west corner
    };
    const Case cases[] = {
        {0, 0, 50, 0, 50.25, -0.25},
        {0, 3, 50, 1.5, 50.25, 1.25},
        {2, 0, 49, 0, 49.25, -0.25},
        {2, 3, 49, 1.5, 49.25, 1.25},
        {1, 2, 49.5, 1, 49.75, 0.75},
        // Past the last cell: the grid's south-east corner.
        {3, 4, 48.5, 2, 48.75, 1.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.row) + ", " + std::to_string(c.col));
        const GeoPoint centre = grid.CellCentre(c.row, c.col);
        EXPECT_DOUBLE_EQ(centre.lat, c.lat);
        EXPECT_DOUBLE_EQ(centre.lon, c.lon);
        const GeoPoint corner = grid.CellCorner(c.row, c.col);
        EXPECT_DOUBLE_EQ(corner.lat, c.cornerLat);
        EXPECT_DOUBLE_EQ(corner.lon, c.cornerLon);
    }
    EXPECT_DOUBLE_EQ(grid.West(), -0.25);
    EXPECT_DOUBLE_EQ(grid.North(), 50.25);
    EXPECT_DOUBLE_EQ(grid.East(), 1.75);
    EXPECT_DOUBLE_EQ(grid.South(), 48.75);
}

TEST(GeoGrid, CellOfAPoint) {
    const GeoGrid grid(Small);
    struct Case {
        const char* label;
        double lat, lon;
        std::optional<GeoCell> cell;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a centre", 49.5, 1, GeoCell{1, 2}},
        {"near a corner of the cell", 49.74, 0.76, GeoCell{1, 2}},
        {"north-west corner of the grid, just inside", 50.2499, -0.2499, GeoCell{0, 0}},
        {"south-east corner of the grid, just inside", 48.7501, 1.7499, GeoCell{2, 3}},
        {"half-way goes east", 49.5, 0.75, GeoCell{1, 2}},
        {"half-way goes north", 49.75, 1, GeoCell{0, 2}},
        {"the west edge itself", 49.5, -0.25, GeoCell{1, 0}},
        {"the south edge itself", 48.75, 1, GeoCell{2, 2}},
        {"the east edge itself", 49.5, 1.75, std::nullopt},
        {"the north edge itself", 50.25, 1, std::nullopt},
        {"beyond the west edge", 49.5, -0.2501, std::nullopt},
        {"beyond the south edge", 48.7499, 1, std::nullopt},
        {"a whole turn of longitude away", 49.5, 361, GeoCell{1, 2}},
        {"not a number", nan, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<GeoCell> cell = grid.CellAt(c.lat, c.lon);
        ASSERT_EQ(cell.has_value(), c.cell.has_value());
        if (cell) {
            EXPECT_EQ(cell->row, c.cell->row);
            EXPECT_EQ(cell->col, c.cell->col);
        }
    }
    // Each centre gives its own cell back.
    for (int r = 0; r < grid.Height(); ++r) {
        for (int c = 0; c < grid.Width(); ++c) {
            const GeoPoint p = grid.CellCentre(r, c);
            const std::optional<GeoCell> cell = grid.CellAt(p.lat, p.lon);
            ASSERT_TRUE(cell.has_value());
            EXPECT_EQ(cell->row, r);
            EXPECT_EQ(cell->col, c);
        }
    }
}

TEST(GeoGrid, ValuesAndNoData) {
    GeoGrid grid(Small, 7, -9999);
    EXPECT_EQ(grid.NoDataValue(), -9999);
    EXPECT_EQ(grid.At(2, 3), 7);
    grid.Set(1, 2, -9999);
    grid.Set(0, 1, GeoGrid::NoValue);
    grid.Set(2, 0, -9998.5F);
    grid.Set(3, 0, 1);  // off the grid: nothing changes
    grid.Set(0, -1, 1); // likewise
    // Row by row from the north, each row from the west.
    EXPECT_EQ(grid.Values()[1 * 4 + 2], -9999);
    EXPECT_TRUE(std::isnan(grid.Values()[0 * 4 + 1]));
    EXPECT_EQ(grid.Values()[2 * 4 + 0], -9998.5F);
    int sevens = 0;
    for (const float v : grid.Values()) {
        sevens += v == 7;
    }
    EXPECT_EQ(sevens, 9);

    struct Case {
        const char* label;
        int row, col;
        bool hasValue;
    };
    const Case cases[] = {
        {"a value", 2, 3, true},       {"the no-data value", 1, 2, false},
        {"NaN", 0, 1, false},          {"next to the no-data value", 2, 0, true},
        {"off the grid", 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(grid.HasValueAt(c.row, c.col), c.hasValue);
    }
    EXPECT_TRUE(std::isnan(grid.At(-1, 0)));
    EXPECT_TRUE(std::isnan(grid.At(0, 4)));

    // Without a no-data number only NaN is no value.
    const GeoGrid plain(Small, -9999);
    EXPECT_TRUE(std::isnan(plain.NoDataValue()));
    EXPECT_TRUE(plain.HasValueAt(0, 0));
    EXPECT_FALSE(plain.HasValue(GeoGrid::NoValue));
    // A fresh grid holds NaN.
    EXPECT_FALSE(GeoGrid(Small).HasValueAt(1, 1));
}

TEST(GeoGrid, EmptyWindowHasNoCells) {
    const MapWindow windows[] = {{}, {0.5, 0, 48.5, 0, 3}, {0.5, 0, 48.5, 4, -1}};
    for (const MapWindow& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
        const GeoGrid grid(window, 1);
        EXPECT_EQ(grid.Width(), 0);
        EXPECT_EQ(grid.Height(), 0);
        EXPECT_TRUE(grid.Values().empty());
        EXPECT_FALSE(grid.Contains(0, 0));
        EXPECT_FALSE(grid.CellAt(49, 0).has_value());
    }
    // No cell size: no cell of any point.
    EXPECT_FALSE(GeoGrid(MapWindow{0, 0, 48.5, 4, 3}).CellAt(48.5, 0).has_value());
}
