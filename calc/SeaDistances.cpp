#include "calc/SeaDistances.h"

#include "prediction/itu/Zones.h"
#include "terrain/Gtopo30.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <tuple>
#include <utility>

namespace morrowen {

// The distances of a grid of cells, the grid as itu::SeaGrid places it.
struct SeaDistanceGrid {
    double northDeg = 0;
    double westDeg = 0;
    double latStepDeg = 0;
    double lonStepDeg = 0;
    int rows = 0;
    int cols = 0;
    std::vector<float> km;

    // The distance of the cell holding the point; infinity off the grid.
    double At(double lat, double lon) const {
        const auto r = static_cast<long>(std::lround((northDeg - lat) / latStepDeg));
        const auto c = static_cast<long>(std::lround((lon - westDeg) / lonStepDeg));
        if (r < 0 || r >= rows || c < 0 || c >= cols) {
            return std::numeric_limits<double>::infinity();
        }
        return km[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                  static_cast<std::size_t>(c)];
    }
};

namespace {

constexpr double KmPerDegree = 6371.0 * std::numbers::pi / 180.0;
constexpr double DegToRad = std::numbers::pi / 180.0;
constexpr double Infinity = std::numeric_limits<double>::infinity();
// Blocks kept before the cache starts again (each about 45 KiB at 53 degrees): a regional
// batch uses a few; memory stays within about 3 MiB whatever the batch covers.
constexpr std::size_t MaxCachedBlocks = 64;

// The sea mask of view from north to south and west to east, in cells of SeaGridCellKm
// (longitude cells as wide at the narrowest latitude), and its distances; then the part
// inside the margin kept.
SeaDistanceGrid Transform(const TerrainView& view, double north, double south, double west,
                          double east, double marginKm) {
    const double top = std::min(north + marginKm / KmPerDegree, 90.0);
    const double bottom = std::max(south - marginKm / KmPerDegree, -90.0);
    const double narrowest =
        std::cos(std::min(std::max(std::fabs(top), std::fabs(bottom)), 89.0) * DegToRad);
    const double left = west - marginKm / (KmPerDegree * narrowest);
    const double right = east + marginKm / (KmPerDegree * narrowest);
    itu::SeaGrid grid;
    grid.northDeg = top;
    grid.westDeg = left;
    grid.latStepDeg = SeaGridCellKm / KmPerDegree;
    grid.lonStepDeg = SeaGridCellKm / (KmPerDegree * narrowest);
    grid.rows = static_cast<int>(std::ceil((top - bottom) / grid.latStepDeg)) + 1;
    grid.cols = static_cast<int>(std::ceil((right - left) / grid.lonStepDeg)) + 1;
    const auto cols = static_cast<std::size_t>(grid.cols);
    grid.sea.assign(static_cast<std::size_t>(grid.rows) * cols, 0);
    CGTOPO30 heights(view);
    for (int r = 0; r < grid.rows; ++r) {
        const double y = grid.northDeg - r * grid.latStepDeg;
        for (int c = 0; c < grid.cols; ++c) {
            const double x = std::remainder(grid.westDeg + c * grid.lonStepDeg, 360.0);
            grid.sea[static_cast<std::size_t>(r) * cols + static_cast<std::size_t>(c)] =
                heights.GetHeight(y, x, false) == heights.NoDataValue() ? 1 : 0;
        }
    }
    const std::vector<double> km = itu::SeaDistanceTransform(grid);
    SeaDistanceGrid out;
    out.northDeg = grid.northDeg;
    out.westDeg = grid.westDeg;
    out.latStepDeg = grid.latStepDeg;
    out.lonStepDeg = grid.lonStepDeg;
    out.rows = grid.rows;
    out.cols = grid.cols;
    out.km.assign(km.begin(), km.end());
    return out;
}

// The blocks made over a view, by what serves its heights (the loads of its tiles and, with
// elevation models, the source itself, held weakly: a block of a source that is gone is
// never served again: the cache's weak reference keeps its control block, so no other source
// takes its place in the order) and the block's south-west corner in whole degrees.
struct BlockKey {
    std::vector<std::uint64_t> loads;
    std::weak_ptr<const ElevationSource> models;
    int south = 0;
    int west = 0;
};

bool Before(const BlockKey& a, const BlockKey& b) {
    if (a.loads != b.loads) {
        return a.loads < b.loads;
    }
    const std::owner_less<std::weak_ptr<const ElevationSource>> owner;
    if (owner(a.models, b.models) || owner(b.models, a.models)) {
        return owner(a.models, b.models);
    }
    return std::tie(a.south, a.west) < std::tie(b.south, b.west);
}

struct BlockCache {
    std::mutex mutex;
    std::map<BlockKey, std::shared_ptr<const SeaDistanceGrid>, decltype(&Before)> blocks{&Before};
};

std::shared_ptr<const SeaDistanceGrid> Block(const TerrainView& view, const BlockKey& key) {
    static BlockCache cache;
    {
        const std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.blocks.find(key);
        if (found != cache.blocks.end()) {
            return found->second;
        }
    }
    auto block = std::make_shared<const SeaDistanceGrid>(
        Transform(view, key.south + 1.0, key.south, key.west, key.west + 1.0,
                  itu::CoastalLandKm + SeaGridCellKm));
    const std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.blocks.size() >= MaxCachedBlocks) {
        cache.blocks.clear();
    }
    cache.blocks.insert_or_assign(key, block);
    return block;
}

} // namespace

std::vector<double> SeaDistancesOf(const CTerrain& terrain, const TerrainView& view) {
    const auto n = static_cast<std::size_t>(std::max(terrain.sampleCount, 0));
    std::vector<double> lat(n);
    std::vector<double> lon(n);
    const PathSampler points(terrain.path, terrain.txLocation);
    for (std::size_t i = 0; i < n; ++i) {
        points.PointAlongPath(terrain.distance[i], lat[i], lon[i]);
    }
    const std::size_t flags = std::min(n, terrain.seaSample.size());
    return SeaDistancesAt(std::move(lat), std::move(lon), std::span(terrain.seaSample).first(flags),
                          view);
}

SeaDistanceReader::SeaDistanceReader(const TerrainView& view) : view_(view) {
    loads_.assign(TileCount, 0);
    for (int t = 0; t < TileCount; ++t) {
        const LoadedTile* tile = view.Tile(t);
        loads_[static_cast<std::size_t>(t)] = tile != nullptr ? tile->Id() : 0;
    }
}

SeaDistanceReader::~SeaDistanceReader() = default;

double SeaDistanceReader::At(double lat, double lon) {
    const double x = std::remainder(lon, 360.0);
    const int south = static_cast<int>(std::floor(std::min(lat, 89.999)));
    const int west = static_cast<int>(std::floor(std::min(x, 179.999)));
    if (!last_ || south != lastSouth_ || west != lastWest_) {
        const auto seen = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) {
            return s.south == south && s.west == west;
        });
        if (seen != seen_.end()) {
            last_ = seen->block;
        } else {
            last_ = Block(view_, BlockKey{loads_, view_.ElevationShared(), south, west});
            seen_.push_back({south, west, last_});
        }
        lastSouth_ = south;
        lastWest_ = west;
    }
    return last_->At(lat, x);
}

std::vector<double> SeaDistancesAt(std::vector<double> lat, std::vector<double> lon,
                                   std::span<const unsigned char> sea, const TerrainView& view) {
    const std::size_t n = std::min(lat.size(), lon.size());
    std::vector<double> result(n, Infinity);
    SeaDistanceReader reader(view);
    for (std::size_t i = 0; i < n; ++i) {
        result[i] = i < sea.size() && sea[i] != 0 ? 0 : reader.At(lat[i], lon[i]);
    }
    return result;
}

} // namespace morrowen
