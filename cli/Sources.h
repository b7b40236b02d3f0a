#pragma once
// `sources`: what terrain a command would read, with extents and resolutions.

#include "cli/Json.h"
#include "cli/Terrain.h"

#include <string>

namespace morrowen {

// The listing of the elevation models (in the order they are asked), then the catalogue tiles
// with the folder that serves each, then what the scans passed over.
std::string SourcesText(const TerrainChoice& choice, const morrowen::TerrainView& view);
Json SourcesDocument(const TerrainChoice& choice, const morrowen::TerrainView& view);

} // namespace morrowen
