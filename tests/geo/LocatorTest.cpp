#include "geo/Locator.h"

#include <gtest/gtest.h>

#include <string>

using namespace morrowen;

namespace {

struct MaidenheadCase {
    const char* text;
    double lat;
    double lon;
    const char* formatted; // FormatMaidenhead of the parsed point
};

TEST(LocatorMaidenhead, ValidTextsGiveTheirPoint) {
    // Steps in degrees of longitude x latitude: field 20 x 10 (letters from A, from 180 W
    // and 90 S), square 2 x 1, sub-square 1/12 x 1/24 (letters from A), extended square
    // 1/120 x 1/240; an eight-character locator stands for the centre of its extended square.
    // Hand values as exact fractions; tolerance 1e-9 degree (0.1 mm), the program's steps
    // being written to 16 significant digits.
    const MaidenheadCase cases[] = {
        // J=9 O=14 3 0 E=4 M=12 5 5: lat -90 + 140 + 0 + 12/24 + 5/240 + 1/480 = 24251/480,
        // lon -180 + 180 + 6 + 4/12 + 5/120 + 1/240 = 1531/240.
        {"JO30EM55", 50.5229166667, 6.3791666667, "JO30EM55"},
        // Six characters: five steps in, not five and a half: 50 + 12/24 + 5/240 = 2425/48,
        // 6 + 4/12 + 5/120 = 51/8.
        {"jo30em", 50.5208333333, 6.3750000000, "JO30EM55"},
        // Four characters become JO30IL and then five steps: I=8, L=11: 50 + 11/24 + 5/240 =
        // 2423/48, 6 + 8/12 + 5/120 = 161/24.
        {"JO30", 50.4791666667, 6.7083333333, "JO30IL55"},
        // K=10 N=13 0 9 C=2 E=4 5 5: 49 + 4/24 + 11/480 = 23611/480, 20 + 2/12 + 11/240 =
        // 1617/80, about 49.2 N 20.2 E.
        {"KN09CE55", 49.1895833333, 20.2125000000, "KN09CE55"},
        // The south-west corner square: -90 + 1/480, -180 + 1/240.
        {"AA00AA00", -89.9979166667, -179.9958333333, "AA00AA00"},
    };
    constexpr double ToleranceDeg = 1e-9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CLocator loc(c.text);
        ASSERT_TRUE(loc.IsValid());
        EXPECT_NEAR(loc.GetLatitude(), c.lat, ToleranceDeg);
        EXPECT_NEAR(loc.GetLongitude(), c.lon, ToleranceDeg);
        EXPECT_EQ(loc.AsText(LocatorFormat::Maidenhead), c.formatted);
        EXPECT_EQ(CLocator(c.text, LocatorFormat::Maidenhead).GetLatitude(), loc.GetLatitude());
    }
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
