#include "prediction/itu/DigitalMaps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace morrowen::itu {

namespace {

// The maps' grid.
constexpr int MapRows = 121;
constexpr int MapColumns = 241;
constexpr double MapSpacingDeg = 1.5;

} // namespace

MapValue ReadItuMap(const std::string& file, double latitudeDeg, double longitudeDeg) {
    MapValue result;
    std::ifstream in(file);
    if (!in) {
        result.error = "the ITU map '" + file + "' cannot be read";
        return result;
    }
    std::vector<double> grid;
    grid.reserve(MapRows * MapColumns);
    std::string word;
    while (grid.size() < static_cast<std::size_t>(MapRows * MapColumns) && in >> word) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) {
            result.error = "the ITU map '" + file + "' holds '" + word.substr(0, 40) +
                           "', which is not a number";
            return result;
        }
        grid.push_back(value);
    }
    if (grid.size() != static_cast<std::size_t>(MapRows * MapColumns) || in >> word) {
        result.error = "the ITU map '" + file + "' is not a grid of " + std::to_string(MapRows) +
                       " rows of " + std::to_string(MapColumns) + " numbers";
        return result;
    }
    if (!(latitudeDeg >= -90 && latitudeDeg <= 90) || !std::isfinite(longitudeDeg)) {
        result.error = "the path centre lies outside the ITU maps";
        return result;
    }
    double lon = std::fmod(longitudeDeg, 360.0);
    lon = lon < 0 ? lon + 360 : lon;
    const double row = (90 - latitudeDeg) / MapSpacingDeg; // 0 .. 120
    const double column = lon / MapSpacingDeg;             // 0 .. < 240
    const int r0 = std::min(static_cast<int>(std::floor(row)), MapRows - 2);
    const int c0 = std::min(static_cast<int>(std::floor(column)), MapColumns - 2);
    const double fr = row - r0;
    const double fc = column - c0;
    const auto at = [&grid](int r, int c) {
        return grid[static_cast<std::size_t>(r * MapColumns + c)];
    };
    result.value = (1 - fr) * ((1 - fc) * at(r0, c0) + fc * at(r0, c0 + 1)) +
                   fr * ((1 - fc) * at(r0 + 1, c0) + fc * at(r0 + 1, c0 + 1));
    return result;
}

std::string CheckRefractivityMaps(const std::string& directory) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        return "the ITU maps folder '" + directory + "' is not a directory";
    }
    for (const char* file : {DeltaNMapFile, N0MapFile}) {
        const MapValue value = ReadItuMap(directory + "/" + file, 0, 0);
        if (!value.error.empty()) {
            return value.error;
        }
    }
    return {};
}

} // namespace morrowen::itu
