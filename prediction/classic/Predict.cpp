// The prediction driver: prepares the working profile, analyses the path once, and for
// every time percentage computes the loss of each mechanism that applies to the path class
// and combines them into the basic transmission loss not exceeded for that percentage.
// The overall prediction of P.452 in its 1990s form: the path class picks the mechanisms
// and a trans-horizon path takes their power sum, with no blending between classes.
// (Edition and citations: prediction/classic/README.md.)

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"

#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace morrowen {

using namespace p452;

// Power sum of the trans-horizon mechanisms, P.452 overall prediction (1990s form):
// Lb = -5 log10(10^(-0.2 Lbd) + 10^(-0.2 Lbs) + 10^(-0.2 Lba)), dB, the ducting term only on
// paths longer than 20 km.
double CombineTransHorizonLosses(double diffraction, double troposcatter, double ducting,
                                 double d) {
    double sum = std::pow(10.0, -0.2 * diffraction) + std::pow(10.0, -0.2 * troposcatter);
    if (d > DuctingMinPathKm) {
        sum += std::pow(10.0, -0.2 * ducting);
    }
    // Every loss so large that the power sum underflows: troposcatter stands for them.
    return sum > 0 ? -5 * std::log10(sum) : troposcatter;
}

PathClass p452::PredictOverGround(std::span<const double> distanceKm,
                                  std::vector<double> groundHeightM, const LinkParameters& link,
                                  std::span<const double> percentages, const LossOutputs& out,
                                  PathParameters* analysis) {
    const double k50 = itu::MedianKFactor(link.deltaN); // eq. (5)
    if (distanceKm.size() < 2 || groundHeightM.size() != distanceKm.size() ||
        distanceKm.size() > static_cast<std::size_t>(INT_MAX)) {
        return PathClass::Failed;
    }
    const int n = static_cast<int>(distanceKm.size());
    const double d = distanceKm[n - 1] - distanceKm[0];
    if (!(d > MinPathKm)) { // NaN distances too
        return PathClass::Failed;
    }
    if (!percentages.empty() &&
        (out.total == nullptr || out.lineOfSight == nullptr || out.diffraction == nullptr ||
         out.troposcatter == nullptr || out.ducting == nullptr)) {
        return PathClass::Failed;
    }
    const double f = link.frequencyGHz;
    const double* distances = distanceKm.data();
    double* heights = groundHeightM.data();
    // This driver has no land or sea information: every point is inland.
    const std::vector<ZoneCode> zones(distanceKm.size(), ZoneCode::Inland);

    PathParameters params;
    params.d = d;
    params.k50 = k50;
    FitSmoothEarth(distances, heights, n, params); // on the ground heights
    params.hts = link.txHeightM + heights[0];
    params.hrs = link.rxHeightM + heights[n - 1];
    heights[0] = params.hts;
    heights[n - 1] = params.hrs;
    const PathClass pathClass =
        AnalysePath(distances, heights, zones.data(), n, f, link.latitudeDeg, params);
    if (analysis != nullptr) {
        *analysis = params;
    }
    if (percentages.empty()) {
        return pathClass;
    }

    // What does not depend on the time percentage is computed once.
    const LineOfSightTerms lineOfSight = PrepareLineOfSight(f, d, params.omega);
    std::optional<DiffractionTerms> diffraction;
    TransHorizonDiffractionTerms transHorizon{};
    TroposcatterTerms troposcatter{};
    DuctingTerms ducting{};
    if (pathClass != PathClass::LineOfSight) {
        diffraction.emplace(f, distances, heights, n, k50);
    }
    if (pathClass == PathClass::TransHorizon) {
        transHorizon = PrepareTransHorizonDiffraction(f, params);
        troposcatter =
            PrepareTroposcatter(f, d, link.n0, params.theta, link.txGainDbi, link.rxGainDbi);
        ducting = PrepareDucting(f, params);
    }

    for (std::size_t i = 0; i < percentages.size(); ++i) {
        const double p = percentages[i];
        const double logRatio = LogPercentageRatio(p);
        out.total[i] = 0;
        out.lineOfSight[i] = LineOfSightAt(lineOfSight, logRatio);
        out.diffraction[i] = 0;
        out.troposcatter[i] = 0;
        out.ducting[i] = 0;
        switch (pathClass) {
        case PathClass::LineOfSight: // Lb = Lb0p, P.452 §4.1
            out.total[i] = out.lineOfSight[i];
            break;
        case PathClass::SubPathDiffraction: // Lb = Lb0p + Ldp, P.452 §4.1 and §4.2
            out.diffraction[i] = diffraction->At(p, params.beta0);
            out.total[i] = out.lineOfSight[i] + out.diffraction[i];
            break;
        case PathClass::TransHorizon: // Lbd (§4.2), Lbs (eq. (45)), Lba (eq. (46)), power sum
            out.diffraction[i] =
                TransHorizonDiffractionAt(transHorizon, diffraction->At(p, params.beta0), logRatio);
            out.troposcatter[i] = TroposcatterAt(troposcatter, logRatio);
            out.ducting[i] = DuctingAt(ducting, p);
            out.total[i] = CombineTransHorizonLosses(out.diffraction[i], out.troposcatter[i],
                                                     out.ducting[i], d);
            break;
        case PathClass::Failed:
            break;
        }
    }
    return pathClass;
}

PathClass p452::PredictOverTops(int sampleCount, std::span<const double> distanceKm,
                                std::span<const int> topHeightM, const LinkParameters& link,
                                std::span<const double> percentages, const LossOutputs& out,
                                PathParameters* analysis) {
    if (sampleCount < 2 || static_cast<std::size_t>(sampleCount) > distanceKm.size() ||
        static_cast<std::size_t>(sampleCount) > topHeightM.size()) {
        return PathClass::Failed;
    }
    const auto n = static_cast<std::size_t>(sampleCount);
    std::vector<double> ground(topHeightM.begin(), topHeightM.begin() + sampleCount);
    // The profile holds the antenna tops at the ends.
    ground[0] = static_cast<double>(topHeightM[0]) - link.txHeightM;
    ground[n - 1] = static_cast<double>(topHeightM[n - 1]) - link.rxHeightM;
    return PredictOverGround(distanceKm.first(n), std::move(ground), link, percentages, out,
                             analysis);
}

Prediction PredictTransmissionLoss(std::span<const double> distanceKm,
                                   std::span<const double> groundHeightM,
                                   const LinkParameters& link,
                                   std::span<const double> percentages) {
    return MakePrediction(percentages, [&](const LossOutputs& out, PathParameters* analysis) {
        return PredictOverGround(distanceKm,
                                 std::vector<double>(groundHeightM.begin(), groundHeightM.end()),
                                 link, percentages, out, analysis);
    });
}

} // namespace morrowen
