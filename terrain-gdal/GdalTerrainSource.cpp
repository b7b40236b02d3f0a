#include "terrain-gdal/GdalTerrainSource.h"
#include "terrain-gdal/GdalSupport.h"
#include "terrain-gdal/RasterNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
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

struct OgrTransformDeleter {
    void operator()(OGRCoordinateTransformation* ct) const {
        OGRCoordinateTransformation::DestroyCT(ct);
    }
};
using Transform = std::unique_ptr<OGRCoordinateTransformation, OgrTransformDeleter>;

} // namespace

// One opened raster dataset, band 1 of it. Every member function except Open must be called
// with mutex held; the members set by Open are constant afterwards.
class GdalTerrainSource::Raster {
public:
    // Opens path (absolute) or returns the dataset this process already holds for it. nullptr
    // with reason set when it cannot serve heights; files gets the dataset's other files.
    static std::shared_ptr<Raster> Open(const std::string& path, std::string& reason);
    ~Raster() {
        for (int k = 0; k < heldCount; ++k) {
            held[static_cast<std::size_t>(k)].block->DropLock();
        }
        if (dataset != nullptr) {
            GDALClose(GDALDataset::ToHandle(dataset));
        }
    }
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
    bool Locate(double lat, double lon, Position& p);

    bool OnGrid(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }
    // The height at an on-grid node in metres; false when the node holds no data. Throws
    // GdalSourceError when its block cannot be read.
    bool Sample(int row, int col, double& metres);
    // The two halves of Sample: the sample's address in its block (locked in the cache; valid
    // while the mutex is held and until MaxHeld other blocks have been asked for), and its
    // height. A lookup asks for all its blocks before it reads any sample, so that the reads
    // of samples not in the processor's cache overlap.
    const void* Locked(int row, int col);
    bool Decode(const void* sample, double& metres) const;
    // Coordinates of a node (on the grid or beyond it) in the raster's system.
    void NodeXY(int row, int col, double& x, double& y) const;
    // Raster coordinates to degrees and back; false when the projection fails. ToXY gives, for a
    // geographic raster, the longitude turn nearest refX.
    bool ToDegrees(double x, double y, double& lat, double& lon);
    bool ToXY(double lat, double lon, double refX, double& x, double& y);
    // Quick test before Locate: false only when the raster cannot cover the point.
    bool MayCover(double lat, double lon) const;

    std::mutex mutex;
    RasterInfo info;
    std::vector<std::string> otherFiles; // the dataset's files besides its own path
    double diagonal = 0;                 // node (r, c) to node (r + 1, c + 1), raster units

private:
    Raster() = default;
    std::string Prepare(); // empty when the raster can serve heights, else the reason

    GDALDataset* dataset = nullptr;
    GDALRasterBand* band = nullptr;
    GDALDataType type = GDT_Unknown;
    std::size_t sampleBytes = 0;
    int rows = 0;
    int cols = 0;
    int blockX = 1;
    int blockY = 1;
    int shiftX = -1; // log2 of blockX (or of a power of two not below cols); -1: none
    int shiftY = -1;
    std::array<double, 6> gt{};  // pixel -> raster coordinates
    std::array<double, 6> inv{}; // raster coordinates -> pixel
    bool direct = false;         // geographic degrees from Greenwich: no transform
    Transform toRaster;          // degrees on the raster's base datum -> raster coordinates
    Transform toDegrees;
    bool hasNoData = false;
    double noData = 0;
    float noDataFloat = 0;
    double scale = 1;
    double offset = 0;
    double unitMetres = 1;
    // The blocks read last, kept locked in GDAL's cache from one lookup to the next (a profile
    // reads the same few blocks again and again). One lookup may need four blocks (a cell at a
    // block corner) and reads its samples only after it has asked for all of them, so four is
    // the least that keeps its sample addresses valid. They count towards GDAL's cache size
    // but cannot be flushed while held (up to four blocks per raster that has been read).
    static constexpr int MaxHeld = 4;
    struct Held {
        GDALRasterBlock* block = nullptr;
        int bx = 0;
        int by = 0;
        std::uint64_t used = 0; // the tick of its last use
    };
    GDALRasterBlock* Block(int bx, int by);
    std::array<Held, MaxHeld> held{};
    int heldCount = 0;
    std::uint64_t tick = 0;
    bool prefilter = false; // MayCover uses the outline's bounds
    double boxLatMin = 0, boxLatMax = 0, boxLonMin = 0, boxLonMax = 0;
};

namespace {

std::mutex poolMutex;
std::map<std::string, std::weak_ptr<GdalTerrainSource::Raster>>& Pool() {
    static std::map<std::string, std::weak_ptr<GdalTerrainSource::Raster>> pool;
    return pool;
}

} // namespace

std::shared_ptr<GdalTerrainSource::Raster> GdalTerrainSource::Raster::Open(const std::string& path,
                                                                           std::string& reason) {
    InitGdal();
    const std::lock_guard<std::mutex> poolLock(poolMutex);
    auto& pool = Pool();
    for (auto it = pool.begin(); it != pool.end();) {
        it = it->second.expired() ? pool.erase(it) : std::next(it);
    }
    if (auto it = pool.find(path); it != pool.end()) {
        return it->second.lock();
    }
    std::shared_ptr<Raster> raster(new Raster());
    {
        const QuietGdal quiet;
        raster->dataset = GDALDataset::FromHandle(
            GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                       nullptr, nullptr, nullptr));
        if (raster->dataset == nullptr) {
            reason = "not a raster that GDAL can open" + GdalMessage();
            return nullptr;
        }
        reason = raster->Prepare();
    }
    if (!reason.empty()) {
        return nullptr;
    }
    raster->info.name = path;
    pool[path] = raster;
    return raster;
}

std::string GdalTerrainSource::Raster::Prepare() {
    info.driver = dataset->GetDriver() != nullptr ? dataset->GetDriver()->GetDescription() : "";
    if (dataset->GetRasterCount() < 1) {
        return "has no raster band";
    }
    band = dataset->GetRasterBand(1);
    type = band->GetRasterDataType();
    if (GDALDataTypeIsComplex(type) || GDALGetDataTypeSizeBytes(type) <= 0) {
        return std::string("band 1 holds ") + GDALGetDataTypeName(type) + " values, not heights";
    }
    sampleBytes = static_cast<std::size_t>(GDALGetDataTypeSizeBytes(type));
    cols = dataset->GetRasterXSize();
    rows = dataset->GetRasterYSize();
    if (cols < 1 || rows < 1) {
        return "has an empty grid";
    }
    band->GetBlockSize(&blockX, &blockY);
    if (blockX < 1 || blockY < 1) {
        return "has no valid block size";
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
    if (dataset->GetGeoTransform(gt.data()) != CE_None) {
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

    const OGRSpatialReference* crs = dataset->GetSpatialRef();
    if (crs == nullptr || crs->IsEmpty()) {
        return "has no coordinate reference system";
    }
    OGRSpatialReference srs(*crs);
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    info.crs = CrsName(srs);
    if (srs.IsGeographic() && IsDegreesFromGreenwich(srs)) {
        direct = true;
        info.geographic = true;
        info.units = "degree";
    } else if (srs.IsProjected()) {
        std::unique_ptr<OGRSpatialReference> geog(srs.CloneGeogCS());
        if (geog == nullptr || !IsDegreesFromGreenwich(*geog)) {
            return "is based on a geographic system not in degrees from Greenwich";
        }
        geog->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        toRaster.reset(OGRCreateCoordinateTransformation(geog.get(), &srs));
        toDegrees.reset(OGRCreateCoordinateTransformation(&srs, geog.get()));
        if (toRaster == nullptr || toDegrees == nullptr) {
            return "has a projection that cannot be computed" + GdalMessage();
        }
        const char* unit = nullptr;
        const double metresPerUnit = srs.GetLinearUnits(&unit);
        info.units = unit != nullptr ? unit : "";
        if (!(metresPerUnit > 0)) {
            return "has a projection without a length unit";
        }
    } else {
        return "has a coordinate system that is neither geographic degrees nor a projection";
    }

    info.cols = cols;
    info.rows = rows;
    info.xResolution = std::hypot(gt[1], gt[4]);
    info.yResolution = std::hypot(gt[2], gt[5]);
    diagonal = std::hypot(gt[1] + gt[2], gt[4] + gt[5]);
    const double pixelArea = std::fabs(gt[1] * gt[5] - gt[2] * gt[4]);

    // Bounds in degrees: the four corners of a geographic raster, or the sampled outline of a
    // projected one.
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
    const int steps = direct ? 1 : OutlineSamples;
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
    if (direct) {
        const double latMid = std::clamp((latMin + latMax) / 2, -90.0, 90.0);
        info.groundResolutionM =
            std::sqrt(pixelArea * std::max(std::cos(latMid * RadiansPerDegree), 1e-6)) *
            MetresPerDegree;
    } else {
        info.groundResolutionM = std::sqrt(pixelArea) * srs.GetLinearUnits(nullptr);
        // The outline's bounds rule points out only when every sample came back and the
        // raster stays well clear of the poles and the antimeridian; a margin of a tenth of
        // its size covers edges bulging between samples.
        const double latSpan = latMax - latMin;
        const double lonSpan = lonMax - lonMin;
        if (taken == 4 * (OutlineSamples + 1) && latMax < 85 && latMin > -85 && lonSpan < 90) {
            prefilter = true;
            boxLatMin = latMin - 0.1 * latSpan - 0.01;
            boxLatMax = latMax + 0.1 * latSpan + 0.01;
            boxLonMin = lonMin - 0.1 * lonSpan - 0.01;
            boxLonMax = lonMax + 0.1 * lonSpan + 0.01;
        }
    }

    char** files = dataset->GetFileList();
    for (char** f = files; f != nullptr && *f != nullptr; ++f) {
        otherFiles.push_back(Absolute(*f));
    }
    CSLDestroy(files);
    return {};
}

bool GdalTerrainSource::Raster::MayCover(double lat, double lon) const {
    return !prefilter ||
           (lat >= boxLatMin && lat <= boxLatMax && lon >= boxLonMin && lon <= boxLonMax);
}

bool GdalTerrainSource::Raster::ToDegrees(double x, double y, double& lat, double& lon) {
    if (direct) {
        lat = y;
        lon = x;
        return true;
    }
    double px = x, py = y;
    const QuietGdal quiet;
    if (!toDegrees->Transform(1, &px, &py) || !std::isfinite(px) || !std::isfinite(py)) {
        return false;
    }
    lon = px;
    lat = py;
    return true;
}

bool GdalTerrainSource::Raster::ToXY(double lat, double lon, double refX, double& x, double& y) {
    if (direct) {
        x = lon + 360.0 * std::nearbyint((refX - lon) / 360.0);
        y = lat;
        return true;
    }
    double px = lon, py = lat;
    const QuietGdal quiet;
    if (!toRaster->Transform(1, &px, &py) || !std::isfinite(px) || !std::isfinite(py)) {
        return false;
    }
    x = px;
    y = py;
    return true;
}

bool GdalTerrainSource::Raster::Locate(double lat, double lon, Position& p) {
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
    if (direct) {
        // A geographic raster may number its longitudes 0 .. 360 (or beyond 180 east).
        return place(lon, lat) || place(lon + 360, lat) || place(lon - 360, lat);
    }
    double x = lon, y = lat;
    const QuietGdal quiet; // a point far outside a projection's zone fails quietly
    if (!toRaster->Transform(1, &x, &y) || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    return place(x, y);
}

void GdalTerrainSource::Raster::NodeXY(int row, int col, double& x, double& y) const {
    const double px = col + 0.5;
    const double py = row + 0.5;
    x = gt[0] + px * gt[1] + py * gt[2];
    y = gt[3] + px * gt[4] + py * gt[5];
}

GDALRasterBlock* GdalTerrainSource::Raster::Block(int bx, int by) {
    ++tick;
    int oldest = 0;
    for (int k = 0; k < heldCount; ++k) {
        Held& h = held[static_cast<std::size_t>(k)];
        if (h.bx == bx && h.by == by) {
            h.used = tick;
            return h.block;
        }
        if (h.used < held[static_cast<std::size_t>(oldest)].used) {
            oldest = k;
        }
    }
    // A block in GDAL's cache comes without a read; only a read can fail and report.
    GDALRasterBlock* block = band->TryGetLockedBlockRef(bx, by);
    if (block == nullptr) {
        const QuietGdal quiet;
        block = band->GetLockedBlockRef(bx, by);
        if (block == nullptr || block->GetDataRef() == nullptr) {
            if (block != nullptr) {
                block->DropLock();
            }
            throw GdalSourceError(info.name + ": the sample block at column " +
                                  std::to_string(bx * blockX) + ", row " +
                                  std::to_string(by * blockY) + " cannot be read" + GdalMessage());
        }
    }
    Held* slot = nullptr;
    if (heldCount < MaxHeld) {
        slot = &held[static_cast<std::size_t>(heldCount++)];
    } else {
        slot = &held[static_cast<std::size_t>(oldest)];
        slot->block->DropLock();
    }
    *slot = {block, bx, by, tick};
    return block;
}

const void* GdalTerrainSource::Raster::Locked(int row, int col) {
    // Block sizes are mostly powers of two (or whole rows), so a shift spares a division.
    const int bx = shiftX >= 0 ? col >> shiftX : col / blockX;
    const int by = shiftY >= 0 ? row >> shiftY : row / blockY;
    GDALRasterBlock* block = Block(bx, by);
    const std::size_t k =
        static_cast<std::size_t>(row - by * blockY) * static_cast<std::size_t>(blockX) +
        static_cast<std::size_t>(col - bx * blockX);
    return static_cast<const unsigned char*>(block->GetDataRef()) + k * sampleBytes;
}

bool GdalTerrainSource::Raster::Sample(int row, int col, double& metres) {
    return Decode(Locked(row, col), metres);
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
        if (std::isnan(f) || (hasNoData && f == noDataFloat)) {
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
    if (std::isnan(v) || (hasNoData && v == noData)) {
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
    : excluded(excludedNames) {
    for (const std::string& path : paths) {
        AddPath(path);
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

void GdalTerrainSource::AddPath(const std::string& given) {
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
        auto raster = Raster::Open(path, reason);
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
        auto raster = Raster::Open(name, reason);
        if (raster == nullptr) {
            skipped.push_back({name, reason});
            continue;
        }
        found.push_back(std::move(raster));
    }
    // A raster that another one of the folder lists among its files (an overview, a mask, a
    // VRT's tile) is served through that one, unless the two list each other.
    auto lists = [](const Raster& owner, const std::string& name) {
        return std::find(owner.otherFiles.begin(), owner.otherFiles.end(), name) !=
               owner.otherFiles.end();
    };
    for (const auto& raster : found) {
        const std::string& name = raster->info.name;
        const Raster* owner = nullptr;
        for (const auto& other : found) {
            if (other != raster && lists(*other, name) && !lists(*raster, other->info.name)) {
                owner = other.get();
                break;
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

bool GdalTerrainSource::ServeNearest(Raster& raster, double lat, double lon, bool& covered,
                                     Lookup& out) const {
    // The node at or north-west of the point.
    int row = 0, col = 0;
    double nodeLat = 0, nodeLon = 0;
    bool placed = false;
    Raster::Position p;
    {
        const std::lock_guard<std::mutex> lock(raster.mutex);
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
        const std::lock_guard<std::mutex> lock(raster.mutex);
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
    const std::lock_guard<std::mutex> lock(raster.mutex);
    return raster.Sample(std::max(row, 0), std::max(col, 0), out.metres);
}

bool GdalTerrainSource::CornerFromOthers(Raster& self, double lat, double lon, double& value,
                                         double& nodeLat, double& nodeLon, int& servedBy) const {
    for (std::size_t k = 0; k < rasters.size(); ++k) {
        Raster& other = *rasters[k];
        if (&other == &self) {
            continue;
        }
        const std::lock_guard<std::mutex> lock(other.mutex);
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

bool GdalTerrainSource::ServeInterpolated(Raster& raster, double lat, double lon, bool& covered,
                                          Lookup& out) const {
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
        const std::lock_guard<std::mutex> lock(raster.mutex);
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
                samples[k] = raster.Locked(row, col);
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
        const std::lock_guard<std::mutex> lock(raster.mutex);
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
        Raster& raster = *rasters[k];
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
