#include "cli/Sources.h"

#include "calc/Calculation.h"
#include "terrain/Terrain.h"
#include "terrain/TileCatalogue.h"

#include <cstdio>

namespace morrowen {

namespace {

std::string Degrees(double deg, const char* positive, const char* negative) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f %s", deg < 0 ? -deg : deg,
                  deg < 0 ? negative : positive);
    return text;
}

std::string Latitude(double deg) {
    return Degrees(deg, "N", "S");
}

std::string Longitude(double deg) {
    return Degrees(deg, "E", "W");
}

std::string Extent(double latMin, double latMax, double lonMin, double lonMax) {
    return Latitude(latMin) + " to " + Latitude(latMax) + ", " + Longitude(lonMin) + " to " +
           Longitude(lonMax);
}

Json ExtentJson(Json entry, double latMin, double latMax, double lonMin, double lonMax) {
    entry["lat_min"] = latMin;
    entry["lat_max"] = latMax;
    entry["lon_min"] = lonMin;
    entry["lon_max"] = lonMax;
    return entry;
}

} // namespace

std::string SourcesText(const TerrainChoice& choice, const morrowen::TerrainView& view) {
    std::string text = "Elevation models (asked first, finest first):\n";
    const auto* models = choice.models.get();
    if (models == nullptr || models->Rasters().empty()) {
        text += "  none\n";
    } else {
        for (const morrowen::ElevationRaster& r : models->Rasters()) {
            text += "  " + r.name + "  " + ResolutionText(r.resolutionM) + "  " +
                    Extent(r.latMin, r.latMax, r.lonMin, r.lonMax) + "\n";
        }
    }
    text += "Terrain tiles (each from the first folder that holds it):\n";
    if (view.AvailableCount() == 0) {
        text += "  none\n";
    }
    for (int t = 0; t < TileCount; ++t) {
        const morrowen::LoadedTile* tile = view.Tile(t);
        if (tile == nullptr) {
            continue;
        }
        const TerrainTile& entry = TileCatalogue[static_cast<std::size_t>(t)];
        text += std::string("  ") + entry.name + "  " +
                ResolutionText(morrowen::TileResolutionM(*tile)) + "  " +
                Extent(entry.latMin, entry.latMax, entry.lonMin, entry.lonMax) + "  " +
                AbsoluteFolder(view.TileDirectory(t)) + "\n";
    }
    text += "Folders searched for tiles:\n";
    for (const std::string& folder : view.Directories()) {
        text += "  " + AbsoluteFolder(folder) + "\n";
    }
    if (!choice.skipped.empty()) {
        text += "Passed over:\n";
        for (const auto& [name, reason] : choice.skipped) {
            text += "  " + name + ": " + reason + "\n";
        }
    }
    return text;
}

Json SourcesDocument(const TerrainChoice& choice, const morrowen::TerrainView& view) {
    Json models = Json::array();
    if (choice.models != nullptr) {
        for (const morrowen::ElevationRaster& r : choice.models->Rasters()) {
            models.push_back(ExtentJson(Json{{"name", r.name}, {"resolution_m", r.resolutionM}},
                                        r.latMin, r.latMax, r.lonMin, r.lonMax));
        }
    }
    Json tiles = Json::array();
    for (int t = 0; t < TileCount; ++t) {
        const morrowen::LoadedTile* tile = view.Tile(t);
        if (tile == nullptr) {
            continue;
        }
        const TerrainTile& entry = TileCatalogue[static_cast<std::size_t>(t)];
        tiles.push_back(ExtentJson(Json{{"name", entry.name},
                                        {"folder", AbsoluteFolder(view.TileDirectory(t))},
                                        {"resolution_m", morrowen::TileResolutionM(*tile)}},
                                   entry.latMin, entry.latMax, entry.lonMin, entry.lonMax));
    }
    Json folders = Json::array();
    for (const std::string& folder : view.Directories()) {
        folders.push_back(AbsoluteFolder(folder));
    }
    Json skipped = Json::array();
    for (const auto& [name, reason] : choice.skipped) {
        skipped.push_back(Json{{"name", name}, {"reason", reason}});
    }
    return Json{{"models", models}, {"tiles", tiles}, {"folders", folders}, {"skipped", skipped}};
}

} // namespace morrowen
