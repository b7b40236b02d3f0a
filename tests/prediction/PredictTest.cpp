#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"

#include "Profiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace morrowen;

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

TEST(PredictTransmissionLoss, DuctingEntersTheTotalOnlyBeyondTwentyKilometres) {
    // The power sum itself and its 20 km rule have hand values in TransHorizonTest.cpp
    // (CombineTransHorizonLosses) and in TransHorizonByHand below; here the driver must hand
    // the path length on to it, so that the same flat ground leaves ducting out at 20 km and
    // takes it in at 20.25 km.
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
            const double diffraction = result.diffraction[i];
            const double troposcatter = result.troposcatter[i];
            // Any path of at most 20 km leaves the ducting term out of the sum.
            const double withoutDucting =
                CombineTransHorizonLosses(diffraction, troposcatter, result.ducting[i], 20);
            const double withDucting =
                CombineTransHorizonLosses(diffraction, troposcatter, result.ducting[i], 50);
            EXPECT_EQ(result.total[i], c.ducting ? withDucting : withoutDucting);
            largestEffect = std::max(largestEffect, withoutDucting - withDucting);
        }
        EXPECT_GT(largestEffect, 0.1) << "the fixture must make ducting matter";
    }
}

// A trans-horizon path worked out by hand from the method's formulas, every mechanism and the
// total for p = 2 %. Tolerance 0.001 dB: the rounding of the figures written here.
//
// Profile: three points, 0 km at 0 m, a ridge at 30 km of 100 m, 60 km at 0 m; masts 15 m
// and 8 m; f = 1.2968 GHz, Gt = Gr = 20 dBi, N0 = 320, deltaN = 12, latitude 51.5 N.
//
// Analysis.
//   k50 = 157 / 145 = 1.0827586, ae = 6371 k50 = 6898.2552 km.
//   Smooth earth: mean height 33.33 m, slope 0 (the profile is symmetric); the line lies
//   above the ground at both sites, so hst = hsr = 0 m, m = 0. hts = 15 m, hrs = 8 m.
//   All inland: dtm = dlm = 60 km. 60^2.41 = 19290.546, tau = 1 - exp(-7.9477048) =
//   0.9996465.
//   mu1 = [10^(-60 / 9.4023329) + 10^(-5 x 0.8498749)]^0.2 = [4.1553e-7 + 5.63152e-5]^0.2
//   = 0.1415024; mu4 = mu1^(-0.935 + 0.0176 x 51.5) = mu1^-0.0286 = 1.0575190;
//   beta0 = 10^0.8975 mu1 mu4 = 7.8976885 x 0.1415024 x 1.0575190 = 1.1818214 %.
//   Seen from the transmitter the ridge stands at 85 / 30000 - 30 / (2 ae) = 0.0028333 -
//   0.0021745 = 0.00065887 rad, above the receiver's -7 / 60000 - 60 / (2 ae) = -0.0044656:
//   trans-horizon, dlt = 30 km, thetaT = 0.00065887 rad. From the receiver: 92 / 30000 -
//   0.0021745 = 0.00089220 rad, dlr = 30 km. theta = 60 / ae + thetaT + thetaR = 0.0086979 +
//   0.00065887 + 0.00089220 = 0.0102489 rad. hm = 100 m; dct = dcr = 60 km; omega = 0.
//
// Diffraction: one edge, the ridge (no point lies between it and either end, so Lt = Lr =
// 0). lambda = 0.0002998 / 1.2968 = 2.3118445e-4 km, sqrt(2 x 60 / (lambda x 30 x 30)) =
// 24.015413 per km.
//   k = 3 (ae 19113 km): bulge 1000 x 900 / 38226 = 23.544185 m, h = 23.544185 + 100 -
//   (15 x 30 + 8 x 30) / 60 = 112.044185 m, nu = 0.112044185 x 24.015413 = 2.6907873,
//   J = 6.9 + 20 log10(5.3678684) = 21.496037, Ldb = 21.496037 + (1 - e^(-21.496037 / 6))
//   x (10 + 0.04 x 60) = 21.496037 + 0.9721987 x 12.4 = 33.551301 dB.
//   k50: bulge 65.233887 m, h = 153.733887 m, nu = 3.6919828, J = 6.9 + 20 log10(7.3205669)
//   = 24.190894, Ld50 = 24.190894 + 0.9822579 x 12.4 = 36.370892 dB.
//   beta0 < 2 < 50: I(0.02) = 0.7429610 - 2.7971496 = -2.0541886, I(0.011818214) =
//   0.7158704 - 2.9792997 = -2.2634293, Fi = 0.9075559; Ldp = 36.370892 - (36.370892 -
//   33.551301) x 0.9075559 = 33.811956 dB.
//   Free space 92.5 + 2.2574600 + 35.5630250 = 130.320485 dB; gas at 7.5 g/m3 0.00547354
//   dB/km x 60 km = 0.328412 dB; Esd = 2.6 (1 - e^-6) log10(2 / 50) = 2.6 x 0.9975212 x
//   -1.3979400 = -3.625635 dB. Lbd = 130.320485 + 33.811956 - 3.625635 + 0.328412 =
//   160.835218 dB.
// Troposcatter: theta = 10.248926 mrad; Lf = 25 log10 1.2968 - 2.5 (log10 0.6484)^2 =
//   2.8218250 - 2.5 x 0.0354030 = 2.7333174; Lc = 0.051 e^2.2 = 0.4602757; gas at 3 g/m3
//   0.00541290 x 60 = 0.3247738; 10.1 (log10 25)^0.7 = 12.7691900. Lbs = 190 + Lf +
//   20 log10 60 + 0.573 x 10.248926 - 0.15 x 320 + Lc + Ag - 12.7691900 = 190 + 2.7333174 +
//   35.5630250 + 5.8726345 - 48 + 0.4602757 + 0.3247738 - 12.7691900 = 174.184836 dB.
// Ducting: both horizon angles lie below 0.0001 rad/km x 30 km = 0.003 rad, so Ast = Asr = 0;
//   omega = 0, so Act = Acr = 0. Af = 102.45 + 2.2574600 + 20 log10(60) = 140.270485 dB.
//   alpha = -0.6 - 3.5e-9 x 60^3.1 x tau = -0.6 - 3.5e-9 x 325288.62 x 0.9996465 =
//   -0.6011381; mu2 = [3600 / (0.002 ae (sqrt 15 + sqrt 8)^2)]^alpha = [3600 / (13.796510 x
//   44.908902)]^alpha = 5.8103301^-0.6011381 = 0.3472240; di = 60 - 30 - 30 = 0, hm > 10:
//   mu3 = exp(-4.6e-5 x 90 x 43) = 0.8369257; beta = beta0 mu2 mu3 = 0.3434381 %,
//   log10 beta = -0.4641515; Gamma = 1.076 / 2.4699515^1.012 x exp(-11.7805836e-6 x
//   60^1.13) = 0.4309348 x exp(-11.7805836e-6 x 102.167064) = 0.4304165. p / beta =
//   5.8234652: A(2) = -12 + (1.2 + 0.222) x 0.7651815 + 12 x 5.8234652^0.4304165 = -12 +
//   1.0880881 + 12 x 2.1347485 = 14.705070 dB. gamma_d = 0.05 ae 1.2968^0.333 = 0.05 x
//   6898.2552 x 1.0904022 = 376.09362 dB/rad; theta' = theta (no shielding) = 0.0102489 rad;
//   Ad = 376.09362 x 0.0102489 + 14.705070 = 3.854556 + 14.705070 = 18.559625 dB.
//   Lba = 140.270485 + 18.559625 + 0.328412 = 159.158523 dB.
// Total, d = 60 km > 20 km so ducting is in: 10^(-0.2 x 160.835218) + 10^(-0.2 x 174.184836)
//   + 10^(-0.2 x 159.158523) = 6.80701e-33 + 1.45557e-35 + 1.47331e-32 = 2.15547e-32;
//   Lb = -5 log10(2.15547e-32) = 158.332289 dB (160.830580 dB without the ducting term).
// Line of sight: Es = 2.6 (1 - e^-6) log10(0.04) = -3.625635 dB (the whole path length, as
//   the horizons add up to it here), LoS = 130.320485 - 3.625635 + 0.328412 = 127.023262 dB.
TEST(PredictTransmissionLoss, TransHorizonByHand) {
    TestProfile ridge;
    ridge.distanceKm = {0, 30, 60};
    ridge.groundM = {0, 100, 0};
    const double percentage[] = {2};
    const Prediction result =
        PredictTransmissionLoss(ridge.distanceKm, ridge.groundM, WindowLink(), percentage);
    ASSERT_EQ(result.pathClass, PathClass::TransHorizon);
    constexpr double ToleranceDb = 0.001;
    const PathParameters& a = result.analysis;
    EXPECT_NEAR(a.beta0, 1.1818214, 1e-6); // %
    EXPECT_EQ(a.dlt, 30);                  // km
    EXPECT_EQ(a.dlr, 30);
    EXPECT_NEAR(a.thetaT, 0.00065887, 1e-8); // rad
    EXPECT_NEAR(a.thetaR, 0.00089220, 1e-8);
    EXPECT_NEAR(a.theta, 0.0102489, 1e-7);
    EXPECT_NEAR(a.hm, 100, 1e-9); // m
    ASSERT_EQ(result.total.size(), 1u);
    EXPECT_NEAR(result.diffraction[0], 160.835218, ToleranceDb);
    EXPECT_NEAR(result.troposcatter[0], 174.184836, ToleranceDb);
    EXPECT_NEAR(result.ducting[0], 159.158523, ToleranceDb);
    EXPECT_NEAR(result.lineOfSight[0], 127.023262, ToleranceDb);
    EXPECT_NEAR(result.total[0], 158.332289, ToleranceDb);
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

// Each class is named by its own enumerator (the names of the command line's JSON), whatever
// the order of the values; a value outside the enumeration reads as Failed.
TEST(PathClassName, EachClassItsEnumeratorsName) {
    const struct {
        PathClass pathClass;
        const char* name;
    } cases[] = {
        {PathClass::Failed, "Failed"},
        {PathClass::LineOfSight, "LineOfSight"},
        {PathClass::SubPathDiffraction, "SubPathDiffraction"},
        {PathClass::TransHorizon, "TransHorizon"},
        {static_cast<PathClass>(4), "Failed"},
        {static_cast<PathClass>(-1), "Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pathClass));
        EXPECT_STREQ(PathClassName(c.pathClass), c.name);
    }
}

} // namespace
