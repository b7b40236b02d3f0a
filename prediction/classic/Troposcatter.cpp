// Tropospheric scatter: the loss of a trans-horizon path by scattering from the turbulence
// in the common volume of the two antenna beams. P.452 §4.3, eq. (45). (Edition and
// citations: prediction/classic/README.md.)

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"

#include <cmath>

namespace morrowen {

using namespace p452;

TroposcatterTerms p452::PrepareTroposcatter(double f, double d, double N0, double theta, double Gt,
                                            double Gr) {
    const double thetaMrad = 1000 * theta; // eq. (45) takes the angular distance in mrad
    const double logHalfF = std::log10(f / 2);
    // Frequency dependence Lf = 25 log10 f - 2.5 [log10(f/2)]^2, dB, eq. (45).
    const double lf = 25 * std::log10(f) - 2.5 * logHalfF * logHalfF;
    // Aperture-to-medium coupling Lc = 0.051 exp(0.055 (Gt + Gr)), dB (gains in dBi), eq. (45).
    const double lc = 0.051 * std::exp(0.055 * (Gt + Gr));
    // Gas over the path at rho = 3 g/m3, P.452 §4.3.
    const double ag = GasSpecificAttenuation(f, TroposcatterWaterVapour) * d;
    // Eq. (45) without its time-percentage term: 190 + Lf + 20 log10 d + 0.573 theta (mrad)
    // - 0.15 N0 (N-units) + Lc + Ag, dB.
    return {190 + lf + 20 * std::log10(d) + 0.573 * thetaMrad - 0.15 * N0 + lc + ag};
}

double p452::TroposcatterAt(const TroposcatterTerms& terms, double logPercentageRatio) {
    return terms.median - 10.1 * std::pow(-logPercentageRatio, 0.7); // eq. (45), 0 < p <= 50
}

double TroposcatterLoss(double p, double f, double d, double N0, double theta, double Gt,
                        double Gr) {
    return TroposcatterAt(PrepareTroposcatter(f, d, N0, theta, Gt, Gr), LogPercentageRatio(p));
}

} // namespace morrowen
