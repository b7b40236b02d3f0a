// Ducting and layer reflection, P.452-18 § 4.4: a fixed coupling loss between the antennas
// and the anomalous propagation structure (with site shielding and over-sea surface duct
// coupling at either end), a loss inside the structure that depends on the time percentage
// and the angular distance, and gaseous attenuation. The equations the P.452 editions share
// are in prediction/itu/Ducting.h.

#include "prediction/p452_18/Detail.h"

#include "prediction/itu/Beta0.h"
#include "prediction/itu/Ducting.h"

#include <cmath>

namespace morrowen::p452_18::detail {

namespace {

// Below this frequency ducted propagation is attenuated more, eq. (47a), GHz.
constexpr double LowFrequencyLimitGHz = 0.5;
// Horizon angle per km of horizon distance that a site may have without being shielded,
// mrad/km (eqs. (48a), (52a)).
constexpr double ShieldingAngleMradPerKm = 0.1;

// Site-shielding diffraction loss of one antenna, eqs. (48), (48a).
double SiteShielding(double f, double theta, double dl) {
    const double excess = theta - ShieldingAngleMradPerKm * dl; // eq. (48a)
    if (excess <= 0) {
        return 0;
    }
    return 20 * std::log10(1 + 0.361 * excess * std::sqrt(f * dl)) +
           0.264 * excess * std::cbrt(f); // eq. (48)
}

double Shielded(double theta, double dl) {
    return theta <= ShieldingAngleMradPerKm * dl ? theta
                                                 : ShieldingAngleMradPerKm * dl; // eq. (52a)
}

} // namespace

DuctingTerms PrepareDucting(double f, const PathAnalysis& path, const CoastDistances& coast,
                            double gasPerKm) {
    const double d = path.d;
    const double ae = path.ae;

    // Fixed coupling loss, eqs. (47), (47a).
    const double alf = f < LowFrequencyLimitGHz ? 45.375 - 137.0 * f + 92.5 * f * f : 0;
    const double ast = SiteShielding(f, path.thetaT, path.dlt);
    const double asr = SiteShielding(f, path.thetaR, path.dlr);
    const double act = itu::SeaCoupling(path.omega, coast.dct, path.dlt, path.hts); // eq. (49)
    const double acr = itu::SeaCoupling(path.omega, coast.dcr, path.dlr, path.hrs);
    const double af = itu::DuctingCouplingDb + 20 * std::log10(f) +
                      20 * std::log10(path.dlt + path.dlr) + alf + ast + asr + act + acr;

    // Specific attenuation inside the structure and the angular distance corrected for the
    // site shielding, eqs. (51), (52).
    const double gammaD = 5e-5 * ae * std::cbrt(f);
    const double thetaPrime =
        1e3 * d / ae + Shielded(path.thetaT, path.dlt) + Shielded(path.thetaR, path.dlr);

    // Path geometry correction, eqs. (55), (55a).
    const double alpha = itu::PathGeometryExponent(d, itu::Tau(path.dlm)); // eqs. (3a), (55a)
    const double roots = std::sqrt(path.hte) + std::sqrt(path.hre);
    double mu2 = std::pow(500 / ae * d * d / (roots * roots), alpha);
    if (mu2 > 1) {
        mu2 = 1;
    }
    // Terrain roughness correction, eqs. (56), (56a).
    const double mu3 = itu::TerrainRoughnessCorrection(d, path.dlt, path.dlr, path.hm);

    // Time percentage associated with anomalous propagation on this path, eq. (54), and the
    // exponent of the time-percentage variability, eq. (53a).
    const double beta = path.beta0 * mu2 * mu3;
    const double gamma = itu::DuctingGamma(beta, d);

    const double ag = gasPerKm * d; // eq. (9)
    return {af + gammaD * thetaPrime + ag, beta, gamma, itu::DuctingSlope(d)};
}

double DuctingAt(const DuctingTerms& terms, double p) {
    const double ap =
        itu::TimePercentageVariability(p, terms.beta, terms.gamma, terms.slope); // eq. (53)
    return terms.fixedPart + ap;                                                 // eqs. (46), (50)
}

} // namespace morrowen::p452_18::detail
