#pragma once

// The one tile-writing fixture of the tests (terrain, the Calculate run, the command line
// and the window): a temporary folder and tiles written from a grid of samples.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace morrowen {

// A fresh directory of its own under the system's temporary directory, removed with its
// contents.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    std::string Path() const { return path.string(); }
    std::string File(const std::string& name) const { return (path / name).string(); }

    const std::filesystem::path path;
};

// A tile grid: header values and samples (row-major, north row first).
struct TileGrid {
    int rows = 0;
    int cols = 0;
    double ulx = 0;
    double uly = 0;
    double xdim = 0;
    double ydim = 0;
    int noData = -9999;
    std::vector<std::int16_t> samples;
};

void WriteFile(const std::string& path, const std::string& bytes);
// The samples as big-endian 16-bit words.
std::string BigEndian(const std::vector<std::int16_t>& samples);
// A header in the usual layout for grid (with or without its NODATA line).
std::string HeaderText(const TileGrid& grid, bool withNoData = true);
// NAME.HDR and NAME.DEM for grid in dir (a TempDir or any folder).
void WriteTile(const std::string& folder, const std::string& name, const TileGrid& grid,
               bool withNoData = true);
void WriteTile(const TempDir& dir, const std::string& name, const TileGrid& grid,
               bool withNoData = true);
// A 2 x 2 grid of one value that covers catalogue entry t exactly.
void WriteConstantTile(const std::string& folder, int t, std::int16_t value);
void WriteConstantTile(const TempDir& dir, int t, std::int16_t value);

} // namespace morrowen
