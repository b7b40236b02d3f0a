#pragma once

// A GeoGrid written as a GeoTIFF, through the GDAL plug-in (GdalPlugin.h), which is loaded on
// the first write.

#include "terrain/GeoGrid.h"

#include <string>

namespace morrowen {

// The EPSG code of the coordinate system the files are in: OSGB36 in geographic degrees (why:
// GeoTiffWriter.cpp).
inline constexpr int GeoTiffEpsg = 4277;

// What the file's band says of itself (either may be empty).
struct GeoTiffOptions {
    std::string description; // e.g. "terrain height"
    std::string unit;        // e.g. "m", "dB"
    int threads = 1;         // threads compressing the file (the values are the same)
};

// Writes grid at path as a GeoTIFF of one float32 band: the cells' edges as its geotransform
// (West(), North(), CellSize() x CellSize() cells), the geographic coordinate system
// GeoTiffEpsg with longitude as x, the grid's NoDataValue() as its no-data value (a NaN cell is
// written as it). The file is written under a temporary name beside path and renamed once
// complete, so path never holds a half-written file. Returns the sentence of what went wrong,
// naming the file (GDAL support that is missing included), or empty when written.
std::string WriteGeoTiff(const GeoGrid& grid, const std::string& path,
                         const GeoTiffOptions& options = {});

} // namespace morrowen
