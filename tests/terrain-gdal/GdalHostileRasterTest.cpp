// What a folder or a named path may hold that must not hang, reach the network, eat memory,
// run out of file handles or pass for heights: FIFOs, VRTs naming addresses, rasters that
// claim huge blocks or absurd pixels, undeclared voids, folders that serve nothing, and
// folders of hundreds of rasters.

#include "RasterFixture.h"
#include "terrain-gdal/GdalTerrainSource.h"

#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace morrowen {
namespace {

// "t12.tif": built with += (GCC 12 at -O3 warns of a false overlap in "t" + std::to_string).
std::string RasterName(const char* prefix, int number) {
    std::string name = prefix;
    name += std::to_string(number);
    name += ".tif";
    return name;
}

using test::NodeGrid;
using test::RasterSpec;
using test::TempDir;
using test::WriteRaster;
using Mode = GdalTerrainSource::Mode;
using Status = GdalTerrainSource::Status;

RasterSpec Small(double value, const std::string& type = "Int16") {
    RasterSpec layout;
    layout.cols = 4;
    layout.rows = 4;
    layout.epsg = 4277;
    layout.type = type;
    layout.gt = NodeGrid(52, -2, 0.01);
    layout.height = [value](int, int) { return value; };
    return layout;
}

std::string ReasonFor(const GdalTerrainSource& source, const std::string& name) {
    for (const SkippedPath& s : source.Skipped()) {
        if (s.name == name) {
            return s.reason;
        }
    }
    return "(not passed over)";
}

// The error sentence of opening paths as named, or "(no error)".
std::string NamedError(const GdalTerrainSource::Paths& paths) {
    try {
        const GdalTerrainSource source(paths);
        return "(no error)";
    } catch (const GdalSourceError& e) {
        return e.what();
    }
}

// -32768 (the void of SRTM-style rasters) and NaN are no data whether the raster declares a
// no-data value or not; other values are heights.
TEST(GdalHostileRaster, UndeclaredVoidsAreNoData) {
    struct Case {
        const char* type;
        double stored;
        Status status;
    } cases[] = {
        {"Int16", -32768, Status::NoData},         {"Int32", -32768, Status::NoData},
        {"Float32", -32768, Status::NoData},       {"Float64", -32768, Status::NoData},
        {"Float32", std::nan(""), Status::NoData}, {"Int16", -32767, Status::Served},
        {"Int16", -400, Status::Served},           {"UInt16", 32768, Status::Served},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.stored);
        const TempDir dir;
        WriteRaster(Small(c.stored, c.type), dir / "v.tif");
        const GdalTerrainSource source(dir / "v.tif");
        for (Mode mode : {Mode::Nearest, Mode::Interpolated}) {
            const auto found = source.Find(51.985, -1.985, mode);
            EXPECT_EQ(found.status, c.status);
            if (c.status == Status::Served) {
                EXPECT_NEAR(found.metres, c.stored, 1e-9);
            }
        }
    }
}

// An Int16 GeoTIFF of width x height pixels and `bands` bands on OSGB36 degrees from 2 W 52 N,
// none of its values written (SPARSE_OK), with GDAL's creation options; false when GDAL
// cannot create it.
bool WriteSparseGeoTiff(const std::string& path, int width, int height, int bands, double pixelDeg,
                        std::vector<std::string> options) {
    GDALAllRegister();
    GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    options.emplace_back("SPARSE_OK=TRUE");
    std::vector<char*> list;
    for (std::string& option : options) {
        list.push_back(option.data());
    }
    list.push_back(nullptr);
    GDALDataset* dataset = gtiff == nullptr ? nullptr
                                            : gtiff->Create(path.c_str(), width, height, bands,
                                                            GDT_Int16, list.data());
    if (dataset == nullptr) {
        return false;
    }
    OGRSpatialReference srs;
    srs.importFromEPSG(4277);
    dataset->SetSpatialRef(&srs);
    double gt[6] = {-2, pixelDeg, 0, 52, 0, -pixelDeg};
    dataset->SetGeoTransform(gt);
    GDALClose(dataset);
    return true;
}

// What is not a regular file is refused before it is opened (a FIFO would block the open);
// a raster claiming blocks beyond the cap, or pixels no model has, is refused before anything
// is allocated for it.
TEST(GdalHostileRaster, RefusedBeforeTheyAreRead) {
    const TempDir dir;
    const std::string folder = dir.Sub("models");
    ASSERT_EQ(::mkfifo((folder + "/pipe.hgt").c_str(), 0600), 0);
    // 100 000 x 10 000 Int16 pixels in one strip (2 GB), none of them written: a few hundred
    // bytes on disk.
    ASSERT_TRUE(WriteSparseGeoTiff(folder + "/huge.tif", 100000, 10000, 1, 1e-5,
                                   {"BLOCKYSIZE=10000", "COMPRESS=DEFLATE"}));
    // 4 x 4 pixels, but tiles of 256 x 256 holding 2000 bands by pixel: GDAL reads a tile of
    // every band at once (256 MB) whatever the raster's own size.
    ASSERT_TRUE(
        WriteSparseGeoTiff(folder + "/bands.tif", 4, 4, 2000, 1e-3,
                           {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "INTERLEAVE=PIXEL"}));
    RasterSpec absurd = Small(10);
    absurd.gt = {-2, 1e7, 0, 52, 0, -1e7};
    WriteRaster(absurd, folder + "/absurd.tif");
    WriteRaster(Small(77), folder + "/good.tif");

    const GdalTerrainSource source(folder);
    ASSERT_EQ(source.Sources().size(), 1u);
    EXPECT_EQ(source.Sources()[0].name, folder + "/good.tif");
    EXPECT_EQ(ReasonFor(source, folder + "/pipe.hgt"), "not a regular file or folder");
    EXPECT_NE(ReasonFor(source, folder + "/huge.tif").find("MiB read at once"), std::string::npos)
        << ReasonFor(source, folder + "/huge.tif");
    EXPECT_NE(ReasonFor(source, folder + "/bands.tif").find("MiB read at once"), std::string::npos)
        << ReasonFor(source, folder + "/bands.tif");
    EXPECT_NE(ReasonFor(source, folder + "/absurd.tif").find("pixel size"), std::string::npos)
        << ReasonFor(source, folder + "/absurd.tif");

    // Named on their own they are errors naming them.
    for (const std::string name : {"pipe.hgt", "huge.tif", "bands.tif", "absurd.tif"}) {
        SCOPED_TRACE(name);
        const std::string what = NamedError({{folder + "/" + name}, {}, {}, false});
        EXPECT_EQ(what.find(folder + "/" + name + ": "), 0u) << what;
    }
}

// A folder named as a model that serves nothing is an error naming it; a searched one that
// serves nothing is not.
TEST(GdalHostileRaster, NamedFolderThatServesNothing) {
    const TempDir dir;
    const std::string empty = dir.Sub("empty");
    const std::string broken = dir.Sub("broken");
    std::ofstream(broken + "/a.tif") << "not a raster";
    std::ofstream(broken + "/b.hgt") << "nor this";
    struct Case {
        std::string folder;
        std::string tail;
    } cases[] = {
        {empty, "the folder holds no raster that serves heights (it is empty)"},
        {broken, "the folder holds no raster that serves heights (2 entries passed over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(NamedError({{c.folder}, {}, {}, false}).find(c.folder + ": " + c.tail), 0u)
            << NamedError({{c.folder}, {}, {}, false});
        const GdalTerrainSource searched({{}, {c.folder}, {}, false});
        EXPECT_TRUE(searched.Sources().empty());
    }
}

// A VRT names other files and may name addresses: named, it is opened only when every source
// (and every source of a VRT it names) is a plain file, unless the network is allowed.
TEST(GdalHostileRaster, VrtWithSourcesBeyondPlainFiles) {
    const TempDir dir;
    WriteRaster(Small(5), dir / "local.tif");
    auto vrt =
        [&](const std::string& name, const std::string& source, bool relative) {
            std::ofstream(dir / name)
                << "<VRTDataset rasterXSize=\"4\" rasterYSize=\"4\">\n"
                   "  <SRS>EPSG:4277</SRS>\n"
                   "  <GeoTransform>-2.005, 0.01, 0, 52.005, 0, -0.01</GeoTransform>\n"
                   "  <VRTRasterBand dataType=\"Int16\" band=\"1\">\n"
                   "    <SimpleSource>\n"
                   "      <SourceFilename relativeToVRT=\""
                << (relative ? 1 : 0) << "\">" << source
                << "</SourceFilename>\n"
                   "      <SourceBand>1</SourceBand>\n"
                   "    </SimpleSource>\n"
                   "  </VRTRasterBand>\n"
                   "</VRTDataset>\n";
            return dir / name;
        };
    const std::string local = vrt("local.vrt", "local.tif", true);
    const std::string curl = vrt("curl.vrt", "/vsicurl/http://127.0.0.1:9/x.tif", false);
    const std::string http = vrt("http.vrt", "http://127.0.0.1:9/x.tif", false);
    const std::string wms = vrt("wms.vrt", "WMS:http://127.0.0.1:9/x", false);
    const std::string nested = vrt("nested.vrt", "curl.vrt", true);
    const std::string disguised = dir / "disguised.tif"; // a VRT under a GeoTIFF's name
    std::filesystem::copy_file(curl, disguised);

    const GdalTerrainSource fine(local);
    double m = 0;
    ASSERT_TRUE(fine.Height(51.985, -1.985, m, Mode::Nearest));
    EXPECT_EQ(m, 5);
    for (const std::string& path : {curl, http, wms, nested, disguised}) {
        SCOPED_TRACE(path);
        const std::string what = NamedError({{path}, {}, {}, false});
        EXPECT_EQ(what.find(path + ": is a VRT with a source on the network"), 0u) << what;
    }
    // A folder scan opens no VRT, whatever its name.
    const std::string folder = dir.Sub("scan");
    std::filesystem::copy_file(disguised, folder + "/x.tif");
    std::filesystem::copy_file(local, folder + "/y.vrt");
    const GdalTerrainSource scanned({{}, {folder}, {}, false});
    EXPECT_TRUE(scanned.Sources().empty());
    for (const std::string name : {"/x.tif", "/y.vrt"}) {
        EXPECT_NE(ReasonFor(scanned, folder + name).find("a VRT, which names other files"),
                  std::string::npos)
            << ReasonFor(scanned, folder + name);
    }
}

// A folder of many more rasters than a process may hold open (the limit is lowered to 150
// here): each serves, and no more than a bounded number of datasets is open at once.
TEST(GdalHostileRaster, ManyRastersFewHandles) {
    const TempDir dir;
    constexpr int Across = 20, Down = 15; // 300 tiles of 4 x 4 nodes, 0.04 degree each
    for (int i = 0; i < Down; ++i) {
        for (int j = 0; j < Across; ++j) {
            RasterSpec layout = Small(100 * i + j);
            layout.gt = NodeGrid(52 - 0.04 * i, -2 + 0.04 * j, 0.01);
            WriteRaster(layout, dir / RasterName("t", i * Across + j));
        }
    }
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 150;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    {
        const GdalTerrainSource source(dir.Path());
        EXPECT_EQ(source.Sources().size(), static_cast<std::size_t>(Across * Down));
        for (int i = 0; i < Down; ++i) {
            for (int j = 0; j < Across; ++j) {
                SCOPED_TRACE(testing::Message() << i << ", " << j);
                double m = 0;
                ASSERT_TRUE(
                    source.Height(52 - 0.04 * i - 0.015, -2 + 0.04 * j + 0.015, m, Mode::Nearest));
                EXPECT_EQ(m, 100 * i + j);
            }
        }
        EXPECT_LE(GdalTerrainSource::OpenHandleCount(), 64u);
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
}

// A raster found at the scan whose file is gone or changed by the time a path first needs it
// (its dataset closed meanwhile, as the bounded set of handles does) is an error naming it,
// never a silent fall-back to the tiles.
TEST(GdalHostileRaster, RasterGoneAfterTheScanIsSaid) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        const char* message;
    } cases[] = {
        {"removed", [](const std::string& f) { std::filesystem::remove(f); },
         ": opened before, now cannot be opened"},
        {"overwritten with text", [](const std::string& f) { std::ofstream(f) << "gone"; },
         ": opened before, now not a raster"},
        {"rewritten larger",
         [](const std::string& f) {
             RasterSpec bigger = Small(9);
             bigger.cols = 8;
             WriteRaster(bigger, f);
         },
         ": changed since it was opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        // More rasters than handles: the first ones' datasets are closed after the scan.
        for (int k = 0; k < 80; ++k) {
            RasterSpec layout = Small(k);
            layout.gt = NodeGrid(52 - 0.04 * k, -2, 0.01);
            WriteRaster(layout, dir / RasterName("r", 100 + k));
        }
        const GdalTerrainSource source(dir.Path());
        ASSERT_EQ(source.Sources().size(), 80u);
        const std::string first = dir / "r100.tif";
        c.change(first);
        try {
            source.Find(51.985, -1.985, Mode::Nearest);
            ADD_FAILURE() << "no error";
        } catch (const GdalSourceError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find(first + c.message), 0u) << what;
        }
    }
}

// Beyond the limit of block memory the tables grow no more, and every thread still gets the
// heights it got before (from blocks it keeps for itself).
TEST(GdalHostileRaster, BlockMemoryStaysWithinItsLimit) {
    const TempDir dir;
    RasterSpec layout = Small(0);
    layout.cols = 64;
    layout.rows = 64;
    layout.options = {"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"};
    layout.height = [](int r, int c) { return 100.0 + 3 * c + 7 * r; };
    WriteRaster(layout, dir / "tiled.tif");
    auto profile = [](const GdalTerrainSource& source) {
        std::vector<double> heights;
        for (int k = 0; k < 400; ++k) {
            const double t = k / 400.0;
            double m = -1;
            source.Height(52.004 - 0.62 * t, -2.004 + 0.6 * std::fmod(7 * t, 1.0), m,
                          Mode::Interpolated);
            heights.push_back(m);
        }
        return heights;
    };
    std::vector<double> expected;
    {
        const GdalTerrainSource source(dir / "tiled.tif");
        expected = profile(source);
    }
    GdalTerrainSource::SetBlockMemoryLimit(0);
    const std::size_t before = GdalTerrainSource::BlockMemory();
    {
        const GdalTerrainSource source(dir / "tiled.tif");
        std::vector<std::vector<double>> got(4);
        std::vector<std::thread> threads;
        for (auto& g : got) {
            threads.emplace_back([&] { g = profile(source); });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        for (const auto& g : got) {
            EXPECT_EQ(g, expected);
        }
        EXPECT_EQ(GdalTerrainSource::BlockMemory(), before);
    }
    GdalTerrainSource::SetBlockMemoryLimit(std::size_t{1} << 30);
}

} // namespace
} // namespace morrowen
