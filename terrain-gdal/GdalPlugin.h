#pragma once

// GDAL as a plug-in, loaded only when a run needs it. GDAL and the libraries it brings take
// tens of milliseconds to load into a process; the programs therefore do not link them, and a
// command without any elevation model (no --dem, no raster in the terrain folders) never loads
// them. The plug-in (libmorrowen_gdal.so, library morrowen_gdal_plugin) holds
// GdalTerrainSource and GdalElevation, the GeoTIFF writer and the land-cover reader, with its
// own copy of the few parts of the terrain core they need.
//
// The entry points are plain C: opaque handles, structs of numbers, pointers and sizes, and
// sentences as NUL-ended UTF-8. No C++ type, exception or allocation crosses between the program
// and the plug-in, so that each may carry its own C++ run-time (the programs link theirs
// statically, cmake/StaticRuntime.cmake; the plug-in uses the shared one that GDAL needs).

#include "terrain/ElevationSource.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morrowen {

// What a folder scan left out, and why.
using SkippedRasters = std::vector<std::pair<std::string, std::string>>;

// The user's elevation models as OpenElevationModels (GdalElevation.h) opens them: the
// rasters of demPaths and those in the terrain folders, finest first. Loads the plug-in only
// when demPaths is not empty or a terrain folder holds a file named as an elevation raster is
// (models is then null without it). Returns the sentence of what went wrong (a path that
// cannot serve, a folder that cannot be read, the plug-in that cannot be loaded), or empty.
// allowNetwork: a VRT of demPaths may name sources on the network (--allow-network).
std::string OpenElevationModelsOnDemand(const std::vector<std::string>& demPaths,
                                        const std::vector<std::string>& terrainFolders,
                                        std::shared_ptr<const ElevationSource>& models,
                                        SkippedRasters& skipped, bool allowNetwork = false);

} // namespace morrowen

// The plug-in is built with its symbols hidden (terrain-gdal/CMakeLists.txt): the entry points
// below are all that it exports.
#pragma GCC visibility push(default)
extern "C" {

// The elevation models that MorrowenGdalOpenModels opened, owned by the plug-in.
struct MorrowenGdalModels;

// One raster of the models (ElevationRaster): name is the plug-in's, valid while the models are.
struct MorrowenGdalRaster {
    const char* name;
    double resolutionM;
    double latMin;
    double latMax;
    double lonMin;
    double lonMax;
};

// A height asked of the models (ElevationSource::Result): status 0 served, 1 no data, 2 outside.
struct MorrowenGdalHeight {
    int status;
    double metres;
    int raster;
};

// Opens the rasters of the demCount paths demPaths and those in the folderCount folders
// (OpenElevationModels in GdalElevation.h; UTF-8, NUL-ended); allowNetwork not 0: a named VRT
// may name sources on the network (--allow-network). Returns the models, to be given
// back to MorrowenGdalCloseModels. Otherwise returns null and puts the sentence of what went wrong
// in error (errorSize bytes, cut short to fit and always ended with a NUL when errorSize is
// above 0).
MorrowenGdalModels* MorrowenGdalOpenModels(const char* const* demPaths, std::size_t demCount,
                                           const char* const* folders, std::size_t folderCount,
                                           int allowNetwork, char* error, std::size_t errorSize);

void MorrowenGdalCloseModels(MorrowenGdalModels* models);

// The rasters, finest first, and the files a folder scan left out (name and reason, valid while
// the models are). The index must be below the count.
std::size_t MorrowenGdalRasterCount(const MorrowenGdalModels* models);
MorrowenGdalRaster MorrowenGdalRasterAt(const MorrowenGdalModels* models, std::size_t index);
std::size_t MorrowenGdalSkippedCount(const MorrowenGdalModels* models);
void MorrowenGdalSkippedAt(const MorrowenGdalModels* models, std::size_t index, const char** name,
                           const char** reason);

// The height at (lat, lon) as ElevationSource::Lookup gives it (interpolated 0: the nearest
// node). Safe from many threads at once. Returns 0 with height filled; 1 when a raster cannot be
// read, with the sentence in error as MorrowenGdalOpenModels puts it.
int MorrowenGdalLookup(const MorrowenGdalModels* models, double lat, double lon, int interpolated,
                       MorrowenGdalHeight* height, char* error, std::size_t errorSize);

// A grid of float32 values for MorrowenGdalWriteGeoTiff: width x height values row by row, the
// north row first, each row from the west (valueCount must be width x height).
struct MorrowenGeoTiffGrid {
    int width;
    int height;
    const float* values;
    std::size_t valueCount;
    // GDAL's geotransform: the west edge, the cell width, 0, the north edge, 0, minus the cell
    // height (degrees of the geographic system epsg).
    double geoTransform[6];
    // The EPSG code of the geographic coordinate system of the degrees.
    int epsg;
    // The band's no-data value; a NaN value is written as it.
    double noData;
};

// What a GeoTIFF's band says of itself: either may be null or empty.
struct MorrowenGeoTiffOptions {
    const char* description; // e.g. "terrain height"
    const char* unit;        // e.g. "m"
    int threads;             // threads compressing the file (GDAL's NUM_THREADS); 0 or 1: one
};

// Writes grid as a float32 GeoTIFF at path (UTF-8): under a temporary name in path's folder,
// renamed to path once complete, so that path never holds a half-written file (an existing
// file there is replaced whole). Returns 0 when written. Otherwise nothing is left behind, and
// the sentence of what went wrong, naming the file, is put in error (errorSize bytes, cut short
// to fit and always ended with a NUL when errorSize is above 0); the return is then 1.
int MorrowenGdalWriteGeoTiff(const MorrowenGeoTiffGrid* grid, const char* path,
                             const MorrowenGeoTiffOptions* options, char* error,
                             std::size_t errorSize);

// Points in degrees for MorrowenGdalSampleLandCover: count latitudes and longitudes.
struct MorrowenLandCoverPoints {
    const double* latitudeDeg;
    const double* longitudeDeg;
    std::size_t count;
};

// The class of a point off the raster or on its no-data, and the largest class taken.
enum { MorrowenLandCoverNone = -1, MorrowenLandCoverMax = 65535 };

// The land-cover classes of the raster at path (UTF-8; a regular file of a plain raster
// format: GeoTIFF, ESRI or ASCII grid, never one that names other files or
// addresses) at the points, band 1, into classes (points->count values; MorrowenLandCoverNone
// off the raster or on no-data). The degrees are taken on the raster's own datum. Returns 0
// when read; otherwise 1 with the sentence, naming the file, in error (as for
// MorrowenGdalWriteGeoTiff).
int MorrowenGdalSampleLandCover(const char* path, const MorrowenLandCoverPoints* points,
                                int* classes, char* error, std::size_t errorSize);

} // extern "C"
#pragma GCC visibility pop
