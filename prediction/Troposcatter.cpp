// Tropospheric scatter: the loss of a trans-horizon path by scattering from the turbulence
// in the common volume of the two antenna beams. P.452 eq. (45).

#include "prediction/P452.h"
#include "prediction/P452Detail.h"

#include <cmath>

using namespace p452;

TroposcatterTerms p452::PrepareTroposcatter(double f, double d, double N0, double theta, double Gt,
                                            double Gr) {
    const double thetaMrad = 1000 * theta;
    const double logHalfF = std::log10(f / 2);
    const double lf = 25 * std::log10(f) - 2.5 * logHalfF * logHalfF; // frequency dependence
    const double lc = 0.051 * std::exp(0.055 * (Gt + Gr));            // aperture-to-medium coupling
    const double ag = GasSpecificAttenuation(f, TroposcatterWaterVapour) * d;
    return {190 + lf + 20 * std::log10(d) + 0.573 * thetaMrad - 0.15 * N0 + lc + ag};
}

double p452::TroposcatterAt(const TroposcatterTerms& terms, double logPercentageRatio) {
    return terms.median - 10.1 * std::pow(-logPercentageRatio, 0.7);
}

double TroposcatterLoss(double p, double f, double d, double N0, double theta, double Gt,
                        double Gr) {
    return TroposcatterAt(PrepareTroposcatter(f, d, N0, theta, Gt, Gr), LogPercentageRatio(p));
}
