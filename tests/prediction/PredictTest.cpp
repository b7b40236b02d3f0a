#include "prediction/P452.h"
#include "prediction/P452Detail.h"

#include "Profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The window's inputs: 1.2968 GHz, 20 dBi, masts 15 m and 8 m, N0 320, deltaN 12.
LinkParameters WindowLink() {
    return {51.5, 1.2968, 20, 20, 15, 8, 320, 12};
}

Prediction Predict(const TestProfile& profile, const LinkParameters& link = WindowLink()) {
    return PredictTransmissionLoss(profile.distanceKm, profile.groundM, link, TimePercentages);
}

// The profile the mechanisms see: antenna heights above sea level at the ends.
std::vector<double> WorkingHeights(const TestProfile& profile, const PathParameters& analysis) {
    std::vector<double> heights = profile.groundM;
    heights.front() = analysis.hts;
    heights.back() = analysis.hrs;
    return heights;
}

TEST(PredictTransmissionLoss, FlatSeaLevelTenKilometres) {
    // Radio horizons sqrt(2 ae h) with ae = 6371 x 157 / 145 = 6898.255 km: 14.386 km for
    // 15 m and 10.506 km for 8 m, together far beyond 10 km; the earth bulge at mid-path,
    // 1000 x 5 x 5 / (2 ae) = 1.81 m, reaches into the 24.15 m first Fresnel zone.
    const TestProfile flat = FlatProfile(10, 0.25);
    const Prediction result = Predict(flat);
    ASSERT_EQ(result.pathClass, PathClass::SubPathDiffraction);
    const std::vector<double> heights = WorkingHeights(flat, result.analysis);
    const double lossK3 = DeygoutLoss(1.2968, flat.distanceKm.data(), heights.data(),
                                      static_cast<int>(heights.size()), 3);
    int atOrBelowBeta0 = 0;
    for (std::size_t i = 0; i < TimePercentages.size(); ++i) {
        SCOPED_TRACE(TimePercentages[i]);
        if (TimePercentages[i] <= result.analysis.beta0) {
            EXPECT_EQ(result.diffraction[i], lossK3);
            ++atOrBelowBeta0;
        }
        EXPECT_EQ(result.total[i], result.lineOfSight[i] + result.diffraction[i]);
        EXPECT_EQ(result.troposcatter[i], 0);
        EXPECT_EQ(result.ducting[i], 0);
    }
    EXPECT_GT(atOrBelowBeta0, 0);
    EXPECT_TRUE(std::isnan(result.analysis.dlt)) << "no horizon on a line-of-sight path";
    EXPECT_TRUE(std::isnan(result.analysis.hm));
}

TEST(PredictTransmissionLoss, FlatSeaLevelFiftyKilometres) {
    // The horizons fall on the ground points nearest the radio horizons: 14.386 km from the
    // transmitter (14.5 km, not 14.25 km) and 10.506 km from the receiver (10.5 km).
    const Prediction result = Predict(FlatProfile(50, 0.25));
    ASSERT_EQ(result.pathClass, PathClass::TransHorizon);
    EXPECT_NEAR(result.analysis.dlt, 14.5, 1e-9);
    EXPECT_NEAR(result.analysis.dlr, 10.5, 1e-9);
    EXPECT_DOUBLE_EQ(result.analysis.hts, 15);
    EXPECT_DOUBLE_EQ(result.analysis.hrs, 8);
    // All inland: no sea, both coasts a path length away.
    EXPECT_EQ(result.analysis.omega, 0);
    EXPECT_DOUBLE_EQ(result.analysis.dct, 50);
    EXPECT_DOUBLE_EQ(result.analysis.dcr, 50);
}

TEST(PredictTransmissionLoss, MedianEarthRadiusFactor) {
    struct Case {
        double deltaN, k50;
    } const cases[] = {{12, 157.0 / 145.0}, {0, 1}, {40, 157.0 / 117.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deltaN);
        LinkParameters link = WindowLink();
        link.deltaN = c.deltaN;
        EXPECT_DOUBLE_EQ(Predict(FlatProfile(10, 0.25), link).analysis.k50, c.k50);
    }
}

TEST(PredictTransmissionLoss, TwoPointsAreLineOfSight) {
    TestProfile two;
    two.distanceKm = {0, 10};
    two.groundM = {0, 0};
    const Prediction result = Predict(two);
    ASSERT_EQ(result.pathClass, PathClass::LineOfSight);
    for (std::size_t i = 0; i < TimePercentages.size(); ++i) {
        SCOPED_TRACE(TimePercentages[i]);
        EXPECT_EQ(result.total[i], result.lineOfSight[i]);
        EXPECT_EQ(result.diffraction[i], 0);
        EXPECT_EQ(result.troposcatter[i], 0);
        EXPECT_EQ(result.ducting[i], 0);
    }
    // 50 %: 92.5 + 2.2573622 + 20 free space plus 0.00547354 dB/km x 10 km.
    EXPECT_NEAR(result.total.back(), 114.8121954, 1e-6);
}

TEST(PredictTransmissionLoss, UnusableProfilesFailAndWriteNothing) {
    struct Case {
        std::vector<double> d;
        std::vector<int> tops;
        int sampleCount;
        const char* note;
    } const cases[] = {
        {{0}, {15}, 1, "one point"},
        {{0, 0.0001}, {15, 8}, 2, "0.0001 km"},
        {{0, 0}, {15, 8}, 2, "zero length"},
        {{0, NaN}, {15, 8}, 2, "length not a number"},
        {{0, -5}, {15, 8}, 2, "negative length"},
        {{0, 5}, {15, 8}, 3, "more samples than points"},
        {{0, 5, 10}, {15, 8}, 3, "more samples than heights"},
        {{0, 5}, {15, 8}, -4, "negative sample count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        std::vector<double> outputs(5 * TimePercentages.size(), -123);
        const std::size_t m = TimePercentages.size();
        const p452::LossOutputs out{&outputs[0], &outputs[m], &outputs[2 * m], &outputs[3 * m],
                                    &outputs[4 * m]};
        PathParameters analysis;
        EXPECT_EQ(p452::PredictOverTops(c.sampleCount, c.d, c.tops, WindowLink(), TimePercentages,
                                        out, &analysis),
                  PathClass::Failed);
        EXPECT_TRUE(
            std::all_of(outputs.begin(), outputs.end(), [](double v) { return v == -123; }));
        EXPECT_TRUE(std::isnan(analysis.d));
    }

    // The record form: no loss arrays, no analysis.
    const std::vector<double> d = {0, 5};
    const std::vector<double> ground = {0};
    const Prediction mismatch = PredictTransmissionLoss(d, ground, WindowLink(), TimePercentages);
    EXPECT_EQ(mismatch.pathClass, PathClass::Failed);
    EXPECT_TRUE(mismatch.total.empty());
    EXPECT_TRUE(mismatch.ducting.empty());
    EXPECT_EQ(mismatch.percentages.size(), TimePercentages.size());
    EXPECT_TRUE(std::isnan(mismatch.analysis.beta0));
}

TEST(PredictTransmissionLoss, NullArraysAreRefusedAndNoPercentagesOnlyClassify) {
    const std::vector<double> d = {0, 10};
    const std::vector<int> tops = {15, 8};
    std::vector<double> outputs(4, -123);
    const p452::LossOutputs someNull{&outputs[0], &outputs[1], nullptr, &outputs[2], &outputs[3]};
    EXPECT_EQ(p452::PredictOverTops(2, d, tops, WindowLink(), TimePercentages, someNull, nullptr),
              PathClass::Failed);
    EXPECT_TRUE(std::all_of(outputs.begin(), outputs.end(), [](double v) { return v == -123; }));
    EXPECT_EQ(p452::PredictOverTops(2, d, tops, WindowLink(), {}, {}, nullptr),
              PathClass::LineOfSight);
}

// A trans-horizon path: a 250 m ridge in the middle of 60 km.
TestProfile Ridge60() {
    return RidgeProfile(60, 0.25, 30, 6, 250);
}

TEST(PredictTransmissionLoss, ComputingOnceMatchesEachPercentageAfresh) {
    const double f = 1.2968;
    {
        const TestProfile ridge = Ridge60();
        const Prediction result = Predict(ridge);
        ASSERT_EQ(result.pathClass, PathClass::TransHorizon);
        const PathParameters& a = result.analysis;
        const std::vector<double> h = WorkingHeights(ridge, a);
        const int n = static_cast<int>(h.size());
        const double* d = ridge.distanceKm.data();
        for (std::size_t i = 0; i < TimePercentages.size(); ++i) {
            const double p = TimePercentages[i];
            SCOPED_TRACE(p);
            EXPECT_EQ(result.lineOfSight[i], LineOfSightLoss(p, f, a.d, a.omega));
            EXPECT_EQ(result.diffraction[i], TransHorizonDiffractionLoss(f, d, h.data(), n, p, a));
            EXPECT_EQ(result.troposcatter[i], TroposcatterLoss(p, f, a.d, 320, a.theta, 20, 20));
            EXPECT_EQ(result.ducting[i], DuctingLoss(p, f, a));
        }
    }
    {
        const TestProfile flat = FlatProfile(10, 0.25);
        const Prediction result = Predict(flat);
        ASSERT_EQ(result.pathClass, PathClass::SubPathDiffraction);
        const PathParameters& a = result.analysis;
        const std::vector<double> h = WorkingHeights(flat, a);
        const int n = static_cast<int>(h.size());
        for (std::size_t i = 0; i < TimePercentages.size(); ++i) {
            const double p = TimePercentages[i];
            SCOPED_TRACE(p);
            EXPECT_EQ(result.diffraction[i],
                      DiffractionLoss(f, flat.distanceKm.data(), h.data(), n, p, a.beta0, a.k50));
            EXPECT_EQ(result.lineOfSight[i], LineOfSightLoss(p, f, a.d, a.omega));
        }
    }
}

// The total as the power sum of the given losses, from the definition.
double PowerSum(std::initializer_list<double> losses) {
    double sum = 0;
    for (double loss : losses) {
        sum += std::pow(10.0, -0.2 * loss);
    }
    return -5 * std::log10(sum);
}

TEST(PredictTransmissionLoss, DuctingEntersTheTotalOnlyBeyondTwentyKilometres) {
    struct Case {
        double lengthKm;
        bool ducting;
    } const cases[] = {{20, false}, {20.25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthKm);
        // Flat ground with 1 m masts: horizons 3.7 km out, ducting 30 dB below diffraction
        // at small percentages.
        LinkParameters link = WindowLink();
        link.txHeightM = 1;
        link.rxHeightM = 1;
        const Prediction result = Predict(FlatProfile(c.lengthKm, 0.25), link);
        ASSERT_EQ(result.pathClass, PathClass::TransHorizon);
        double largestEffect = 0;
        for (std::size_t i = 0; i < TimePercentages.size(); ++i) {
            SCOPED_TRACE(TimePercentages[i]);
            const double two = PowerSum({result.diffraction[i], result.troposcatter[i]});
            const double three =
                PowerSum({result.diffraction[i], result.troposcatter[i], result.ducting[i]});
            EXPECT_NEAR(result.total[i], c.ducting ? three : two, 1e-9);
            largestEffect = std::max(largestEffect, two - three);
        }
        EXPECT_GT(largestEffect, 0.1) << "the fixture must make ducting matter";
    }
}

TEST(PredictTransmissionLoss, TransHorizonTotalWithinThePowerSumLimits) {
    const TestProfile profiles[] = {FlatProfile(50, 0.25), Ridge60(),
                                    RidgeProfile(15, 0.25, 7, 2, 120)};
    for (const TestProfile& profile : profiles) {
        const Prediction result = Predict(profile);
        ASSERT_EQ(result.pathClass, PathClass::TransHorizon);
        const bool withDucting = result.analysis.d > 20;
        const double spread = 5 * std::log10(withDucting ? 3.0 : 2.0);
        for (std::size_t i = 0; i < TimePercentages.size(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << result.analysis.d << " km, " << TimePercentages[i] << " %");
            double smallest = std::min(result.diffraction[i], result.troposcatter[i]);
            if (withDucting) {
                smallest = std::min(smallest, result.ducting[i]);
            }
            EXPECT_LE(result.total[i], smallest);
            EXPECT_GE(result.total[i], smallest - spread - 1e-9);
        }
    }
}

TEST(PredictTransmissionLoss, AntennaTopsGiveTheSameResultsAsGroundHeights) {
    // The built profile holds antenna tops at the ends: ground + mast.
    const TestProfile profiles[] = {FlatProfile(10, 0.25, 40), RidgeProfile(60, 0.25, 30, 6, 250)};
    for (const TestProfile& profile : profiles) {
        const Prediction plain = Predict(profile);
        std::vector<int> tops(profile.groundM.begin(), profile.groundM.end());
        tops.front() += 15;
        tops.back() += 8;
        const std::size_t m = TimePercentages.size();
        std::vector<double> outputs(5 * m, -1);
        const p452::LossOutputs out{&outputs[0], &outputs[m], &outputs[2 * m], &outputs[3 * m],
                                    &outputs[4 * m]};
        PathParameters analysis;
        EXPECT_EQ(p452::PredictOverTops(static_cast<int>(tops.size()), profile.distanceKm, tops,
                                        WindowLink(), TimePercentages, out, &analysis),
                  plain.pathClass);
        for (std::size_t i = 0; i < m; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(outputs[i], plain.total[i]);
            EXPECT_EQ(outputs[m + i], plain.lineOfSight[i]);
            EXPECT_EQ(outputs[2 * m + i], plain.diffraction[i]);
            EXPECT_EQ(outputs[3 * m + i], plain.troposcatter[i]);
            EXPECT_EQ(outputs[4 * m + i], plain.ducting[i]);
        }
        EXPECT_EQ(analysis.hts, plain.analysis.hts);
        EXPECT_EQ(analysis.beta0, plain.analysis.beta0);
    }
}

// Inputs outside the valid ranges give undefined results, but must simply return (the
// sanitizer build checks that nothing undefined happens on the way).
TEST(PredictTransmissionLoss, HostileInputsJustReturn) {
    std::vector<LinkParameters> links;
    const double bad[] = {NaN, Infinity, -Infinity, 0, -1, 1e308, -1e308};
    for (const double v : bad) {
        for (int field = 0; field < 8; ++field) {
            LinkParameters link = WindowLink();
            double* fields[] = {&link.latitudeDeg, &link.frequencyGHz, &link.txGainDbi,
                                &link.rxGainDbi,   &link.txHeightM,    &link.rxHeightM,
                                &link.n0,          &link.deltaN};
            *fields[field] = v;
            links.push_back(link);
        }
    }
    links.push_back({0, 1.2968, 20, 20, 15, 8, 320, 157}); // deltaN at the ceiling

    const std::vector<double> percentages = {NaN, -1, 0, 1e-300, 50, 51, 100, Infinity};
    std::vector<TestProfile> profiles = {FlatProfile(50, 0.25), Ridge60()};
    TestProfile odd = Ridge60();
    odd.groundM[40] = NaN;
    odd.groundM[41] = Infinity;
    odd.groundM[90] = -Infinity;
    profiles.push_back(odd);
    TestProfile backwards = Ridge60();
    std::reverse(backwards.distanceKm.begin() + 10, backwards.distanceKm.end() - 10);
    backwards.distanceKm[20] = backwards.distanceKm[21]; // a repeated distance
    profiles.push_back(backwards);
    TestProfile nanDistance = Ridge60();
    nanDistance.distanceKm[100] = NaN;
    profiles.push_back(nanDistance);

    for (const TestProfile& profile : profiles) {
        for (const LinkParameters& link : links) {
            for (const auto& list :
                 {std::span<const double>(percentages), std::span<const double>(TimePercentages)}) {
                const Prediction result =
                    PredictTransmissionLoss(profile.distanceKm, profile.groundM, link, list);
                const int code = static_cast<int>(result.pathClass);
                ASSERT_TRUE(code >= 0 && code <= 3);
                ASSERT_EQ(result.total.size(),
                          result.pathClass == PathClass::Failed ? 0 : list.size());
            }
        }
    }
}

} // namespace
