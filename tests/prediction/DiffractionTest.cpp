#include "prediction/classic/P452.h"

#include "Profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace morrowen;

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

TEST(KnifeEdgeLoss, HandValues) {
    // J(nu) = 6.9 + 20 log10(sqrt((nu - 0.1)^2 + 1) + nu - 0.1) above -0.78, else 0.
    struct Case {
        double nu, expected;
        const char* note;
    } const cases[] = {
        {-1, 0, "well below the threshold"},
        {-0.78, 0, "at the threshold"},
        {-0.7799, 0.0046902, "just above: 6.9 + 20 log10(1.332000 - 0.8799)"},
        {0, 6.0328522, "6.9 + 20 log10(sqrt(1.01) - 0.1)"},
        {1, 13.9257289, "6.9 + 20 log10(sqrt(1.81) + 0.9)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(KnifeEdgeLoss(c.nu), c.expected, 1e-6); // dB
    }
    double previous = KnifeEdgeLoss(-0.78);
    for (double nu = -0.7; nu < 10; nu += 0.1) {
        const double loss = KnifeEdgeLoss(nu);
        EXPECT_GT(loss, previous) << "nu " << nu;
        previous = loss;
    }
}

TEST(InverseNormal, ApproximatesNormalQuantilesWithinItsRange) {
    // Quantiles of the standard normal distribution; the rational approximation is good to
    // 4.5e-4.
    struct Case {
        double x, quantile;
    } const cases[] = {
        {1e-6, -4.753424}, {0.001, -3.090232}, {0.01, -2.326348},
        {0.1, -1.281552},  {0.3, -0.524401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(InverseNormal(c.x), c.quantile, 4.5e-4);
    }
    EXPECT_NEAR(InverseNormal(0.5), 0, 1e-8);
    // Clamped to 1e-6 .. 0.5.
    EXPECT_EQ(InverseNormal(1e-7), InverseNormal(1e-6));
    EXPECT_EQ(InverseNormal(0), InverseNormal(1e-6));
    EXPECT_EQ(InverseNormal(-3), InverseNormal(1e-6));
    EXPECT_EQ(InverseNormal(0.7), InverseNormal(0.5));
    double previous = InverseNormal(0.5);
    for (double x = 0.45; x > 1e-6; x /= 2) {
        EXPECT_LT(InverseNormal(x), previous) << "x " << x;
        previous = InverseNormal(x);
    }
}

TEST(MaxDiffractionParameter, LargestEdgeBetweenTwoPoints) {
    // 1.2968 GHz: lambda = 0.0002998 / 1.2968 = 2.3118445e-4 km. No earth curvature.
    const double f = 1.2968;
    const std::vector<double> d = {0, 1, 2, 3, 4};
    const std::vector<double> h = {0, 30, 60, 35, 0};
    struct Case {
        int a, b;
        double nu;
        int index;
        const char* note;
    } const cases[] = {
        // 0.06 sqrt(2 x 4 / (lambda x 2 x 2)); points 1 and 3 give 3.2220 and 3.7590
        {0, 4, 5.5806776, 2, "whole path"},
        {0, 2, 0, 1, "point 1 lies on the chord from 0 to 2"},
        // (35 - 30) x 0.001 sqrt(2 x 2 / lambda)
        {2, 4, 0.6576892, 3, "receiver side"},
        {0, 1, -1, 0, "neighbours: no point between"},
        {3, 3, -1, 3, "one point"},
        {3, 1, -1, 3, "reversed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        int index = -7;
        EXPECT_NEAR(MaxDiffractionParameter(d.data(), h.data(), f, Infinity, c.a, c.b, index), c.nu,
                    1e-6);
        EXPECT_EQ(index, c.index);
    }

    // Two equal edges: the first one wins.
    const std::vector<double> twin = {0, 40, 0, 40, 0};
    int index = -7;
    MaxDiffractionParameter(d.data(), twin.data(), f, Infinity, 0, 4, index);
    EXPECT_EQ(index, 1);

    // The earth bulge raises a flat midpoint: 1000 x 5 x 5 / (2 x 6371) = 1.9620154 m, so
    // nu = 0.001 x 1.9620154 x sqrt(2 x 10 / (lambda x 25)).
    const std::vector<double> flatD = {0, 5, 10};
    const std::vector<double> flatH = {0, 0, 0};
    EXPECT_NEAR(MaxDiffractionParameter(flatD.data(), flatH.data(), f, 1, 0, 2, index), 0.1154165,
                1e-6);
}

TEST(DeygoutLoss, HandValues) {
    const double f = 1.2968;
    struct Case {
        std::vector<double> d, h;
        double k, expected;
        const char* note;
    } const cases[] = {
        // J(0) + (1 - exp(-J(0) / 6)) (0 + 0 + 10 + 0.04 x 10)
        {{0, 5, 10}, {0, 0, 0}, Infinity, 12.6277972, "grazing edge, no side edges"},
        // nu = 0.1154165 from the bulge: J = 7.8718...
        {{0, 5, 10}, {0, 0, 0}, 1, 14.2135547, "earth bulge as the edge"},
        // Lm = J(5.5806776) = 27.768690, Lt = J(0) = 6.032852, Lr = J(0.6576892) = 11.522690
        {{0, 1, 2, 3, 4}, {0, 30, 60, 35, 0}, Infinity, 55.2133639, "three edges"},
        {{0, 5, 10}, {100, 0, 100}, Infinity, 0, "main edge far below the ray"},
        {{0, 10}, {0, 0}, 1, 0, "two points: no edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(DeygoutLoss(f, c.d.data(), c.h.data(), static_cast<int>(c.d.size()), c.k),
                    c.expected, 1e-6); // dB
    }
}

TEST(DiffractionLoss, InterpolatesBetweenAnomalousAndMedianLosses) {
    // The flat 10 km path of the window's example: antennas 15 m and 8 m over sea level.
    TestProfile path = FlatProfile(10, 0.25);
    path.groundM.front() = 15;
    path.groundM.back() = 8;
    const double* d = path.distanceKm.data();
    const double* h = path.groundM.data();
    const int n = static_cast<int>(path.distanceKm.size());
    const double f = 1.2968;
    const double k50 = 157.0 / 145.0;
    const double lossBeta = DeygoutLoss(f, d, h, n, 3);
    const double loss50 = DeygoutLoss(f, d, h, n, k50);
    ASSERT_LT(lossBeta, loss50) << "less bulge for k = 3";
    ASSERT_GT(lossBeta, 0);

    const double beta0 = 1;
    EXPECT_EQ(DiffractionLoss(f, d, h, n, 0.001, beta0, k50), lossBeta);
    EXPECT_EQ(DiffractionLoss(f, d, h, n, beta0, beta0, k50), lossBeta);
    EXPECT_EQ(DiffractionLoss(f, d, h, n, 50, beta0, k50), loss50);
    EXPECT_EQ(DiffractionLoss(f, d, h, n, 70, beta0, k50), loss50) << "above 50 % as 50 %";

    // p = 10 %: Fi = I(0.1) / I(0.01) = 1.281552 / 2.326348 = 0.550886 from the normal
    // quantiles (each approximated to 4.5e-4).
    const double between = DiffractionLoss(f, d, h, n, 10, beta0, k50);
    EXPECT_NEAR(between, loss50 - (loss50 - lossBeta) * 0.550886, 3e-4 * (loss50 - lossBeta));
    for (const double p : {1.5, 5.0, 20.0, 49.0}) {
        SCOPED_TRACE(p);
        const double loss = DiffractionLoss(f, d, h, n, p, beta0, k50);
        EXPECT_GT(loss, lossBeta);
        EXPECT_LT(loss, loss50);
    }
}

TEST(TransHorizonDiffractionLoss, AddsFreeSpaceMultipathAndGas) {
    const TestProfile ridge = RidgeProfile(50, 0.25, 25, 5, 300);
    const int n = static_cast<int>(ridge.distanceKm.size());
    PathParameters params;
    params.d = 50;
    params.k50 = 157.0 / 145.0;
    params.beta0 = 2;
    params.omega = 0;
    params.dlt = 12;
    params.dlr = 8;
    const double f = 1.2968;
    const double* d = ridge.distanceKm.data();
    const double* h = ridge.groundM.data();
    // Free space 128.7368601 dB, gas 0.00547354 dB/km x 50 km = 0.2736768 dB.
    const double fixed = 128.7368601 + 0.2736768;
    EXPECT_NEAR(TransHorizonDiffractionLoss(f, d, h, n, 50, params),
                fixed + DeygoutLoss(f, d, h, n, params.k50), 1e-6);
    // Multipath over the horizon distances: 2.6 (1 - e^-2) log10(1 / 50) = -3.8195025 dB.
    EXPECT_NEAR(TransHorizonDiffractionLoss(f, d, h, n, 1, params),
                fixed + DiffractionLoss(f, d, h, n, 1, 2, params.k50) - 3.8195025, 1e-6);
}

} // namespace
