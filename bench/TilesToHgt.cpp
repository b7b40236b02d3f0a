// One 1 degree cell of the program's regional tiles resampled on the 3" SRTM node layout, for
// the coverage benchmark over an elevation model (coverage-hgt.sh): writes an ESRI ASCII grid
// of 1201 x 1201 heights that `gdal_translate -of SRTMHGT -ot Int16 -a_srs EPSG:4326` turns
// into N52W003.hgt and the like.
//   bench_tiles_to_hgt SOUTH WEST OUT.asc [TILES_DIR]
// SOUTH and WEST: the cell's whole degrees (north and east positive, -2 for 2 W); TILES_DIR:
// where the tiles lie (default "."; the benchmark runs from runtime/).
//
// The nodes: row 0 is the north edge (lat SOUTH + 1), row 1200 the south edge, column 0 lon
// WEST, column 1200 lon WEST + 1, 1/1200 degree apart, every edge node shared with the
// neighbouring cell as SRTM tiles share theirs.
//
// The datum: an .hgt tile's degrees are WGS 84 (GDAL's SRTMHGT driver labels it EPSG:4326),
// the tiles' are OSGB36. Each node is taken as WGS 84 degrees and moved onto OSGB36 with
// geo/Datum.h (EPSG:1314) before the lookup, so the tile written is the regional terrain on
// WGS 84 and `morrowen-cli height --datum wgs84 LAT LON` at a node reads what it holds (its
// interpolated height). Coverage and `height` over --dem move their OSGB36 degrees onto the
// tile's WGS 84 with PROJ, whose first choice here is EPSG:1314 too, so a point reads the
// same terrain from the tile as from the tiles, only sampled every 3".
//
// The heights: the tiles' interpolated height (CGTOPO30::GetHeight with interpolate true, as
// a profile and `height` take them: the regional tiles' nodes are 5' apart, so node heights
// would make 100-node steps); the tiles' sea or no-data value is written as 0 (as SRTM writes
// the sea: over --dem it is then land at 0 m), a point no tile covers as -32768 (SRTM's void,
// where the program falls back on the tiles). The tiles' interpolation changes its four nodes
// at each 5' line, with a step of a few metres there, so within a 3" cell of those lines the
// model's own interpolation can differ from the tiles' by that step; elsewhere the two agree
// to the metre.

#include "geo/Datum.h"
#include "terrain/Gtopo30.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <system_error>

namespace {

constexpr int Nodes = 1201;      // nodes a side of a 3" tile
constexpr int Steps = Nodes - 1; // 1/1200 degree a step
constexpr int Void = -32768;

// A whole number of degrees from low to high; false for anything else.
bool ParseDegree(const char* text, int low, int high, int& value) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc{} && stop == end && value >= low && value <= high;
}

// The height written for what GetHeight returned.
int HgtHeight(int height, const morrowen::CGTOPO30& tiles) {
    if (height == tiles.OutsideValue()) {
        return Void;
    }
    if (height == tiles.NoDataValue()) {
        return 0; // the tiles' sea
    }
    return height;
}

} // namespace

int main(int argc, char** argv) {
    int south = 0;
    int west = 0;
    if (argc < 4 || argc > 5 || !ParseDegree(argv[1], -90, 89, south) ||
        !ParseDegree(argv[2], -180, 179, west)) {
        std::fprintf(stderr, "usage: bench_tiles_to_hgt SOUTH WEST OUT.asc [TILES_DIR]\n"
                             "  SOUTH -90..89 and WEST -180..179, whole degrees\n");
        return 2;
    }
    const std::string out = argv[3];
    const std::string folder = argc == 5 ? argv[4] : ".";

    std::ofstream file(out, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "bench_tiles_to_hgt: cannot write '%s'\n", out.c_str());
        return 1;
    }
    // xllcenter / yllcenter: the south-west node itself (the grid's corner lies half a step
    // beyond it, as an .hgt tile's does).
    char header[256];
    std::snprintf(header, sizeof header,
                  "ncols %d\nnrows %d\nxllcenter %d\nyllcenter %d\ncellsize %.17g\n"
                  "NODATA_value %d\n",
                  Nodes, Nodes, west, south, 1.0 / Steps, Void);
    file << header;

    int voids = 0;
    int sea = 0;
    try {
        morrowen::CGTOPO30 tiles(folder);
        std::string line;
        char number[16];
        for (int r = 0; r < Nodes; ++r) {
            line.clear();
            // The node's degrees from whole steps, so that the edges are exact.
            const double lat = south + static_cast<double>(Steps - r) / Steps;
            for (int c = 0; c < Nodes; ++c) {
                const double lon = west + static_cast<double>(c) / Steps;
                const morrowen::LatLon at = morrowen::Wgs84ToOsgb36({lat, lon});
                const int raw = tiles.GetHeight(at.lat, at.lon, true);
                const int height = HgtHeight(raw, tiles);
                voids += height == Void ? 1 : 0;
                sea += raw == tiles.NoDataValue() && raw != tiles.OutsideValue() ? 1 : 0;
                const auto [stop, error] = std::to_chars(number, number + sizeof number, height);
                (void)error; // an int always fits in 16 characters
                line.append(number, stop);
                line.push_back(c + 1 < Nodes ? ' ' : '\n');
            }
            file << line;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_tiles_to_hgt: %s\n", error.what());
        return 1;
    }
    file.close();
    if (!file) {
        std::fprintf(stderr, "bench_tiles_to_hgt: writing '%s' failed\n", out.c_str());
        return 1;
    }
    // A line on standard error, so that a cell off the tiles is seen.
    std::fprintf(stderr, "%s: %d x %d nodes, %d sea (written as 0), %d with no tile (-32768)\n",
                 out.c_str(), Nodes, Nodes, sea, voids);
    return 0;
}
