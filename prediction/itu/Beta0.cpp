// beta0, P.452-18 § 3.2.1 eqs. (2) to (4).

#include "prediction/itu/Beta0.h"

#include <cmath>

namespace morrowen::itu {

namespace {

// Latitude above which beta0 no longer depends on it, deg, and its value there, %
// (eq. (2)).
constexpr double Beta0LatitudeLimitDeg = 70.0;
constexpr double Beta0HighLatitude = 4.17;

} // namespace

double Tau(double dlm) {
    return 1 - std::exp(-4.12e-4 * std::pow(dlm, 2.41)); // eq. (3a)
}

double Beta0(double latitudeDeg, double dtm, double dlm) {
    const double tau = Tau(dlm); // eq. (3a)
    const double mu1 = std::pow(std::pow(10.0, -dtm / (16 - 6.6 * tau)) +
                                    std::pow(10.0, -5 * (0.496 + 0.354 * tau)),
                                0.2); // eq. (3)
    const double phi = std::fabs(latitudeDeg);
    if (phi <= Beta0LatitudeLimitDeg) {
        const double mu4 = std::pow(10.0, (-0.935 + 0.0176 * phi) * std::log10(mu1)); // eq. (4)
        return std::pow(10.0, -0.015 * phi + 1.67) * mu1 * mu4;                       // eq. (2)
    }
    const double mu4 = std::pow(10.0, 0.3 * std::log10(mu1)); // eq. (4)
    return Beta0HighLatitude * mu1 * mu4;                     // eq. (2)
}

} // namespace morrowen::itu
