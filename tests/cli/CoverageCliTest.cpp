// morrowen-cli coverage as a user runs it: the GeoTIFF read back with GDAL's own tools against
// the same coverage computed in process, the summary document, and the refusals.

#include "RasterFixture.h"

#include "calc/Coverage.h"

#include <gdal.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace morrowen;
using morrowen::test::LocationAxes;
using morrowen::test::LocationInfo;
using morrowen::test::RunProgram;
using morrowen::test::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string Runtime = MORROWEN_RUNTIME;
const std::string Tx = "52.6 N 1.9 W";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// A space and the argument quoted onto a shell command, appended piece by piece (GCC 12 at -O3
// warns of a false overlap in " " + std::string).
void AppendArgument(std::string& command, const std::string& arg) {
    command += ' ';
    command += Quote(arg);
}

// Runs morrowen-cli in runtime/ with args; its status, standard output and standard error.
Outcome RunCli(const std::vector<std::string>& args, const fs::path& folder) {
    std::string command = "cd ";
    command += Quote(Runtime);
    command += " && ";
    command += Quote(MORROWEN_CLI);
    for (const std::string& arg : args) {
        AppendArgument(command, arg);
    }
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto read = [](const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    outcome.out = read(out);
    outcome.err = read(err);
    fs::remove(out);
    return outcome;
}

// A float32 raster read with GDAL's API: its size, geotransform and values, north row first.
struct Raster {
    int width = 0;
    int height = 0;
    std::array<double, 6> gt{};
    std::vector<float> values;
};

Raster ReadRaster(const std::string& path) {
    GDALAllRegister();
    Raster raster;
    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    EXPECT_NE(dataset, nullptr) << path;
    if (dataset == nullptr) {
        return raster;
    }
    raster.width = dataset->GetRasterXSize();
    raster.height = dataset->GetRasterYSize();
    EXPECT_EQ(dataset->GetGeoTransform(raster.gt.data()), CE_None) << path;
    raster.values.resize(static_cast<std::size_t>(raster.width) *
                         static_cast<std::size_t>(raster.height));
    EXPECT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, raster.width, raster.height,
                                                  raster.values.data(), raster.width, raster.height,
                                                  GDT_Float32, 0, 0),
              CE_None)
        << path;
    GDALClose(GDALDataset::ToHandle(dataset));
    return raster;
}

// The same float, bit for bit (NaN equal to NaN of the same bits).
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace

TEST(CoverageCli, GeoTiffHoldsTheRunsLossesOnItsGrid) {
    TempDir dir;
    const std::string out = (fs::path(dir.Path()) / "loss.tif").string();
    const std::string json =
        RunProgram({MORROWEN_CLI, "coverage", "--terrain-dir", Runtime, "--tx", Tx, "--radius",
                    "10", "--method", "p452-18", "--percent", "20", "--out", out, "--json"});
    const nlohmann::json summary = nlohmann::json::parse(json, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << json;

    // The same coverage in process.
    CoverageRequest request;
    request.inputs.startText = Tx;
    request.inputs.method = "p452-18";
    request.percent = 20;
    request.radiusKm = 10;
    request.terrain = TerrainStore::Process().Refresh(Runtime);
    const CoverageResult result = RunCoverage(request);
    ASSERT_EQ(result.end, CoverageEnd::Completed) << result.error;
    const GeoGrid& grid = result.loss;
    EXPECT_EQ(summary["cells"], grid.Width() * grid.Height());
    EXPECT_EQ(summary["cells_with_value"], result.cellsInDisc);
    EXPECT_EQ(summary["method"], "p452-18");
    EXPECT_EQ(summary["spacing_km"], 0.25);
    EXPECT_EQ(summary["resolution_arcsec"], 30.0);

    const nlohmann::json info =
        nlohmann::json::parse(RunProgram({MORROWEN_GDALINFO, "-json", out}), nullptr, false);
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["size"], nlohmann::json::array({grid.Width(), grid.Height()}));
    const std::vector<double> gt = info["geoTransform"].get<std::vector<double>>();
    ASSERT_EQ(gt.size(), 6u);
    EXPECT_NEAR(gt[0], grid.West(), 1e-12);
    EXPECT_NEAR(gt[3], grid.North(), 1e-12);
    EXPECT_NEAR(gt[1], 30.0 / 3600, 1e-15);
    EXPECT_NEAR(gt[5], -30.0 / 3600, 1e-15);
    EXPECT_NE(info["coordinateSystem"]["wkt"].get<std::string>().find("\"EPSG\",4277"),
              std::string::npos);
    EXPECT_EQ(info["bands"][0]["type"], "Float32");
    EXPECT_EQ(info["bands"][0]["unit"], "dB");

    // 20 cells, within the radius and outside it, at their centres.
    std::mt19937 random(7);
    std::vector<morrowen::test::LatLon> points;
    std::vector<float> expected;
    for (int n = 0; n < 20; ++n) {
        const int r = std::uniform_int_distribution<int>(0, grid.Height() - 1)(random);
        const int c = std::uniform_int_distribution<int>(0, grid.Width() - 1)(random);
        const GeoPoint centre = grid.CellCentre(r, c);
        points.push_back({centre.lat, centre.lon});
        expected.push_back(grid.At(r, c));
    }
    const std::vector<std::optional<double>> values =
        LocationInfo(out, points, LocationAxes::Raster);
    ASSERT_EQ(values.size(), points.size());
    int withValue = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(values[i].has_value()) << i;
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(*values[i])) << i;
        } else {
            EXPECT_EQ(static_cast<float>(*values[i]), expected[i]) << i;
            ++withValue;
        }
    }
    EXPECT_GT(withValue, 5);
}

TEST(CoverageCli, RefusalsAreOneSentenceAndLeaveNoFile) {
    TempDir dir;
    const std::string out = (fs::path(dir.Path()) / "loss.tif").string();
    fs::create_directory(fs::path(dir.Path()) / "locked");
    fs::permissions(fs::path(dir.Path()) / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--radius", "0", "--out", out}, 2, "the radius must be above 0"},
        {{"--radius", "301", "--out", out}, 2, "at most 300 km"},
        {{"--radius", "ten", "--out", out}, 2, "is not a number"},
        {{"--radius", "200", "--resolution", "0.5", "--out", out}, 2, "more than the 50000000"},
        {{"--radius", "5", "--resolution", "fine", "--out", out}, 2, "not a number or auto"},
        {{"--radius", "5", "--eirp", "40", "--out", out}, 2, "--eirp and --threshold go together"},
        {{"--radius", "5", "--threshold", "-80", "--out", out}, 2, "go together"},
        {{"--radius", "5", "--percent", "15", "--out", out}, 2, "time percentages"},
        {{"--radius", "5", "--percent", "1", "--percent", "2", "--out", out}, 2, "one --percent"},
        {{"--radius", "5", "--out", (fs::path(dir.Path()) / "none" / "x.tif").string()},
         2,
         "does not exist"},
        {{"--radius", "5", "--out", (fs::path(dir.Path()) / "locked" / "x.tif").string()},
         2,
         "does not take new files"},
        {{"--radius", "5", "--out", fs::path(dir.Path()).string()}, 2, "it is a folder"},
        {{"--radius", "5", "--out", ""}, 2, "empty"},
        {{"--radius", "5", "--threads", "-1", "--out", out}, 2, "thread count"},
        {{"--radius", "5", "--refine", "-1", "--out", out}, 2, "the refinement must be"},
        {{"--radius", "5", "--refine", "steep", "--out", out}, 2, "is not a number"},
        {{"--radius", "5", "--shard", "0/4", "--out", out}, 2, "is not K/N"},
        {{"--radius", "5", "--shard", "5/4", "--out", out}, 2, "is not K/N"},
        {{"--radius", "5", "--shard", "1/1025", "--out", out}, 2, "N <= 1024"},
        {{"--radius", "5", "--shard", "2", "--out", out}, 2, "the shard '2'"},
        {{"--radius", "5", "--shard", "1/-4", "--out", out}, 2, "is not K/N"},
        {{"--radius", "5", "--shard", "a/b", "--exact", "--out", out}, 2, "is not K/N"},
        {{"--radius", "5", "--out", out, "--png", (fs::path(dir.Path()) / "map.jpg").string()},
         2,
         "does not end in .png"},
        {{"--radius", "5", "--out", out, "--kml",
          (fs::path(dir.Path()) / "none" / "m.kml").string()},
         2,
         "does not exist"},
        {{"--radius", "5", "--out", out, "--png", (fs::path(dir.Path()) / "m.png").string(),
          "--palette", (fs::path(dir.Path()) / "no-palette.txt").string()},
         2,
         "the palette '"},
    };
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        if (root && std::string(c.says) == "does not take new files") {
            continue; // the superuser writes anywhere
        }
        std::vector<std::string> args{"coverage", "--tx", Tx};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunCli(args, fs::path(dir.Path()));
        EXPECT_EQ(outcome.status, c.status) << c.says << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_FALSE(fs::exists(out)) << c.says;
    }
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(dir.Path()))) {
        left +=
            entry.path().filename() == "stderr.txt" || entry.path().filename() == "locked" ? 0 : 1;
    }
    EXPECT_EQ(left, 0u);
    fs::permissions(fs::path(dir.Path()) / "locked", fs::perms::owner_all);
}

// The report's first line names the method once, by its title and --method name; a map has
// one percentage of either method, so the 20 of the table are no option.
TEST(CoverageCli, TheReportNamesTheMethodOnce) {
    TempDir dir;
    const std::string out = (fs::path(dir.Path()) / "loss.tif").string();
    const std::pair<const char*, const char*> cases[] = {
        {"classic", "radius 3 km, ITU-R P.452 (classic) at 50 % of time\n"},
        {"p452-18", "radius 3 km, ITU-R P.452-18 (p452-18) at 50 % of time\n"},
    };
    for (const auto& [method, line] : cases) {
        const Outcome outcome =
            RunCli({"coverage", "--tx", Tx, "--radius", "3", "--method", method, "--out", out},
                   fs::path(dir.Path()));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(line), std::string::npos) << outcome.out;
    }
    const Outcome table = RunCli({"coverage", "--tx", Tx, "--radius", "3", "--percent", "50",
                                  "--table-percentages", "--out", out},
                                 fs::path(dir.Path()));
    EXPECT_EQ(table.status, 2);
    EXPECT_NE(table.err.find("--table-percentages"), std::string::npos) << table.err;
}

// --png and --kml: the image a pixel a cell with its world file, and the KML with the image and
// the key beside it, named from the KML's own name; with --eirp and --threshold the image is
// pass and fail, with --palette the user's colours.
TEST(CoverageCli, ImagesBesideTheGeoTiff) {
    TempDir dir;
    const fs::path folder(dir.Path());
    const std::string tif = (folder / "loss.tif").string();
    const std::string png = (folder / "loss.png").string();
    const std::string kml = (folder / "area.kml").string();
    const auto pngSize = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
        const auto be32 = [&bytes](std::size_t at) {
            return static_cast<int>(static_cast<unsigned char>(bytes.at(at)) << 24 |
                                    static_cast<unsigned char>(bytes.at(at + 1)) << 16 |
                                    static_cast<unsigned char>(bytes.at(at + 2)) << 8 |
                                    static_cast<unsigned char>(bytes.at(at + 3)));
        };
        return std::pair{be32(16), be32(20)};
    };
    const Outcome run =
        RunCli({"coverage", "--tx", Tx, "--radius", "5", "--out", tif, "--png", png, "--kml", kml},
               folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string info = RunProgram({MORROWEN_GDALINFO, "-json", tif});
    const nlohmann::json doc = nlohmann::json::parse(info, nullptr, false);
    ASSERT_TRUE(doc.contains("size")) << info;
    const std::pair<int, int> size{doc["size"][0].get<int>(), doc["size"][1].get<int>()};
    EXPECT_EQ(pngSize(png), size);
    EXPECT_EQ(pngSize(folder / "area.png"), size);
    EXPECT_TRUE(fs::exists(folder / "loss.pgw"));
    EXPECT_TRUE(fs::exists(folder / "area-key.png"));
    std::ifstream kmlIn(kml);
    const std::string kmlText((std::istreambuf_iterator<char>(kmlIn)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(kmlText.find("<href>area.png</href>"), std::string::npos) << kmlText;
    EXPECT_NE(kmlText.find("<href>area-key.png</href>"), std::string::npos) << kmlText;

    // Pass and fail, and a palette of the user's: other images of the same size.
    const std::string passFail = (folder / "pass.png").string();
    ASSERT_EQ(RunCli({"coverage", "--tx", Tx, "--radius", "5", "--out", tif, "--png", passFail,
                      "--eirp", "40", "--threshold", "-70"},
                     folder)
                  .status,
              0);
    const fs::path palette = folder / "palette.txt";
    std::ofstream(palette) << "# two colours\n0, 255, 0, 0\n130, 0, 0, 255\n";
    const std::string own = (folder / "own.png").string();
    ASSERT_EQ(RunCli({"coverage", "--tx", Tx, "--radius", "5", "--out", tif, "--png", own,
                      "--palette", palette.string()},
                     folder)
                  .status,
              0);
    EXPECT_EQ(pngSize(passFail), size);
    EXPECT_EQ(pngSize(own), size);
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(bytesOf(png), bytesOf(passFail));
    EXPECT_NE(bytesOf(png), bytesOf(own));
}

// --shard K/N: the shards, run as separate processes, each write the whole map's window with
// values only in their own cells; gdalbuildvrt over them, translated to a GeoTIFF, is the
// unsharded map value for value, and every cell with a value is in exactly one shard. Rays
// by sectors (four processes at once) and --exact by cell rows (three, one after another).
TEST(CoverageCli, ShardsMosaicToTheWholeMap) {
    struct Case {
        bool exact;
        int shards;
        const char* radius;
        bool atOnce;
    };
    const Case cases[] = {{false, 4, "10", true}, {true, 3, "5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exact ? "exact" : "rays");
        TempDir dir;
        const fs::path folder(dir.Path());
        std::vector<std::string> base{"coverage", "--terrain-dir", Runtime,  "--tx",
                                      Tx,         "--radius",      c.radius, "--method",
                                      "p452-18",  "--threads",     "1",      "--json"};
        if (c.exact) {
            base.emplace_back("--exact");
        }
        const auto command = [&](const std::vector<std::string>& more, const std::string& name) {
            std::string line = Quote(MORROWEN_CLI);
            for (const std::string& arg : base) {
                AppendArgument(line, arg);
            }
            for (const std::string& arg : more) {
                AppendArgument(line, arg);
            }
            const fs::path stem = folder / name;
            return "{ " + line + " >" + Quote(stem.string() + ".json") + " 2>" +
                   Quote(stem.string() + ".err") + "; echo $? >" + Quote(stem.string() + ".rc") +
                   "; }";
        };
        std::string script = "cd " + Quote(Runtime) + " && { " +
                             command({"--out", (folder / "whole.tif").string()}, "whole");
        std::vector<std::string> tifs;
        for (int k = 1; k <= c.shards; ++k) {
            const std::string name = "shard" + std::to_string(k);
            tifs.push_back((folder / (name + ".tif")).string());
            script += (c.atOnce ? " & " : " ; ") +
                      command({"--shard", std::to_string(k) + "/" + std::to_string(c.shards),
                               "--out", tifs.back()},
                              name);
        }
        script += c.atOnce ? " & wait; }" : "; }";
        ASSERT_EQ(std::system(script.c_str()), 0) << script;
        std::vector<nlohmann::json> docs;
        for (int k = 0; k <= c.shards; ++k) {
            const std::string name = k == 0 ? "whole" : "shard" + std::to_string(k);
            std::ifstream rc(folder / (name + ".rc"));
            int status = -1;
            rc >> status;
            std::ifstream err(folder / (name + ".err"));
            const std::string errText((std::istreambuf_iterator<char>(err)),
                                      std::istreambuf_iterator<char>());
            ASSERT_EQ(status, 0) << name << ": " << errText;
            docs.push_back(ReadJson(folder / (name + ".json")));
            ASSERT_TRUE(docs.back().is_object()) << name;
        }

        // The summary says the shard, and the shards' items tile the whole map's.
        const nlohmann::json& whole = docs[0];
        EXPECT_EQ(whole["shard"]["count"], 1);
        std::size_t withValue = 0;
        int next = 0;
        for (int k = 1; k <= c.shards; ++k) {
            const nlohmann::json& shard = docs[static_cast<std::size_t>(k)]["shard"];
            EXPECT_EQ(shard["index"], k);
            EXPECT_EQ(shard["count"], c.shards);
            EXPECT_EQ(shard["items"], c.exact ? "rows" : "rays");
            EXPECT_EQ(shard["first"], next);
            EXPECT_GT(shard["end"].get<int>(), next);
            next = shard["end"].get<int>();
            withValue += docs[static_cast<std::size_t>(k)]["cells_with_value"].get<std::size_t>();
        }
        EXPECT_EQ(next, c.exact ? whole["grid"]["height"].get<int>() : whole["rays"].get<int>());
        EXPECT_EQ(withValue, whole["cells_with_value"].get<std::size_t>());

        // The mosaic of the shards, through GDAL's own tools.
        const std::string vrt = (folder / "mosaic.vrt").string();
        const std::string mosaic = (folder / "mosaic.tif").string();
        std::vector<std::string> build{MORROWEN_GDALBUILDVRT, "-q", vrt};
        build.insert(build.end(), tifs.begin(), tifs.end());
        RunProgram(build);
        RunProgram({MORROWEN_GDAL_TRANSLATE, "-q", vrt, mosaic});

        const Raster map = ReadRaster((folder / "whole.tif").string());
        const Raster joined = ReadRaster(mosaic);
        ASSERT_GT(map.values.size(), 0u);
        EXPECT_EQ(joined.width, map.width);
        EXPECT_EQ(joined.height, map.height);
        EXPECT_EQ(joined.gt, map.gt);
        ASSERT_EQ(joined.values.size(), map.values.size());
        std::size_t differ = 0;
        std::size_t mapValues = 0;
        for (std::size_t i = 0; i < map.values.size(); ++i) {
            differ += SameBits(joined.values[i], map.values[i]) ? 0 : 1;
            mapValues += std::isnan(map.values[i]) ? 0 : 1;
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(mapValues, map.values.size() / 3);

        // Each shard: the whole window; every value of the map in exactly one shard, the
        // same; no value elsewhere.
        std::vector<int> holders(map.values.size(), 0);
        for (const std::string& tif : tifs) {
            const Raster shard = ReadRaster(tif);
            EXPECT_EQ(shard.width, map.width) << tif;
            EXPECT_EQ(shard.height, map.height) << tif;
            EXPECT_EQ(shard.gt, map.gt) << tif;
            ASSERT_EQ(shard.values.size(), map.values.size()) << tif;
            std::size_t own = 0;
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < map.values.size(); ++i) {
                if (std::isnan(shard.values[i])) {
                    continue;
                }
                ++own;
                ++holders[i];
                wrong += SameBits(shard.values[i], map.values[i]) ? 0 : 1;
            }
            EXPECT_GT(own, 0u) << tif;
            EXPECT_EQ(wrong, 0u) << tif;
        }
        std::size_t misplaced = 0;
        for (std::size_t i = 0; i < map.values.size(); ++i) {
            misplaced += holders[i] == (std::isnan(map.values[i]) ? 0 : 1) ? 0 : 1;
        }
        EXPECT_EQ(misplaced, 0u);
    }
}
