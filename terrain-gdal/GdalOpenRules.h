#pragma once

// How the plug-in hands a raster file to GDAL: which drivers may open it, what it may refer
// to, and how much one read may allocate. Only for the plug-in's sources (GDAL's headers).

#include <gdal.h>

#include <cstddef>
#include <string>
#include <vector>

class GDALDataset;

namespace morrowen::gdal {

// Where a raster came from, and what that allows it.
struct OpenRules {
    // True: the user named the file itself (--dem FILE, or in the window): any of GDAL's raster
    // drivers may open it, a VRT among them. False: found by scanning a folder: only the
    // drivers of plain elevation formats (GeoTIFF, SRTM HGT, ESRI binary and ASCII grids, ESRI
    // .hdr-labelled rasters), none of which names other files or addresses.
    bool named = false;
    // True only when the user allows it (--allow-network): a named VRT may then name sources
    // on the network. Otherwise GDAL's network file systems refuse every name while the raster
    // is opened or read.
    bool allowNetwork = false;
    // When known (a folder scan lists its folder once): the names in the file's folder that
    // may be its side files (those beginning with its name's stem, such as x.hdr, x.tif.ovr
    // and x.tif.aux.xml for x.tif), so that GDAL does not list the folder again for each file.
    bool siblingsKnown = false;
    std::vector<std::string> siblings;
};

// True for the short names of the drivers a folder scan uses ("GTiff", "SRTMHGT", ...).
bool IsPlainDriver(const std::string& driver);

// The most bytes one block of a raster may take when it is read (a raster with larger blocks
// is refused before anything is allocated for it).
inline constexpr std::size_t MaxBlockBytes = std::size_t{64} << 20;

// The bytes GDAL allocates to read one block of band 1 of dataset: the band's natural block
// (whatever the raster's own size), times the number of bands when they are interleaved by
// pixel (a GeoTIFF's strip or tile then holds every band's values, all read at once); 0 for
// a dataset without bands or blocks.
double BlockReadBytes(GDALDatasetH dataset);

// Opens path (absolute) read-only by rules; the dataset, or nullptr with the reason. A path
// that is not a regular file (a FIFO, a device) or, by its name, a folder other than an ESRI
// grid's, is refused before GDAL sees it; a VRT whose sources (or those of a VRT it names)
// lie on the network or behind GDAL's virtual file systems is refused unless the network is
// allowed. GDAL's messages are kept quiet.
GDALDataset* OpenDataset(const std::string& path, const OpenRules& rules, std::string& reason);

// While one lives on a thread, GDAL's network file systems (/vsicurl/ and those built on it)
// refuse every name that thread asks for, and VRT pixel functions run no Python; unless
// allowNetwork, when it changes nothing.
class NetworkGuard {
public:
    explicit NetworkGuard(bool allowNetwork);
    ~NetworkGuard();
    NetworkGuard(const NetworkGuard&) = delete;
    NetworkGuard& operator=(const NetworkGuard&) = delete;

private:
    bool active;
    std::string previousFilename;
    bool hadFilename = false;
    std::string previousPython;
    bool hadPython = false;
};

} // namespace morrowen::gdal
