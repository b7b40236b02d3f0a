// 2000 height lookups along a profile: from an SRTM-like tile N51W002.hgt (written once by this
// program with GDAL into a temporary folder; argument arcsec: 1 for 3601 x 3601 nodes, 26 MB, or
// 3 for 1201 x 1201, 2.9 MB) through GdalTerrainSource, against the same points from the
// repository's regional tile (runtime/UKMAP, 5 minutes of arc) through CGTOPO30. The profile runs
// from 51.1 N 1.9 W to 51.9 N 1.1 W, inside both.
//
//   */Open   the source is open already (as a process-wide store would hold it)
//   */Cold   each iteration builds a new source first (files opened afresh)
//   ViewHgtProfile  the same 2000 lookups through a terrain view that carries the tile as the
//                   user's elevation model (CGTOPO30 asks it before the tiles), the way a
//                   profile reads it; against TilesUkmapProfileOpen

#include "terrain-gdal/GdalElevation.h"
#include "terrain-gdal/GdalTerrainSource.h"
#include "terrain/Gtopo30.h"

#include <benchmark/benchmark.h>

#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace morrowen;

namespace {

using morrowen::GdalTerrainSource;
using Mode = GdalTerrainSource::Mode;

constexpr int Points = 2000;

struct HgtTile {
    std::string dir;
    std::string file;

    explicit HgtTile(int arcsec) {
        GDALAllRegister();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-terrain-gdal-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        file = dir + "/N51W002.hgt";
        const int N = 3600 / arcsec + 1;
        const double Sec = arcsec / 3600.0;
        GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
        std::unique_ptr<GDALDataset> ds(mem->Create("", N, N, 1, GDT_Int16, nullptr));
        double gt[6] = {-2 - Sec / 2, Sec, 0, 52 + Sec / 2, 0, -Sec};
        ds->SetGeoTransform(gt);
        OGRSpatialReference wgs84;
        wgs84.importFromEPSG(4326);
        ds->SetSpatialRef(&wgs84);
        std::vector<std::int16_t> row(static_cast<std::size_t>(N));
        for (int r = 0; r < N; ++r) {
            for (int c = 0; c < N; ++c) {
                row[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(
                    300 * std::sin(r * Sec * 10.8) * std::cos(c * Sec * 7.56) + 150);
            }
            if (ds->GetRasterBand(1)->RasterIO(GF_Write, 0, r, N, 1, row.data(), N, 1, GDT_Int16, 0,
                                               0, nullptr) != CE_None) {
                std::abort();
            }
        }
        GDALDriver* hgt = GetGDALDriverManager()->GetDriverByName("SRTMHGT");
        std::unique_ptr<GDALDataset> out(
            hgt->CreateCopy(file.c_str(), ds.get(), FALSE, nullptr, nullptr, nullptr));
        if (out == nullptr) {
            std::abort();
        }
    }
    ~HgtTile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const HgtTile& Tile(const benchmark::State& state) {
    static const HgtTile oneSecond(1);
    static const HgtTile threeSeconds(3);
    return state.range(1) == 3 ? threeSeconds : oneSecond;
}

struct Profile {
    std::vector<double> lat, lon;
    Profile() {
        for (int k = 0; k < Points; ++k) {
            const double t = k / double(Points - 1);
            lat.push_back(51.1 + 0.8 * t);
            lon.push_back(-1.9 + 0.8 * t);
        }
    }
};

const Profile& TheProfile() {
    static const Profile profile;
    return profile;
}

bool RuntimeTilesPresent() {
    const std::string dir = MORROWEN_RUNTIME_DIR;
    return std::filesystem::exists(dir + "/UKMAP.HDR") &&
           std::filesystem::exists(dir + "/UKMAP.DEM");
}

Mode ModeOf(const benchmark::State& state) {
    return state.range(0) != 0 ? Mode::Interpolated : Mode::Nearest;
}

double RunGdal(const GdalTerrainSource& source, Mode mode) {
    const Profile& p = TheProfile();
    double sum = 0;
    for (int k = 0; k < Points; ++k) {
        double m = 0;
        source.Height(p.lat[static_cast<std::size_t>(k)], p.lon[static_cast<std::size_t>(k)], m,
                      mode);
        sum += m;
    }
    return sum;
}

int RunTiles(CGTOPO30& source, bool interpolate) {
    const Profile& p = TheProfile();
    int sum = 0;
    for (int k = 0; k < Points; ++k) {
        sum += source.GetHeight(p.lat[static_cast<std::size_t>(k)],
                                p.lon[static_cast<std::size_t>(k)], interpolate);
    }
    return sum;
}

void GdalHgtProfileOpen(benchmark::State& state) {
    const GdalTerrainSource source(Tile(state).file);
    const Mode mode = ModeOf(state);
    benchmark::DoNotOptimize(RunGdal(source, mode)); // blocks into GDAL's cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunGdal(source, mode));
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(GdalHgtProfileOpen)
    ->ArgNames({"interpolated", "arcsec"})
    ->ArgsProduct({{0, 1}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

void TilesUkmapProfileOpen(benchmark::State& state) {
    if (!RuntimeTilesPresent()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    CGTOPO30 source(MORROWEN_RUNTIME_DIR);
    const bool interpolate = state.range(0) != 0;
    benchmark::DoNotOptimize(RunTiles(source, interpolate)); // opens the tile
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunTiles(source, interpolate));
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(TilesUkmapProfileOpen)
    ->ArgName("interpolated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void GdalHgtProfileCold(benchmark::State& state) {
    const Mode mode = ModeOf(state);
    const std::string file = Tile(state).file;
    for (auto _ : state) {
        const GdalTerrainSource source(file);
        benchmark::DoNotOptimize(RunGdal(source, mode));
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(GdalHgtProfileCold)
    ->ArgNames({"interpolated", "arcsec"})
    ->ArgsProduct({{0, 1}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

void TilesUkmapProfileCold(benchmark::State& state) {
    if (!RuntimeTilesPresent()) {
        state.SkipWithError("runtime tiles missing");
        return;
    }
    const bool interpolate = state.range(0) != 0;
    for (auto _ : state) {
        CGTOPO30 source(MORROWEN_RUNTIME_DIR);
        benchmark::DoNotOptimize(RunTiles(source, interpolate));
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(TilesUkmapProfileCold)
    ->ArgName("interpolated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void ViewHgtProfile(benchmark::State& state) {
    auto models = std::make_shared<const morrowen::GdalElevation>(
        std::make_unique<const GdalTerrainSource>(Tile(state).file));
    const morrowen::TerrainView view =
        morrowen::TerrainStore::Process().Refresh(MORROWEN_RUNTIME_DIR).WithElevation(models);
    CGTOPO30 source(view);
    const bool interpolate = state.range(0) != 0;
    benchmark::DoNotOptimize(RunTiles(source, interpolate)); // blocks into GDAL's cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunTiles(source, interpolate));
    }
    state.SetItemsProcessed(state.iterations() * Points);
}
BENCHMARK(ViewHgtProfile)
    ->ArgNames({"interpolated", "arcsec"})
    ->ArgsProduct({{0, 1}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
