#pragma once

namespace morrowen {

// Earth radius of the path geometry and of the terrain profile, in kilometres.
// (The prediction uses its own mean radius.)
constexpr double EarthRadiusKm = 6378.16;

} // namespace morrowen
