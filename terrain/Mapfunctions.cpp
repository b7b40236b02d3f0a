#include "terrain/Mapfunctions.h"

#include "terrain/Gtopo30.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace morrowen {

RgbUnit HsvToRgb(double hue, double saturation, double value) {
    const double v = value;
    const double s = saturation;
    if (s == 0) {
        return {v, v, v};
    }
    const double h = hue / 60;
    // The sector is compared as a double, so that no hue needs converting to an integer.
    const double i = std::floor(h);
    const double f = h - i;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    if (i == 0) {
        return {v, t, p};
    }
    if (i == 1) {
        return {q, v, p};
    }
    if (i == 2) {
        return {p, v, t};
    }
    if (i == 3) {
        return {p, q, v};
    }
    if (i == 4) {
        return {t, p, v};
    }
    return {v, p, q};
}

std::uint32_t HeightColour(std::int16_t height, std::int16_t reference, std::int16_t top,
                           std::int16_t bottom) {
    int hi = std::max(top, bottom);
    int lo = std::min(top, bottom);
    int ref = std::clamp<int>(reference, lo, hi);
    if (hi == 0) {
        hi = 1;
    }
    if (lo == 0) {
        lo = -1;
    }
    // The difference is kept to 16 bits, as the scale's arithmetic has always done.
    int x = static_cast<std::int16_t>(height - ref);
    x = std::min(x, hi);
    x = std::max(x, lo);

    double hue;
    if (x < ref) {
        hue = 30 + x * (-30.0 / lo);
    } else {
        const double f = ref < hi ? 0.75 / hi : 0.0;
        hue = 90 + x * 360.0 * f;
    }
    const RgbUnit rgb = HsvToRgb(hue, 0.7, 0.9);
    // Intensities lie in 0..0.9 here, so each byte is 0..230.
    const auto byte = [](double unit) { return static_cast<std::uint32_t>(256 * unit); };
    return (65536 * byte(rgb.red) + 256 * byte(rgb.green) + byte(rgb.blue)) & 0xFFFFFF;
}

std::uint32_t MapColour(std::int16_t height, std::int16_t reference, std::int16_t top) {
    return HeightColour(height, reference, top, -1000);
}

std::uint32_t DisplayedColour(std::uint32_t colour) {
    const std::uint32_t low = colour & 0xFF;
    const std::uint32_t middle = (colour >> 8) & 0xFF;
    const std::uint32_t high = (colour >> 16) & 0xFF;
    return (low << 16) | (middle << 8) | high;
}

namespace {

constexpr std::int64_t MaxLineCoordinate = std::int64_t{1} << 28;

// The pixel coordinate of a point, or false when it is no usable number.
bool PixelCoordinate(double value, int& pixel) {
    if (!(std::fabs(value) <= static_cast<double>(MaxLineCoordinate))) {
        return false;
    }
    pixel = static_cast<int>(value);
    return true;
}

} // namespace

void DrawLine(std::vector<std::uint32_t>& pixels, int width, int height, int x0, int y0, int x1,
              int y1, std::uint32_t colour) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return;
    }
    for (const int v : {x0, y0, x1, y1}) {
        if (std::llabs(v) > MaxLineCoordinate) {
            return;
        }
    }
    // Work along the longer axis ("major"), the other ("minor") following it.
    const bool xMajor = std::llabs(std::int64_t{x1} - x0) >= std::llabs(std::int64_t{y1} - y0);
    const std::int64_t major0 = xMajor ? x0 : y0;
    const std::int64_t major1 = xMajor ? x1 : y1;
    const std::int64_t minor0 = xMajor ? y0 : x0;
    const std::int64_t minor1 = xMajor ? y1 : x1;
    const std::int64_t majorSize = xMajor ? width : height;
    const std::int64_t minorSize = xMajor ? height : width;
    const std::int64_t majorLength = std::llabs(major1 - major0);
    const std::int64_t minorLength = std::llabs(minor1 - minor0);
    const std::int64_t majorStep = major1 >= major0 ? 1 : -1;
    const std::int64_t minorStep = minor1 >= minor0 ? 1 : -1;

    // Steps i = 0 .. majorLength whose major coordinate lies inside the buffer.
    std::int64_t first;
    std::int64_t last;
    if (majorStep > 0) {
        first = std::max<std::int64_t>(0, -major0);
        last = std::min(majorLength, majorSize - 1 - major0);
    } else {
        first = std::max<std::int64_t>(0, major0 - (majorSize - 1));
        last = std::min(majorLength, major0);
    }
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t major = major0 + majorStep * i;
        // Nearest pixel to the true line: round(i * minorLength / majorLength), halves up.
        const std::int64_t offset =
            majorLength == 0 ? 0 : (2 * i * minorLength + majorLength) / (2 * majorLength);
        const std::int64_t minor = minor0 + minorStep * offset;
        if (minor < 0 || minor >= minorSize) {
            continue;
        }
        const std::int64_t x = xMajor ? major : minor;
        const std::int64_t y = xMajor ? minor : major;
        pixels[static_cast<std::size_t>(y * width + x)] = colour;
    }
}

GeoGrid HeightGrid(const CGTOPO30& source, const MapWindow& window) {
    const int width = window.width;
    const int height = window.height;
    if (width <= 0 || height <= 0 || source.gridCols != width || source.gridRows != height) {
        return {};
    }
    const int noData = source.NoDataValue();
    const int outside = source.OutsideValue();
    GeoGrid heights(window, GeoGrid::NoValue, static_cast<float>(noData));
    const std::vector<std::int16_t>& grid = source.Grid();
    std::vector<float>& values = heights.Values();
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const int t = grid[k];
        // The tiles' no-data first: a header may give it the outside value's number.
        values[k] = t == noData    ? static_cast<float>(noData)
                    : t == outside ? GeoGrid::NoValue
                                   : static_cast<float>(t);
    }
    return heights;
}

MapPaintStatus PaintMap(const GeoGrid& heights, int gridMax, double latA, double lonA, double latB,
                        double lonB, std::vector<std::uint32_t>& pixels) {
    pixels.clear();
    const MapWindow& window = heights.Window();
    const int width = heights.Width();
    const int height = heights.Height();
    if (width == 0 || !(window.cellSize > 0)) {
        return MapPaintStatus::NoGrid;
    }
    const std::vector<float>& values = heights.Values();
    pixels.assign(values.size(), MapOutsideColour);

    const auto top = static_cast<std::int16_t>(
        std::clamp<int>(gridMax, 0, std::numeric_limits<std::int16_t>::max()));
    const float noData = heights.NoDataValue();
    for (std::size_t k = 0; k < values.size(); ++k) {
        const float v = values[k];
        if (v == noData) {
            pixels[k] = MapNoDataColour;
        } else if (std::isnan(v)) {
            pixels[k] = MapOutsideColour;
        } else {
            const auto metres = static_cast<std::int16_t>(std::clamp(v, -32768.0F, 32767.0F));
            pixels[k] = DisplayedColour(MapColour(metres, 0, top));
        }
    }

    // Path ends: nearest pixel column from the west edge, rows counted down from the bottom.
    const MapPixel a = MapPixelOf(window, latA, lonA);
    const MapPixel b = MapPixelOf(window, latB, lonB);
    int xA, yA, xB, yB;
    if (PixelCoordinate(a.x, xA) && PixelCoordinate(a.y, yA) && PixelCoordinate(b.x, xB) &&
        PixelCoordinate(b.y, yB)) {
        DrawLine(pixels, width, height, xA, yA, xB, yB, MapPathColour);
    }
    return MapPaintStatus::Painted;
}

MapPaintStatus PaintMap(const CGTOPO30& source, const MapWindow& window, double latA, double lonA,
                        double latB, double lonB, std::vector<std::uint32_t>& pixels) {
    return PaintMap(HeightGrid(source, window), source.gridMax, latA, lonA, latB, lonB, pixels);
}

TerrainMap BuildTerrainMap(double latA, double lonA, double latB, double lonB, int width,
                           int height, const std::string& directory) {
    return BuildTerrainMap(latA, lonA, latB, lonB, width, height,
                           morrowen::TerrainStore::Process().Refresh(directory));
}

TerrainMap BuildTerrainMap(double latA, double lonA, double latB, double lonB, int width,
                           int height, const morrowen::TerrainView& terrain) {
    TerrainMap map;
    map.window = MapWindowFor(latA, lonA, latB, lonB, width, height);
    {
        CGTOPO30 source(terrain);
        // Nearest nodes, unless the window had to be widened round a short path: its pixels are
        // then far smaller than the tiles' cells, and interpolation shows the slopes between
        // them.
        const RasterStatus raster =
            source.FillRaster(map.window.west, map.window.south, width, height, map.window.cellSize,
                              map.window.widened);
        map.gridMax = source.gridMax;
        map.gridMin = source.gridMin;
        if (raster == RasterStatus::MemoryFailure) {
            map.status = TerrainMapStatus::RasterProblem;
            return map;
        }
        if (raster == RasterStatus::NoGrid) {
            map.status = TerrainMapStatus::BitmapProblem;
            return map;
        }
        try {
            map.heights = HeightGrid(source, map.window);
        } catch (const std::bad_alloc&) {
            map.status = TerrainMapStatus::RasterProblem;
            return map;
        }
    } // the tiles' raster is let go before the pixels are made
    map.status = PaintMap(map.heights, map.gridMax, latA, lonA, latB, lonB, map.pixels) ==
                         MapPaintStatus::Painted
                     ? TerrainMapStatus::Painted
                     : TerrainMapStatus::BitmapProblem;
    return map;
}

} // namespace morrowen
