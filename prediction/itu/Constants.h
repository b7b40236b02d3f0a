#pragma once
// Constants the ITU methods share.

#include <numbers>

namespace morrowen::itu {

// Mean earth radius, km (P.452-18 eq. (5), P.2001 Attachment H).
inline constexpr double MeanEarthRadiusKm = 6371.0;
inline constexpr double DegToRad = std::numbers::pi / 180;

} // namespace morrowen::itu
