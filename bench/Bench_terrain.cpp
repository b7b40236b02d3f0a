// Terrain benchmarks. "Synthetic" runs use a 1000 x 1000 tile named UKMAP over the UKMAP
// bounds, written once into a temporary directory; "Runtime" runs use the tiles of the
// repository's runtime folder and are skipped when those are missing.
//
// Profile500km/* is the profile stage of a run: a refresh of the terrain store and the
// profile over its view. ProfileOverView/* is the profile alone, over a view refreshed
// before. Refresh/* is the refresh alone (the tiles unchanged, as between two runs).
// MapRaster/* and MapRasterInMemory/* read the same 323 x 323 samples: the first through a
// new CGTOPO30 source (FillRaster, samples through the store's cache), the second from a
// std::vector copy of the grid already in memory.
//
// The store loads a tile written in the last two seconds afresh at every refresh (file
// times are coarse), so the synthetic tile is written, then left two seconds to settle.

#include "geo/Locator.h"
#include "geo/Path.h"
#include "terrain/Gtopo30.h"
#include "terrain/Mapfunctions.h"
#include "terrain/Terrain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

using namespace morrowen;

namespace {

constexpr int MapSize = 323;

// The synthetic tile: rolling hills, sea where they dip below 0.
struct SyntheticTile {
    static constexpr int Rows = 1000;
    static constexpr int Cols = 1000;
    static constexpr double Xdim = 18.0 / Cols;
    static constexpr double Ydim = 14.0 / Rows;
    static constexpr double Ulx = -12 + Xdim / 2;
    static constexpr double Uly = 62 - Ydim / 2;

    std::string dir;

    SyntheticTile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-terrain-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        std::ofstream hdr(dir + "/UKMAP.HDR");
        hdr.precision(17);
        hdr << "BYTEORDER M\nLAYOUT BIL\nNROWS " << Rows << "\nNCOLS " << Cols
            << "\nNBANDS 1\nNBITS 16\nBANDROWBYTES " << 2 * Cols << "\nTOTALROWBYTES " << 2 * Cols
            << "\nBANDGAPBYTES 0\nNODATA -9999\nULXMAP " << Ulx << "\nULYMAP " << Uly << "\nXDIM "
            << Xdim << "\nYDIM " << Ydim << "\n";
        std::string dem;
        dem.reserve(2u * Rows * Cols);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) {
                const double h = 300 * std::sin(r * 0.05) * std::cos(c * 0.031) + 150;
                const auto sample = static_cast<std::uint16_t>(
                    static_cast<std::int16_t>(h < 0 ? -9999 : static_cast<int>(h)));
                dem.push_back(static_cast<char>(sample >> 8));
                dem.push_back(static_cast<char>(sample & 0xFF));
            }
        }
        std::ofstream(dir + "/UKMAP.DEM", std::ios::binary)
            .write(dem.data(), static_cast<std::streamsize>(dem.size()));
        hdr.close();
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~SyntheticTile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const SyntheticTile& Synthetic() {
    static const SyntheticTile tile;
    return tile;
}

bool RuntimeTilesPresent() {
    const std::string dir = MORROWEN_RUNTIME_DIR;
    return std::filesystem::exists(dir + "/UKMAP.HDR") &&
           std::filesystem::exists(dir + "/UKMAP.DEM");
}

// Directory of the run: argument 0 synthetic, 1 runtime; empty when the runtime tiles are
// missing.
std::string TileDir(const benchmark::State& state) {
    if (state.range(0) == 0) {
        return Synthetic().dir;
    }
    return RuntimeTilesPresent() ? std::string(MORROWEN_RUNTIME_DIR) : std::string();
}

CLocator Degrees(double lat, double lon) {
    char text[96];
    std::snprintf(text, sizeof text, "%.17g %c %.17g %c", std::fabs(lat), lat < 0 ? 'S' : 'N',
                  std::fabs(lon), lon < 0 ? 'W' : 'E');
    return CLocator(text, LocatorFormat::Degrees);
}

// A path due north from 49 N, 2 W, 1 m short of 500 km: the longest profile of 0.25 km
// spacing, 2001 samples (0 .. 499.75 km and the receiver at 499.999 km).
struct Link {
    CLocator tx = Degrees(49, -2);
    CLocator rx = Degrees(49 + 499.999 / 6378.16 * 180 / std::numbers::pi, -2);
};

const Link& TheLink() {
    static const Link link;
    return link;
}

MapWindow TheWindow() {
    const Link& link = TheLink();
    return MapWindowFor(link.tx.GetLatitude(), link.tx.GetLongitude(), link.rx.GetLatitude(),
                        link.rx.GetLongitude(), MapSize, MapSize);
}

void Profile500km(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    const Link& link = TheLink();
    int samples = 0;
    for (auto _ : state) {
        const CTerrain profile(link.tx, link.rx, 1.333, 1.3, 15, 8, dir);
        samples = profile.sampleCount;
        benchmark::DoNotOptimize(profile.losLine.data());
    }
    state.counters["samples"] = samples;
}
BENCHMARK(Profile500km)->ArgName("runtime")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ProfileOverView(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    const Link& link = TheLink();
    const morrowen::TerrainView view = morrowen::TerrainStore::Process().Refresh(dir);
    for (auto _ : state) {
        const CTerrain profile(link.tx, link.rx, 1.333, 1.3, 15, 8, view);
        benchmark::DoNotOptimize(profile.losLine.data());
    }
}
BENCHMARK(ProfileOverView)->ArgName("runtime")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same samples without the bulge, the ray, the hull and the Fresnel radii.
void ProfileHeightsOnly(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    const Link& link = TheLink();
    const morrowen::TerrainView view = morrowen::TerrainStore::Process().Refresh(dir);
    for (auto _ : state) {
        const CTerrain profile(link.tx, link.rx, 1.333, 1.3, 15, 8, view,
                               ProfileDetail::HeightsOnly);
        benchmark::DoNotOptimize(profile.height.data());
    }
}
BENCHMARK(ProfileHeightsOnly)->ArgName("runtime")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The profile stage of the window's example (53.0 N 2.2 W to 51.5 N 1.2 W, 180 km, 723
// samples) over the runtime tiles: a refresh, the profile, and the two ground heights that
// the location feedback looks up.
void DefaultExampleProfile(benchmark::State& state) {
    if (!RuntimeTilesPresent()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    const CLocator tx("53.0 N 2.2 W", LocatorFormat::Degrees);
    const CLocator rx("51.5N 1.2 W", LocatorFormat::Degrees);
    for (auto _ : state) {
        const morrowen::TerrainView view =
            morrowen::TerrainStore::Process().Refresh(MORROWEN_RUNTIME_DIR);
        const CTerrain profile(tx, rx, 1.333, 1.2968, 15, 8, view);
        CGTOPO30 heights(view);
        benchmark::DoNotOptimize(heights.GetHeight(tx.GetLatitude(), tx.GetLongitude(), true));
        benchmark::DoNotOptimize(heights.GetHeight(rx.GetLatitude(), rx.GetLongitude(), true));
        benchmark::DoNotOptimize(profile.losLine.data());
    }
}
BENCHMARK(DefaultExampleProfile)->Unit(benchmark::kMicrosecond);

void Refresh(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    for (auto _ : state) {
        const morrowen::TerrainView view = morrowen::TerrainStore::Process().Refresh(dir);
        benchmark::DoNotOptimize(view.AvailableCount());
    }
}
BENCHMARK(Refresh)->ArgName("runtime")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void MapRaster(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    const MapWindow w = TheWindow();
    for (auto _ : state) {
        state.PauseTiming();
        auto source = std::make_unique<CGTOPO30>(dir);
        state.ResumeTiming();
        RasterStatus status =
            source->FillRaster(w.west, w.south, w.width, w.height, w.cellSize, false);
        benchmark::DoNotOptimize(status);
        benchmark::ClobberMemory();
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * MapSize * MapSize);
}
BENCHMARK(MapRaster)->ArgName("runtime")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The grid of a tile in memory, in host byte order, with its header values.
struct MemoryTile {
    int rows = 0, cols = 0, noData = 0;
    double ulx = 0, uly = 0, xdim = 0, ydim = 0;
    std::vector<std::int16_t> samples;

    explicit MemoryTile(const std::string& dir) {
        std::ifstream hdr(dir + "/UKMAP.HDR");
        std::string key, value;
        while (hdr >> key >> value) {
            if (key == "NROWS")
                rows = std::stoi(value);
            if (key == "NCOLS")
                cols = std::stoi(value);
            if (key == "NODATA")
                noData = std::stoi(value);
            if (key == "ULXMAP")
                ulx = std::stod(value);
            if (key == "ULYMAP")
                uly = std::stod(value);
            if (key == "XDIM")
                xdim = std::stod(value);
            if (key == "YDIM")
                ydim = std::stod(value);
        }
        std::ifstream dem(dir + "/UKMAP.DEM", std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(dem)),
                                         std::istreambuf_iterator<char>());
        samples.resize(bytes.size() / 2);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            samples[k] = static_cast<std::int16_t>((bytes[2 * k] << 8) | bytes[2 * k + 1]);
        }
    }

    // The node at or north-west of the point, as the tile source reads it.
    int At(double lat, double lon) const {
        const double rq = (uly - lat) / ydim;
        const double cq = (lon - ulx) / xdim;
        if (!(rq > -1 && rq < rows && cq > -1 && cq < cols)) {
            return -10000;
        }
        const std::size_t k =
            static_cast<std::size_t>(static_cast<int>(rq)) * static_cast<std::size_t>(cols) +
            static_cast<std::size_t>(static_cast<int>(cq));
        return k < samples.size() ? samples[k] : 0;
    }
};

void MapRasterInMemory(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    const MemoryTile tile(dir);
    const MapWindow w = TheWindow();
    std::vector<std::int16_t> raster;
    for (auto _ : state) {
        raster.assign(static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height), 0);
        int gridMax = 0, gridMin = 0;
        double lat = w.south + w.height * w.cellSize;
        std::int16_t* cell = raster.data();
        for (int r = 0; r < w.height; ++r) {
            double lon = w.west;
            for (int c = 0; c < w.width; ++c) {
                const int h = tile.At(lat, lon);
                *cell++ = static_cast<std::int16_t>(h);
                if (h != -10000 && h != tile.noData) {
                    gridMax = std::max(gridMax, h);
                    gridMin = std::min(gridMin, h);
                }
                lon += w.cellSize;
            }
            lat -= w.cellSize;
        }
        benchmark::DoNotOptimize(raster.data());
        benchmark::DoNotOptimize(gridMax);
        benchmark::DoNotOptimize(gridMin);
    }
    state.SetItemsProcessed(state.iterations() * MapSize * MapSize);
}
BENCHMARK(MapRasterInMemory)->ArgName("runtime")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void SourceConstruction(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    for (auto _ : state) {
        CGTOPO30 source(dir);
        benchmark::DoNotOptimize(source.IsAvailable(0));
    }
}
BENCHMARK(SourceConstruction)->ArgName("runtime")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void InterpolatedLookup(benchmark::State& state) {
    const std::string dir = TileDir(state);
    if (dir.empty()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    CGTOPO30 source(dir);
    double lat = 53.123;
    const double lon = -1.567;
    benchmark::DoNotOptimize(source.GetHeight(lat, lon, true)); // opens the tile
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.GetHeight(lat, lon, true));
        lat = lat > 53.2 ? 53.123 : lat + 1e-4;
    }
}
BENCHMARK(InterpolatedLookup)->ArgName("runtime")->Arg(0)->Arg(1);

} // namespace
