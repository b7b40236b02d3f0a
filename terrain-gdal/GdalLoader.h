#pragma once

// The programs' side of the GDAL plug-in (GdalPlugin.h): its entry points by name, the plug-in
// loaded on the first call (GdalLoader.cpp).

#include <string>

namespace morrowen {

// The plug-in's entry point name, loading the plug-in the first time: null with the reason in
// reason when the plug-in cannot be loaded or has no such entry point.
void* GdalPluginEntry(const char* name, std::string& reason);

} // namespace morrowen
