// Line-of-sight propagation: free-space loss, gaseous absorption and the multipath and
// focusing term.

#include "prediction/P452.h"
#include "prediction/P452Detail.h"

#include <cmath>

using namespace p452;

double FreeSpaceLoss(double f, double d) {
    return FreeSpaceLossAt1GHz1KmDb + 20 * std::log10(f) + 20 * std::log10(d);
}

// Simplified oxygen and water-vapour attenuation, with only the 22.2 GHz water-vapour line.
double GasSpecificAttenuation(double f, double rho) {
    const double f2 = f * f;
    const double oxygen =
        f2 * 1e-3 * (0.00719 + 6.09 / (f2 + 0.227) + 4.81 / ((f - 57) * (f - 57) + 1.5));
    const double water =
        f2 * rho * 1e-4 * (0.05 + 0.0021 * rho + 3.6 / ((f - 22.2) * (f - 22.2) + 8.5));
    return oxygen + water;
}

double p452::LogPercentageRatio(double p) {
    return std::log10(p / MedianPercentage);
}

LineOfSightTerms p452::PrepareLineOfSight(double f, double d, double omega) {
    // Multipath and focusing over the whole path length.
    const double multipathFactor = 2.6 * (1 - std::exp(-0.1 * d));
    const double gas = GasSpecificAttenuation(f, LandSeaWaterVapour(omega)) * d;
    return {FreeSpaceLoss(f, d), multipathFactor, gas};
}

double p452::LineOfSightAt(const LineOfSightTerms& terms, double logPercentageRatio) {
    const double es = terms.multipathFactor * logPercentageRatio;
    return terms.freeSpace + es + terms.gas;
}

double LineOfSightLoss(double p, double f, double d, double omega) {
    return LineOfSightAt(PrepareLineOfSight(f, d, omega), LogPercentageRatio(p));
}
