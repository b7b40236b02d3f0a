#pragma once

// The effective earth radii of the ITU-R terrestrial prediction methods: the median one
// and the one exceeded for beta0 % of the time (P.452-18 § 3.2.1 eqs. (5), (6a), (6b); the
// same in P.1812 and P.2001).

#include "prediction/itu/Constants.h"

namespace morrowen::itu {

// k50 = 157 / (157 - deltaN) (P.452-18 eq. (5)), N-units/km.
inline constexpr double RefractivityCeiling = 157.0;
// Effective earth-radius factor exceeded for beta0 % of the time, k_beta (eq. (6b)).
inline constexpr double KBeta = 3.0;

// Median effective earth-radius factor k50 for the average radio-refractive index lapse
// rate deltaN of the lowest 1 km, N-units/km (eq. (5)).
constexpr double MedianKFactor(double deltaN) {
    return RefractivityCeiling / (RefractivityCeiling - deltaN); // eq. (5)
}

// Median effective earth radius ae = 6371 k50, km (eqs. (5), (6a)), computed as
// 6371 x 157 / (157 - deltaN).
constexpr double MedianEffectiveRadiusKm(double deltaN) {
    return MeanEarthRadiusKm * RefractivityCeiling /
           (RefractivityCeiling - deltaN); // eqs. (5), (6a)
}

// Effective earth radius exceeded for beta0 % of the time, a_beta = 6371 k_beta, km
// (eq. (6b)).
inline constexpr double BetaEffectiveRadiusKm = MeanEarthRadiusKm * KBeta; // eq. (6b)

} // namespace morrowen::itu
