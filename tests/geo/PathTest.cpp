#include "geo/Path.h"
#include "geo/Earth.h"
#include "geo/Locator.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace morrowen;

namespace {

// Length of one degree of arc on the path sphere, km.
constexpr double DegreeKm = EarthRadiusKm * std::numbers::pi / 180;

CLocator Deg(const char* text) {
    return CLocator(text, LocatorFormat::Degrees);
}

struct PathCase {
    const char* from;
    const char* to;
    double distanceKm;
    double distanceTolKm;
    double azimuthDeg;
    double azimuthTolDeg;
    double endLat; // the point at the full length
    double endLon;
    double endTolDeg;
};

TEST(Path, LengthAzimuthAndEndPoint) {
    const PathCase cases[] = {
        {"51.5N 1.2 W", "53.0 N 2.2 W", 180, 0.5, 338, 0.5, 53.0, -2.2, 1e-9},
        {"53.0 N 2.2 W", "51.5N 1.2 W", 180, 0.5, 157, 0.5, 51.5, -1.2, 1e-9},
        // Due north and due south keep the start longitude (the arccosine near 1 leaves
        // about 1e-6 degree, some 10 cm).
        {"50N 1W", "52N 1W", 2 * DegreeKm, 1e-6, 0, 1e-6, 52, -1, 1e-6},
        {"52N 1W", "50N 1W", 2 * DegreeKm, 1e-6, 180, 1e-6, 50, -1, 1e-6},
        // Along the equator, east and west.
        {"0N 10W", "0N 10E", 20 * DegreeKm, 1e-6, 90, 1e-9, 0, 10, 1e-9},
        {"0N 170E", "0N 175E", 5 * DegreeKm, 1e-6, 90, 1e-9, 0, 175, 1e-9},
        {"0N 175E", "0N 170E", 5 * DegreeKm, 1e-6, 270, 1e-9, 0, 170, 1e-9},
        // Across the 180 degree meridian the shorter way round decides the direction, and
        // the point at the full length is the end location.
        {"0N 179E", "0N 179W", 2 * DegreeKm, 1e-6, 90, 1e-9, 0, -179, 1e-9},
        {"0N 179W", "0N 179E", 2 * DegreeKm, 1e-6, 270, 1e-9, 0, 179, 1e-9},
        {"10N 170E", "20N 170W", 0, 0, 0, 0, 20, -170, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const CPath path(Deg(c.from), Deg(c.to));
        double distance = -1;
        double azimuth = -1;
        path.GetDistanceAzimuth(distance, azimuth);
        if (c.distanceTolKm > 0) {
            EXPECT_NEAR(distance, c.distanceKm, c.distanceTolKm);
            EXPECT_NEAR(azimuth, c.azimuthDeg, c.azimuthTolDeg);
        }
        double lat = 0;
        double lon = 0;
        path.PointAlongPath(distance, lat, lon);
        EXPECT_NEAR(lat, c.endLat, c.endTolDeg);
        EXPECT_NEAR(lon, c.endLon, c.endTolDeg);
    }
}

TEST(Path, OppositeDirectionsShareTheLength) {
    const CPath there(Deg("51.5N 1.2 W"), Deg("53.0 N 2.2 W"));
    CPath back(Deg("0N 0E"), Deg("0N 0E"));
    back = CPath(Deg("53.0 N 2.2 W"), Deg("51.5N 1.2 W"));
    double d1 = 0;
    double d2 = 0;
    double a1 = 0;
    double a2 = 0;
    there.GetDistanceAzimuth(d1, a1);
    back.GetDistanceAzimuth(d2, a2);
    EXPECT_NEAR(d1, d2, 1e-9);
    const CPath copy(back);
    double d3 = 0;
    double a3 = 0;
    copy.GetDistanceAzimuth(d3, a3);
    EXPECT_EQ(d3, d2);
    EXPECT_EQ(a3, a2);
}

TEST(Path, VeryShortPaths) {
    struct Case {
        const char* from;
        const char* to;
        double azimuthDeg;
    } cases[] = {
        {"50N 1W", "50N 1W", 0},
        // 0.0001 degree of longitude at 50 N is about 7 m, well under 0.00001 rad.
        {"50N 1W", "50N 0.9999W", 0},
        {"50N 1W", "50.0001N 1W", 0},
        {"50N 1W", "50N 1.0001W", 360},
        {"50N 1W", "49.9999N 1.0001W", 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const CPath path(Deg(c.from), Deg(c.to));
        double distance = -1;
        double azimuth = -1;
        path.GetDistanceAzimuth(distance, azimuth);
        EXPECT_LT(distance, 0.064);
        EXPECT_EQ(azimuth, c.azimuthDeg);
    }
    const CPath same(Deg("50N 1W"), Deg("50N 1W"));
    double distance = -1;
    double azimuth = -1;
    same.GetDistanceAzimuth(distance, azimuth);
    EXPECT_EQ(distance, 0);
    double lat = 0;
    double lon = 0;
    same.PointAlongPath(0, lat, lon);
    EXPECT_NEAR(lat, 50, 1e-12);
    EXPECT_NEAR(lon, -1, 1e-12);
}

struct BearingCase {
    const char* from;
    double bearingDeg;
    double distanceKm;
    double lat;
    double lon;
    double tolDeg;
};

TEST(Path, PointAtBearing) {
    const BearingCase cases[] = {
        // Bearing 180 goes south with no change of longitude.
        {"50N 1W", 180, DegreeKm, 49, -1, 1e-6},
        {"50N 1W", 0, DegreeKm, 51, -1, 1e-6},
        {"0N 10E", 90, DegreeKm, 0, 11, 1e-9},
        // A negative bearing goes west.
        {"0N 10E", -90, DegreeKm, 0, 9, 1e-9},
        {"0N 10E", 270, DegreeKm, 0, 9, 1e-9},
        // Beyond the 180 degree meridian the longitude comes back into -180..180.
        {"0N 179E", 90, 3 * DegreeKm, 0, -178, 1e-9},
        {"0N 179W", 270, 3 * DegreeKm, 0, 178, 1e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " bearing " + std::to_string(c.bearingDeg));
        const CPath path(Deg(c.from), Deg(c.from));
        double lat = 0;
        double lon = 0;
        path.PointAtBearing(c.bearingDeg, c.distanceKm, lat, lon);
        EXPECT_NEAR(lat, c.lat, c.tolDeg);
        EXPECT_NEAR(lon, c.lon, c.tolDeg);
    }
}

} // namespace
