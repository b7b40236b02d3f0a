// Line-of-sight propagation, P.452 §4.1: free-space loss, gaseous absorption and the
// multipath and focusing term. (Edition and citations: prediction/classic/README.md.)

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"

#include <cmath>

namespace morrowen {

using namespace p452;

// P.452 §4.1, Lbfs = 92.5 + 20 log10 f + 20 log10 d (f GHz, d km), dB.
double FreeSpaceLoss(double f, double d) {
    return FreeSpaceLossAt1GHz1KmDb + 20 * std::log10(f) + 20 * std::log10(d);
}

// Simplified oxygen and water-vapour attenuation of Recommendation ITU-R P.676, Annex 2, in
// its 1990s form, which P.452 §4.1 takes for Ag = (gamma_o + gamma_w(rho)) d. f in GHz, rho
// in g/m3, result in dB/km.
double GasSpecificAttenuation(double f, double rho) {
    const double f2 = f * f;
    // Dry air, the formula for f below 57 GHz: the 57 GHz term stands for the oxygen band.
    const double oxygen =
        f2 * 1e-3 * (0.00719 + 6.09 / (f2 + 0.227) + 4.81 / ((f - 57) * (f - 57) + 1.5));
    // Water vapour with the 22.2 GHz line only: the 183.3 and 325.4 GHz lines of the full
    // formula are left out (about 1 % of this term at 30 GHz).
    const double water =
        f2 * rho * 1e-4 * (0.05 + 0.0021 * rho + 3.6 / ((f - 22.2) * (f - 22.2) + 8.5));
    return oxygen + water;
}

double p452::LogPercentageRatio(double p) {
    return std::log10(p / MedianPercentage);
}

LineOfSightTerms p452::PrepareLineOfSight(double f, double d, double omega) {
    // Multipath and focusing, P.452 §4.1: Es(p) = 2.6 [1 - exp(-0.1 (dlt + dlr))] log10(p/50)
    // dB, where dlt + dlr is the whole path length d on a line-of-sight path.
    const double multipathFactor = 2.6 * (1 - std::exp(-0.1 * d));
    // Ag = gamma(f, rho) d with rho = 7.5 + 2.5 omega g/m3, P.452 §4.1.
    const double gas = GasSpecificAttenuation(f, LandSeaWaterVapour(omega)) * d;
    return {FreeSpaceLoss(f, d), multipathFactor, gas};
}

double p452::LineOfSightAt(const LineOfSightTerms& terms, double logPercentageRatio) {
    const double es = terms.multipathFactor * logPercentageRatio;
    return terms.freeSpace + es + terms.gas; // P.452 §4.1: Lb0p = Lbfs + Es(p) + Ag
}

double LineOfSightLoss(double p, double f, double d, double omega) {
    return LineOfSightAt(PrepareLineOfSight(f, d, omega), LogPercentageRatio(p));
}

} // namespace morrowen
