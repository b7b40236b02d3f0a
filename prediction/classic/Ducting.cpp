// Ducting and layer reflection: a fixed coupling loss between the antennas and the
// anomalous structure, a loss inside the structure that depends on the time percentage and
// the angular distance, and gaseous absorption. P.452 §4.4, eqs. (46) to (56). Angles are in
// rad here where the Recommendation has mrad, so its 0.361 and 0.264 of eq. (48) appear as
// 361 and 264 and its 0.1 mrad/km as 0.0001 rad/km. (Edition and citations:
// prediction/classic/README.md.) The equations this edition shares with P.452-18 are in
// prediction/itu/Ducting.h; the site shielding, the angular distance and mu2 are written
// here in this method's own units and order.

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"

#include <cmath>

namespace morrowen {

using namespace p452;

namespace {

// Site-shielding loss at one terminal, eq. (48): only a horizon angle above 0.1 mrad per
// km of horizon distance shields the site.
double SiteShielding(double f, double theta, double dl) {
    const double excess = theta - ShieldingAnglePerKm * dl; // eq. (48a)
    if (excess > 0) {
        return 20 * std::log10(1 + 361 * excess * std::sqrt(f * dl)) +
               264 * excess * std::pow(f, DuctingFrequencyExponent);
    }
    return 0;
}

double Smaller(double a, double b) {
    return a < b ? a : b;
}

} // namespace

DuctingTerms p452::PrepareDucting(double f, const PathParameters& params) {
    const double d = params.d;
    const double ae = MeanEarthRadiusKm * params.k50; // eq. (6a)

    // Fixed coupling loss, eq. (47).
    const double act = itu::SeaCoupling(params.omega, params.dct, params.dlt, params.hts); // (49)
    const double acr = itu::SeaCoupling(params.omega, params.dcr, params.dlr, params.hrs);
    const double ast = SiteShielding(f, params.thetaT, params.dlt);
    const double asr = SiteShielding(f, params.thetaR, params.dlr);
    const double af = DuctingCouplingDb + 20 * std::log10(f) +
                      20 * std::log10(params.dlt + params.dlr) + ast + asr + act + acr;

    // Path geometry correction, eqs. (55) and (55a).
    const double alpha = itu::PathGeometryExponent(d, params.tau); // eq. (55a)
    const double roots = std::sqrt(params.hts - params.hst) + std::sqrt(params.hrs - params.hsr);
    double mu2 = std::pow(d * d / (0.002 * ae * roots * roots), alpha);
    if (mu2 > 1) {
        mu2 = 1;
    }

    // Terrain roughness correction, eqs. (56) and (56a).
    const double mu3 = itu::TerrainRoughnessCorrection(d, params.dlt, params.dlr, params.hm);

    // Time percentage of the path's anomalous propagation and the exponent of A(p),
    // eqs. (54) and (53a).
    const double beta = params.beta0 * mu2 * mu3;
    const double gamma = itu::DuctingGamma(beta, d);

    // Attenuation per radian inside the structure and the angular distance corrected for the
    // site shielding, eqs. (51), (52) and (52a). gamma_d = 5e-5 ae f^(1/3) dB/mrad is
    // 0.05 ae f^0.333 dB/rad.
    const double gammaD = 0.05 * ae * std::pow(f, DuctingFrequencyExponent);
    const double thetaPrime = d / ae + Smaller(params.thetaT, ShieldingAnglePerKm * params.dlt) +
                              Smaller(params.thetaR, ShieldingAnglePerKm * params.dlr);

    // Gas over the path, Ag of eq. (46), at rho = 7.5 + 2.5 omega g/m3 (P.452 §4.1).
    const double ag = GasSpecificAttenuation(f, LandSeaWaterVapour(params.omega)) * d;
    return {af, gammaD * thetaPrime, ag, beta, gamma, itu::DuctingSlope(d)}; // slope of eq. (53)
}

double p452::DuctingAt(const DuctingTerms& terms, double p) {
    // Time-percentage variability, eq. (53), and the loss inside the structure, eq. (50).
    const double a = itu::TimePercentageVariability(p, terms.beta, terms.gamma, terms.slope);
    const double ad = terms.structure + a;
    return terms.fixedCoupling + ad + terms.gas; // eq. (46)
}

double DuctingLoss(double p, double f, const PathParameters& params) {
    return DuctingAt(PrepareDucting(f, params), p);
}

} // namespace morrowen
