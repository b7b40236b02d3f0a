#pragma once

#include "terrain/GeoGrid.h"
#include "terrain/MapWindow.h"
#include "terrain/TerrainStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morrowen {

class CGTOPO30;

// Texts the window shows when the terrain map stage fails.
inline constexpr const char* RasterProblemText = "GTOPO30 Problem";
inline constexpr const char* BitmapProblemText = "Could not load or display bitmap";

// Red, green and blue intensities, each 0..1.
struct RgbUnit {
    double red;
    double green;
    double blue;
};

// Hue in degrees (sector floor(hue / 60): 0..4 as usual, any other sector, 5 and 360 or
// more and negative hues included, takes the sixth), saturation and value 0..1.
RgbUnit HsvToRgb(double hue, double saturation, double value);

// Colour of a height on a scale that runs from bottom to top (metres) with sea level at
// reference: hues 0..30 below the reference, 90..360 from it up to the top, at saturation
// 0.7 and value 0.9. Returned as 65536 x trunc(256 r) + 256 x trunc(256 g) + trunc(256 b);
// the toolkit reads that value with red in the lowest byte (see DisplayedColour).
std::uint32_t HeightColour(std::int16_t height, std::int16_t reference, std::int16_t top,
                           std::int16_t bottom);
// HeightColour(height, reference, top, -1000).
std::uint32_t MapColour(std::int16_t height, std::int16_t reference, std::int16_t top);
// The colour a HeightColour value shows as, written 0xRRGGBB: its lowest byte is the red
// intensity, the middle byte green, the highest byte blue.
std::uint32_t DisplayedColour(std::uint32_t colour);

// Displayed colours of the map (0xRRGGBB).
inline constexpr std::uint32_t MapNoDataColour = 0x000080;  // navy: the tiles' sea
inline constexpr std::uint32_t MapOutsideColour = 0x000000; // black: no tile
inline constexpr std::uint32_t MapPathColour = 0xFFFFFF;    // white path line

enum class MapPaintStatus { Painted, NoGrid };

// The raster of source (filled for window by FillRaster) as a grid of heights over window,
// whole metres: a cell of the tiles' no-data (source.NoDataValue(), the tiles' sea) holds that
// number, which is the grid's NoDataValue(); a cell outside every tile (source.OutsideValue())
// holds NaN. An empty grid (Width() 0) when source holds no raster of the window's size.
GeoGrid HeightGrid(const CGTOPO30& source, const MapWindow& window);

// Paints heights into pixels, width x height displayed colours row by row, top row first: navy
// for the grid's NoDataValue(), black for NaN, otherwise the colour scale from 0 m to gridMax
// (values taken as whole metres, toward zero, within -32768 .. 32767); then the white path
// line from A to B. NoGrid (pixels left empty) for an empty grid or one whose cell size is not
// above 0.
MapPaintStatus PaintMap(const GeoGrid& heights, int gridMax, double latA, double lonA, double latB,
                        double lonB, std::vector<std::uint32_t>& pixels);
// PaintMap(HeightGrid(source, window), source.gridMax, ...).
MapPaintStatus PaintMap(const CGTOPO30& source, const MapWindow& window, double latA, double lonA,
                        double latB, double lonB, std::vector<std::uint32_t>& pixels);

// One-pixel line from (x0, y0) to (x1, y1), both ends included, clipped to the width x height
// buffer: each step along the longer axis takes the pixel nearest the true line (halves away
// from the start). Endpoints may lie outside the buffer; a line with a coordinate beyond
// +-2^28 is not drawn. The cost is bounded by the buffer's size.
void DrawLine(std::vector<std::uint32_t>& pixels, int width, int height, int x0, int y0, int x1,
              int y1, std::uint32_t colour);

enum class TerrainMapStatus {
    Painted,
    RasterProblem, // the raster memory could not be obtained: RasterProblemText, stop
    BitmapProblem  // nothing to paint (equal locations): BitmapProblemText, go on
};

struct TerrainMap {
    TerrainMapStatus status = TerrainMapStatus::BitmapProblem;
    MapWindow window;
    int gridMax = 0;
    int gridMin = 0;
    std::vector<std::uint32_t> pixels; // width x height displayed colours when Painted
    // The heights the pixels were painted from (HeightGrid, over window) when Painted.
    GeoGrid heights;
};

// The whole map stage: window, heights from the tiles of terrain, painting.
// Throws TileHeaderError for a tile header with a bad number.
TerrainMap BuildTerrainMap(double latA, double lonA, double latB, double lonB, int width,
                           int height, const morrowen::TerrainView& terrain);
// The same over the tiles in directory, refreshed now.
TerrainMap BuildTerrainMap(double latA, double lonA, double latB, double lonB, int width,
                           int height, const std::string& directory);

} // namespace morrowen
