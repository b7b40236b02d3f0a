#pragma once

// A georeferenced grid: one float value a pixel of a map window (MapWindow.h), such as the
// terrain map's heights (BuildTerrainMap) or a map of losses, ready to paint or to write to a
// file (terrain-gdal/GeoTiffWriter.h).

#include "terrain/MapWindow.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace morrowen {

// A position in degrees, north and east.
struct GeoPoint {
    double lat;
    double lon;
};

// A cell of a grid: row 0 at the top (north), column 0 at the west.
struct GeoCell {
    int row;
    int col;
};

// The cells are the window's pixels: square, cellSize degrees a side, each centred on the
// point its value is for (the point the map takes the pixel at, see MapWindow): cell (row r,
// column c) is centred on lat = south + (height - r) x cellSize, lon = west + c x cellSize.
// The cells therefore reach half a cell beyond the window's west and north edges and stop half
// a cell short of its east and south edges. Degrees are the program's own (on the national
// grid's ellipsoid); a window across 180 degrees carries longitudes above 180.
//
// Values, row by row from the top row, each row from the west: a value, or no value, which is
// one of two numbers:
//  - NaN: nothing covers the cell (no source has it, or it was never computed);
//  - NoDataValue(): a source covers the cell but holds no value there (the tiles' sea, their
//    NODATA). NaN unless the grid was made with a number for it.
// Both read as no value (HasValue false). A file carries one no-data number: NoDataValue(), a
// NaN cell included (terrain-gdal/GeoTiffWriter.h).
class GeoGrid {
public:
    static constexpr float NoValue = std::numeric_limits<float>::quiet_NaN();

    GeoGrid() = default;
    // window.width x window.height cells (none when either is not above 0), every one fill.
    explicit GeoGrid(const MapWindow& window, float fill = NoValue, float noDataValue = NoValue);

    const MapWindow& Window() const { return window; }
    int Width() const { return window.width > 0 && window.height > 0 ? window.width : 0; }
    int Height() const { return window.width > 0 && window.height > 0 ? window.height : 0; }
    double CellSize() const { return window.cellSize; }
    float NoDataValue() const { return noDataValue; }

    // True for a cell of the grid.
    bool Contains(int row, int col) const;
    // The value of a cell of the grid (Contains); NaN for any other.
    float At(int row, int col) const;
    // Sets a cell of the grid (Contains); any other is left alone.
    void Set(int row, int col, float value);
    // The values in their order (above): Width() x Height() of them.
    const std::vector<float>& Values() const { return values; }
    std::vector<float>& Values() { return values; }

    // False for NaN and for NoDataValue().
    bool HasValue(float value) const;
    bool HasValueAt(int row, int col) const { return HasValue(At(row, col)); }

    // The centre of cell (row, col): the point its value is for. Any row and column, inside
    // the grid or not, follow the same arithmetic.
    GeoPoint CellCentre(int row, int col) const;
    // The north-west corner of cell (row, col); that of (row + 1, col + 1) is its south-east
    // corner, so (Height(), Width()) gives the grid's south-east corner.
    GeoPoint CellCorner(int row, int col) const;
    // The grid's edges, degrees: CellCorner(0, 0) and CellCorner(Height(), Width()).
    double West() const { return CellCorner(0, 0).lon; }
    double North() const { return CellCorner(0, 0).lat; }
    double East() const { return CellCorner(Height(), Width()).lon; }
    double South() const { return CellCorner(Height(), Width()).lat; }

    // The cell whose centre is nearest to (lat, lon), the longitude taken the short way round
    // from the window's middle (the pixel MapPixelOf gives); nothing for a point off the grid.
    // A point half-way between two centres belongs to the cell to its east or north: the
    // grid's west and south edges are on it, its east and north edges are not.
    std::optional<GeoCell> CellAt(double lat, double lon) const;

private:
    std::size_t Index(int row, int col) const;

    MapWindow window;
    float noDataValue = NoValue;
    std::vector<float> values;
};

} // namespace morrowen
