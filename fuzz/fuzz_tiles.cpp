// The tile reader over arbitrary headers and elevation files: the input becomes UKMAP.HDR
// and UKMAP.DEM (and, with flag 16, EUModified.HDR and .DEM, which serves the margin round
// UKMAP) in a folder of this process; then a new source looks heights up (nearest node and
// interpolated) and the results are compared with a plain model of the lookup
// (TileModel.h), a small map raster is filled, and a short profile is built over the tiles.
// A TileHeaderError is an expected outcome; any other exception is a finding.
//
// Input layout:
//   bytes 0..33  parameters (missing bytes are zero):
//     0          flags: 1 raster, 2 profile, 4 a lookup at the two raw doubles of 16..31,
//                8 raster interpolated, 16 the second tile
//     1..12      three points, each two 16-bit fractions (latitude, longitude) of the
//                area latitude 47.5..62.5, longitude -12.5..6.5 (UKMAP's bounds and a
//                margin round them)
//     13         raster size: 1 + (b mod 8) columns, 1 + (b / 8 mod 8) rows
//     14         raster cell size: (b + 1) x 0.01 degrees
//     15         profile: the receiver (b mod 16 + 1) x 0.01 degrees north and
//                (b / 16 + 1) x 0.01 degrees east of the first point
//     16..31     two raw doubles (latitude, longitude) for flag 4
//     32..33     length of UKMAP.DEM in bytes (16-bit, cut to what the input holds)
//   then         UKMAP.HDR: the text up to the first zero byte
//   then         UKMAP.DEM
//   then         with flag 16, EUModified.HDR up to the next zero byte and EUModified.DEM
//                (the rest)

#include "FuzzCheck.h"
#include "TileModel.h"
#include "geo/Locator.h"
#include "terrain/Gtopo30.h"
#include "terrain/Terrain.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace morrowen;

namespace {

constexpr std::size_t ParamBytes = 34;
constexpr double AreaLatMin = 47.5;
constexpr double AreaLatSpan = 15;
constexpr double AreaLonMin = -12.5;
constexpr double AreaLonSpan = 19;
// The bounds of UKMAP in the tile catalogue.
constexpr double TileLatMin = 48;
constexpr double TileLatMax = 62;
constexpr double TileLonMin = -12;
constexpr double TileLonMax = 6;

// The folder of this process, removed when the process ends normally.
class TileFolder {
public:
    TileFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_tiles.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~TileFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const std::string& Folder() {
    static TileFolder folder;
    return folder.path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzCheck(static_cast<bool>(out), "the tile files can be written");
}

double Fraction(const std::uint8_t* p) {
    return static_cast<double>(p[0] | (p[1] << 8)) / 65535.0;
}

struct Point {
    double lat;
    double lon;
};

Point AreaPoint(const std::uint8_t* p) {
    return {AreaLatMin + AreaLatSpan * Fraction(p), AreaLonMin + AreaLonSpan * Fraction(p + 2)};
}

bool InTile(Point p) {
    return p.lat >= TileLatMin && p.lat < TileLatMax && p.lon >= TileLonMin && p.lon < TileLonMax;
}

// A lookup gives a sample (or a mean of samples, a 16-bit value either way), the tile's
// no-data value, the outside value or 0.
void CheckHeight(const CGTOPO30& source, int h) {
    FuzzCheck(h == source.OutsideValue() || h == source.NoDataValue() ||
                  (h >= -32768 && h <= 32767),
              "a height is a 16-bit sample, no-data or outside");
}

// Every lookup on the source and on the model, in the same order; the heights must agree
// while the model judges the headers plain (and then no header may be refused).
void Lookups(CGTOPO30& source, tilemodel::Source& model, bool plain, const Point* points, int count,
             bool secondTile) {
    for (int i = 0; i < count; ++i) {
        for (bool interpolate : {false, true}) {
            try {
                const int h = source.GetHeight(points[i].lat, points[i].lon, interpolate);
                CheckHeight(source, h);
                if (!interpolate && i < 3 && !secondTile && !InTile(points[i])) {
                    FuzzCheck(h == source.OutsideValue(), "only UKMAP is present");
                }
                if (plain) {
                    const int expected = model.GetHeight(points[i].lat, points[i].lon, interpolate);
                    if (h != expected) {
                        std::fprintf(stderr, "point %d (%.17g, %.17g) %s: height %d, model %d\n", i,
                                     points[i].lat, points[i].lon,
                                     interpolate ? "interpolated" : "nearest", h, expected);
                    }
                    FuzzCheck(h == expected, "the lookup follows the tile rules");
                    FuzzCheck(source.NoDataValue() == model.NoData(), "the no-data value");
                }
            } catch (const TileHeaderError&) {
                FuzzCheck(!plain, "a plain header is read");
            }
        }
    }
}

void Raster(const std::uint8_t* params, Point corner) {
    CGTOPO30 source(Folder());
    const int cols = 1 + params[13] % 8;
    const int rows = 1 + params[13] / 8 % 8;
    const double cellSize = (params[14] + 1) * 0.01;
    try {
        const RasterStatus status =
            source.FillRaster(corner.lon, corner.lat, cols, rows, cellSize, (params[0] & 8) != 0);
        FuzzCheck(status == RasterStatus::Success, "a small raster is always built");
        FuzzCheck(source.gridRows == rows && source.gridCols == cols &&
                      source.Grid().size() == static_cast<std::size_t>(rows * cols),
                  "the raster has the asked size");
        FuzzCheck(source.gridMax >= 0 && source.gridMin <= 0, "grid extremes include 0");
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const int h = source.GridAt(r, c);
                FuzzCheck(h <= source.gridMax || h == source.OutsideValue() ||
                              h == static_cast<std::int16_t>(source.NoDataValue()),
                          "no valid height above gridMax");
            }
        }
    } catch (const TileHeaderError&) {
    }
}

std::string Degrees(double lat, double lon) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f N %.6f %c", lat, std::fabs(lon), lon < 0 ? 'W' : 'E');
    return text;
}

void Profile(const std::uint8_t* params, Point tx) {
    const Point rx{tx.lat + (params[15] % 16 + 1) * 0.01, tx.lon + (params[15] / 16 + 1) * 0.01};
    const CLocator txLoc(Degrees(tx.lat, tx.lon), LocatorFormat::Degrees);
    const CLocator rxLoc(Degrees(rx.lat, rx.lon), LocatorFormat::Degrees);
    FuzzCheck(txLoc.IsValid() && rxLoc.IsValid(), "the profile ends are valid");
    try {
        const CTerrain profile(txLoc, rxLoc, 1.333, 1.3, 15, 8, Folder());
        const int n = profile.sampleCount;
        FuzzCheck(n >= 1 && n <= CTerrain::MaxSamples, "sample count within capacity");
        // An antenna top that happens to equal the no-data or the outside value counts as
        // missing terrain (0 m) like any other sample.
        FuzzCheck(profile.height[0] == profile.txTop || profile.height[0] == 0,
                  "the first sample is the transmitter top");
        FuzzCheck(profile.maxHeight >= 0, "maxHeight is at least 0");
        if (n >= 2) {
            FuzzCheck(profile.height[n - 1] == profile.rxTop || profile.height[n - 1] == 0,
                      "the last sample is the receiver top");
            FuzzCheck(profile.hullCount >= 1 && profile.hullIndex[profile.hullCount - 1] == n - 1,
                      "the hull ends at the receiver");
        }
    } catch (const TileHeaderError&) {
    }
}

} // namespace

// Cuts the text up to the first zero byte (or the end) off the front of [at, end).
std::string TakeText(const std::uint8_t*& at, const std::uint8_t* end) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(at, 0, end - at));
    const std::uint8_t* stop = zero ? zero : end;
    std::string text(reinterpret_cast<const char*>(at), stop - at);
    at = zero ? zero + 1 : end;
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t params[ParamBytes] = {};
    std::memcpy(params, data, std::min(size, ParamBytes));
    const std::uint8_t* at = data + std::min(size, ParamBytes);
    const std::uint8_t* end = data + size;
    const bool secondTile = (params[0] & 16) != 0;

    tilemodel::Tile uk{true, 48, 62, -12, 6, {}, nullptr, 0, true};
    tilemodel::Tile eu{secondTile, 37.5, 70, -20, 20, {}, nullptr, 0, true};
    const std::string ukHeader = TakeText(at, end);
    uk.dem = at;
    uk.demSize = std::min<std::size_t>(params[32] | (params[33] << 8), end - at);
    at += uk.demSize;
    tilemodel::ReadHeaderText(uk, ukHeader);

    const std::string& folder = Folder();
    WriteFile(folder + "/UKMAP.HDR", reinterpret_cast<const std::uint8_t*>(ukHeader.data()),
              ukHeader.size());
    WriteFile(folder + "/UKMAP.DEM", uk.dem, uk.demSize);
    if (secondTile) {
        const std::string euHeader = TakeText(at, end);
        eu.dem = at;
        eu.demSize = static_cast<std::size_t>(end - at);
        tilemodel::ReadHeaderText(eu, euHeader);
        WriteFile(folder + "/EUModified.HDR",
                  reinterpret_cast<const std::uint8_t*>(euHeader.data()), euHeader.size());
        WriteFile(folder + "/EUModified.DEM", eu.dem, eu.demSize);
    } else {
        std::remove((folder + "/EUModified.HDR").c_str());
        std::remove((folder + "/EUModified.DEM").c_str());
    }

    Point points[4] = {AreaPoint(params + 1), AreaPoint(params + 5), AreaPoint(params + 9), {}};
    int count = 3;
    if (params[0] & 4) {
        std::memcpy(&points[3].lat, params + 16, 8);
        std::memcpy(&points[3].lon, params + 24, 8);
        count = 4;
    }
    {
        CGTOPO30 source(folder);
        FuzzCheck(source.IsAvailable(0) && source.IsAvailable(1) == secondTile,
                  "the tiles present are found");
        tilemodel::Source model(&uk, &eu);
        Lookups(source, model, uk.plain && eu.plain, points, count, secondTile);
    }
    if (params[0] & 1) {
        Raster(params, points[0]);
    }
    if (params[0] & 2) {
        Profile(params, points[0]);
    }
    return 0;
}
