// The plug-in's GeoTIFF writer: MorrowenGdalWriteGeoTiff (GdalPlugin.h).

#include "terrain-gdal/GdalPlugin.h"
#include "terrain-gdal/GdalSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <unistd.h>

namespace morrowen {

namespace {

namespace fs = std::filesystem;

// What is wrong with grid as a grid to write, or empty.
std::string GridProblem(const MorrowenGeoTiffGrid& grid) {
    if (grid.width <= 0 || grid.height <= 0) {
        return "the grid has no cells (" + std::to_string(grid.width) + " x " +
               std::to_string(grid.height) + ")";
    }
    const auto cells = static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
    if (grid.values == nullptr || grid.valueCount != cells) {
        return "the grid holds " + std::to_string(grid.values == nullptr ? 0 : grid.valueCount) +
               " values for " + std::to_string(cells) + " cells";
    }
    const double* gt = grid.geoTransform;
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(gt[i])) {
            return "the grid's position is not a number";
        }
    }
    if (!(gt[1] > 0) || !(gt[5] < 0) || gt[2] != 0 || gt[4] != 0) {
        return "the grid's cells are not north-up cells of a positive size";
    }
    return {};
}

// A name beside target that no other write uses: TARGET.partial-PID-N. It is no name a folder
// scan takes for a raster (RasterNames.h), and says what it is if a crash leaves it behind.
fs::path PartialName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        fs::path candidate = target;
        candidate += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            return candidate;
        }
    }
}

// Rows written between flushes of GDAL's block cache.
constexpr int FlushRows = 64;

// The GeoTIFF at partial; the sentence's end of what went wrong, or empty.
std::string WritePartial(const MorrowenGeoTiffGrid& grid, const fs::path& partial,
                         const OGRSpatialReference& srs, const MorrowenGeoTiffOptions& options) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (driver == nullptr) {
        return "GDAL has no GeoTIFF driver";
    }
    char** create = CSLSetNameValue(nullptr, "COMPRESS", "DEFLATE");
    create = CSLSetNameValue(create, "PREDICTOR", "3"); // floating-point predictor
    if (options.threads > 1) {
        create = CSLSetNameValue(create, "NUM_THREADS", std::to_string(options.threads).c_str());
    }
    GDALDataset* ds =
        driver->Create(partial.c_str(), grid.width, grid.height, 1, GDT_Float32, create);
    CSLDestroy(create);
    if (ds == nullptr) {
        return "it cannot be created" + gdal::GdalMessage();
    }
    std::string failure;
    double gt[6];
    std::memcpy(gt, grid.geoTransform, sizeof gt);
    GDALRasterBand* band = ds->GetRasterBand(1);
    if (ds->SetGeoTransform(gt) != CE_None || ds->SetSpatialRef(&srs) != CE_None ||
        band->SetNoDataValue(grid.noData) != CE_None) {
        failure = "its position cannot be set" + gdal::GdalMessage();
    }
    if (failure.empty() && options.description != nullptr) {
        band->SetDescription(options.description);
    }
    if (failure.empty() && options.unit != nullptr && *options.unit != '\0' &&
        band->SetUnitType(options.unit) != CE_None) {
        failure = "its unit cannot be set" + gdal::GdalMessage();
    }
    const auto noData = static_cast<float>(grid.noData);
    const auto width = static_cast<std::size_t>(grid.width);
    std::vector<float> row(width);
    for (int r = 0; failure.empty() && r < grid.height; ++r) {
        const float* from = grid.values + static_cast<std::size_t>(r) * width;
        for (std::size_t c = 0; c < width; ++c) {
            row[c] = std::isnan(from[c]) ? noData : from[c];
        }
        if (band->RasterIO(GF_Write, 0, r, grid.width, 1, row.data(), grid.width, 1, GDT_Float32, 0,
                           0, nullptr) != CE_None) {
            failure = "its values cannot be written" + gdal::GdalMessage();
        }
        // The rows written so far go to the file and leave GDAL's block cache, which would
        // otherwise hold up to the whole raster again beside the caller's grid.
        // (FlushCache returns nothing before GDAL 3.7: its failure is GDAL's last error.)
        if (failure.empty() && (r + 1) % FlushRows == 0) {
            CPLErrorReset();
            static_cast<void>(ds->FlushCache(false));
            if (CPLGetLastErrorType() >= CE_Failure) {
                failure = "its values cannot be written" + gdal::GdalMessage();
            }
        }
    }
    // Closing writes what GDAL still holds; its failure is known only from GDAL's last error.
    CPLErrorReset();
    GDALClose(ds);
    if (failure.empty() && CPLGetLastErrorType() >= CE_Failure) {
        failure = "it cannot be finished" + gdal::GdalMessage();
    }
    return failure;
}

std::string WriteGeoTiff(const MorrowenGeoTiffGrid& grid, const fs::path& target,
                         const MorrowenGeoTiffOptions& options) {
    const std::string lead = "cannot write the GeoTIFF " + target.string() + ": ";
    if (const std::string problem = GridProblem(grid); !problem.empty()) {
        return lead + problem;
    }
    gdal::InitGdal();
    const gdal::QuietGdal quiet;
    OGRSpatialReference srs;
    if (srs.importFromEPSG(grid.epsg) != OGRERR_NONE) {
        return lead + "GDAL does not know the coordinate system EPSG:" + std::to_string(grid.epsg) +
               gdal::GdalMessage();
    }
    // Longitude first, as the geotransform's x is.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    const fs::path partial = PartialName(target);
    std::string failure = WritePartial(grid, partial, srs, options);
    std::error_code ec;
    if (failure.empty()) {
        fs::rename(partial, target, ec);
        if (ec) {
            failure = "the finished file cannot take that name (" + ec.message() + ")";
        }
    }
    if (!failure.empty()) {
        fs::remove(partial, ec);
        fs::path sidecar = partial;
        sidecar += ".aux.xml";
        fs::remove(sidecar, ec);
        return lead + failure;
    }
    return {};
}

} // namespace

} // namespace morrowen

extern "C" int MorrowenGdalWriteGeoTiff(const MorrowenGeoTiffGrid* grid, const char* path,
                                        const MorrowenGeoTiffOptions* options, char* error,
                                        std::size_t errorSize) {
    const std::string name = path != nullptr ? path : "";
    std::string failure;
    // Nothing thrown crosses into the program: the sentence goes back instead.
    try {
        if (grid == nullptr || name.empty()) {
            failure = "cannot write a GeoTIFF: no grid or no file name was given";
        } else {
            failure = morrowen::WriteGeoTiff(
                *grid, name, options != nullptr ? *options : MorrowenGeoTiffOptions{});
        }
    } catch (const std::exception& e) {
        failure = "cannot write the GeoTIFF " + name + ": " + e.what();
    }
    if (failure.empty()) {
        return 0;
    }
    if (error != nullptr && errorSize > 0) {
        const std::size_t n = std::min(failure.size(), errorSize - 1);
        std::memcpy(error, failure.data(), n);
        error[n] = '\0';
    }
    return 1;
}
