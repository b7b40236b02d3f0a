#include "terrain-gdal/GeoTiffWriter.h"

#include "terrain-gdal/GdalLoader.h"
#include "terrain-gdal/GdalPlugin.h"

#include <array>

namespace morrowen {

namespace {

using WriteEntry = int (*)(const MorrowenGeoTiffGrid*, const char*, const MorrowenGeoTiffOptions*,
                           char*, std::size_t);

} // namespace

std::string WriteGeoTiff(const GeoGrid& grid, const std::string& path,
                         const GeoTiffOptions& options) {
    std::string reason;
    const auto write =
        reinterpret_cast<WriteEntry>(GdalPluginEntry("MorrowenGdalWriteGeoTiff", reason));
    if (write == nullptr) {
        return "cannot write the GeoTIFF " + path + ": writing GeoTIFF needs GDAL support, and " +
               reason;
    }
    MorrowenGeoTiffGrid plain{};
    plain.width = grid.Width();
    plain.height = grid.Height();
    plain.values = grid.Values().data();
    plain.valueCount = grid.Values().size();
    // Pixel edges, as GDAL's geotransform has them: each cell is centred on its point.
    plain.geoTransform[0] = grid.West();
    plain.geoTransform[1] = grid.CellSize();
    plain.geoTransform[2] = 0;
    plain.geoTransform[3] = grid.North();
    plain.geoTransform[4] = 0;
    plain.geoTransform[5] = -grid.CellSize();
    // The coordinate system. The program's degrees are those of the national grid: it converts
    // grid references with the Airy 1830 ellipsoid and the Ordnance Survey's projection
    // (geo/NationalGrid.cpp), and takes any degrees typed in on that ellipsoid with no datum
    // shift. Those are OSGB36's geographic coordinates, EPSG:4277; labelling them WGS 84
    // (EPSG:4326) would put the map some 100 m off where the program computed it once a GIS
    // shifts between the datums. The heights themselves come from sources read at the same
    // degrees with their own datum ignored (terrain-gdal/GdalTerrainSource.h), as everywhere in
    // the program.
    plain.epsg = GeoTiffEpsg;
    plain.noData = grid.NoDataValue();
    const MorrowenGeoTiffOptions plainOptions{options.description.c_str(), options.unit.c_str(),
                                              options.threads};
    std::array<char, 2048> error{};
    if (write(&plain, path.c_str(), &plainOptions, error.data(), error.size()) != 0) {
        return error.data();
    }
    return {};
}

} // namespace morrowen
