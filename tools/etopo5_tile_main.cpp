// etopo5-tile: makes one terrain tile (NAME.HDR and NAME.DEM) from the ETOPO5 relief
// and a land mask. See Etopo5Tile.h for the inputs and tools/make-tiles.sh for its use.
#include "Etopo5Tile.h"

#include <charconv>
#include <exception>
#include <iostream>
#include <string_view>

namespace {

constexpr const char* Usage =
    "usage: etopo5-tile RELIEF.cdf LANDMASK.xyz LATMIN LATMAX LONMIN LONMAX OUTBASE\n"
    "  RELIEF.cdf    ETOPO5 relief (NetCDF, variable ROSE(ETOPO05_Y, ETOPO05_X))\n"
    "  LANDMASK.xyz  one \"lon lat value\" line per tile node, 0 sea, 1 land\n"
    "  LATMIN..      tile bounds in degrees, north and east positive, on relief nodes\n"
    "  OUTBASE       writes OUTBASE.HDR and OUTBASE.DEM\n";

// The whole argument as a number, or false.
bool ParseDegrees(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end && !text.empty();
}

} // namespace

int main(int argc, char** argv) {
    using namespace morrowen::tiles;
    if (argc != 8) {
        std::cerr << Usage;
        return 2;
    }
    TileBounds bounds;
    double* fields[] = {&bounds.latMin, &bounds.latMax, &bounds.lonMin, &bounds.lonMax};
    for (int k = 0; k < 4; ++k) {
        if (!ParseDegrees(argv[3 + k], *fields[k])) {
            std::cerr << "etopo5-tile: \"" << argv[3 + k] << "\" is not a number of degrees\n"
                      << Usage;
            return 2;
        }
    }
    try {
        const Tile tile = MakeTile(argv[1], argv[2], bounds);
        WriteTile(tile, argv[7]);
        std::cout << "wrote " << argv[7] << ".HDR and .DEM: " << tile.layout.rows << " rows x "
                  << tile.layout.cols << " columns, " << tile.landNodes << " land nodes\n";
    } catch (const std::exception& e) {
        std::cerr << "etopo5-tile: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
