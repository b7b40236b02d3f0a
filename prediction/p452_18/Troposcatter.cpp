// Tropospheric scatter, P.452-18 § 4.3: the basic transmission loss due to troposcatter not
// exceeded for p % of the time, with the aperture-to-medium coupling loss of the antenna
// gains and the gaseous attenuation of a water vapour density of 3 g/m3 over the whole path.

#include "prediction/p452_18/Detail.h"

#include <cmath>

namespace morrowen::p452_18::detail {

double PrepareTroposcatter(double f, const PathAnalysis& path, double n0, double gt, double gr,
                           double gasPerKm) {
    const double logHalfF = std::log10(f / 2);
    const double lf = 25 * std::log10(f) - 2.5 * logHalfF * logHalfF; // eq. (45a)
    const double lc = 0.051 * std::exp(0.055 * (gt + gr));            // eq. (45b)
    const double ag = gasPerKm * path.d;                              // eq. (9) with rho = 3 g/m3
    return 190 + lf + 20 * std::log10(path.d) + 0.573 * path.theta - 0.15 * n0 + lc +
           ag; // eq. (45)
}

double TroposcatterAt(double fixedPart, double p) {
    return fixedPart - 10.1 * std::pow(-std::log10(p / 50), 0.7); // eq. (45)
}

} // namespace morrowen::p452_18::detail
