#pragma once
// Recommendation ITU-R P.452-18 as a prediction method of the run (prediction/Method.h): its
// inputs and their limits, the refractivity from the ITU maps, the zones from the terrain's
// sea, and what its results show beside the common ones.

#include "prediction/Method.h"
#include "prediction/p452_18/P452_18.h"

#include <string>

namespace morrowen::p452_18 {

const MethodDescription& Description();

// Defaults of ΔN and N0 when neither a value nor the ITU maps are given: a temperate
// mid-latitude climate, near the maps' values over western Europe.
inline constexpr double DefaultDeltaN = 45;
inline constexpr double DefaultN0 = 325;

// ΔN and N0 of a run, and where each came from: "given", "ITU maps" or "default".
struct Refractivity {
    double deltaN = DefaultDeltaN;
    double n0 = DefaultN0;
    std::string deltaNSource = "default";
    std::string n0Source = "default";
    std::string error; // a map that could not be read; the values are then unusable
};
// The values given (the method's delta-n and n0), else the maps of the itu-maps folder at the
// path centre, else the defaults; a map's value is checked as a given one would be.
Refractivity ResolveRefractivity(const MethodValues& values, const itu::GeoPoint& centre);

} // namespace morrowen::p452_18
