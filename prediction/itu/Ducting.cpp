// The shared equations of ducting and layer reflection, P.452-18 § 4.4.

#include "prediction/itu/Ducting.h"

#include <cmath>

namespace morrowen::itu {

namespace {

// Over-sea coupling needs most of the path over sea and the coast near, eq. (49).
constexpr double SeaCouplingMinOmega = 0.75;
constexpr double SeaCouplingMaxCoastKm = 5.0;

} // namespace

double SeaCoupling(double omega, double dc, double dl, double hs) {
    if (omega >= SeaCouplingMinOmega && dc <= dl && dc <= SeaCouplingMaxCoastKm) {
        return -3 * std::exp(-0.25 * dc * dc) * (1 + std::tanh(0.07 * (50 - hs))); // eq. (49)
    }
    return 0;
}

double PathGeometryExponent(double d, double tau) {
    const double alpha = -0.6 - 3.5e-9 * std::pow(d, 3.1) * tau; // eq. (55a)
    return alpha < -3.4 ? -3.4 : alpha;
}

double TerrainRoughnessCorrection(double d, double dlt, double dlr, double hm) {
    double di = d - dlt - dlr; // eq. (56a)
    if (di > 40) {
        di = 40;
    }
    return hm <= 10 ? 1 : std::exp(-4.6e-5 * (hm - 10) * (43 + 6 * di)); // eq. (56)
}

double DuctingGamma(double beta, double d) {
    const double logBeta = std::log10(beta);
    return 1.076 / std::pow(2.0058 - logBeta, 1.012) *
           std::exp(-(9.51 - 4.8 * logBeta + 0.198 * logBeta * logBeta) * 1e-6 *
                    std::pow(d, 1.13)); // eq. (53a)
}

double DuctingSlope(double d) {
    return 1.2 + 3.7e-3 * d; // eq. (53)
}

double TimePercentageVariability(double p, double beta, double gamma, double slope) {
    const double ratio = p / beta;
    return -12 + slope * std::log10(ratio) + 12 * std::pow(ratio, gamma); // eq. (53)
}

} // namespace morrowen::itu
