// Diffraction, P.452-18 § 4.2: the delta-Bullington loss of prediction/itu/DeltaBullington.h
// (§ 4.2.1 to § 4.2.3) is computed for the median effective earth radius and for the one
// exceeded for beta0 % of the time, and interpolated between them per time percentage
// (§ 4.2.4) with the inverse normal of Attachment 3.

#include "prediction/p452_18/Detail.h"

#include <cmath>

namespace morrowen::p452_18::detail {

double InverseNormal(double x) {
    // Attachment 3 to Annex 1: I(x) = T(x) - xi(x), accurate to 0.00054 for x <= 0.5.
    constexpr double C0 = 2.515516698;
    constexpr double C1 = 0.802853;
    constexpr double C2 = 0.010328;
    constexpr double D1 = 1.432788;
    constexpr double D2 = 0.189269;
    constexpr double D3 = 0.001308;
    const double t = std::sqrt(-2 * std::log(x));
    const double xi = ((C2 * t + C1) * t + C0) / (((D3 * t + D2) * t + D1) * t + 1);
    return t - xi;
}

double DiffractionInterpolation(double p, double beta0, double inverseNormalBeta0) {
    if (p <= beta0) {
        return 1; // eq. (41)
    }
    if (p >= MaxPercentage) {
        // I(0.5) is 0 (the median); the approximation of Attachment 3 leaves 2e-6 there.
        return 0;
    }
    return InverseNormal(p / 100) / inverseNormalBeta0; // eq. (41)
}

} // namespace morrowen::p452_18::detail
