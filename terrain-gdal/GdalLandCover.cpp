// The plug-in's land-cover reader: MorrowenGdalSampleLandCover (GdalPlugin.h). The classes of
// a land-cover raster at points given in degrees, read one pixel at a time.

#include "terrain-gdal/GdalOpenRules.h"
#include "terrain-gdal/GdalPlugin.h"
#include "terrain-gdal/GdalSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>

namespace {

namespace fs = std::filesystem;

// The drivers of plain rasters that land-cover maps come as (a file, with at most a header
// beside it of the same name): no format that can name other files or addresses (VRT, Erdas
// Imagine with its spill files and the like) is opened.
const char* const PlainDrivers[] = {"GTiff", "COG", "AAIGrid", "EHdr", "ENVI", nullptr};

// The largest block GDAL may read to serve one pixel: a raster made of one huge strip is
// refused before anything is allocated.
constexpr double MaxBlockBytes = 64.0 * 1024 * 1024;

void PutError(const std::string& text, char* error, std::size_t errorSize) {
    if (error == nullptr || errorSize == 0) {
        return;
    }
    const std::size_t n = std::min(text.size(), errorSize - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

struct Dataset {
    GDALDatasetH handle = nullptr;
    ~Dataset() {
        if (handle != nullptr) {
            GDALClose(handle);
        }
    }
};

struct Transform {
    OGRSpatialReferenceH raster = nullptr;
    OGRSpatialReferenceH degrees = nullptr;
    OGRCoordinateTransformationH toRaster = nullptr;
    ~Transform() {
        if (toRaster != nullptr) {
            OCTDestroyCoordinateTransformation(toRaster);
        }
        if (degrees != nullptr) {
            OSRDestroySpatialReference(degrees);
        }
        if (raster != nullptr) {
            OSRDestroySpatialReference(raster);
        }
    }
};

// The classes at the points; the sentence's end of what went wrong, or empty.
std::string Sample(const char* path, const MorrowenLandCoverPoints& points, int* classes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return fs::exists(path, ec) ? "it is not a regular file" : "it does not exist";
    }
    morrowen::gdal::InitGdal();
    const morrowen::gdal::QuietGdal quiet;
    // No network and no other file reached through this one.
    CPLSetThreadLocalConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    CPLSetThreadLocalConfigOption("CPL_VSIL_CURL_ALLOWED_EXTENSIONS", "none");
    CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", "NO"); // no .aux.xml read or written
    Dataset ds;
    ds.handle = GDALOpenEx(path, GDAL_OF_RASTER | GDAL_OF_READONLY, PlainDrivers, nullptr, nullptr);
    CPLSetThreadLocalConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", nullptr);
    CPLSetThreadLocalConfigOption("CPL_VSIL_CURL_ALLOWED_EXTENSIONS", nullptr);
    CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", nullptr);
    if (ds.handle == nullptr) {
        return "GDAL cannot open it as a plain raster (GeoTIFF, ESRI or ASCII grid)" +
               morrowen::gdal::GdalMessage();
    }
    if (GDALGetRasterCount(ds.handle) < 1) {
        return "it has no band";
    }
    GDALRasterBandH band = GDALGetRasterBand(ds.handle, 1);
    const GDALDataType type = GDALGetRasterDataType(band);
    if (GDALDataTypeIsFloating(type) || GDALDataTypeIsComplex(type)) {
        return "its band holds fractions, not land-cover classes";
    }
    int blockX = 0;
    int blockY = 0;
    GDALGetBlockSize(band, &blockX, &blockY);
    // GDAL reads a block whole: its natural size, and every band of a pixel-interleaved file.
    const double blockBytes = morrowen::gdal::BlockReadBytes(ds.handle);
    if (!(blockBytes > 0) || blockBytes > MaxBlockBytes) {
        return "its blocks of " + std::to_string(blockX) + " x " + std::to_string(blockY) +
               " pixels are larger than the 64 MiB read for one pixel";
    }
    double gt[6];
    double inverse[6];
    if (GDALGetGeoTransform(ds.handle, gt) != CE_None || !GDALInvGeoTransform(gt, inverse)) {
        return "it has no usable georeferencing";
    }
    Transform transform;
    const char* wkt = GDALGetProjectionRef(ds.handle);
    if (wkt == nullptr || *wkt == '\0') {
        return "it has no coordinate system";
    }
    transform.raster = OSRNewSpatialReference(wkt);
    if (transform.raster == nullptr) {
        return "its coordinate system cannot be read";
    }
    OSRSetAxisMappingStrategy(transform.raster, OAMS_TRADITIONAL_GIS_ORDER);
    const bool geographic = OSRIsGeographic(transform.raster) != 0;
    if (!geographic) {
        // The degrees are taken on the raster's own datum, as the terrain heights are.
        transform.degrees = OSRCloneGeogCS(transform.raster);
        if (transform.degrees == nullptr) {
            return "its coordinate system has no geographic part";
        }
        OSRSetAxisMappingStrategy(transform.degrees, OAMS_TRADITIONAL_GIS_ORDER);
        transform.toRaster = OCTNewCoordinateTransformation(transform.degrees, transform.raster);
        if (transform.toRaster == nullptr) {
            return "degrees cannot be converted to its coordinates" + morrowen::gdal::GdalMessage();
        }
    }
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
    const int width = GDALGetRasterXSize(ds.handle);
    const int height = GDALGetRasterYSize(ds.handle);
    for (std::size_t i = 0; i < points.count; ++i) {
        double x = points.longitudeDeg[i];
        double y = points.latitudeDeg[i];
        classes[i] = MorrowenLandCoverNone;
        if (transform.toRaster != nullptr &&
            !OCTTransform(transform.toRaster, 1, &x, &y, nullptr)) {
            continue;
        }
        const double px = inverse[0] + inverse[1] * x + inverse[2] * y;
        const double py = inverse[3] + inverse[4] * x + inverse[5] * y;
        if (!(px >= 0 && px < width && py >= 0 && py < height)) {
            continue; // off the raster
        }
        double value = 0;
        if (GDALRasterIO(band, GF_Read, static_cast<int>(px), static_cast<int>(py), 1, 1, &value, 1,
                         1, GDT_Float64, 0, 0) != CE_None) {
            return "a pixel cannot be read" + morrowen::gdal::GdalMessage();
        }
        if ((hasNoData != 0 && value == noData) ||
            !(value >= 0 && value <= static_cast<double>(MorrowenLandCoverMax))) {
            continue;
        }
        classes[i] = static_cast<int>(value);
    }
    return {};
}

} // namespace

extern "C" int MorrowenGdalSampleLandCover(const char* path, const MorrowenLandCoverPoints* points,
                                           int* classes, char* error, std::size_t errorSize) {
    // Nothing thrown crosses into the program: the sentence goes back instead.
    try {
        const std::string problem = Sample(path, *points, classes);
        if (problem.empty()) {
            return 0;
        }
        PutError(std::string("the land-cover raster '") + path + "' cannot serve: " + problem,
                 error, errorSize);
    } catch (const std::exception& e) {
        PutError(std::string("the land-cover raster '") + path + "' cannot serve: " + e.what(),
                 error, errorSize);
    }
    return 1;
}
