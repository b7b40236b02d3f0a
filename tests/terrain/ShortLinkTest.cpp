// Short links over the regional tiles: the profile ends at the receiver, at the true path
// length, so the prediction sees the whole path and its median loss is not below the free
// space loss of that length. (Ending the profile one to two spacings short used to give a
// 1.4 km link 94.8 dB against 97.7 dB of free space.)

#include "geo/Locator.h"
#include "geo/Path.h"
#include "prediction/classic/P452.h"
#include "terrain/Terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

using namespace morrowen;

namespace {

// Free-space basic transmission loss 20 log10(4 pi d f / c), dB: d in km, f in GHz.
double FreeSpaceLossDb(double km, double ghz) {
    constexpr double LightMPerS = 299792458;
    return 20 * std::log10(4 * std::numbers::pi * km * 1e3 * ghz * 1e9 / LightMPerS);
}

} // namespace

TEST(ShortLinks, ProfiledOverTheirLengthAndNotBelowFreeSpace) {
    const std::string runtime = MORROWEN_RUNTIME_DIR;
    if (!std::filesystem::exists(runtime + "/UKMAP.DEM")) {
        GTEST_SKIP() << "no regional tiles in " << runtime;
    }
    struct Case {
        const char* tx;
        const char* rx;
        int format;
        int mast;
        double km;   // the path's length, to 1 m
        int samples; // every 0.25 km below it, then the receiver
    };
    const Case cases[] = {
        // 1 km east and 1 km north on the national grid: sqrt 2 km less the grid's scale.
        {"SU550880", "SU560890", LocatorFormat::NationalGrid, 30, 1.4137, 7},
        // 4.99 km due north: 0.0448263 degrees of 6378.16 km.
        {"52.0 N 1.0 W", "52.0448263 N 1.0 W", LocatorFormat::Degrees, 15, 4.9901, 21},
        {"52.0 N 1.0 W", "52.0026949 N 1.0 W", LocatorFormat::Degrees, 15, 0.3000, 3},
    };
    constexpr double Ghz = 1.2968;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rx);
        const CLocator tx(c.tx, c.format);
        const CLocator rx(c.rx, c.format);
        const CTerrain profile(tx, rx, 1.333, Ghz, c.mast, c.mast, runtime);
        double km = 0, azimuth = 0;
        CPath(tx, rx).GetDistanceAzimuth(km, azimuth);
        EXPECT_NEAR(km, c.km, 0.001);
        ASSERT_EQ(profile.sampleCount, c.samples);
        EXPECT_EQ(profile.distance[static_cast<std::size_t>(c.samples - 1)], km);
        EXPECT_EQ(profile.distance[static_cast<std::size_t>(c.samples - 2)],
                  0.25 * (c.samples - 2));

        LinkParameters link;
        link.latitudeDeg = tx.GetLatitude();
        link.frequencyGHz = Ghz;
        link.txGainDbi = 20;
        link.rxGainDbi = 20;
        link.txHeightM = c.mast;
        link.rxHeightM = c.mast;
        link.n0 = 320;
        const Prediction prediction = PredictTransmissionLoss(profile, link, TimePercentages);
        ASSERT_NE(prediction.pathClass, PathClass::Failed);
        ASSERT_EQ(TimePercentages.back(), 50);
        EXPECT_GE(prediction.total.back(), FreeSpaceLossDb(km, Ghz));
    }
}
