// Diffraction over three knife edges: the edge of largest Fresnel-Kirchhoff parameter on
// the whole path and the largest edge on each side of it, with an empirical correction,
// for the median earth-radius factor and for the factor of anomalous refraction, joined by
// an interpolation on the inverse cumulative normal distribution.

#include "prediction/P452.h"
#include "prediction/P452Detail.h"

#include <cmath>

using namespace p452;

double MaxDiffractionParameter(const double* distances, const double* heights, double f, double k,
                               int a, int b, int& index) {
    if (a < 0 || b <= a || b - a < 2) {
        index = a;
        return -1;
    }
    const double lambda = WavelengthKmGHz / f;
    const double D = distances[b] - distances[a];
    const double twoAe = 2 * (MeanEarthRadiusKm * k);
    double best = 0;
    index = a + 1;
    for (int i = a + 1; i < b; ++i) {
        const double d1 = distances[i] - distances[a];
        const double d2 = D - d1;
        // Height above the chord from a to b, earth bulge included, m.
        const double hh =
            1000 * d1 * d2 / twoAe + heights[i] - (heights[a] * d2 + heights[b] * d1) / D;
        const double nu = 0.001 * hh * std::sqrt(2 * D / (lambda * d1 * d2));
        if (i == a + 1 || nu > best) {
            best = nu;
            index = i;
        }
    }
    return best;
}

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
    int main = 0;
    const double nuMain = MaxDiffractionParameter(distances, heights, f, k, 0, n - 1, main);
    if (nuMain <= KnifeEdgeThreshold) {
        return 0;
    }
    int side = 0;
    const double nuTx = MaxDiffractionParameter(distances, heights, f, k, 0, main, side);
    const double nuRx = MaxDiffractionParameter(distances, heights, f, k, main, n - 1, side);
    const double lm = KnifeEdgeLoss(nuMain);
    const double lt = KnifeEdgeLoss(nuTx);
    const double lr = KnifeEdgeLoss(nuRx);
    const double D = distances[n - 1] - distances[0];
    return lm + (1 - std::exp(-lm / 6)) * (lt + lr + 10 + 0.04 * D);
}

// Rational approximation of the inverse of the cumulative normal distribution.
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
    : f_(f), distances_(distances), heights_(heights), n_(n), k50_(k50),
      lossBeta_(DeygoutLoss(f, distances, heights, n, AnomalousKFactor)) {}

double DiffractionTerms::At(double p, double beta0) {
    const double pc = p > MedianPercentage ? MedianPercentage : p;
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
    // Multipath and focusing over the two horizon distances.
    const double multipathFactor = 2.6 * (1 - std::exp(-0.1 * (params.dlt + params.dlr)));
    const double gas = GasSpecificAttenuation(f, LandSeaWaterVapour(params.omega)) * params.d;
    return {FreeSpaceLoss(f, params.d), multipathFactor, gas};
}

double p452::TransHorizonDiffractionAt(const TransHorizonDiffractionTerms& terms, double excessLoss,
                                       double logPercentageRatio) {
    const double esd = terms.multipathFactor * logPercentageRatio;
    return terms.freeSpace + excessLoss + esd + terms.gas;
}

double TransHorizonDiffractionLoss(double f, const double* distances, const double* heights, int n,
                                   double p, const PathParameters& params) {
    const double excess = DiffractionLoss(f, distances, heights, n, p, params.beta0, params.k50);
    return TransHorizonDiffractionAt(PrepareTransHorizonDiffraction(f, params), excess,
                                     LogPercentageRatio(p));
}
