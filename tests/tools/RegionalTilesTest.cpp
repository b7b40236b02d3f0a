// The regional tiles committed in runtime/, checked against facts of geography and
// read through the program's own terrain source.
#include "terrain/Gtopo30.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace morrowen;

namespace {

namespace fs = std::filesystem;

const fs::path RuntimeDir = MORROWEN_RUNTIME_DIR;

std::map<std::string, std::string> ReadHeader(const fs::path& path) {
    std::map<std::string, std::string> header;
    std::ifstream in(path);
    for (std::string key, value; in >> key >> value;) {
        header[key] = value;
    }
    return header;
}

TEST(RegionalTiles, HeadersDescribeFiveMinuteNodesOnTheTileBounds) {
    // Rows and columns include the nodes on both bounds, 12 nodes a degree:
    // UKMAP (62 - 48) * 12 + 1 = 169 rows, (6 + 12) * 12 + 1 = 217 columns;
    // EUModified (70 - 37.5) * 12 + 1 = 391 rows, (20 + 20) * 12 + 1 = 481 columns.
    // 1/12 degree written with 17 significant digits is 0.083333333333333329.
    struct Case {
        const char* name;
        int rows;
        int cols;
        const char* ulx;
        const char* uly;
    };
    const Case cases[] = {
        {"UKMAP", 169, 217, "-12", "62"},
        {"EUModified", 391, 481, "-20", "70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto header = ReadHeader(RuntimeDir / (std::string(c.name) + ".HDR"));
        const std::string rowBytes = std::to_string(2 * c.cols);
        EXPECT_EQ(header["NROWS"], std::to_string(c.rows));
        EXPECT_EQ(header["NCOLS"], std::to_string(c.cols));
        EXPECT_EQ(header["NBITS"], "16");
        EXPECT_EQ(header["BANDROWBYTES"], rowBytes);
        EXPECT_EQ(header["TOTALROWBYTES"], rowBytes);
        EXPECT_EQ(header["NODATA"], "-9999");
        EXPECT_EQ(header["ULXMAP"], c.ulx);
        EXPECT_EQ(header["ULYMAP"], c.uly);
        EXPECT_EQ(header["XDIM"], "0.083333333333333329");
        EXPECT_EQ(header["YDIM"], "0.083333333333333329");
        EXPECT_EQ(fs::file_size(RuntimeDir / (std::string(c.name) + ".DEM")),
                  static_cast<std::uintmax_t>(c.rows) * 2 * c.cols);
    }
}

TEST(RegionalTiles, SeaIsNoDataAndHillsAreHigh) {
    // Heights from the 5' relief are smoothed over about 9 km, so the land bounds are
    // wide: "a few hundred metres" for the moors of the Dark Peak (the highest point,
    // Kinder Scout, is 636 m), at least 300 m in the Grampians below Ben Nevis (1345 m,
    // the highest point of the British Isles) and 1000 m in the Bernese Alps below
    // Mont Blanc (4808 m). The sea points lie 50 km or more from any coast.
    struct Case {
        const char* where;
        double lat;
        double lon;
        int minM; // both -9999 (the tiles' NODATA) for the sea
        int maxM;
    };
    const Case cases[] = {
        {"Atlantic west of Ireland (UKMAP)", 53.0, -11.5, -9999, -9999},
        {"North Sea (UKMAP)", 55.0, 3.0, -9999, -9999},
        {"Mediterranean between Mallorca and Sardinia (EUModified)", 39.0, 5.0, -9999, -9999},
        {"Dark Peak (UKMAP)", 53.4, -1.85, 200, 700},
        {"Grampians (UKMAP)", 57.0, -4.0, 300, 1345},
        {"Bernese Alps (EUModified)", 46.5, 8.0, 1000, 4808},
    };
    CGTOPO30 terrain(RuntimeDir.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const int heightM = terrain.GetHeight(c.lat, c.lon, true);
        EXPECT_GE(heightM, c.minM);
        EXPECT_LE(heightM, c.maxM);
        EXPECT_EQ(terrain.NoDataValue(), -9999);
    }
}

} // namespace
