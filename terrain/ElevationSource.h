#pragma once

#include "terrain/TileCatalogue.h"

#include <memory>
#include <string>
#include <vector>

namespace morrowen {

// Heights from elevation models of the user's own (SRTM .hgt, GeoTIFF, ...), read by a library
// beside the core and handed in by the program's faces. A terrain view that carries one asks it
// first at every point; where it has no data the catalogue tiles serve (TerrainView, CGTOPO30).
// A raster of the user's that cannot be read during a lookup; the sentence names it. A kind of
// TileHeaderError, so that every run that stops for a bad tile stops for it, saying it.
class ElevationReadError : public TileHeaderError {
public:
    explicit ElevationReadError(const std::string& sentence) : TileHeaderError(sentence) {}
};

// One raster of a source, as listings and the path's "sources" show it.
struct ElevationRaster {
    std::string name;       // the file as opened (absolute path)
    double resolutionM = 0; // ground size of a pixel, metres (approximate)
    double latMin = 0;      // the area it covers, degrees
    double latMax = 0;
    double lonMin = 0;
    double lonMax = 0;
};

class ElevationSource {
public:
    enum class Mode { Nearest, Interpolated };
    // Served: metres holds the height and raster the index in Rasters() of the one that gave it.
    // NoData: rasters cover the point but none has data there. Outside: none covers it.
    enum class Status { Served, NoData, Outside };
    struct Result {
        Status status = Status::Outside;
        double metres = 0;
        int raster = -1;
    };

    virtual ~ElevationSource() = default;
    // The height at (lat, lon), degrees north and east, latitude -90 .. 90 and longitude -180 ..
    // 180, by the tiles' rules (Nearest: the node at or north-west of the point; Interpolated:
    // the distance-weighted mean of the four nodes round it). Safe to call from many threads at
    // once. Throws ElevationReadError when a raster cannot be read.
    virtual Result Lookup(double lat, double lon, Mode mode) const = 0;
    // The rasters in the order they are asked, finest first.
    virtual const std::vector<ElevationRaster>& Rasters() const = 0;
};

// Which sources served a set of lookups, and how many each: the user's rasters first (in their
// order), then the catalogue tiles (in theirs). Only sources that served at least one.
struct ServedSource {
    std::string name;       // a raster's path, or a tile's catalogue name ("UKMAP")
    double resolutionM = 0; // ground size of its pixel, metres (approximate)
    int samples = 0;
    bool operator==(const ServedSource&) const = default;
};

} // namespace morrowen
