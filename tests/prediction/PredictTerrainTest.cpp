#include "prediction/classic/P452.h"
#include "terrain/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace morrowen;

namespace {

// A directory without tiles: every terrain height is missing and counts as 0 m, so the
// profile is flat sea level with the antenna tops at the mast heights.
std::string EmptyTileDirectory() {
    const auto dir = std::filesystem::temp_directory_path() / "morrowen-prediction-no-tiles";
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct Outputs {
    explicit Outputs(std::size_t m, double fill = -123)
        : total(m, fill), lineOfSight(m, fill), diffraction(m, fill), troposcatter(m, fill),
          ducting(m, fill) {}
    std::vector<double> total, lineOfSight, diffraction, troposcatter, ducting;
    bool Untouched(double fill = -123) const {
        for (const auto* v : {&total, &lineOfSight, &diffraction, &troposcatter, &ducting}) {
            if (!std::all_of(v->begin(), v->end(), [fill](double x) { return x == fill; })) {
                return false;
            }
        }
        return true;
    }
};

PathClass RunWindowForm(const CTerrain& profile, int m, Outputs& out) {
    return PredictTransmissionLoss(profile, 51.5, 1.2968, 20, 20, 15, 8, 320, 12, m,
                                   TimePercentages.data(), out.total.data(), out.lineOfSight.data(),
                                   out.diffraction.data(), out.troposcatter.data(),
                                   out.ducting.data());
}

TEST(PredictTransmissionLossOverTerrain, SameResultsAsThePlainProfile) {
    const CLocator tx("51.5N 1.2W", LocatorFormat::Degrees);
    const CLocator rx("51.9N 1.2W", LocatorFormat::Degrees); // about 44 km north
    const CTerrain profile(tx, rx, 1.333, 1.2968, 15, 8, EmptyTileDirectory());
    ASSERT_GE(profile.sampleCount, 2);
    const auto n = static_cast<std::size_t>(profile.sampleCount);

    // Ground = top - mast at the ends, terrain between.
    std::vector<double> distance(profile.distance.begin(), profile.distance.begin() + n);
    std::vector<double> ground(profile.height.begin(), profile.height.begin() + n);
    ground.front() -= 15;
    ground.back() -= 8;
    const LinkParameters link{51.5, 1.2968, 20, 20, 15, 8, 320, 12};
    const Prediction plain = PredictTransmissionLoss(distance, ground, link, TimePercentages);
    ASSERT_NE(plain.pathClass, PathClass::Failed);

    Outputs out(TimePercentages.size());
    EXPECT_EQ(RunWindowForm(profile, 20, out), plain.pathClass);
    EXPECT_EQ(out.total, plain.total);
    EXPECT_EQ(out.lineOfSight, plain.lineOfSight);
    EXPECT_EQ(out.diffraction, plain.diffraction);
    EXPECT_EQ(out.troposcatter, plain.troposcatter);
    EXPECT_EQ(out.ducting, plain.ducting);

    const Prediction record = PredictTransmissionLoss(profile, link, TimePercentages);
    EXPECT_EQ(record.pathClass, plain.pathClass);
    EXPECT_EQ(record.total, plain.total);
    EXPECT_EQ(record.analysis.beta0, plain.analysis.beta0);
    EXPECT_EQ(record.analysis.hts, 15);

    // No percentages: the path is classified and nothing is written.
    Outputs none(TimePercentages.size());
    EXPECT_EQ(RunWindowForm(profile, 0, none), plain.pathClass);
    EXPECT_EQ(RunWindowForm(profile, -3, none), plain.pathClass);
    EXPECT_TRUE(none.Untouched());
}

TEST(PredictTransmissionLossOverTerrain, RefusalsWriteNothing) {
    const CLocator tx("51.5N 1.2W", LocatorFormat::Degrees);
    const CLocator rx("51.9N 1.2W", LocatorFormat::Degrees);
    const CTerrain samePlace(tx, tx, 1.333, 1.2968, 15, 8, EmptyTileDirectory());
    Outputs out(TimePercentages.size());
    EXPECT_EQ(RunWindowForm(samePlace, 20, out), PathClass::Failed) << "a path of 0 km";
    EXPECT_TRUE(out.Untouched());

    const CTerrain profile(tx, rx, 1.333, 1.2968, 15, 8, EmptyTileDirectory());
    EXPECT_EQ(PredictTransmissionLoss(profile, 51.5, 1.2968, 20, 20, 15, 8, 320, 12, 20,
                                      TimePercentages.data(), out.total.data(), nullptr,
                                      out.diffraction.data(), out.troposcatter.data(),
                                      out.ducting.data()),
              PathClass::Failed);
    EXPECT_EQ(PredictTransmissionLoss(profile, 51.5, 1.2968, 20, 20, 15, 8, 320, 12, 20, nullptr,
                                      out.total.data(), out.lineOfSight.data(),
                                      out.diffraction.data(), out.troposcatter.data(),
                                      out.ducting.data()),
              PathClass::Failed);
    EXPECT_TRUE(out.Untouched());
}

} // namespace
