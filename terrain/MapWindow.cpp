#include "terrain/MapWindow.h"

#include <algorithm>
#include <cmath>

namespace morrowen {

double LongitudeNear(double lonA, double lonB) {
    const double difference = lonB - lonA;
    if (difference > 180) {
        return lonB - 360 * std::ceil((difference - 180) / 360);
    }
    if (difference < -180) {
        return lonB + 360 * std::ceil((-difference - 180) / 360);
    }
    return lonB; // also NaN, which gives no window
}

MapWindow MapWindowFor(double latA, double lonA, double latB, double lonB, int width, int height) {
    MapWindow window;
    window.width = width;
    window.height = height;
    lonB = LongitudeNear(lonA, lonB);
    const double spanLon = 1.2 * std::fabs(lonA - lonB);
    const double spanLat = 1.2 * std::fabs(latA - latB);
    if (height * spanLat >= width * spanLon) {
        window.cellSize = spanLat / height;
    } else {
        window.cellSize = spanLon / width;
    }
    const double leastCell = MinMapSpanDeg / std::max({width, height, 1});
    if (window.cellSize > 0 && window.cellSize < leastCell) {
        window.cellSize = leastCell;
        window.widened = true;
        window.south = (latA + latB) / 2 - window.cellSize * height / 2;
        window.west = (lonA + lonB) / 2 - window.cellSize * width / 2;
        return window;
    }
    window.south = std::min(latA, latB) - 0.1 * window.cellSize * height;
    window.west = std::min(lonA, lonB) - 0.1 * window.cellSize * width;
    return window;
}

MapPixel MapPixelOf(const MapWindow& window, double lat, double lon) {
    const double middle = window.west + window.cellSize * window.width / 2;
    lon = LongitudeNear(middle, lon);
    return {std::floor((lon - window.west) / window.cellSize + 0.5),
            window.height - std::floor((lat - window.south) / window.cellSize + 0.5)};
}

} // namespace morrowen
