#pragma once

// Terrain heights from any raster that GDAL can read: SRTM .hgt tiles, GeoTIFF (Cloud-Optimised
// GeoTIFF included), VRT mosaics, ESRI grids (ASCII .asc, binary grid folders, .hdr-labelled
// .bil/.flt) and the rest of GDAL's raster formats. This header needs no GDAL header; the
// library links GDAL.
//
// Coordinates. Latitudes and longitudes go in as the program uses them: degrees on the national
// grid's ellipsoid, with no datum attached. They are taken as geographic coordinates in the
// geographic system that each raster itself is based on, and no datum shift is applied: a raster
// in geographic degrees (WGS 84 for SRTM and most global sets) is read at the given latitude and
// longitude directly; a projected raster (UTM, a national grid, ...) is read at the point that
// its own projection gives for those degrees on its own base datum (a pure projection through
// OGRCoordinateTransformation, never a datum transformation). Between the Airy 1830 datum of the
// national grid and WGS 84 this leaves the difference of the two datums (about 100 m in Britain),
// which is what the program's own tiles do as well.
//
// Lookup rules, those of the program's tiles, applied to each raster's own grid. The grid nodes
// are the pixel centres of the raster's geotransform (so an SRTM tile's nodes fall on whole
// seconds of arc); a raster covers the points of its pixel area, from its west edge to its east
// edge and from its north edge to its south edge (east and south edges excluded).
// - Nearest: the sample of the node at or north-west of the point. In the half-cell strip along
//   the raster's north and west edges that node lies beyond the raster: it is taken from the
//   other rasters as a corner beyond the edge is (below) when the node found there lies within
//   a cell diagonal of the point (an adjacent tile of the same grid), and otherwise row or
//   column 0 of this raster serves.
// - Interpolated: the four nodes of the grid cell around the point (north-west, north-east,
//   south-west, south-east); each weighs the cell diagonal less its distance from the point,
//   kept within 0 .. diagonal, measured in the raster's own coordinate units; nodes without data
//   are left out and the rest give the weighted mean. A node beyond the raster's edge is taken
//   from the other rasters, the one that covers it in the order below giving the sample of its
//   node at or north-west of it (that node's own position then sets its weight), so two adjacent
//   tiles interpolate across their seam as one grid would.
// - No data: the raster's no-data value, NaN in a floating-point raster, and nothing else (a
//   mask band other than the no-data value is not read).
// - Heights are the band-1 samples times the band's scale plus its offset, in metres; a band
//   whose unit is feet ("ft", "foot", "US survey foot", ...) is converted; a band of another
//   unit is not opened.
//
// Precedence. Where several rasters cover a point, the finest (smallest ground size of a pixel,
// RasterInfo::groundResolutionM) is asked first; equal ones in the order they were opened (a
// folder's files in name order). A raster with no data at the point (nearest: its node has no
// data; interpolated: none of its corners gives a weight) lets the next one serve.
//
// Sharing. Each raster file is opened once per process, whichever sources name it (sources share
// the dataset while any of them lives), and samples go through GDAL's block cache (its size is
// GDAL's own setting, GDAL_CACHEMAX). A source is safe to use from many threads at once: each
// dataset has a mutex that is held for the few sample reads of one lookup. The files are expected
// to stay as they were while a source is open.
//
// Paths. A path that is given must exist in the file system; it is handed to GDAL as an absolute
// path, so GDAL's virtual file systems (/vsicurl/ and the like) and driver prefixes ("MEM:::",
// "HDF5:") are never reached from a path text. What a VRT file itself references is up to its
// author, as with GDAL's own tools.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace morrowen {

// A path that cannot be opened as terrain: it does not exist, is refused, or (a file named on
// its own) is not a raster that can serve heights. The message names the path and the reason,
// with GDAL's own message where GDAL gave one. A sample block that GDAL cannot read during a
// lookup raises it as well, naming the raster and the block.
class GdalSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One raster of a source, as a "sources" listing shows it.
struct RasterInfo {
    std::string name;        // absolute path as opened
    std::string driver;      // GDAL's short driver name: "GTiff", "SRTMHGT", "VRT", "AAIGrid", ...
    std::string crs;         // "EPSG:4326", or the system's name when it has no authority code
    bool geographic = false; // true: the raster's coordinates are longitude / latitude degrees
    int cols = 0;            // grid size in nodes
    int rows = 0;
    double xResolution = 0; // pixel width and height in the raster's coordinate units (> 0)
    double yResolution = 0;
    std::string units;            // those units: "degree", "metre", "foot", ...
    double groundResolutionM = 0; // square root of a pixel's ground area, metres (approximate:
                                  // a degree of latitude counted as 111.32 km); the precedence key
    // Bounds of the covered area in degrees (for a projected raster: of its outline, sampled
    // along the edges and taken back to latitude and longitude).
    double latMin = 0;
    double latMax = 0;
    double lonMin = 0;
    double lonMax = 0;
    bool hasNoData = false;
    double noData = 0;
};

// A file or folder of a scanned folder that is not used, and why (for the same listing).
struct SkippedPath {
    std::string name;
    std::string reason; // e.g. "not a raster that GDAL can open", "no coordinate reference system"
};

class GdalTerrainSource {
public:
    enum class Mode { Nearest, Interpolated };

    // What a lookup found.
    //   Served   metres holds the height, source the index in Sources() of the raster that gave
    //            it (for an interpolated height: the raster of the cell around the point, whose
    //            neighbours may have given corners beyond its edge)
    //   NoData   at least one raster covers the point, none has data there
    //   Outside  no raster covers the point (or a coordinate is not finite, or the latitude lies
    //            beyond +-90)
    enum class Status { Served, NoData, Outside };
    struct Lookup {
        Status status = Status::Outside;
        double metres = 0;
        int source = -1;
    };

    // Opens path: a raster file, or a folder whose every file (and every sub-folder that GDAL
    // opens as one raster, such as an ESRI binary grid) is tried as a raster. Sub-folders are not
    // searched further. In a folder, what GDAL cannot open, or what cannot serve heights (no
    // geotransform, no coordinate system, a complex or non-height band), is skipped and listed in
    // Skipped(); files that belong to another raster of the folder (overviews, masks, the tiles
    // of a VRT there) are not opened twice. A folder without any raster gives a source without
    // any (every lookup then Outside). Throws GdalSourceError when the path does not exist or is
    // refused, or a file named on its own cannot be opened as a raster that serves heights.
    explicit GdalTerrainSource(const std::string& path);
    // Several paths, each as above; their rasters together, in one precedence order.
    explicit GdalTerrainSource(const std::vector<std::string>& paths);
    // The same, passing over the files of a scanned folder whose names (without the folder,
    // compared exactly) are in excludedNames: they are listed in Skipped() with the reason
    // "a tile of the program's catalogue" (the program reads those itself). A file named on
    // its own is always opened.
    GdalTerrainSource(const std::vector<std::string>& paths,
                      const std::vector<std::string>& excludedNames);
    ~GdalTerrainSource();
    GdalTerrainSource(const GdalTerrainSource&) = delete;
    GdalTerrainSource& operator=(const GdalTerrainSource&) = delete;

    // Height at (latDeg, lonDeg), degrees north and east (latitude -90 .. 90, longitude any:
    // whole turns are taken off). True with metres set when a raster had data there; false,
    // metres unchanged, for no data and for outside. Throws GdalSourceError when GDAL cannot read
    // a sample block. Thread-safe.
    bool Height(double latDeg, double lonDeg, double& metres, Mode mode) const;
    // The same with the full outcome.
    Lookup Find(double latDeg, double lonDeg, Mode mode) const;

    // The rasters in precedence order (finest first).
    const std::vector<RasterInfo>& Sources() const { return sources; }
    // What a folder scan left out, in the order met.
    const std::vector<SkippedPath>& Skipped() const { return skipped; }

    // Number of raster datasets this process holds open for all its sources.
    static std::size_t OpenDatasetCount();

    class Raster; // one opened raster dataset (shared across sources)

private:
    void AddPath(const std::string& path);
    bool ServeNearest(Raster& raster, double lat, double lon, bool& covered, Lookup& out) const;
    bool ServeInterpolated(Raster& raster, double lat, double lon, bool& covered,
                           Lookup& out) const;
    bool CornerFromOthers(Raster& self, double lat, double lon, double& value, double& nodeLat,
                          double& nodeLon, int& servedBy) const;

    std::vector<std::shared_ptr<Raster>> rasters; // precedence order
    std::vector<RasterInfo> sources;
    std::vector<SkippedPath> skipped;
    std::vector<std::string> excluded;
};

// A height in metres as whole metres the way the program's tiles give them: truncation toward
// zero of metres + 0.5 (12.5 gives 13, -3.7 gives -3). Values beyond the range of int give its
// nearest end, NaN gives the lowest int.
int WholeMetres(double metres);

} // namespace morrowen
