#include "terrain/GeoGrid.h"

#include <cmath>

namespace morrowen {

GeoGrid::GeoGrid(const MapWindow& mapWindow, float fill, float noData)
    : window(mapWindow), noDataValue(noData) {
    values.assign(static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()), fill);
}

bool GeoGrid::Contains(int row, int col) const {
    return row >= 0 && row < Height() && col >= 0 && col < Width();
}

std::size_t GeoGrid::Index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(Width()) +
           static_cast<std::size_t>(col);
}

float GeoGrid::At(int row, int col) const {
    return Contains(row, col) ? values[Index(row, col)] : NoValue;
}

void GeoGrid::Set(int row, int col, float value) {
    if (Contains(row, col)) {
        values[Index(row, col)] = value;
    }
}

bool GeoGrid::HasValue(float value) const {
    return !std::isnan(value) && value != noDataValue;
}

GeoPoint GeoGrid::CellCentre(int row, int col) const {
    return {window.south + (window.height - row) * window.cellSize,
            window.west + col * window.cellSize};
}

GeoPoint GeoGrid::CellCorner(int row, int col) const {
    const GeoPoint centre = CellCentre(row, col);
    return {centre.lat + window.cellSize / 2, centre.lon - window.cellSize / 2};
}

std::optional<GeoCell> GeoGrid::CellAt(double lat, double lon) const {
    if (!(window.cellSize > 0)) {
        return std::nullopt;
    }
    const MapPixel pixel = MapPixelOf(window, lat, lon);
    // Written so that NaN fails.
    if (!(pixel.x >= 0 && pixel.x < Width() && pixel.y >= 0 && pixel.y < Height())) {
        return std::nullopt;
    }
    return GeoCell{static_cast<int>(pixel.y), static_cast<int>(pixel.x)};
}

} // namespace morrowen
