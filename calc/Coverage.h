#pragma once
// Area coverage: the basic transmission loss from one transmitter to every cell of a map
// around it, by the method a link takes, at one time percentage. The map is a GeoGrid of
// losses in dB (received level and pass or fail are passes over it, SummariseCoverage).
//
// Rays (the default): rays leave the transmitter on bearings 360/N degrees apart, N as many
// as the grid has cells along the disc's edge, so that every cell lies within half a cell of
// a ray at the edge. Each ray is sampled once at the profile spacing a link takes (0.25 km by
// the standard rule); every sample beyond the transmitter is a receiver in turn, and its
// loss is the method's over the ray's samples up to it, built as a link's profile to that
// point is built: the link's own sample count and path length from the two ends, the
// receiver's ground under its mast, the same method call. Each cell inside the radius takes
// the loss of the ray point nearest to it by bearing and distance. What a ray shares among its
// receivers is what it reads: the samples' heights, sea flags and sea distances, read once;
// each receiver is a whole prediction of the method, given the one percentage of the map.
//
// Refinement (rays, refineDb above 0): where the loss changes fast from one ray point to the
// next, the nearest ray point can stand far off for a cell (a hill's shadow edge), so a cell
// whose ray point differs by more than refineDb from one of its neighbours (the same distance
// on the rays either side, the points before and after on its own ray) takes its own link
// instead, as exact mode gives it. The neighbours are the whole map's (a shard computes the
// rays either side of its sector too), so shards still mosaic to the whole map.
//
// Exact: each cell's own link from the transmitter to its centre (the reference).
//
// Shards: shard K of N computes a contiguous block of the work, the rays j (0-based, of the
// whole map's rays) with floor(j N / rays) = K - 1, an azimuth sector, or in exact mode the
// cell rows r with floor(r N / rows) = K - 1, and keeps the whole map's window: only the
// cells whose nearest ray lies in its sector (exact: the cells of its rows) have a value.
// The N shards' values are the whole map's, each cell's in exactly one shard; a shard of more
// shards than rays or rows may hold none.
//
// A link's samples between its two ends lie on the initial bearing that it computes from
// them; the bearing of a receiver on a ray, so recomputed, differs from the ray's in its
// last digits (1e-11 degrees near the transmitter, the arccosine of CPath rounding), so a
// ray's samples lie within nanometres of those of the link to each of its receivers, not on
// them. The heights (whole metres), sea flags and distances are the link's unless a sample
// lies within those nanometres of a node or a rounding edge of the interpolation.

#include "calc/CalcInputs.h"
#include "calc/Parallel.h"
#include "terrain/GeoGrid.h"
#include "terrain/TerrainStore.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morrowen {

struct MethodDescription;

// The limits of a coverage.
inline constexpr double MaxCoverageRadiusKm = 300;
inline constexpr std::size_t MaxCoverageCells = 50'000'000; // 200 MB of loss values
inline constexpr double DefaultCoverageArcSeconds = 30;     // the regional tiles' grid
inline constexpr double MinCoverageArcSeconds = 0.1;
inline constexpr double MaxCoverageArcSeconds = 3600;
inline constexpr int MaxCoverageShards = 1024;
// The refinement of both faces unless asked otherwise, dB (see above).
inline constexpr double DefaultCoverageRefineDb = 6;
inline constexpr double MaxCoverageRefineDb = 1000;

struct CoverageRequest {
    // The link's inputs: startText (in locationFormat, on datum) is the transmitter, endText
    // is not read; masts, frequency, gains, refractivity, method and its values, spacing.
    // percentages is set from percent by the run.
    CalcInputs inputs;
    double radiusKm = 0;
    // Cell size, arc-seconds; unset: the finest pixel of the view's elevation models, else
    // DefaultCoverageArcSeconds.
    std::optional<double> arcSeconds = DefaultCoverageArcSeconds;
    double percent = 50; // the time percentage, %
    bool exact = false;  // each cell's own link instead of rays
    double refineDb = 0; // rays: refine where neighbouring ray points differ by more; 0: never
    morrowen::TerrainView terrain;
    int threads = 0; // 0: one per core
    const CancelToken* cancel = nullptr;
    // Items done (rays, or cell rows in exact mode) of total; called on a worker thread,
    // one call at a time.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Keep every ray point with its loss as a double (CoverageResult::rayPoints).
    bool keepRayPoints = false;
    // This run is shard `shard` of `shards` (1 <= shard <= shards <= MaxCoverageShards).
    int shard = 1;
    int shards = 1;
};

enum class CoverageEnd { Completed, Cancelled, BadInput, Failed };

// A receiver of a ray: where it is, its path length as a link computes it and its loss.
struct CoverageRayPoint {
    double lat = 0;
    double lon = 0;
    double pathKm = 0;
    double lossDb = 0; // NaN where the method gave none
};

struct CoverageResult {
    CoverageEnd end = CoverageEnd::BadInput;
    std::string error; // the sentence unless Completed
    GeoGrid loss;      // dB; NaN outside the radius and where the method gave none
    double arcSeconds = 0;
    double spacingKm = 0; // the rays' sample spacing (exact mode: the standard rule's)
    int rays = 0;         // 0 in exact mode; of the whole map, not only the shard's
    int pointsPerRay = 0;
    // The shard's items, [shardFirst, shardEnd): rays, or cell rows in exact mode (of the
    // whole map's, 0-based).
    int shardFirst = 0;
    int shardEnd = 0;
    std::size_t cellsInDisc = 0;  // within the radius and the shard's
    std::size_t cellsRefined = 0; // of those, the cells that took their own link
    double discAreaKm2 = 0;       // of those cells
    double txLat = 0;             // the transmitter, OSGB36 degrees
    double txLon = 0;
    const MethodDescription* method = nullptr;
    // The sources that served the samples read (the rays', or the cells' profiles).
    std::vector<morrowen::ServedSource> sources;
    // With keepRayPoints: rayPoints[j][k - 1] the k-th receiver of ray j (empty for a ray
    // outside the shard).
    std::vector<std::vector<CoverageRayPoint>> rayPoints;
};

// The sentence refusing the request's radius, resolution, percentage or shard before any
// work, or empty. Also refuses a grid of more than MaxCoverageCells.
std::string CheckCoverageRequest(const CoverageRequest& request);

CoverageResult RunCoverage(const CoverageRequest& request);

// The first item of shard `shard` (1-based) of `shards` over `items` items: the least i with
// floor(i shards / items) >= shard - 1. Shard K's items are [ShardStart(K), ShardStart(K + 1)).
int ShardStart(int items, int shard, int shards);

// Passes over a coverage's grid.
struct CoverageSummary {
    std::size_t cells = 0;          // of the grid
    std::size_t cellsInDisc = 0;    // within the radius
    std::size_t cellsWithValue = 0; // with a loss
    double discAreaKm2 = 0;         // of the cells within the radius
    std::optional<double> minLossDb;
    std::optional<double> medianLossDb; // the lower middle value of an even count
    std::optional<double> maxLossDb;
    // With an EIRP and a threshold: the area of cells whose received level, EIRP - loss +
    // receiver antenna gain (dBm), is at least the threshold.
    std::optional<double> aboveThresholdKm2;
};

CoverageSummary SummariseCoverage(const CoverageResult& result, double rxGainDbi,
                                  std::optional<double> eirpDbm = {},
                                  std::optional<double> thresholdDbm = {});

// The area of a cell of row row of grid on the sphere of EarthRadiusKm, km².
double CellAreaKm2(const GeoGrid& grid, int row);

} // namespace morrowen
