// The driver over a built path profile: adapts the profile's arrays to the plain form.

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"
#include "terrain/Terrain.h"

#include <iterator>

namespace morrowen {

using namespace p452;

namespace {

// The span covers the whole array, which may hold more than the samples in use; PredictOverTops
// cuts it to sampleCount. It only views the profile's storage.
std::span<const double> Distances(const CTerrain& profile) {
    return {std::data(profile.distance), std::size(profile.distance)};
}

std::span<const int> Heights(const CTerrain& profile) {
    return {std::data(profile.height), std::size(profile.height)};
}

} // namespace

// The end heights count as antenna tops, so PredictOverTops takes the masts off before the
// smooth-earth fit.
Prediction PredictTransmissionLoss(const CTerrain& profile, const LinkParameters& link,
                                   std::span<const double> percentages) {
    return MakePrediction(percentages, [&](const LossOutputs& out, PathParameters* analysis) {
        return PredictOverTops(profile.sampleCount, Distances(profile), Heights(profile), link,
                               percentages, out, analysis);
    });
}

// Writes m values to each output array. With m <= 0 it only classifies the path, and the outputs
// may be null; with m > 0 one null output gives Failed.
PathClass PredictTransmissionLoss(const CTerrain& profile, double latitude, double f, double Gt,
                                  double Gr, double htg, double hrg, double N0, double deltaN,
                                  int m, const double* percentages, double* total,
                                  double* lineOfSight, double* diffraction, double* troposcatter,
                                  double* ducting) {
    if (m > 0 && percentages == nullptr) {
        return PathClass::Failed;
    }
    // A negative m must become 0 here: cast to size_t it would be a huge length.
    const std::span<const double> list(percentages, m > 0 ? static_cast<std::size_t>(m) : 0);
    // Positional: the order must match LinkParameters' members.
    const LinkParameters link{latitude, f, Gt, Gr, htg, hrg, N0, deltaN};
    return PredictOverTops(profile.sampleCount, Distances(profile), Heights(profile), link, list,
                           {total, lineOfSight, diffraction, troposcatter, ducting}, nullptr);
}

} // namespace morrowen
