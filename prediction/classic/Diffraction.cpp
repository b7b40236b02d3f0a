// Diffraction over three knife edges: the edge of largest Fresnel-Kirchhoff parameter on
// the whole path and the largest edge on each side of it, with an empirical correction,
// for the median earth-radius factor and for the factor of anomalous refraction, joined by
// an interpolation on the inverse cumulative normal distribution. P.452 §4.2 in its 1990s
// form (the Deygout construction limited to three edges); current editions replace it by
// the delta-Bullington method. (Edition and citations: prediction/classic/README.md.)

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"

#include <cmath>

namespace morrowen {

using namespace p452;

double MaxDiffractionParameter(const double* distances, const double* heights, double f, double k,
                               int a, int b, int& index) {
    if (a < 0 || b <= a || b - a < 2) {
        index = a;
        return -1;
    }
    const double lambda = WavelengthKmGHz / f; // km
    const double D = distances[b] - distances[a];
    const double twoAe = 2 * (MeanEarthRadiusKm * k); // ae of eqs. (6a), (6b)
    double best = 0;
    index = a + 1;
    for (int i = a + 1; i < b; ++i) {
        const double d1 = distances[i] - distances[a];
        const double d2 = D - d1;
        // Height above the chord from a to b, earth bulge 1000 d1 d2 / (2 ae) included, m
        // (P.452 §4.2).
        const double hh =
            1000 * d1 * d2 / twoAe + heights[i] - (heights[a] * d2 + heights[b] * d1) / D;
        // Fresnel-Kirchhoff parameter nu = h sqrt(2 D / (lambda d1 d2)), h in km here
        // (P.452 §4.2).
        const double nu = 0.001 * hh * std::sqrt(2 * D / (lambda * d1 * d2));
        if (i == a + 1 || nu > best) {
            best = nu;
            index = i;
        }
    }
    return best;
}

// Knife-edge loss, P.452 §4.2: J(nu) = 6.9 + 20 log10(sqrt((nu - 0.1)^2 + 1) + nu - 0.1) dB
// for nu > -0.78, else 0 (the approximation of Recommendation ITU-R P.526 for one edge).
double KnifeEdgeLoss(double nu) {
    if (!(nu > KnifeEdgeThreshold)) {
        return 0;
    }
    const double v = nu - 0.1;
    return 6.9 + 20 * std::log10(std::sqrt(v * v + 1) + v);
}

double DeygoutLoss(double f, const double* distances, const double* heights, int n, double k) {
    if (n < 3 || distances == nullptr || heights == nullptr) {
        return 0;
    }
    // Main edge: the largest nu over the whole path (P.452 §4.2, Deygout).
    int main = 0;
    const double nuMain = MaxDiffractionParameter(distances, heights, f, k, 0, n - 1, main);
    if (nuMain <= KnifeEdgeThreshold) {
        return 0;
    }
    // Largest edge on each side of it, between the main edge and each terminal.
    int side = 0;
    const double nuTx = MaxDiffractionParameter(distances, heights, f, k, 0, main, side);
    const double nuRx = MaxDiffractionParameter(distances, heights, f, k, main, n - 1, side);
    const double lm = KnifeEdgeLoss(nuMain);
    const double lt = KnifeEdgeLoss(nuTx);
    const double lr = KnifeEdgeLoss(nuRx);
    const double D = distances[n - 1] - distances[0];
    // Three-edge loss with the empirical correction (P.452 §4.2):
    // Ld = Lm + [1 - exp(-Lm/6)] (Lt + Lr + 10 + 0.04 d), d in km, dB.
    return lm + (1 - std::exp(-lm / 6)) * (lt + lr + 10 + 0.04 * D);
}

// Rational approximation of the inverse of the cumulative normal distribution: Abramowitz &
// Stegun, Handbook of Mathematical Functions (1964), 26.2.23 (after Hastings), for
// 0 < x <= 0.5: t = sqrt(-2 ln x), x_p = t - (c0 + c1 t + c2 t^2) / (1 + d1 t + d2 t^2 +
// d3 t^3), |error| < 4.5e-4, with c0 = 2.515517, c1 = 0.802853, c2 = 0.010328,
// d1 = 1.432788, d2 = 0.189269, d3 = 0.001308. I(x) = -x_p is the lower-tail quantile
// (negative below x = 0.5). c0 is written 2.515516698, as the ITU-R texts that give this
// approximation write it; the other coefficients are those of 26.2.23.
double InverseNormal(double x) {
    if (x < InverseNormalMin) {
        x = InverseNormalMin;
    }
    if (x > InverseNormalMax) {
        x = InverseNormalMax;
    }
    const double t = std::sqrt(-2 * std::log(x));
    const double xi = ((0.010328 * t + 0.802853) * t + 2.515516698) /
                      (((0.001308 * t + 0.189269) * t + 1.432788) * t + 1);
    return xi - t;
}

DiffractionTerms::DiffractionTerms(double f, const double* distances, const double* heights, int n,
                                   double k50)
    : f_(f), distances_(distances), heights_(heights), n_(n), k50_(k50) {}

// The diffraction loss not exceeded for p % of the time, P.452 §4.2: Ldb (k = 3) for
// p <= beta0, Ld50 (k50) at 50 %, and between them Ldp = Ld50 + Fi (Ldb - Ld50) with
// Fi = I(p/100) / I(beta0/100).
double DiffractionTerms::At(double p, double beta0) {
    const double pc = p > MedianPercentage ? MedianPercentage : p;
    if (!haveLossBeta_ && (pc <= beta0 || pc != MedianPercentage)) {
        lossBeta_ = DeygoutLoss(f_, distances_, heights_, n_, AnomalousKFactor);
        haveLossBeta_ = true;
    }
    if (pc <= beta0) {
        return lossBeta_;
    }
    if (!haveLoss50_) {
        loss50_ = DeygoutLoss(f_, distances_, heights_, n_, k50_);
        haveLoss50_ = true;
    }
    if (pc == MedianPercentage) {
        return loss50_;
    }
    const double fi = InverseNormal(pc / 100) / InverseNormal(beta0 / 100);
    return loss50_ - (loss50_ - lossBeta_) * fi;
}

double DiffractionLoss(double f, const double* distances, const double* heights, int n, double p,
                       double beta0, double k50) {
    return DiffractionTerms(f, distances, heights, n, k50).At(p, beta0);
}

TransHorizonDiffractionTerms p452::PrepareTransHorizonDiffraction(double f,
                                                                  const PathParameters& params) {
    // Multipath and focusing over the two horizon distances, Es(p) of P.452 §4.1 with
    // dlt + dlr of the trans-horizon path.
    const double multipathFactor = 2.6 * (1 - std::exp(-0.1 * (params.dlt + params.dlr)));
    // Ag at rho = 7.5 + 2.5 omega g/m3 (P.452 §4.1).
    const double gas = GasSpecificAttenuation(f, LandSeaWaterVapour(params.omega)) * params.d;
    return {FreeSpaceLoss(f, params.d), multipathFactor, gas};
}

double p452::TransHorizonDiffractionAt(const TransHorizonDiffractionTerms& terms, double excessLoss,
                                       double logPercentageRatio) {
    const double esd = terms.multipathFactor * logPercentageRatio;
    // P.452 §4.2: Lbd = Lb0p + Ldp, with Lb0p = Lbfs + Es(p) + Ag of §4.1.
    return terms.freeSpace + excessLoss + esd + terms.gas;
}

double TransHorizonDiffractionLoss(double f, const double* distances, const double* heights, int n,
                                   double p, const PathParameters& params) {
    const double excess = DiffractionLoss(f, distances, heights, n, p, params.beta0, params.k50);
    return TransHorizonDiffractionAt(PrepareTransHorizonDiffraction(f, params), excess,
                                     LogPercentageRatio(p));
}

} // namespace morrowen
