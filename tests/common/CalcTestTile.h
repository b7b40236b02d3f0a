#pragma once

// Fixtures shared by the tests of the Calculate run, of morrowen-cli and of the window:
// whole-file reads and one small synthetic UKMAP tile whose heights are easy to work out by
// hand, written with the tile fixture (TileFixture.h, which also gives the temporary folder).

#include "tests/common/TileFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace morrowen {

namespace calc_test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The UKMAP tile of 9 x 9 nodes half a degree apart, from 54 N 2 W to 50 N 2 E:
//   rows 0..4 (54 N .. 52 N): columns 0..2 (2 W .. 1 W) 100 m, 3..5 (0.5 W .. 0.5 E) 1 m,
//                             6..8 (1 E .. 2 E) sea (-9999);
//   rows 5..8 (51.5 N .. 50 N): -9998 m everywhere.
// Between nodes of one block every interpolated lookup gives the block's height.
inline TileGrid UkTestGrid() {
    TileGrid grid;
    grid.rows = 9;
    grid.cols = 9;
    grid.ulx = -2;
    grid.uly = 54;
    grid.xdim = 0.5;
    grid.ydim = 0.5;
    grid.noData = -9999;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            std::int16_t h = -9998;
            if (r <= 4) {
                h = c <= 2 ? 100 : c <= 5 ? 1 : -9999;
            }
            grid.samples.push_back(h);
        }
    }
    return grid;
}

// Writes UKMAP.HDR (with headerExtra after the header's lines) and UKMAP.DEM of
// UkTestGrid() into folder.
inline void WriteTile(const fs::path& folder, const std::string& headerExtra = "") {
    const TileGrid grid = UkTestGrid();
    WriteFile((folder / "UKMAP.HDR").string(), HeaderText(grid) + headerExtra);
    WriteFile((folder / "UKMAP.DEM").string(), BigEndian(grid.samples));
}

} // namespace calc_test

} // namespace morrowen
