#include "cli/Terrain.h"

#include "terrain/DataFolders.h"

#ifdef MORROWEN_HAVE_GDAL
#include "terrain-gdal/GdalElevation.h"
#endif

#include <cmath>
#include <cstdio>

namespace morrowen {

std::vector<std::string> TerrainChoice::Folders() const {
    return morrowen::TerrainFolders(terrainDirectory);
}

std::string TerrainChoice::Open() {
#ifdef MORROWEN_HAVE_GDAL
    try {
        auto opened = morrowen::OpenElevationModels(dems, Folders());
        for (const morrowen::SkippedPath& path : opened->Gdal().Skipped()) {
            skipped.emplace_back(path.name, path.reason);
        }
        models = std::move(opened);
    } catch (const morrowen::GdalSourceError& error) {
        return std::string("elevation model ") + error.what();
    }
    return {};
#else
    if (!dems.empty()) {
        return "this morrowen-cli was built without GDAL, so --dem cannot be used";
    }
    return {};
#endif
}

morrowen::TerrainView TerrainChoice::Refresh() const {
    return morrowen::TerrainStore::Process().Refresh(Folders()).WithElevation(models);
}

std::string ResolutionText(double metres) {
    char text[32];
    if (metres >= 10000) {
        std::snprintf(text, sizeof text, "%.0f km", metres / 1000);
    } else if (metres >= 1000) {
        std::snprintf(text, sizeof text, "%.1f km", metres / 1000);
    } else {
        std::snprintf(text, sizeof text, "%.0f m", metres);
    }
    return text;
}

} // namespace morrowen
