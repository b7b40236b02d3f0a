#include "prediction/classic/P452.h"

#include "Profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace morrowen;

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

TEST(FitSmoothEarth, LeastSquaresLineKeptBelowTheSites) {
    struct Case {
        std::vector<double> d, h;
        double hst, hsr, m;
        const char* note;
    } const cases[] = {
        {{0, 5, 10}, {20, 20, 20}, 20, 20, 0, "flat"},
        {{0, 5, 10}, {0, 50, 100}, 0, 100, 10, "points on a line"},
        // mean 66.667, slope 0: the line lies below both sites
        {{0, 5, 10}, {100, 0, 100}, 66.666667, 66.666667, 0, "valley"},
        // mean 12.5, slope 15 / 5 = 3: line 8 .. 17, above the transmitter site (0 m)
        {{0, 1, 2, 3}, {0, 30, 0, 20}, 0, 17, 17.0 / 3, "line clamped at one site"},
        // mean 50, slope 5: line 25 .. 75, above both sites
        {{0, 5, 10}, {0, 100, 50}, 0, 50, 5, "hill: clamped at both sites"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        PathParameters params;
        FitSmoothEarth(c.d.data(), c.h.data(), static_cast<int>(c.d.size()), params);
        EXPECT_NEAR(params.hst, c.hst, 1e-6); // m
        EXPECT_NEAR(params.hsr, c.hsr, 1e-6); // m
        EXPECT_NEAR(params.m, c.m, 1e-9);     // m/km
        EXPECT_TRUE(std::isnan(params.omega)) << "writes hst, hsr and m only";
    }
}

// Five points 1 km apart; a 500 m ridge in the middle between antennas 10 m above sea level
// makes a trans-horizon path whatever the zones.
struct ZoneCase {
    std::vector<ZoneCode> zones;
    double omega, tau, beta0, dct, dcr;
    const char* note;
};

TEST(AnalysePath, ZonesGiveSeaFractionSectionsAndCoastDistances) {
    using Z = ZoneCode;
    const std::vector<double> d = {0, 1, 2, 3, 4};
    const std::vector<double> h = {10, 0, 500, 0, 10};
    // Stretches of the points: 0.5, 1, 1, 1, 0.5 km. beta0 at latitude 50 from the longest
    // land section dtm and inland section dlm:
    // tau = 1 - exp(-0.000412 dlm^2.41), mu1 = [10^(-dtm/(16 - 6.6 tau)) +
    // 10^(-5 (0.496 + 0.354 tau))]^0.2, mu4 = mu1^(-0.935 + 0.88), beta0 = 10^0.92 mu1 mu4.
    const ZoneCase cases[] = {
        // dtm = dlm = 4: tau 0.0115701, mu1 0.891760
        {{Z::Inland, Z::Inland, Z::Inland, Z::Inland, Z::Inland},
         0,
         0.0115701,
         7.464220,
         4,
         4,
         "all inland"},
        // sea 0.5 + 0.5 km; dtm = 3.5 - 0.5, dlm = 2.5 - 0.5: tau 0.00218728, mu1 0.918130
        {{Z::Sea, Z::Inland, Z::Inland, Z::CoastalLand, Z::Sea},
         0.25,
         0.00218728,
         7.672633,
         0,
         0,
         "sea at both ends"},
        // sea 1 km; dct = (0 + 1) / 2, dcr = 4 - (1 + 2) / 2; dtm = dlm = 4 - 1.5
        {{Z::Inland, Z::Sea, Z::Inland, Z::Inland, Z::Inland},
         0.25,
         0.00374213,
         7.776891,
         0.5,
         2.5,
         "sea near the transmitter"},
        // dtm = 4, dlm = 0: tau 0, mu1 0.892298
        {{Z::CoastalLand, Z::CoastalLand, Z::CoastalLand, Z::CoastalLand, Z::CoastalLand},
         0,
         0,
         7.468475,
         4,
         4,
         "all coastal land"},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.note);
        PathParameters params;
        params.d = 4;
        params.k50 = 1;
        params.hst = 0;
        params.m = 0;
        ASSERT_EQ(AnalysePath(d.data(), h.data(), c.zones.data(), 5, 1, 50, params),
                  PathClass::TransHorizon);
        EXPECT_NEAR(params.omega, c.omega, 1e-12);
        EXPECT_NEAR(params.tau, c.tau, 1e-8);
        EXPECT_NEAR(params.beta0, c.beta0, 1e-6); // %
        EXPECT_NEAR(params.dct, c.dct, 1e-12);    // km
        EXPECT_NEAR(params.dcr, c.dcr, 1e-12);    // km
    }
}

TEST(AnalysePath, HorizonsAngularDistanceAndRoughness) {
    const std::vector<double> d = {0, 1, 2, 3, 4};
    const std::vector<double> h = {10, 0, 500, 0, 10};
    const std::vector<ZoneCode> zones(5, ZoneCode::Inland);
    PathParameters params;
    params.d = 4;
    params.k50 = 1;
    params.hst = 2;
    params.m = 1;
    ASSERT_EQ(AnalysePath(d.data(), h.data(), zones.data(), 5, 1, 50, params),
              PathClass::TransHorizon);
    // Both horizons on the ridge: (500 - 10) / 2000 - 2 / (2 x 6371) = 0.244843039 rad.
    EXPECT_NEAR(params.dlt, 2, 1e-12);
    EXPECT_NEAR(params.dlr, 2, 1e-12);
    EXPECT_NEAR(params.thetaT, 0.244843039, 1e-9);
    EXPECT_NEAR(params.thetaR, 0.244843039, 1e-9);
    EXPECT_NEAR(params.theta, 0.490313922, 1e-9); // 4 / 6371 + 2 x 0.244843039
    EXPECT_NEAR(params.hm, 496, 1e-9);            // 500 - (2 + 1 x 2)
}

TEST(AnalysePath, AnomalousPercentageByLatitude) {
    // All inland, 100 km: tau = 1 - 1.5e-12, mu1 = 0.1412538.
    const TestProfile flat = FlatProfile(100, 1);
    const std::vector<ZoneCode> zones(flat.distanceKm.size(), ZoneCode::Inland);
    struct Case {
        double latitude, beta0;
        const char* note;
    } const cases[] = {
        {0, 41.186037, "equator: 10^1.67 mu1 mu1^-0.935"},
        {50, 1.308429, "10^0.92 mu1 mu1^-0.055"},
        {70, 0.329268, "70 still uses the lower-latitude form: 10^0.62 mu1 mu1^0.297"},
        {-70, 0.329268, "only the magnitude counts"},
        {70.5, 0.327443, "beyond 70: 4.17 mu1 mu1^0.3"},
        {-89, 0.327443, "beyond 70 south"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        PathParameters params;
        params.d = 100;
        params.k50 = 1;
        params.hst = 0;
        params.m = 0;
        AnalysePath(flat.distanceKm.data(), flat.groundM.data(), zones.data(),
                    static_cast<int>(zones.size()), 1, c.latitude, params);
        EXPECT_NEAR(params.beta0, c.beta0, 1e-6); // %
    }
}

TEST(AnalysePath, ShortLandSectionCapsMu1) {
    // d = 1 m: mu1 = [10^(-0.001/16) + 10^-2.48]^0.2 > 1 is capped at 1, so mu4 = 1 and
    // beta0 = 10^1.67 at the equator.
    const std::vector<double> d = {0, 0.001};
    const std::vector<double> h = {10, 10};
    const std::vector<ZoneCode> zones(2, ZoneCode::Inland);
    PathParameters params;
    params.d = 0.001;
    params.k50 = 1;
    EXPECT_EQ(AnalysePath(d.data(), h.data(), zones.data(), 2, 1, 0, params),
              PathClass::LineOfSight);
    EXPECT_NEAR(params.beta0, 46.773514, 1e-6);
    EXPECT_TRUE(std::isnan(params.dlt)) << "line of sight leaves the horizons unset";
    EXPECT_TRUE(std::isnan(params.hm));
}

TEST(AnalysePath, PointExactlyOnTheDirectRayIsNotAnObstacle) {
    // Without earth curvature (k infinite) the middle point of 0, 5, 10 m lies exactly on
    // the ray: 5 / 1000 = 10 / 2000. A millimetre more makes the path trans-horizon.
    const std::vector<double> d = {0, 1, 2};
    const std::vector<ZoneCode> zones(3, ZoneCode::Inland);
    struct Case {
        double middle;
        PathClass expected;
    } const cases[] = {
        {5, PathClass::SubPathDiffraction}, // on the ray: inside the Fresnel zone
        {5.001, PathClass::TransHorizon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middle);
        const std::vector<double> h = {0, c.middle, 10};
        PathParameters params;
        params.d = 2;
        params.k50 = Infinity;
        params.hst = 0;
        params.m = 0;
        EXPECT_EQ(AnalysePath(d.data(), h.data(), zones.data(), 3, 1, 50, params), c.expected);
    }
}

TEST(AnalysePath, ReceiverSideFallsBackOnTheTransmitterHorizon) {
    // The middle point rises above the ray seen from the transmitter by one rounding step
    // but not seen from the receiver: its horizon is taken to be the same point.
    const std::vector<double> d = {0, 0.25, 1.25};
    const std::vector<double> h = {15, 12.980379846177994, 5};
    const std::vector<ZoneCode> zones(3, ZoneCode::Inland);
    PathParameters params;
    params.d = 1.25;
    params.k50 = 1;
    params.hst = 0;
    params.m = 0;
    ASSERT_EQ(AnalysePath(d.data(), h.data(), zones.data(), 3, 1, 50, params),
              PathClass::TransHorizon);
    EXPECT_EQ(params.dlt, 0.25);
    EXPECT_EQ(params.dlr, 1.0);
    // (12.98038 - 5) / 1000 - 1 / (2 x 6371)
    EXPECT_NEAR(params.thetaR, 0.0079019, 1e-7);
    EXPECT_NEAR(params.hm, 12.98038, 1e-5);
}

TEST(FresnelObstructionIndex, DeepestIncursionRelativeToTheRadius) {
    // No earth curvature (k infinite), antennas at 0 m, f = 2.5 GHz over 10 km: the radius
    // at mid-path is 17.392 sqrt(5 x 5 / (2.5 x 10)) = 17.392 m exactly.
    struct Case {
        std::vector<double> d, h;
        int expected;
        const char* note;
    } const cases[] = {
        {{0, 5, 10}, {0, -17.392, 0}, 0, "on the lower edge: no incursion"},
        {{0, 5, 10}, {0, -17.35, 0}, 1, "0.042 m inside (outside a 17.32 m radius)"},
        {{0, 5, 10}, {0, -30, 0}, 0, "clear"},
        // 4 km: radii 9.52599 m at 1 and 3 km, 10.99967 m at 2 km. Incursions 4.526 m
        // (ratio 0.4751) at 1 and 3 km beat 4.99967 m (ratio 0.4545) at 2 km; first on ties.
        {{0, 1, 2, 3, 4}, {0, -5, -6, -5, 0}, 1, "ratio, not depth; first on ties"},
        {{0, 1}, {0, 0}, 0, "two points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_EQ(FresnelObstructionIndex(c.d.data(), c.h.data(), static_cast<int>(c.d.size()), 2.5,
                                          Infinity),
                  c.expected);
    }
}

TEST(PathAnalysis, RefusesTooFewPointsAndNullArrays) {
    const std::vector<double> d = {0, 1};
    const std::vector<double> h = {0, 0};
    const std::vector<ZoneCode> zones(2, ZoneCode::Inland);
    PathParameters params;
    params.d = 1;
    params.k50 = 1;
    EXPECT_EQ(AnalysePath(d.data(), h.data(), zones.data(), 1, 1, 50, params), PathClass::Failed);
    EXPECT_EQ(AnalysePath(d.data(), h.data(), nullptr, 2, 1, 50, params), PathClass::Failed);
    FitSmoothEarth(d.data(), nullptr, 2, params);
    FitSmoothEarth(d.data(), h.data(), 0, params);
    EXPECT_TRUE(std::isnan(params.omega));
    EXPECT_TRUE(std::isnan(params.hst));
}

} // namespace
