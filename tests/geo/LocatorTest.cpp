#include "geo/Locator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Maidenhead step sizes in degrees, as the locator system defines them.
constexpr double SubLon = 0.0833333333333333;
constexpr double SubLat = 0.0416666666666667;
constexpr double ExtLon = 0.0083333333333333;
constexpr double ExtLat = 0.0041666666666667;

struct MaidenheadCase {
    const char* text;
    double lat;
    double lon;
    const char* formatted; // FormatMaidenhead of the parsed point
};

TEST(LocatorMaidenhead, ValidTextsGiveTheirPoint) {
    const MaidenheadCase cases[] = {
        // J=9 O=14 3 0 E=4 M=12, then the centre of sub-square 5 5.
        {"JO30EM55", -90 + 14 * 10 + 0 * 1 + 12 * SubLat + 5 * ExtLat + ExtLat * 0.5,
         -180 + 9 * 20 + 3 * 2 + 4 * SubLon + 5 * ExtLon + ExtLon * 0.5, "JO30EM55"},
        // Six characters: five steps in, not five and a half.
        {"jo30em", -90 + 14 * 10 + 0 * 1 + 12 * SubLat + 5 * ExtLat,
         -180 + 9 * 20 + 3 * 2 + 4 * SubLon + 5 * ExtLon, "JO30EM55"},
        // Four characters become JO30IL and then five steps: I=8, L=11.
        {"JO30", -90 + 14 * 10 + 0 * 1 + 11 * SubLat + 5 * ExtLat,
         -180 + 9 * 20 + 3 * 2 + 8 * SubLon + 5 * ExtLon, "JO30IL55"},
        // K=10 N=13 0 9 C=2 E=4 5 5: about 20.2 E, 49.2 N.
        {"KN09CE55", -90 + 13 * 10 + 9 * 1 + 4 * SubLat + 5 * ExtLat + ExtLat * 0.5,
         -180 + 10 * 20 + 0 * 2 + 2 * SubLon + 5 * ExtLon + ExtLon * 0.5, "KN09CE55"},
        {"AA00AA00", -90 + ExtLat * 0.5, -180 + ExtLon * 0.5, "AA00AA00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CLocator loc(c.text);
        ASSERT_TRUE(loc.IsValid());
        EXPECT_DOUBLE_EQ(loc.GetLatitude(), c.lat);
        EXPECT_DOUBLE_EQ(loc.GetLongitude(), c.lon);
        EXPECT_EQ(loc.AsText(LocatorFormat::Maidenhead), c.formatted);
        EXPECT_EQ(CLocator(c.text, LocatorFormat::Maidenhead).GetLatitude(), loc.GetLatitude());
    }
    CLocator kn("KN09CE55");
    EXPECT_NEAR(kn.GetLatitude(), 49.2, 0.05);
    EXPECT_NEAR(kn.GetLongitude(), 20.2, 0.05);
}

TEST(LocatorMaidenhead, MalformedTextsAreInvalid) {
    const char* texts[] = {
        "",         "JO3",      "JO30E",     "JO30EM5",   "JO30EM555", "SO30EM55",
        "JS30EM55", "JO30YM55", "JO30EY55",  "JOA0EM55",  "JO3AEM55",  "JO305M55",
        "JO30EM5A", "JO30EM 5", " JO30EM55", "JO30EM55 ",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(CLocator(t).IsValid());
    }
}

struct DegreesCase {
    const char* text;
    double lat;
    double lon;
};

TEST(LocatorDegrees, ValidTextsGiveTheirPoint) {
    const DegreesCase cases[] = {
        {"51.5N 1.2 W", 51.5, -1.2},
        {"53.0 N 2.2 W", 53.0, -2.2},
        {"51.5N 1.2W", 51.5, -1.2},
        // An E with no exponent digits after it is the hemisphere letter.
        {"51.5N 1.2E", 51.5, 1.2},
        {"51.5N 1.2 E", 51.5, 1.2},
        {"51.5N 1.2E+", 51.5, 1.2},
        {"51.5n 1.2e", 51.5, 1.2},
        {"51.5S 1.2E", -51.5, 1.2},
        {"90N 180E", 90, 180},
        {"90S 180W", -90, -180},
        {"0N 0E", 0, 0},
        // 5E1 is 50; a number and its letter may be joined or apart.
        {"5E1N 1.5E", 50, 1.5},
        {"  +51.5 \t N\n1.25W", 51.5, -1.25},
        {".5N 2.E", 0.5, 2},
        // Text after the second letter is ignored.
        {"51.5N 1.2W and more", 51.5, -1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CLocator loc(c.text, LocatorFormat::Degrees);
        ASSERT_TRUE(loc.IsValid());
        EXPECT_EQ(loc.GetLatitude(), c.lat);
        EXPECT_EQ(loc.GetLongitude(), c.lon);
    }
}

TEST(LocatorDegrees, MalformedTextsAreInvalid) {
    const char* texts[] = {
        "",
        "N",
        "51.5",
        "51.5N",
        "51.5N 1.2",
        "51.5 1.2W",
        "51.5X 1.2W",
        "51.5N 1.2X",
        "51.5E 1.2N",
        "90.0001N 1W",
        "51.5N 180.5E",
        "-51.5N 1.2W",
        "51.5N -1.2W",
        "51.5N 1.2E5",
        "1E400N 1W",
        "INFN 1W",
        "NANN 1W",
        "0X1P3N 1W",
        "51,5N 1.2W",
        ".N 1W",
        "51.5N .E",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(CLocator(t, LocatorFormat::Degrees).IsValid());
    }
}

struct FormatCase {
    const char* degreesText;
    const char* degrees;
    const char* degMinSec;
};

TEST(LocatorFormats, DegreesAndDegMinSecTexts) {
    const FormatCase cases[] = {
        {"51.5N 1.2W", "51.50000 N   1.20000 W", nullptr},
        // 0.25 degrees are 15 minutes exactly.
        {"51.5N 2.25W", "51.50000 N   2.25000 W", "51 30 0.0 N   2 15 0.0 W"},
        {"0N 0E", "0.00000 N   0.00000 E", "0 0 0.0 N   0 0 0.0 E"},
        // 12.5 minutes: 12 and 30 seconds; 0.125 degrees is 7.5 minutes.
        {"10.208333333333334S 179.125E", "10.20833 S   179.12500 E", "10 12 30.0 S   179 7 30.0 E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degreesText);
        CLocator loc(c.degreesText, LocatorFormat::Degrees);
        ASSERT_TRUE(loc.IsValid());
        EXPECT_EQ(loc.AsText(LocatorFormat::Degrees), c.degrees);
        if (c.degMinSec != nullptr) {
            EXPECT_EQ(loc.AsText(LocatorFormat::DegMinSec), c.degMinSec);
        }
    }
}

TEST(LocatorFormats, OtherCodesAndDefaultLocation) {
    EXPECT_FALSE(CLocator("51 30 0.0 N   2 15 0.0 W", LocatorFormat::DegMinSec).IsValid());
    EXPECT_FALSE(CLocator("JO30EM55", 7).IsValid());
    EXPECT_FALSE(CLocator("JO30EM55", -1).IsValid());
    CLocator loc("JO30EM55");
    EXPECT_EQ(loc.AsText(7), "Invalid");
    EXPECT_EQ(loc.AsText(-1), "Invalid");
    CLocator none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetLatitude(), 0);
    EXPECT_EQ(none.GetLongitude(), 0);
    EXPECT_EQ(none.FormatDegrees(), "0.00000 N   0.00000 E");
}

TEST(LocatorCopy, CopiesCarryEveryMember) {
    CLocator a("53.0 N 2.2 W", LocatorFormat::Degrees);
    CLocator b(a);
    CLocator c;
    c = a;
    for (CLocator* l : {&b, &c}) {
        EXPECT_TRUE(l->IsValid());
        EXPECT_EQ(l->GetLatitude(), 53.0);
        EXPECT_EQ(l->GetLongitude(), -2.2);
    }
}

// Texts no user would type: each must simply give an invalid location, and every output
// format must still produce a text (the sanitizer build checks for undefined behaviour).
TEST(LocatorHostileText, InvalidAndFormattable) {
    const std::string texts[] = {
        std::string("JO30\0M55", 8),
        std::string("SU\0\0\0\0", 6),
        "\xff\xfe\x80\x81",
        "1e99999999999999999999N 1W",
        std::string(5000, '9') + "N 1W",
        "1e-99999N 1e99999W",
        std::string(100000, ' '),
        "SU99999999999999",
        "NAN",
        "inf",
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.substr(0, 40));
        for (int code = -1; code <= 4; ++code) {
            CLocator loc(t, code);
            EXPECT_FALSE(loc.IsValid());
            for (int out = -1; out <= 4; ++out) {
                const std::string s = loc.AsText(out);
                EXPECT_FALSE(s.empty());
            }
            EXPECT_EQ(loc.AsText(LocatorFormat::Maidenhead).size(), 8u);
            (void)loc.GetEasting();
            (void)loc.GetNorthing();
        }
    }
}

} // namespace
