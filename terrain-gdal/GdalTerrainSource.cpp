#include "terrain-gdal/GdalTerrainSource.h"
#include "terrain-gdal/GdalHandlePool.h"
#include "terrain-gdal/GdalOpenRules.h"
#include "terrain-gdal/GdalProjection.h"
#include "terrain-gdal/GdalSupport.h"
#include "terrain-gdal/RasterNames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>
#include <stdexcept>
#include <utility>

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

namespace morrowen {

namespace fs = std::filesystem;

namespace {

// Ground length of a degree of latitude, used only to rank rasters by pixel size.
constexpr double MetresPerDegree = 111320.0;
// Radians per degree, as GDAL gives the angular unit of a system in degrees.
constexpr double RadiansPerDegree = std::numbers::pi / 180.0;
// A grid position this close to a node (in cells) is taken to be on it, so that a point computed
// to lie on a node is not read from the node before it by a rounding error.
constexpr double NodeSnapCells = 1e-9;
// Points per raster edge when a projected raster's outline is taken back to degrees.
constexpr int OutlineSamples = 32;
// Whole-width strips are read this many bytes together, at least.
constexpr std::size_t StripGroupBytes = std::size_t{64} << 10;
// A pixel larger than this is no elevation model's (a raster claiming one is refused).
constexpr double MaxPixelM = 1e6;
// The ellipsoids of the earth: semi-major axes and inverse flattenings (0: a sphere).
constexpr double MinEarthRadiusM = 6.35e6;
constexpr double MaxEarthRadiusM = 6.40e6;
constexpr double MinInverseFlattening = 250;
constexpr double MaxInverseFlattening = 350;
// The void value of SRTM-style rasters.
constexpr double VoidValue = -32768.0;

using gdal::GdalMessage;
using gdal::InitGdal;
using gdal::QuietGdal;

// Metres per unit of a band's unit text; 0 for a unit that is not a length known here.
double MetresPerHeightUnit(const char* unit) {
    std::string u = unit != nullptr ? unit : "";
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (u.empty() || u == "m" || u == "metre" || u == "metres" || u == "meter" || u == "meters") {
        return 1.0;
    }
    if (u == "ft" || u == "foot" || u == "feet" || u == "international foot") {
        return 0.3048; // international foot, exact
    }
    if (u == "us-ft" || u == "ftus" || u == "us survey foot" || u == "us_survey_foot") {
        return 1200.0 / 3937.0; // US survey foot, exact
    }
    return 0.0;
}

bool IsDegreesFromGreenwich(const OGRSpatialReference& geog) {
    return std::fabs(geog.GetAngularUnits(nullptr) - RadiansPerDegree) < 1e-12 &&
           geog.GetPrimeMeridian(nullptr) == 0.0;
}

std::string CrsName(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    if (authority != nullptr && code != nullptr) {
        return std::string(authority) + ":" + code;
    }
    const char* name = srs.GetName();
    return name != nullptr ? name : "unnamed";
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) {
        p = fs::path(path);
    }
    return p.lexically_normal().string();
}

} // namespace

// One raster, band 1 of it: what its scan found (constant afterwards) and the table of its
// sample blocks. A block is read once, the first time a lookup needs it, and kept until the
// raster is dropped; lookups reach the blocks read through the table without a lock, so every
// member function may be called from many threads at once.
class GdalTerrainSource::Raster {
public:
    // Opens path (absolute) by rules, or returns the raster this process already holds for it.
    // nullptr with reason set when it cannot serve heights.
    static std::shared_ptr<Raster> Open(const std::string& path, const gdal::OpenRules& rules,
                                        std::string& reason);
    ~Raster();
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    // The point in the raster: its coordinates (x, y) in the raster's system and its grid
    // position (qx, qy: fractional column and row of the nodes, snapped onto a node within
    // NodeSnapCells). False when the raster does not cover the point.
    struct Position {
        double x = 0;
        double y = 0;
        double qx = 0;
        double qy = 0;
    };
    bool Locate(double lat, double lon, Position& p) const;

    bool OnGrid(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }
    // The height at an on-grid node in metres; false when the node holds no data. Throws
    // GdalSourceError when its block cannot be read.
    bool Sample(int row, int col, double& metres) const;
    // The two halves of Sample: the sample's address in its block (valid while the raster
    // lives), and its height.
    const void* Address(int row, int col) const;
    bool Decode(const void* sample, double& metres) const;
    // Coordinates of a node (on the grid or beyond it) in the raster's system.
    void NodeXY(int row, int col, double& x, double& y) const;
    // Raster coordinates to the program's degrees and back; false when the operation fails.
    // ToXY gives, for a geographic raster, the longitude turn nearest refX.
    bool ToDegrees(double x, double y, double& lat, double& lon) const;
    bool ToXY(double lat, double lon, double refX, double& x, double& y) const;
    // Quick test before Locate: false only when the raster cannot cover the point.
    bool MayCover(double lat, double lon) const;

    RasterInfo info;
    std::vector<std::string> otherFiles; // the dataset's files besides its own path
    double diagonal = 0;                 // node (r, c) to node (r + 1, c + 1), raster units

private:
    Raster() = default;
    std::string Prepare(GDALDataset& dataset); // empty when it can serve heights, else why
    const unsigned char* Fill(int bx, int by) const;
    void ReadBlock(int bx, int by, unsigned char* into) const; // throws GdalSourceError
    GDALDataset* Reopen(std::string& reason) const;

    std::string path;
    gdal::OpenRules rules;
    GDALDataType type = GDT_Unknown;
    std::size_t sampleBytes = 0;
    int rows = 0;
    int cols = 0;
    int gdalBlockX = 1; // the band's own block size, checked again when the file is reopened
    int gdalBlockY = 1;
    // The table's blocks: the band's blocks, or several whole-width strips of it together.
    int blockX = 1;
    int blockY = 1;
    int shiftX = -1; // log2 of blockX (or of a power of two not below cols); -1: none
    int shiftY = -1;
    int blocksAcross = 0;
    int blocksDown = 0;
    std::array<double, 6> gt{};  // pixel -> raster coordinates
    std::array<double, 6> inv{}; // raster coordinates -> pixel
    bool direct = false;         // the program's own degrees: no operation
    bool geographic = false;     // longitude and latitude degrees (one turn is 360)
    const gdal::Projection* projection = nullptr; // unless direct
    bool hasNoData = false;
    double noData = 0;
    float noDataFloat = 0;
    bool voidsAt32768 = false; // a signed or floating-point band: -32768 is a void
    double scale = 1;
    double offset = 0;
    double unitMetres = 1;
    bool prefilter = false; // MayCover uses the outline's bounds
    double boxLatMin = 0, boxLatMax = 0, boxLonMin = 0, boxLonMax = 0;

    // Block (bx, by) is at table[by][bx] once read: a row of the table is made the first time
    // a block of it is read; both levels are published with release stores and read with
    // acquire loads, so a lookup that finds a block needs no lock. Blocks are freed with the
    // raster.
    using Line = std::atomic<const unsigned char*>;
    std::unique_ptr<std::atomic<Line*>[]> table;
    mutable std::mutex fillMutex; // only while a block is read
    mutable std::vector<std::unique_ptr<Line[]>> lines;
    mutable std::vector<std::unique_ptr<unsigned char[]>> blocks;
    mutable std::size_t heldBytes = 0; // what blocks hold
    std::uint64_t serial = 0;          // this raster's number in the process, from 1
};

namespace {

std::mutex poolMutex;
std::map<std::string, std::weak_ptr<GdalTerrainSource::Raster>>& Pool() {
    static std::map<std::string, std::weak_ptr<GdalTerrainSource::Raster>> pool;
    return pool;
}

} // namespace

namespace {

// The blocks the rasters' tables hold, bytes, and the most they may hold.
std::atomic<std::size_t> tableBytes{0};
std::atomic<std::size_t> tableLimit{std::size_t{1} << 30};

// Blocks read beyond the limit: each thread keeps the last few it read, its own.
struct Scratch {
    static constexpr int Slots = 8; // a lookup needs at most four blocks at once
    struct Slot {
        std::uint64_t raster = 0; // the raster's serial number; 0: empty
        int bx = 0;
        int by = 0;
        std::uint64_t used = 0;
        std::size_t capacity = 0;
        std::unique_ptr<unsigned char[]> data;
    };
    std::array<Slot, Slots> slots;
    std::uint64_t tick = 0;
};

std::atomic<std::uint64_t> rasterSerials{0};

} // namespace

std::shared_ptr<GdalTerrainSource::Raster>
GdalTerrainSource::Raster::Open(const std::string& path, const gdal::OpenRules& rules,
                                std::string& reason) {
    const std::string key = (rules.allowNetwork ? "1" : "0") + path;
    const std::lock_guard<std::mutex> poolLock(poolMutex);
    auto& pool = Pool();
    // Dropped rasters are swept out now and then (a sweep per open would make a folder of
    // thousands quadratic).
    static std::size_t sweepAt = 64;
    if (pool.size() >= sweepAt) {
        for (auto it = pool.begin(); it != pool.end();) {
            it = it->second.expired() ? pool.erase(it) : std::next(it);
        }
        sweepAt = std::max<std::size_t>(64, 2 * pool.size());
    }
    auto it = pool.find(key);
    if (it != pool.end() && it->second.expired()) {
        pool.erase(it);
        it = pool.end();
    }
    if (it != pool.end()) {
        std::shared_ptr<Raster> held = it->second.lock();
        // A raster named with a driver that a scan does not use is not a scan's.
        if (rules.named || !held->rules.named || gdal::IsPlainDriver(held->info.driver)) {
            return held;
        }
        GDALDataset* again = gdal::OpenDataset(path, rules, reason);
        if (again != nullptr) {
            GDALClose(GDALDataset::ToHandle(again));
            return held;
        }
        return nullptr;
    }
    GDALDataset* dataset = gdal::OpenDataset(path, rules, reason);
    if (dataset == nullptr) {
        return nullptr;
    }
    std::shared_ptr<Raster> raster(new Raster());
    raster->serial = ++rasterSerials;
    raster->path = path;
    raster->rules = rules;
    {
        const gdal::NetworkGuard guard(rules.allowNetwork);
        const QuietGdal quiet;
        reason = raster->Prepare(*dataset);
    }
    if (!reason.empty()) {
        GDALClose(GDALDataset::ToHandle(dataset));
        return nullptr;
    }
    raster->info.name = path;
    gdal::HandlePool::Process().Adopt(raster.get(), dataset);
    pool[key] = raster;
    return raster;
}

GDALDataset* GdalTerrainSource::Raster::Reopen(std::string& reason) const {
    GDALDataset* dataset = gdal::OpenDataset(path, rules, reason);
    if (dataset == nullptr) {
        reason = path + ": opened before, now " + reason;
        return nullptr;
    }
    GDALRasterBand* band = dataset->GetRasterCount() >= 1 ? dataset->GetRasterBand(1) : nullptr;
    int bx = 0, by = 0;
    if (band != nullptr) {
        band->GetBlockSize(&bx, &by);
    }
    if (band == nullptr || dataset->GetRasterXSize() != cols || dataset->GetRasterYSize() != rows ||
        band->GetRasterDataType() != type || bx != gdalBlockX || by != gdalBlockY) {
        GDALClose(GDALDataset::ToHandle(dataset));
        reason = path + ": changed since it was opened (its size, type or blocks differ)";
        return nullptr;
    }
    return dataset;
}

std::string GdalTerrainSource::Raster::Prepare(GDALDataset& dataset) {
    info.driver = dataset.GetDriver() != nullptr ? dataset.GetDriver()->GetDescription() : "";
    if (dataset.GetRasterCount() < 1) {
        return "has no raster band";
    }
    GDALRasterBand* band = dataset.GetRasterBand(1);
    type = band->GetRasterDataType();
    if (GDALDataTypeIsComplex(type) || GDALGetDataTypeSizeBytes(type) <= 0) {
        return std::string("band 1 holds ") + GDALGetDataTypeName(type) + " values, not heights";
    }
    sampleBytes = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(type));
    voidsAt32768 = GDALDataTypeIsSigned(type) != 0 || GDALDataTypeIsFloating(type) != 0;
    cols = dataset.GetRasterXSize();
    rows = dataset.GetRasterYSize();
    if (cols < 1 || rows < 1) {
        return "has an empty grid";
    }
    band->GetBlockSize(&gdalBlockX, &gdalBlockY);
    if (gdalBlockX < 1 || gdalBlockY < 1) {
        return "has no valid block size";
    }
    // Checked before anything is allocated for the raster: one block is read at once, and
    // GDAL reads it whole (its natural size, and every band of a pixel-interleaved file).
    const double blockBytes = gdal::BlockReadBytes(GDALDataset::ToHandle(&dataset));
    if (blockBytes > static_cast<double>(gdal::MaxBlockBytes)) {
        return "has blocks of " + std::to_string(static_cast<long long>(blockBytes / 1048576)) +
               " MiB, more than the " + std::to_string(gdal::MaxBlockBytes >> 20) +
               " MiB read at once";
    }
    blockX = std::min(gdalBlockX, cols);
    blockY = std::min(gdalBlockY, rows);
    // Strips of a few whole rows (an SRTM tile's are one row) are read some together.
    if (blockX == cols) {
        const std::size_t rowBytes = static_cast<std::size_t>(cols) * sampleBytes;
        const std::size_t wanted = std::max<std::size_t>(1, StripGroupBytes / rowBytes);
        const std::size_t strips =
            std::max<std::size_t>(1, wanted / static_cast<std::size_t>(blockY));
        blockY = static_cast<int>(
            std::min<std::size_t>(strips * static_cast<std::size_t>(blockY), rows));
    }
    auto shiftFor = [](int size, int extent) {
        for (int k = 0; k < 31; ++k) {
            // A block as wide as the grid (or wider) holds every column at index 0.
            if ((1 << k) == size || (size >= extent && (1 << k) >= extent)) {
                return k;
            }
        }
        return -1;
    };
    shiftX = shiftFor(blockX, cols);
    shiftY = shiftFor(blockY, rows);
    blocksAcross = (cols + blockX - 1) / blockX;
    blocksDown = (rows + blockY - 1) / blockY;
    if (dataset.GetGeoTransform(gt.data()) != CE_None) {
        return "has no geotransform";
    }
    if (!GDALInvGeoTransform(gt.data(), inv.data())) {
        return "has a geotransform that cannot be inverted";
    }
    for (double v : gt) {
        if (!std::isfinite(v)) {
            return "has a geotransform that is not finite";
        }
    }
    unitMetres = MetresPerHeightUnit(band->GetUnitType());
    if (unitMetres == 0.0) {
        return std::string("has heights in an unknown unit '") + band->GetUnitType() + "'";
    }
    int ok = 0;
    scale = band->GetScale(&ok);
    if (!ok || !std::isfinite(scale)) {
        scale = 1;
    }
    offset = band->GetOffset(&ok);
    if (!ok || !std::isfinite(offset)) {
        offset = 0;
    }
    if (type == GDT_Int64) {
        int has = 0;
        const std::int64_t v = band->GetNoDataValueAsInt64(&has);
        hasNoData = has != 0;
        noData = static_cast<double>(v);
    } else if (type == GDT_UInt64) {
        int has = 0;
        const std::uint64_t v = band->GetNoDataValueAsUInt64(&has);
        hasNoData = has != 0;
        noData = static_cast<double>(v);
    } else {
        int has = 0;
        noData = band->GetNoDataValue(&has);
        hasNoData = has != 0;
    }
    if (hasNoData && type == GDT_Float32 && std::isfinite(noData) &&
        std::fabs(noData) <= std::numeric_limits<float>::max()) {
        noDataFloat = static_cast<float>(noData);
    }
    info.hasNoData = hasNoData;
    info.noData = noData;

    const OGRSpatialReference* crs = dataset.GetSpatialRef();
    if (crs == nullptr || crs->IsEmpty()) {
        return "has no coordinate reference system";
    }
    OGRSpatialReference srs(*crs);
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    info.crs = CrsName(srs);
    // The earth's ellipsoids (and spheres) only: PROJ is not asked about others (a file may
    // claim any numbers, and PROJ 9.1 has been seen to crash on such).
    const double semiMajor = srs.GetSemiMajor(nullptr);
    const double inverseFlattening = srs.GetInvFlattening(nullptr);
    if (!(semiMajor >= MinEarthRadiusM && semiMajor <= MaxEarthRadiusM) ||
        !(inverseFlattening == 0 || (inverseFlattening >= MinInverseFlattening &&
                                     inverseFlattening <= MaxInverseFlattening))) {
        return "has a coordinate system whose ellipsoid is not the earth's";
    }
    double metresPerUnit = 0;
    if (srs.IsGeographic()) {
        if (!IsDegreesFromGreenwich(srs)) {
            return "is in a geographic system not in degrees from Greenwich";
        }
        geographic = true;
        info.geographic = true;
        info.units = "degree";
    } else if (srs.IsProjected()) {
        std::unique_ptr<OGRSpatialReference> geog(srs.CloneGeogCS());
        if (geog == nullptr || !IsDegreesFromGreenwich(*geog)) {
            return "is based on a geographic system not in degrees from Greenwich";
        }
        const char* unit = nullptr;
        metresPerUnit = srs.GetLinearUnits(&unit);
        info.units = unit != nullptr ? unit : "";
        if (!(metresPerUnit > 0)) {
            return "has a projection without a length unit";
        }
    } else {
        return "has a coordinate system that is neither geographic degrees nor a projection";
    }
    direct = gdal::IsProgramDegrees(srs);
    if (!direct) {
        std::string why;
        projection = gdal::Projection::For(srs, why);
        if (projection == nullptr) {
            return why;
        }
    }

    info.cols = cols;
    info.rows = rows;
    info.xResolution = std::hypot(gt[1], gt[4]);
    info.yResolution = std::hypot(gt[2], gt[5]);
    diagonal = std::hypot(gt[1] + gt[2], gt[4] + gt[5]);
    const double pixelArea = std::fabs(gt[1] * gt[5] - gt[2] * gt[4]);

    // Bounds in the program's degrees: the four corners of a raster in them, or the sampled
    // outline of any other.
    double latMin = 1e300, latMax = -1e300, lonMin = 1e300, lonMax = -1e300;
    int taken = 0;
    auto take = [&](double px, double py) {
        const double x = gt[0] + px * gt[1] + py * gt[2];
        const double y = gt[3] + px * gt[4] + py * gt[5];
        double lat = y, lon = x;
        if (!direct && !ToDegrees(x, y, lat, lon)) {
            return;
        }
        latMin = std::min(latMin, lat);
        latMax = std::max(latMax, lat);
        lonMin = std::min(lonMin, lon);
        lonMax = std::max(lonMax, lon);
        ++taken;
    };
    // Geographic degrees on another datum differ from the program's by a smooth shift: a few
    // points per edge do.
    const int steps = direct ? 1 : geographic ? 2 : OutlineSamples;
    for (int k = 0; k <= steps; ++k) {
        const double f = static_cast<double>(k) / steps;
        take(f * cols, 0);
        take(f * cols, rows);
        take(0, f * rows);
        take(cols, f * rows);
    }
    if (taken == 0) {
        return "has an outline that cannot be taken to degrees" + GdalMessage();
    }
    info.latMin = latMin;
    info.latMax = latMax;
    info.lonMin = lonMin;
    info.lonMax = lonMax;
    if (geographic) {
        const double latMid = std::clamp((latMin + latMax) / 2, -90.0, 90.0);
        info.groundResolutionM =
            std::sqrt(pixelArea * std::max(std::cos(latMid * RadiansPerDegree), 1e-6)) *
            MetresPerDegree;
    } else {
        info.groundResolutionM = std::sqrt(pixelArea) * metresPerUnit;
    }
    if (!std::isfinite(info.groundResolutionM) || !(info.groundResolutionM > 0) ||
        info.groundResolutionM > MaxPixelM) {
        return "has a pixel size that no elevation model has (more than 1000 km, or none)";
    }
    if (!direct) {
        // The outline's bounds rule points out only when every sample came back and the
        // raster stays well clear of the poles and the antimeridian; a margin of a tenth of
        // its size covers edges bulging between samples.
        const double latSpan = latMax - latMin;
        const double lonSpan = lonMax - lonMin;
        if (taken == 4 * (steps + 1) && latMax < 85 && latMin > -85 && lonSpan < 90) {
            prefilter = true;
            boxLatMin = latMin - 0.1 * latSpan - 0.01;
            boxLatMax = latMax + 0.1 * latSpan + 0.01;
            boxLonMin = lonMin - 0.1 * lonSpan - 0.01;
            boxLonMax = lonMax + 0.1 * lonSpan + 0.01;
        }
    }

    char** files = dataset.GetFileList();
    for (char** f = files; f != nullptr && *f != nullptr; ++f) {
        otherFiles.push_back(Absolute(*f));
    }
    CSLDestroy(files);
    table = std::make_unique<std::atomic<Line*>[]>(static_cast<std::size_t>(blocksDown));
    return {};
}

bool GdalTerrainSource::Raster::MayCover(double lat, double lon) const {
    if (!prefilter) {
        return true;
    }
    if (!(lat >= boxLatMin && lat <= boxLatMax)) {
        return false;
    }
    // The bounds of a geographic raster numbering its longitudes 0 .. 360 lie a turn east.
    const auto within = [this](double l) { return l >= boxLonMin && l <= boxLonMax; };
    return within(lon) || (geographic && (within(lon + 360) || within(lon - 360)));
}

bool GdalTerrainSource::Raster::ToDegrees(double x, double y, double& lat, double& lon) const {
    if (direct) {
        lat = y;
        lon = x;
        return true;
    }
    return projection->ToDegrees(x, y, lat, lon);
}

bool GdalTerrainSource::Raster::ToXY(double lat, double lon, double refX, double& x,
                                     double& y) const {
    if (direct) {
        x = lon;
        y = lat;
    } else if (!projection->ToRaster(lat, lon, x, y)) {
        return false;
    }
    if (geographic) {
        x += 360.0 * std::nearbyint((refX - x) / 360.0);
    }
    return true;
}

bool GdalTerrainSource::Raster::Locate(double lat, double lon, Position& p) const {
    auto place = [&](double x, double y) {
        const double px = inv[0] + x * inv[1] + y * inv[2];
        const double py = inv[3] + x * inv[4] + y * inv[5];
        if (!(px >= 0 && px < cols && py >= 0 && py < rows)) {
            return false;
        }
        auto snap = [](double q) {
            const double node = std::nearbyint(q);
            return std::fabs(q - node) < NodeSnapCells ? node : q;
        };
        p.x = x;
        p.y = y;
        p.qx = snap(px - 0.5);
        p.qy = snap(py - 0.5);
        return true;
    };
    double x = lon, y = lat;
    if (!direct && !projection->ToRaster(lat, lon, x, y)) {
        return false;
    }
    if (geographic) {
        // A geographic raster may number its longitudes 0 .. 360 (or beyond 180 east).
        return place(x, y) || place(x + 360, y) || place(x - 360, y);
    }
    return place(x, y);
}

void GdalTerrainSource::Raster::NodeXY(int row, int col, double& x, double& y) const {
    const double px = col + 0.5;
    const double py = row + 0.5;
    x = gt[0] + px * gt[1] + py * gt[2];
    y = gt[3] + px * gt[4] + py * gt[5];
}

void GdalTerrainSource::Raster::ReadBlock(int bx, int by, unsigned char* into) const {
    const int x0 = bx * blockX;
    const int y0 = by * blockY;
    const int w = std::min(blockX, cols - x0);
    const int h = std::min(blockY, rows - y0);
    std::string failure;
    try {
        gdal::HandlePool::Process().Use(
            this, [this](std::string& reason) { return Reopen(reason); },
            [&](GDALDataset* dataset) {
                const gdal::NetworkGuard guard(rules.allowNetwork);
                const QuietGdal quiet;
                const auto pixel = static_cast<GSpacing>(sampleBytes);
                const auto line = static_cast<GSpacing>(sampleBytes) * blockX;
                GDALRasterBand* band = dataset->GetRasterBand(1);
                const CPLErr read =
                    band->RasterIO(GF_Read, x0, y0, w, h, into, w, h, type, pixel, line, nullptr);
                // The block is kept here; GDAL's cache need not hold it as well.
                band->FlushCache(false);
                if (read != CE_None) {
                    failure = info.name + ": the sample block at column " + std::to_string(x0) +
                              ", row " + std::to_string(y0) + " cannot be read" + GdalMessage();
                }
            });
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        throw GdalSourceError(failure);
    }
}

const unsigned char* GdalTerrainSource::Raster::Fill(int bx, int by) const {
    const std::size_t bytes =
        static_cast<std::size_t>(blockX) * static_cast<std::size_t>(blockY) * sampleBytes;
    if (tableBytes.load(std::memory_order_relaxed) + bytes > tableLimit.load()) {
        // Beyond the limit the block stays with this thread only, among its last few.
        thread_local Scratch scratch;
        Scratch::Slot* oldest = &scratch.slots[0];
        ++scratch.tick;
        for (Scratch::Slot& slot : scratch.slots) {
            if (slot.raster == serial && slot.bx == bx && slot.by == by) {
                slot.used = scratch.tick;
                return slot.data.get();
            }
            oldest = slot.used < oldest->used ? &slot : oldest;
        }
        if (oldest->capacity < bytes) {
            oldest->data = std::make_unique<unsigned char[]>(bytes);
            oldest->capacity = bytes;
        }
        oldest->raster = 0;
        ReadBlock(bx, by, oldest->data.get());
        *oldest = {serial, bx, by, scratch.tick, oldest->capacity, std::move(oldest->data)};
        return oldest->data.get();
    }
    const std::lock_guard<std::mutex> lock(fillMutex);
    std::atomic<Line*>& lineSlot = table[static_cast<std::size_t>(by)];
    Line* line = lineSlot.load(std::memory_order_acquire);
    if (line == nullptr) {
        lines.push_back(std::make_unique<Line[]>(static_cast<std::size_t>(blocksAcross)));
        line = lines.back().get();
        lineSlot.store(line, std::memory_order_release);
    }
    Line& slot = line[bx];
    if (const unsigned char* block = slot.load(std::memory_order_acquire)) {
        return block; // another thread read it meanwhile
    }
    auto block = std::make_unique<unsigned char[]>(bytes);
    ReadBlock(bx, by, block.get());
    tableBytes += bytes;
    heldBytes += bytes;
    blocks.push_back(std::move(block));
    const unsigned char* data = blocks.back().get();
    slot.store(data, std::memory_order_release);
    return data;
}

GdalTerrainSource::Raster::~Raster() {
    gdal::HandlePool::Process().Forget(this);
    tableBytes -= heldBytes;
}

const void* GdalTerrainSource::Raster::Address(int row, int col) const {
    // Block sizes are mostly powers of two (or whole rows), so a shift spares a division.
    const int bx = shiftX >= 0 ? col >> shiftX : col / blockX;
    const int by = shiftY >= 0 ? row >> shiftY : row / blockY;
    const unsigned char* block = nullptr;
    if (const Line* line = table[static_cast<std::size_t>(by)].load(std::memory_order_acquire)) {
        block = line[bx].load(std::memory_order_acquire);
    }
    if (block == nullptr) {
        block = Fill(bx, by);
    }
    const std::size_t k =
        static_cast<std::size_t>(row - by * blockY) * static_cast<std::size_t>(blockX) +
        static_cast<std::size_t>(col - bx * blockX);
    return block + k * sampleBytes;
}

bool GdalTerrainSource::Raster::Sample(int row, int col, double& metres) const {
    return Decode(Address(row, col), metres);
}

bool GdalTerrainSource::Raster::Decode(const void* sample, double& metres) const {
    const void* data = sample;
    constexpr std::size_t k = 0;
    double v = 0;
    switch (type) {
    case GDT_Int16:
        v = static_cast<const std::int16_t*>(data)[k];
        break;
    case GDT_UInt16:
        v = static_cast<const std::uint16_t*>(data)[k];
        break;
    case GDT_Byte:
        v = static_cast<const std::uint8_t*>(data)[k];
        break;
    case GDT_Int32:
        v = static_cast<const std::int32_t*>(data)[k];
        break;
    case GDT_UInt32:
        v = static_cast<const std::uint32_t*>(data)[k];
        break;
    case GDT_Float32: {
        const float f = static_cast<const float*>(data)[k];
        if (std::isnan(f) || (hasNoData && f == noDataFloat) || f == -32768.0F) {
            return false;
        }
        v = f;
        break;
    }
    case GDT_Float64:
        v = static_cast<const double*>(data)[k];
        break;
    default: {
        // Any other real type (GDAL adds some from time to time): GDAL's own conversion.
        const std::size_t bytes = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(type));
        GDALCopyWords(static_cast<const unsigned char*>(data) + k * bytes, type, 0, &v, GDT_Float64,
                      0, 1);
        break;
    }
    }
    // -32768 is the void of SRTM-style rasters, declared or not: no real height is that low.
    if (std::isnan(v) || (hasNoData && v == noData) || (voidsAt32768 && v == VoidValue)) {
        return false;
    }
    metres = (v * scale + offset) * unitMetres;
    return std::isfinite(metres);
}

// The source.

GdalTerrainSource::GdalTerrainSource(const std::string& path)
    : GdalTerrainSource(std::vector<std::string>{path}) {}

GdalTerrainSource::GdalTerrainSource(const std::vector<std::string>& paths)
    : GdalTerrainSource(paths, {}) {}

GdalTerrainSource::GdalTerrainSource(const std::vector<std::string>& paths,
                                     const std::vector<std::string>& excludedNames)
    : GdalTerrainSource(Paths{paths, {}, excludedNames, false}) {}

GdalTerrainSource::GdalTerrainSource(const Paths& paths)
    : excluded(paths.excludedNames), allowNetwork(paths.allowNetwork) {
    for (const std::string& path : paths.named) {
        const std::size_t before = rasters.size();
        const std::size_t skippedBefore = skipped.size();
        AddPath(path, true);
        if (rasters.size() == before && fs::is_directory(path)) {
            const std::size_t passed = skipped.size() - skippedBefore;
            throw GdalSourceError(Absolute(path) +
                                  ": the folder holds no raster that serves heights" +
                                  (passed == 0 ? std::string(" (it is empty)")
                                               : " (" + std::to_string(passed) +
                                                     (passed == 1 ? " entry" : " entries") +
                                                     " passed over: morrowen-cli sources lists "
                                                     "them)"));
        }
    }
    for (const std::string& path : paths.searched) {
        AddPath(path, false);
    }
    // Finest first; equal ones keep their order.
    std::vector<std::size_t> order(rasters.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rasters[a]->info.groundResolutionM < rasters[b]->info.groundResolutionM;
    });
    std::vector<std::shared_ptr<Raster>> sorted;
    for (std::size_t k : order) {
        sorted.push_back(rasters[k]);
        sources.push_back(rasters[k]->info);
    }
    rasters = std::move(sorted);
}

GdalTerrainSource::~GdalTerrainSource() = default;

void GdalTerrainSource::AddPath(const std::string& given, bool named) {
    if (given.empty()) {
        throw GdalSourceError("terrain path is empty");
    }
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(given), ec);
    if (ec || !fs::exists(status)) {
        throw GdalSourceError(given + ": no such file or folder");
    }
    const std::string path = Absolute(given);
    if (path.rfind("/vsi", 0) == 0) {
        throw GdalSourceError(given + ": refused (a name of GDAL's virtual file systems)");
    }
    std::set<std::string> known;
    for (const auto& r : rasters) {
        known.insert(r->info.name);
    }

    if (!fs::is_directory(status)) {
        std::string reason;
        auto raster = Raster::Open(path, gdal::OpenRules{named, allowNetwork, false, {}}, reason);
        if (raster == nullptr) {
            throw GdalSourceError(path + ": " + reason);
        }
        if (known.insert(path).second) {
            rasters.push_back(std::move(raster));
        }
        return;
    }

    std::vector<std::string> names;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().string());
    }
    if (ec) {
        throw GdalSourceError(path + ": the folder cannot be read: " + ec.message());
    }
    std::sort(names.begin(), names.end());
    // Each file's possible side files, from this one listing: the names that begin with its
    // stem (the part before its first dot).
    std::map<std::string, std::vector<std::string>> byStem;
    auto stemOf = [](const std::string& name) {
        std::string leaf = fs::path(name).filename().string();
        std::string stem = leaf.substr(0, leaf.find('.'));
        std::transform(stem.begin(), stem.end(), stem.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return stem;
    };
    for (const std::string& name : names) {
        byStem[stemOf(name)].push_back(fs::path(name).filename().string());
    }
    std::vector<std::shared_ptr<Raster>> found;
    for (const std::string& name : names) {
        if (std::find(excluded.begin(), excluded.end(), fs::path(name).filename().string()) !=
            excluded.end()) {
            skipped.push_back({name, "a tile of the program's catalogue"});
            continue;
        }
        std::error_code kindEc;
        const fs::file_status kind = fs::status(fs::path(name), kindEc);
        if (kindEc || !(fs::is_regular_file(kind) || fs::is_directory(kind))) {
            skipped.push_back({name, "not a regular file or folder"});
            continue;
        }
        // A folder is scanned for elevation rasters by their names only: the working
        // directory may be a home folder, and GDAL would otherwise try every file in it.
        if (!LooksLikeElevationRaster(fs::path(name), fs::is_directory(kind))) {
            skipped.push_back({name, "not an elevation raster by its name"});
            continue;
        }
        std::string reason;
        gdal::OpenRules rules{false, allowNetwork, true, byStem[stemOf(name)]};
        if (fs::is_directory(kind)) {
            rules.siblingsKnown = false; // an ESRI grid's folder: GDAL lists it
            rules.siblings.clear();
        }
        auto raster = Raster::Open(name, rules, reason);
        if (raster == nullptr) {
            skipped.push_back({name, reason});
            continue;
        }
        found.push_back(std::move(raster));
    }
    // A raster that another one of the folder lists among its files (an overview, a mask) is
    // served through that one, unless the two list each other.
    std::map<std::string, std::vector<const Raster*>> listedBy;
    for (const auto& raster : found) {
        for (const std::string& file : raster->otherFiles) {
            if (file != raster->info.name) {
                listedBy[file].push_back(raster.get());
            }
        }
    }
    auto lists = [](const Raster& owner, const std::string& name) {
        return std::find(owner.otherFiles.begin(), owner.otherFiles.end(), name) !=
               owner.otherFiles.end();
    };
    for (const auto& raster : found) {
        const std::string& name = raster->info.name;
        const Raster* owner = nullptr;
        if (auto it = listedBy.find(name); it != listedBy.end()) {
            for (const Raster* other : it->second) {
                if (!lists(*raster, other->info.name)) {
                    owner = other;
                    break;
                }
            }
        }
        if (owner != nullptr) {
            skipped.push_back({name, "part of " + owner->info.name});
        } else if (known.insert(name).second) {
            rasters.push_back(raster);
        }
    }
}

std::size_t GdalTerrainSource::OpenDatasetCount() {
    const std::lock_guard<std::mutex> lock(poolMutex);
    std::size_t n = 0;
    for (const auto& [name, raster] : Pool()) {
        n += raster.expired() ? 0 : 1;
    }
    return n;
}

void GdalTerrainSource::SetBlockMemoryLimit(std::size_t bytes) {
    tableLimit = bytes;
}

std::size_t GdalTerrainSource::BlockMemory() {
    return tableBytes.load();
}

std::size_t GdalTerrainSource::OpenHandleCount() {
    return gdal::HandlePool::Process().OpenCount();
}

bool GdalTerrainSource::ServeNearest(const Raster& raster, double lat, double lon, bool& covered,
                                     Lookup& out) const {
    // The node at or north-west of the point.
    int row = 0, col = 0;
    double nodeLat = 0, nodeLon = 0;
    bool placed = false;
    Raster::Position p;
    {
        if (!raster.MayCover(lat, lon) || !raster.Locate(lat, lon, p)) {
            return false;
        }
        covered = true;
        row = static_cast<int>(std::floor(p.qy));
        col = static_cast<int>(std::floor(p.qx));
        if (raster.OnGrid(row, col)) {
            return raster.Sample(row, col, out.metres);
        }
        // In the half-cell strip along the north and west edges that node lies beyond this
        // raster: an adjacent one may hold it.
        double x = 0, y = 0;
        raster.NodeXY(row, col, x, y);
        placed = raster.ToDegrees(x, y, nodeLat, nodeLon);
    }
    double value = 0, servedLat = 0, servedLon = 0;
    int servedBy = -1;
    if (placed &&
        CornerFromOthers(raster, nodeLat, nodeLon, value, servedLat, servedLon, servedBy)) {
        // Taken only when that raster's node lies within a cell diagonal of the point, as the
        // node of an adjacent tile of the same grid does (a coarser neighbour's node may lie
        // much further off than this raster's own first row or column).
        double x = 0, y = 0;
        if (raster.ToXY(servedLat, servedLon, p.x, x, y) &&
            (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) <=
                raster.diagonal * raster.diagonal * (1 + 1e-9)) {
            out.metres = value;
            out.source = servedBy;
            return true;
        }
    }
    // None does: row or column 0 of this raster serves the strip.
    return raster.Sample(std::max(row, 0), std::max(col, 0), out.metres);
}

bool GdalTerrainSource::CornerFromOthers(const Raster& self, double lat, double lon, double& value,
                                         double& nodeLat, double& nodeLon, int& servedBy) const {
    for (std::size_t k = 0; k < rasters.size(); ++k) {
        const Raster& other = *rasters[k];
        if (&other == &self) {
            continue;
        }
        Raster::Position p;
        if (!other.MayCover(lat, lon) || !other.Locate(lat, lon, p)) {
            continue;
        }
        // The node at or north-west of the point, with row or column 0 serving the edge strips
        // (the grid position is at least -0.5 inside the raster; truncation toward zero).
        const int row = static_cast<int>(p.qy);
        const int col = static_cast<int>(p.qx);
        if (!other.OnGrid(row, col) || !other.Sample(row, col, value)) {
            continue;
        }
        double x = 0, y = 0;
        other.NodeXY(row, col, x, y);
        if (other.ToDegrees(x, y, nodeLat, nodeLon)) {
            servedBy = static_cast<int>(k);
            return true;
        }
    }
    return false;
}

bool GdalTerrainSource::ServeInterpolated(const Raster& raster, double lat, double lon,
                                          bool& covered, Lookup& out) const {
    // Every field is set in the loop below (no zero-filling first: this is the hot path).
    struct Corner {
        bool onGrid;
        bool valid;
        double value;
        double x; // node in the raster's coordinates
        double y;
        bool placed; // an off-grid corner whose position is known in degrees
        double lat;
        double lon;
    };
    std::array<Corner, 4> corners; // NW, NE, SW, SE
    Raster::Position p;
    {
        if (!raster.MayCover(lat, lon) || !raster.Locate(lat, lon, p)) {
            return false;
        }
        covered = true;
        // The cell around the point: its north-west node is the one at or north-west of it.
        const int row0 = static_cast<int>(std::floor(p.qy));
        const int col0 = static_cast<int>(std::floor(p.qx));
        std::array<const void*, 4> samples{};
        for (std::size_t k = 0; k < corners.size(); ++k) {
            Corner& c = corners[k];
            const int row = row0 + (k >= 2 ? 1 : 0);
            const int col = col0 + (k % 2 == 1 ? 1 : 0);
            raster.NodeXY(row, col, c.x, c.y);
            c.onGrid = raster.OnGrid(row, col);
            c.valid = false;
            c.placed = false;
            c.value = 0;
            c.lat = 0;
            c.lon = 0;
            if (c.onGrid) {
                samples[k] = raster.Address(row, col);
            } else {
                c.placed = raster.ToDegrees(c.x, c.y, c.lat, c.lon);
            }
        }
        for (std::size_t k = 0; k < corners.size(); ++k) {
            if (corners[k].onGrid) {
                corners[k].valid = raster.Decode(samples[k], corners[k].value);
            }
        }
    }
    // Corners beyond this raster's edge come from the others, each lock taken on its own.
    for (Corner& c : corners) {
        if (c.onGrid || !c.placed) {
            continue;
        }
        double nodeLat = 0, nodeLon = 0;
        int servedBy = -1;
        if (!CornerFromOthers(raster, c.lat, c.lon, c.value, nodeLat, nodeLon, servedBy)) {
            continue;
        }
        c.valid = raster.ToXY(nodeLat, nodeLon, p.x, c.x, c.y);
    }

    // Each corner weighs the cell diagonal less its distance from the point.
    double sum = 0;
    double weightSum = 0;
    for (const Corner& c : corners) {
        if (!c.valid) {
            continue;
        }
        const double dx = p.x - c.x;
        const double dy = p.y - c.y;
        double w = raster.diagonal - std::sqrt(dx * dx + dy * dy);
        if (!(w >= 0)) {
            w = 0;
        }
        w = std::min(w, raster.diagonal);
        sum += c.value * w;
        weightSum += w;
    }
    if (!(weightSum > 0)) {
        return false;
    }
    out.metres = sum / weightSum;
    return std::isfinite(out.metres);
}

GdalTerrainSource::Lookup GdalTerrainSource::Find(double latDeg, double lonDeg, Mode mode) const {
    Lookup out;
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg) || latDeg > 90 || latDeg < -90) {
        return out;
    }
    if (lonDeg > 180 || lonDeg < -180) {
        lonDeg = std::remainder(lonDeg, 360.0); // exact; gives -180 .. 180
    }
    bool covered = false;
    for (std::size_t k = 0; k < rasters.size(); ++k) {
        const Raster& raster = *rasters[k];
        out.source = static_cast<int>(k);
        const bool served = mode == Mode::Nearest
                                ? ServeNearest(raster, latDeg, lonDeg, covered, out)
                                : ServeInterpolated(raster, latDeg, lonDeg, covered, out);
        if (served) {
            out.status = Status::Served;
            return out;
        }
    }
    out.metres = 0;
    out.source = -1;
    out.status = covered ? Status::NoData : Status::Outside;
    return out;
}

bool GdalTerrainSource::Height(double latDeg, double lonDeg, double& metres, Mode mode) const {
    const Lookup found = Find(latDeg, lonDeg, mode);
    if (found.status != Status::Served) {
        return false;
    }
    metres = found.metres;
    return true;
}

int WholeMetres(double metres) {
    const double m = metres + 0.5;
    if (!(m > -2147483648.0)) {
        return std::numeric_limits<int>::min();
    }
    if (!(m < 2147483648.0)) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(m); // truncation toward zero
}

} // namespace morrowen
