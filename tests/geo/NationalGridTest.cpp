#include "geo/Locator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using namespace morrowen;

namespace {

// The Ordnance Survey's worked example for the Airy 1830 transverse Mercator projection:
// 52 39' 27.2531" N, 1 43' 4.5177" E is E 651409.903 m, N 313177.270 m (square TG).
constexpr double OsLat = 52 + 39 / 60.0 + 27.2531 / 3600;
constexpr double OsLon = 1 + 43 / 60.0 + 4.5177 / 3600;

CLocator FromDegrees(double lat, double lon) {
    char text[80];
    std::snprintf(text, sizeof text, "%.12f%c %.12f%c", std::fabs(lat), lat < 0 ? 'S' : 'N',
                  std::fabs(lon), lon < 0 ? 'W' : 'E');
    return CLocator(text, LocatorFormat::Degrees);
}

TEST(NationalGrid, OrdnanceSurveyWorkedExample) {
    CLocator loc = FromDegrees(OsLat, OsLon);
    ASSERT_TRUE(loc.IsValid());
    EXPECT_EQ(loc.GetEasting(), 651410);
    EXPECT_EQ(loc.GetNorthing(), 313177);
    int e = -1;
    int n = -1;
    char letters[3] = {'x', 'x', 'x'};
    ASSERT_EQ(loc.LatLonToGrid(OsLat, OsLon, e, n, letters), 1);
    EXPECT_STREQ(letters, "TG");
    EXPECT_EQ(e, 51410);
    EXPECT_EQ(n, 13177);
    EXPECT_EQ(loc.AsText(LocatorFormat::NationalGrid), "TG514131");
    // The 1 m reference of the rounded position reads back onto the point.
    CLocator back("TG5141013177", LocatorFormat::NationalGrid);
    ASSERT_TRUE(back.IsValid());
    EXPECT_NEAR(back.GetLatitude(), OsLat, 0.00001);
    EXPECT_NEAR(back.GetLongitude(), OsLon, 0.00001);
}

struct ReferenceCase {
    const char* text;
    double lat; // about, to 0.05 degree
    double lon;
    const char* formatted;
    int easting; // square corner plus the digits in metres
    int northing;
};

TEST(NationalGrid, ReferencesGiveTheirSquareCorner) {
    const ReferenceCase cases[] = {
        // SU: S (0, 0) and U column 4 row 1: corner 400000, 100000.
        {"SU550880", 51.6, -1.2, "SU550880", 455000, 188000},
        {"su550880", 51.6, -1.2, "SU550880", 455000, 188000},
        {"SU5500088000", 51.6, -1.2, "SU550880", 455000, 188000},
        {"SU58", 51.5, -1.3, "SU500800", 450000, 180000},
        // SD: D column 3 row 4: corner 300000, 400000.
        {"SD620100", 53.6, -2.6, "SD620100", 362000, 410000},
        // TG: T (500000, 0) and G column 1 row 3.
        {"TG5141013177", OsLat, OsLon, "TG514131", 651410, 313177},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CLocator loc(c.text, LocatorFormat::NationalGrid);
        ASSERT_TRUE(loc.IsValid());
        EXPECT_NEAR(loc.GetLatitude(), c.lat, 0.05);
        EXPECT_NEAR(loc.GetLongitude(), c.lon, 0.05);
        EXPECT_EQ(loc.AsText(LocatorFormat::NationalGrid), c.formatted);
        EXPECT_EQ(loc.GetEasting(), c.easting);
        EXPECT_EQ(loc.GetNorthing(), c.northing);
    }
    // 55 km and 88 km written to 1 km or to 1 m are the same point.
    CLocator coarse("SU550880", LocatorFormat::NationalGrid);
    CLocator fine("SU5500088000", LocatorFormat::NationalGrid);
    EXPECT_EQ(coarse.GetLatitude(), fine.GetLatitude());
    EXPECT_EQ(coarse.GetLongitude(), fine.GetLongitude());
}

TEST(NationalGrid, MalformedReferencesAreInvalid) {
    const char* texts[] = {"",         "SU",       "SU5",       "SU55088",      "SU5508800",
                           "AU550880", "ZU550880", "SI550880",  "SU 550880",    "SU5508 0",
                           "SU55088A", "S1550880", "SU550880 ", "SU55008800099"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(CLocator(t, LocatorFormat::NationalGrid).IsValid());
    }
}

TEST(NationalGrid, PointsOutsideTheGridFormatAsInvalid) {
    // Latitude 49 passes the latitude test but lies south of the false origin's northing.
    const char* texts[] = {"48.9N 2W", "55N 5.1E", "49N 2W",   "49N 15W",
                           "49N 5E",   "65.1N 2W", "55N 15.1W"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        CLocator loc(t, LocatorFormat::Degrees);
        ASSERT_TRUE(loc.IsValid());
        EXPECT_EQ(loc.AsText(LocatorFormat::NationalGrid), "Invalid");
        EXPECT_EQ(loc.GetEasting(), 0);
        EXPECT_EQ(loc.GetNorthing(), 0);
    }
    // A well-formed reference far east of the grid's longitudes is still a location.
    CLocator jz("JZ5050", LocatorFormat::NationalGrid);
    ASSERT_TRUE(jz.IsValid());
    EXPECT_GT(jz.GetLongitude(), 5);
    EXPECT_EQ(jz.AsText(LocatorFormat::NationalGrid), "Invalid");
}

struct SquareCase {
    const char* letters;
    int easting;
    int northing;
};

TEST(NationalGrid, LettersNameTheirSquares) {
    // First letters S, T, N, O, H, J; second letters from the rows VWXYZ QRSTU LMNOP FGHJK
    // ABCDE, south to north.
    const SquareCase cases[] = {
        {"SV", 0, 0},           {"TV", 500000, 0},       {"NA", 0, 900000},
        {"OQ", 500000, 600000}, {"HE", 400000, 1400000}, {"JZ", 900000, 1000000},
        {"SU", 400000, 100000}, {"SD", 300000, 400000},  {"TG", 600000, 300000},
    };
    CLocator loc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        int e = -1;
        int n = -1;
        loc.LettersToGrid(c.letters, e, n);
        EXPECT_EQ(e, c.easting);
        EXPECT_EQ(n, c.northing);
        // A position 1 m inside the corner (rounded to the metre) splits back into the letters.
        char letters[3] = {};
        int es = -1;
        int ns = -1;
        loc.GridToLetters(c.easting + 1.4, c.northing + 0.6, letters, es, ns);
        EXPECT_STREQ(letters, c.letters);
        EXPECT_EQ(es, 1);
        EXPECT_EQ(ns, 1);
    }
}

TEST(NationalGrid, NumbersOutsideTheGridAreHarmless) {
    CLocator loc;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int e = 7;
    int n = 8;
    char letters[3] = {'x', 'y', 'z'};
    for (const double bad : {nan, inf, -inf}) {
        EXPECT_EQ(loc.LatLonToGrid(bad, -2, e, n, letters), 0);
        EXPECT_EQ(loc.LatLonToGrid(55, bad, e, n, letters), 0);
    }
    EXPECT_EQ(e, 7);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(letters[0], 'x');
    for (const double bad : {nan, inf, 1e300, -1e300, -600000.0, 2.6e9}) {
        SCOPED_TRACE(bad);
        loc.GridToLetters(bad, 100, letters, e, n);
        EXPECT_STREQ(letters, "");
        EXPECT_EQ(e, 0);
        EXPECT_EQ(n, 0);
        loc.GridToLetters(100, bad, letters, e, n);
        EXPECT_STREQ(letters, "");
    }
    // Letters that name no square add nothing to the corner.
    for (const char* bad : {"", "Z", "SI", "A?", "\xff\xff"}) {
        SCOPED_TRACE(bad);
        loc.LettersToGrid(bad, e, n);
        EXPECT_EQ(e % 100000, 0);
    }
    loc.LettersToGrid(nullptr, e, n);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(n, 0);
    double lat = 0;
    double lon = 0;
    loc.GridToLatLon(nan, inf, "SU", lat, lon);
    EXPECT_TRUE(std::isnan(lat) || std::isnan(lon));
}

} // namespace
