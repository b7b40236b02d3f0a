#include "tests/common/TileFixture.h"

#include "terrain/Gtopo30.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morrowen {

namespace {

std::filesystem::path MakeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morrowen-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    return pattern;
}

} // namespace

TempDir::TempDir() : path(MakeTempDir()) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string BigEndian(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<char>(u >> 8));
        bytes.push_back(static_cast<char>(u & 0xFF));
    }
    return bytes;
}

std::string HeaderText(const TileGrid& grid, bool withNoData) {
    std::ostringstream out;
    out.precision(17);
    out << "BYTEORDER      M\nLAYOUT         BIL\nNROWS          " << grid.rows
        << "\nNCOLS          " << grid.cols << "\nNBANDS         1\nNBITS          16\n"
        << "BANDROWBYTES   " << 2 * grid.cols << "\nTOTALROWBYTES  " << 2 * grid.cols
        << "\nBANDGAPBYTES   0\n";
    if (withNoData) {
        out << "NODATA         " << grid.noData << "\n";
    }
    out << "ULXMAP         " << grid.ulx << "\nULYMAP         " << grid.uly << "\nXDIM           "
        << grid.xdim << "\nYDIM           " << grid.ydim << "\n";
    return out.str();
}

void WriteTile(const std::string& folder, const std::string& name, const TileGrid& grid,
               bool withNoData) {
    WriteFile(folder + "/" + name + ".HDR", HeaderText(grid, withNoData));
    WriteFile(folder + "/" + name + ".DEM", BigEndian(grid.samples));
}

void WriteTile(const TempDir& dir, const std::string& name, const TileGrid& grid, bool withNoData) {
    WriteTile(dir.Path(), name, grid, withNoData);
}

void WriteConstantTile(const TempDir& dir, int t, std::int16_t value) {
    WriteConstantTile(dir.Path(), t, value);
}

void WriteConstantTile(const std::string& folder, int t, std::int16_t value) {
    const TerrainTile& tile = TileCatalogue[static_cast<std::size_t>(t)];
    TileGrid grid;
    grid.rows = 2;
    grid.cols = 2;
    grid.xdim = (tile.lonMax - tile.lonMin) / 2;
    grid.ydim = (tile.latMax - tile.latMin) / 2;
    grid.ulx = tile.lonMin + grid.xdim / 2;
    grid.uly = tile.latMax - grid.ydim / 2;
    grid.samples.assign(4, value);
    WriteTile(folder, tile.name, grid);
}

} // namespace morrowen
