#pragma once

// GDAL as a plug-in, loaded only when a run needs it. GDAL and the libraries it brings take
// tens of milliseconds to load into a process; the programs therefore do not link them, and a
// command without any elevation model (no --dem, no raster in the terrain folders) never loads
// them. The plug-in (libmorrowen_gdal.so, library morrowen_gdal_plugin) holds
// GdalTerrainSource and GdalElevation; the programs resolve its few references to the terrain
// core (they are linked with their symbols exported).

#include "terrain/ElevationSource.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morrowen {

// What a folder scan left out, and why.
using SkippedRasters = std::vector<std::pair<std::string, std::string>>;

// The user's elevation models as OpenElevationModels (GdalElevation.h) opens them: the
// rasters of demPaths and those in the terrain folders, finest first. Loads the plug-in only
// when demPaths is not empty or a terrain folder holds a file named as an elevation raster is
// (models is then null without it). Returns the sentence of what went wrong (a path that
// cannot serve, a folder that cannot be read, the plug-in that cannot be loaded), or empty.
std::string OpenElevationModelsOnDemand(const std::vector<std::string>& demPaths,
                                        const std::vector<std::string>& terrainFolders,
                                        std::shared_ptr<const ElevationSource>& models,
                                        SkippedRasters& skipped);

} // namespace morrowen

// The plug-in's entry point (C linkage, so that the loader finds it by name): fills models and
// skipped, or returns the sentence of what went wrong.
extern "C" void MorrowenGdalOpenModels(const std::vector<std::string>* demPaths,
                                       const std::vector<std::string>* terrainFolders,
                                       std::shared_ptr<const morrowen::ElevationSource>* models,
                                       morrowen::SkippedRasters* skipped, std::string* error);
