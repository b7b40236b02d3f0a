#pragma once

// The names a folder scan hands to GDAL, shared by the scan itself and by the programs, which
// load GDAL only when a folder holds such a file (GdalPlugin.h).

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

namespace morrowen {

// True for the usual file names of elevation rasters (GeoTIFF, SRTM .hgt, VRT, ESRI ASCII and
// binary grids, EHdr, DTED, ERDAS, GeoPackage) and, folder true, for an ESRI grid's folder
// (one holding hdr.adf). The working directory may be a home folder: GDAL would otherwise be
// asked to open every file in it.
inline bool LooksLikeElevationRaster(const std::filesystem::path& path, bool folder) {
    if (folder) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path / "hdr.adf", ec);
    }
    std::string extension = path.extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::set<std::string> known = {".tif", ".tiff", ".hgt", ".vrt", ".asc",
                                                ".bil", ".flt",  ".img", ".dt0", ".dt1",
                                                ".dt2", ".grd",  ".gpkg"};
    return known.count(extension) > 0;
}

} // namespace morrowen
