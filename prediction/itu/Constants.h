#pragma once

// Constants shared by the ITU-R terrestrial prediction methods (P.452-18, and P.1812 and
// P.2001, which use the same figures). The older P.452 method of prediction/classic/P452.h uses
// the mean earth radius and the knife-edge threshold from here too.

#include <numbers>

namespace morrowen::itu {

// Mean earth radius, km (P.452-18 eq. (6a): ae = 6371 k50; P.2001 § 3.5 and Attachment H).
inline constexpr double MeanEarthRadiusKm = 6371.0;
// Speed of light over 1e9, m GHz: the wavelength in m is this over f in GHz (P.452-18 eqs.
// (17), (21), (26)).
inline constexpr double WavelengthMGHz = 0.2998;
// Knife-edge parameter at and below which J(nu) is 0 (P.452-18 eq. (13)).
inline constexpr double KnifeEdgeThreshold = -0.78;
// Degrees to radians.
inline constexpr double DegToRad = std::numbers::pi / 180;

} // namespace morrowen::itu
