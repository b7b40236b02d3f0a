#pragma once

// Inside the prediction library: the constants of the method, and each mechanism split into
// the part that is the same for every time percentage of a prediction and the part that is
// not. The public loss functions are the two parts called in a row, and the driver calls
// the first part once per prediction, so both give bit-identical results.

#include "prediction/classic/P452.h"
#include "prediction/itu/Constants.h"
#include "prediction/itu/Ducting.h"
#include "prediction/itu/EffectiveEarth.h"

#include <span>
#include <vector>

namespace morrowen {

namespace p452 {

// The method's edition and the way the code cites it: prediction/classic/README.md.

// Mean earth radius of the prediction, km: ae = 6371 k, P.452 eqs. (6a), (6b), the one of
// the ITU methods. (The path geometry uses its own radius.)
using itu::MeanEarthRadiusKm;
// Wavelength in km times frequency in GHz, km GHz: c / 1e9 Hz with the speed of light,
// 299 792 km/s, rounded to four figures.
inline constexpr double WavelengthKmGHz = 0.0002998;
// Radius of the first Fresnel zone, m, is this times sqrt(d1 d2 / (f d)) with km and GHz.
// The method's own figure: sqrt(1000 lambda) with lambda = 0.2998 m at 1 GHz gives 17.31
// (usually rounded to 17.32); 17.392 is kept for identical results.
inline constexpr double FresnelRadiusCoefficient = 17.392;
// Free-space loss at 1 GHz over 1 km, dB (P.452 §4.1): 20 log10(4 pi 1e12 / c) = 92.45 with
// c in m/s, rounded to 92.5 in this method.
inline constexpr double FreeSpaceLossAt1GHz1KmDb = 92.5;
// Constant of the fixed coupling loss of ducting, dB: P.452 eq. (47).
using itu::DuctingCouplingDb;
// Frequency exponent of the ducting site shielding and attenuation per radian, P.452 eqs.
// (48) and (51): f^(1/3) there, 0.333 in this method (not exactly one third).
inline constexpr double DuctingFrequencyExponent = 0.333;
// Knife-edge parameter at and below which an edge costs nothing, P.452 §4.2: J(nu) = 0 for
// nu <= -0.78.
using itu::KnifeEdgeThreshold;
// Range of probabilities the inverse normal works on; x is clamped to it. Abramowitz &
// Stegun 26.2.23 is stated for 0 < x <= 0.5.
inline constexpr double InverseNormalMin = 1e-6;
inline constexpr double InverseNormalMax = 0.5;
// Effective earth-radius factor kb standing for the beta0 % of time of anomalous
// refraction, P.452 eq. (6b): kb = 3.
inline constexpr double AnomalousKFactor = itu::KBeta;
// The median time percentage, %; percentages above it are treated as it by the diffraction
// (P.452 §4.2).
inline constexpr double MedianPercentage = 50.0;
// Ducting enters the trans-horizon total only on paths longer than this, km (this method's
// rule for the power sum).
inline constexpr double DuctingMinPathKm = 20.0;
// A profile must be longer than this to be predicted, km (a guard of the driver, not of
// P.452).
inline constexpr double MinPathKm = 0.0001;
// Water vapour density of the troposcatter gas absorption, g/m3 (P.452 §4.3: rho = 3).
inline constexpr double TroposcatterWaterVapour = 3.0;
// Horizon angle, rad per km of horizon distance, below which a site is not shielded:
// 0.1 mrad/km, P.452 eqs. (48a) and (52a).
inline constexpr double ShieldingAnglePerKm = 0.0001;

// Water vapour density of the line-of-sight, diffraction and ducting gas absorption, g/m3:
// rho = 7.5 + 2.5 omega, P.452 §4.1.
inline double LandSeaWaterVapour(double omega) {
    return 7.5 + 2.5 * omega;
}

// Every mechanism's time dependence goes through log10(p / 50).
double LogPercentageRatio(double p);

// Line of sight: free-space loss, multipath factor of log10(p/50) and gas absorption.
struct LineOfSightTerms {
    double freeSpace;
    double multipathFactor;
    double gas;
};
LineOfSightTerms PrepareLineOfSight(double f, double d, double omega);
double LineOfSightAt(const LineOfSightTerms& terms, double logPercentageRatio);

// The two three-edge losses of a profile: for k = 3 at once, for k50 when a percentage
// first needs it.
class DiffractionTerms {
public:
    DiffractionTerms(double f, const double* distances, const double* heights, int n, double k50);
    // Excess diffraction loss not exceeded for p % of the time.
    double At(double p, double beta0);

private:
    double f_;
    const double* distances_;
    const double* heights_;
    int n_;
    double k50_;
    // Each loss made when first asked for (a median alone needs no Ldb).
    double lossBeta_ = 0;
    bool haveLossBeta_ = false;
    double loss50_ = 0;
    bool haveLoss50_ = false;
};

// Trans-horizon diffraction: free-space loss, factor of log10(p/50) and gas absorption
// around the excess loss.
struct TransHorizonDiffractionTerms {
    double freeSpace;
    double multipathFactor;
    double gas;
};
TransHorizonDiffractionTerms PrepareTransHorizonDiffraction(double f, const PathParameters& params);
double TransHorizonDiffractionAt(const TransHorizonDiffractionTerms& terms, double excessLoss,
                                 double logPercentageRatio);

// Troposcatter: everything but the time-percentage term.
struct TroposcatterTerms {
    double median;
};
TroposcatterTerms PrepareTroposcatter(double f, double d, double N0, double theta, double Gt,
                                      double Gr);
double TroposcatterAt(const TroposcatterTerms& terms, double logPercentageRatio);

// Ducting: everything but A(p).
struct DuctingTerms {
    double fixedCoupling; // Af
    double structure;     // gamma_d theta'
    double gas;           // Ag
    double beta;          // time percentage of anomalous propagation of the path, %
    double gamma;         // exponent of A(p)
    double slope;         // 1.2 + 0.0037 d
};
DuctingTerms PrepareDucting(double f, const PathParameters& params);
double DuctingAt(const DuctingTerms& terms, double p);

// The driver over ground heights (groundHeightM.size() == distanceKm.size(), heights at
// every point, ends included). Writes percentages.size() values into each non-null output
// (all five null or all non-null) and the record into analysis when it is not null.
struct LossOutputs {
    double* total = nullptr;
    double* lineOfSight = nullptr;
    double* diffraction = nullptr;
    double* troposcatter = nullptr;
    double* ducting = nullptr;
};
PathClass PredictOverGround(std::span<const double> distanceKm, std::vector<double> groundHeightM,
                            const LinkParameters& link, std::span<const double> percentages,
                            const LossOutputs& out, PathParameters* analysis);

// The driver over a profile whose end heights are the antenna tops: ground = top - mast at
// the ends. sampleCount larger than either array is an unusable profile.
PathClass PredictOverTops(int sampleCount, std::span<const double> distanceKm,
                          std::span<const int> topHeightM, const LinkParameters& link,
                          std::span<const double> percentages, const LossOutputs& out,
                          PathParameters* analysis);

// The Prediction record over ground heights or antenna tops.
Prediction MakePrediction(std::span<const double> percentages,
                          const auto& predict /* (const LossOutputs&, PathParameters*) */) {
    Prediction result;
    result.percentages.assign(percentages.begin(), percentages.end());
    const std::size_t m = percentages.size();
    result.total.resize(m);
    result.lineOfSight.resize(m);
    result.diffraction.resize(m);
    result.troposcatter.resize(m);
    result.ducting.resize(m);
    const LossOutputs out{result.total.data(), result.lineOfSight.data(), result.diffraction.data(),
                          result.troposcatter.data(), result.ducting.data()};
    result.pathClass = predict(out, &result.analysis);
    if (result.pathClass == PathClass::Failed) {
        result.total.clear();
        result.lineOfSight.clear();
        result.diffraction.clear();
        result.troposcatter.clear();
        result.ducting.clear();
    }
    return result;
}

} // namespace p452

} // namespace morrowen
