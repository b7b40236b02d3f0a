#pragma once

// The geographic window of a map: its extent and pixel size, and where a point falls on it.

namespace morrowen {

// Geographic window of the map: square pixels of cellSize degrees, column 0 at west, the
// window's south edge at south, width x height pixels. The map takes pixel (column c, row r,
// row 0 at the top) at the point lon = west + c x cellSize, lat = south + (height - r) x
// cellSize (CGTOPO30::FillRaster), and MapPixelOf gives a point the pixel whose point is
// nearest: each pixel is centred on its point (GeoGrid, which holds the map's values).
struct MapWindow {
    double cellSize = 0;
    double west = 0;
    double south = 0;
    int width = 0;
    int height = 0;
    // The path was too short for a useful window: it was widened to MinMapSpanDeg round the
    // path's middle, and the map interpolates between the tiles' nodes.
    bool widened = false;
};

// The least span of a map window, degrees (about 28 km north to south): a shorter path would
// show the one or two tile cells round it as solid squares.
inline constexpr double MinMapSpanDeg = 0.25;

// The longitude of B taken the short way round from A: lonB plus or minus 360 where that
// brings it within 180 degrees of lonA, so that a path across 180 degrees stays short.
double LongitudeNear(double lonA, double lonB);

// Window round the path from A (transmitter) to B (receiver), degrees: 1.2 times the path's
// extent in the direction that sets the pixel size, starting a tenth of the window west and
// south of the path. B's longitude is taken the short way round (LongitudeNear), so the
// window of a path across 180 degrees reaches past it (west + width x cellSize above 180).
// Where both spans would cover less than MinMapSpanDeg, the pixel size gives that span to the
// longer side and the window is centred on the path's middle (widened). Two equal points
// give cellSize 0 (no map).
MapWindow MapWindowFor(double latA, double lonA, double latB, double lonB, int width, int height);

// The pixel of a point on the map of window: the nearest column from the west edge and the
// row counted down from the bottom, both as doubles (lon taken the short way round from the
// window's middle).
struct MapPixel {
    double x;
    double y;
};
MapPixel MapPixelOf(const MapWindow& window, double lat, double lon);

} // namespace morrowen
