#pragma once
// The distance from each sample of a terrain profile to the nearest sea of the terrain, in
// any direction, for the radio-climatic zones of the ITU methods (coastal land: within 50 km
// of the sea): the sea mask of the tiles on a grid of about 1.9 km and its distance transform
// (prediction/itu/Zones.h).
//
// The transform is made once per terrain view and 1-degree block (the block and 51 km around
// it) and kept for the process, keyed by the loads of the view's tiles and the view's
// elevation models (the same source object): a batch or a coverage over one region computes
// each block once, and a tile that changes (a new load) or other models give new blocks.

#include "terrain/Terrain.h"
#include "terrain/TerrainStore.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace morrowen {

// The cells of the mask a side, km: 1 minute of latitude (and as many km of longitude).
inline constexpr double SeaGridCellKm = 6371.0 * 3.14159265358979323846 / 180 / 60;

// Per sample of terrain (its first sampleCount), the distance to the nearest sea cell of
// view, km, where it is at most 50 km (and some more); infinity beyond. A sample at sea
// has 0.
std::vector<double> SeaDistancesOf(const CTerrain& terrain, const TerrainView& view);
// The same for samples at the points (lat[i], lon[i]), degrees, of a path from lat[0],
// lon[0], sea[i] 1 where sample i lies on the tiles' sea (a sample past sea's end is not).
std::vector<double> SeaDistancesAt(std::vector<double> lat, std::vector<double> lon,
                                   std::span<const unsigned char> sea, const TerrainView& view);

struct SeaDistanceGrid;

// The distance to the nearest sea of view at single points, as SeaDistancesAt gives it for a
// point not flagged at sea. Keeps the blocks it has used, so that a run of look-ups over a
// few blocks takes the process's cache (and its lock) once per block. One per thread.
class SeaDistanceReader {
public:
    explicit SeaDistanceReader(const TerrainView& view);
    ~SeaDistanceReader();
    SeaDistanceReader(const SeaDistanceReader&) = delete;
    SeaDistanceReader& operator=(const SeaDistanceReader&) = delete;
    double At(double lat, double lon); // km; infinity beyond about 50 km

private:
    struct Seen {
        int south = 0;
        int west = 0;
        std::shared_ptr<const SeaDistanceGrid> block;
    };
    const TerrainView& view_;
    std::vector<std::uint64_t> loads_;
    std::vector<Seen> seen_;
    std::shared_ptr<const SeaDistanceGrid> last_;
    int lastSouth_ = 0;
    int lastWest_ = 0;
};

} // namespace morrowen
