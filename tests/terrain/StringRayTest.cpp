// The ray over a profile: the one-pass hull of morrowen::StringRay against the rule it
// replaces, kept here as the reference: from each hull point, scan every later sample for
// the highest elevation angle (atan2), the nearest winning among equals. Same hullIndex,
// losLine and fresnel on random profiles of many shapes, on flat sea and on every profile
// built from the regional tiles.

#include "tests/common/TileFixture.h"

#include "geo/Locator.h"
#include "terrain/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace morrowen;

namespace {

constexpr double EarthKm = 6378.16;

int ToIntRef(double value) {
    if (!(value == value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// The rule as it was written: O(n) per hull point.
int ReferenceStringRay(const std::vector<double>& distance, const std::vector<int>& height,
                       const std::vector<int>& bulge, double frequency, double kFactor,
                       std::vector<int>& hullIndex, std::vector<int>& losLine,
                       std::vector<int>& fresnel) {
    const int n = static_cast<int>(distance.size());
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    int count = 0;
    if (n >= 2) {
        int prev = 0;
        double ref = height[0];
        do {
            double best = -9999;
            int next = n - 1;
            for (int k = prev + 1; k < n; ++k) {
                const double e = static_cast<double>(height[at(k)]) + bulge[at(k)];
                const double x = (distance[at(k)] - distance[at(prev)]) * 1000;
                const double angle = std::atan2(e - ref, x);
                if (angle > best) {
                    best = angle;
                    next = k;
                }
            }
            hullIndex[at(count)] = next;
            ++count;
            prev = next;
            ref = static_cast<double>(height[at(next)]) + bulge[at(next)];
        } while (prev != n - 1);

        const double lambda = 0.2998 / frequency;
        const double curvature = 2 * kFactor * EarthKm;
        int a = 0;
        for (int h = 0; h < count; ++h) {
            const int b = hullIndex[at(h)];
            const double L = (distance[at(b)] - distance[at(a)]) * 1000;
            const double rise = static_cast<double>(height[at(b)]) - height[at(a)];
            for (int k = a; k < b; ++k) {
                const double x = (distance[at(k)] - distance[at(a)]) * 1000;
                fresnel[at(k)] =
                    x > 0 && x < L ? ToIntRef(std::floor(std::sqrt(lambda * x * (L - x) / L) + 0.5))
                                   : 0;
                losLine[at(k)] = ToIntRef(std::trunc(height[at(a)] + x * rise / L -
                                                     0.001 * x * (L - x) / curvature + 0.5));
            }
            a = b;
        }
    }
    if (n >= 1) {
        losLine[at(n - 1)] = height[at(n - 1)];
        fresnel[at(n - 1)] = 0;
    }
    return count;
}

struct Profile {
    std::vector<double> distance;
    std::vector<int> height;
    std::vector<int> bulge;
    double frequency = 1.3;
    double k = 1.333;
};

// Runs both and compares everything they write.
void ExpectAsTheRule(const Profile& p) {
    const std::size_t n = p.distance.size();
    std::vector<int> hull(n + 1, -1), los(n, -7), fres(n, -7);
    std::vector<int> refHull(n + 1, -1), refLos(n, -7), refFres(n, -7);
    const int count =
        morrowen::StringRay(p.distance, p.height, p.bulge, p.frequency, p.k, hull, los, fres);
    const int refCount = ReferenceStringRay(p.distance, p.height, p.bulge, p.frequency, p.k,
                                            refHull, refLos, refFres);
    ASSERT_EQ(count, refCount);
    EXPECT_EQ(hull, refHull);
    EXPECT_EQ(los, refLos);
    EXPECT_EQ(fres, refFres);
}

// The earth bulge of CTerrain: the sagitta over the chord, 0 at both ends.
std::vector<int> Bulge(const std::vector<double>& distance, double k) {
    const double r = EarthKm * k;
    const double half = distance.back() / 2;
    const auto arc = [r](double u) {
        return std::trunc(1000 * std::sqrt(std::max(0.0, r * r - u * u)));
    };
    std::vector<int> bulge(distance.size(), 0);
    for (std::size_t i = 1; i + 1 < distance.size(); ++i) {
        bulge[i] = ToIntRef(arc(distance[i] - half) - arc(half));
    }
    return bulge;
}

enum class Shape { Noise, Walk, Plateaus, Ramps, Dome, Spikes, Sea };

std::vector<int> Heights(Shape shape, std::size_t n, std::mt19937_64& rng) {
    std::vector<int> h(n, 0);
    std::uniform_int_distribution<int> level(-50, 3000);
    std::uniform_int_distribution<int> step(-40, 40);
    std::uniform_int_distribution<int> slope(-30, 30);
    std::uniform_int_distribution<int> stretch(1, 60);
    switch (shape) {
    case Shape::Noise:
        for (int& v : h) {
            v = level(rng);
        }
        break;
    case Shape::Walk:
        for (std::size_t i = 1; i < n; ++i) {
            h[i] = h[i - 1] + step(rng);
        }
        break;
    case Shape::Plateaus: // level stretches: runs of equal heights
        for (std::size_t i = 0; i < n;) {
            const int v = level(rng);
            for (int j = stretch(rng); j > 0 && i < n; --j) {
                h[i++] = v;
            }
        }
        break;
    case Shape::Ramps: // straight stretches: runs of collinear samples
        for (std::size_t i = 1; i < n;) {
            const int s = slope(rng);
            for (int j = stretch(rng); j > 0 && i < n; --j, ++i) {
                h[i] = h[i - 1] + s;
            }
        }
        break;
    case Shape::Dome: { // every sample a hull point
        const double mid = static_cast<double>(n) / 2;
        for (std::size_t i = 0; i < n; ++i) {
            const double u = static_cast<double>(i) - mid;
            h[i] = static_cast<int>(2000 - u * u * 2000 / (mid * mid + 1));
        }
        break;
    }
    case Shape::Spikes:
        for (int& v : h) {
            v = rng() % 23 == 0 ? level(rng) : 0;
        }
        break;
    case Shape::Sea:
        break;
    }
    return h;
}

} // namespace

// Random profiles: every shape, every spacing from 0.25 km to 10.25 km, the last sample a
// whole spacing or any part of one beyond the one before, bulges from k = 0.1 (a chord
// longer than the effective earth's diameter) to none, masts of 0 to 30 m.
TEST(StringRay, RandomProfilesGiveWhatTheRuleGives) {
    std::mt19937_64 rng(20240613);
    const Shape shapes[] = {Shape::Noise, Shape::Walk,   Shape::Plateaus, Shape::Ramps,
                            Shape::Dome,  Shape::Spikes, Shape::Sea};
    const double spacings[] = {0.25, 0.5, 0.75, 2.0, 10.25};
    const double ks[] = {0.1, 0.5, 1.333, 4, 10000, 0}; // 0: no bulge at all
    std::uniform_int_distribution<int> count(2, 2000);
    std::uniform_int_distribution<int> mast(0, 30);
    std::uniform_real_distribution<double> fraction(1e-6, 1);
    int profiles = 0;
    for (const Shape shape : shapes) {
        for (int round = 0; round < 60; ++round) {
            const double s = spacings[static_cast<std::size_t>(round) % std::size(spacings)];
            const double k = ks[static_cast<std::size_t>(round / 5) % std::size(ks)];
            // Small profiles often: the ends matter most there.
            const int n = round % 4 == 0 ? 2 + round % 7 : count(rng);
            Profile p;
            for (int i = 0; i < n; ++i) {
                p.distance.push_back(i * s);
            }
            // As a profile has it, the receiver at the path's length, up to a spacing beyond
            // the sample before it (odd rounds).
            if (round % 2 == 1) {
                p.distance.back() = (n - 2) * s + s * fraction(rng);
            }
            p.height = Heights(shape, static_cast<std::size_t>(n), rng);
            p.height.front() += mast(rng);
            p.height.back() += mast(rng);
            p.bulge = k > 0 ? Bulge(p.distance, k) : std::vector<int>(p.height.size(), 0);
            p.k = k > 0 ? k : 1.333;
            p.frequency = 0.7 + static_cast<double>(round % 10) * 3;
            SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape) << ", round "
                                            << round << ", n " << n << ", s " << s << ", k " << k);
            ExpectAsTheRule(p);
            ++profiles;
        }
    }
    EXPECT_EQ(profiles, 7 * 60);
}

// Profiles over sea (no tiles: every height 0 m) with CTerrain's own numbers: the bulge makes
// a dome of up to 2000 hull points at 500 km, and a large k leaves the sea level so that
// every sample is seen at an equal angle.
TEST(StringRay, FlatSeaGivesWhatTheRuleGives) {
    TempDir dir;
    struct Case {
        double pathKm;
        double k;
        int txMast, rxMast;
    };
    const Case cases[] = {
        {499.9, 1.333, 15, 8}, {499.9, 10000, 0, 0}, {120, 0.5, 30, 0},
        {1499.9, 0.1, 10, 10}, {10.1, 333.33, 0, 0}, {3, 1.333, 15, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pathKm << " km, k " << c.k);
        char rx[64];
        std::snprintf(rx, sizeof rx, "%.12f N 1.0 W",
                      52 + c.pathKm / EarthKm * 180 / 3.141592653589793);
        const CTerrain t(CLocator("52.0 N 1.0 W", LocatorFormat::Degrees),
                         CLocator(rx, LocatorFormat::Degrees), c.k, 1.3, c.txMast, c.rxMast,
                         dir.Path());
        const auto n = static_cast<std::size_t>(t.sampleCount);
        Profile p;
        p.distance.assign(t.distance.begin(), t.distance.begin() + static_cast<long>(n));
        p.height.assign(t.height.begin(), t.height.begin() + static_cast<long>(n));
        p.bulge.assign(t.bulge.begin(), t.bulge.begin() + static_cast<long>(n));
        p.k = c.k;
        ExpectAsTheRule(p);
    }
}

// Every profile of the recorded links over the regional tiles: CTerrain's arrays as the
// rule strings them over its own samples.
TEST(StringRay, RegionalProfilesGiveWhatTheRuleGives) {
    const std::string runtime = MORROWEN_RUNTIME_DIR;
    if (!std::filesystem::exists(runtime + "/UKMAP.DEM")) {
        GTEST_SKIP() << "no regional tiles in " << runtime;
    }
    const char* const ends[][2] = {
        {"53.0 N 2.2 W", "51.5N 1.2 W"},  {"53.8N 5.5W", "53.6N 4.9W"},
        {"50.70N 1.30W", "49.65N 1.60W"}, {"52.3N 4.8E", "52.5N 7.5E"},
        {"61.0N 5.5E", "63.0N 8.0E"},     {"57.0N 5.5W", "56.5N 3.0W"},
        {"46.0N 6.0E", "47.0N 11.0E"},    {"55.8N 3.0W", "52.0N 1.0 E"},
        {"60.0N 5.0W", "50.0N 10.0E"},    {"69.0N 19.0W", "38.0N 19.0E"},
    };
    for (const auto& end : ends) {
        for (const double k : {0.5, 1.333, 10000.0}) {
            SCOPED_TRACE(testing::Message() << end[0] << " to " << end[1] << ", k " << k);
            const CTerrain t(CLocator(end[0], LocatorFormat::Degrees),
                             CLocator(end[1], LocatorFormat::Degrees), k, 2.4, 15, 8, runtime);
            const auto n = static_cast<long>(t.sampleCount);
            std::vector<int> hull(static_cast<std::size_t>(n) + 1, -1),
                los(static_cast<std::size_t>(n)), fres(static_cast<std::size_t>(n));
            const std::vector<double> distance(t.distance.begin(), t.distance.begin() + n);
            const std::vector<int> height(t.height.begin(), t.height.begin() + n);
            const std::vector<int> bulge(t.bulge.begin(), t.bulge.begin() + n);
            ASSERT_EQ(ReferenceStringRay(distance, height, bulge, 2.4, k, hull, los, fres),
                      t.hullCount);
            EXPECT_TRUE(std::equal(hull.begin(), hull.begin() + t.hullCount, t.hullIndex.begin()));
            EXPECT_TRUE(std::equal(los.begin(), los.end(), t.losLine.begin()));
            EXPECT_TRUE(std::equal(fres.begin(), fres.end(), t.fresnel.begin()));
        }
    }
}

// Hand cases: a lone peak, a peak behind a lower one that it hides, two peaks on one line
// from the transmitter (both hull points, nearer first), and a valley (no hull point but
// the receiver).
TEST(StringRay, HandProfiles) {
    struct Case {
        const char* label;
        std::vector<int> height;
        std::vector<int> hull;
    };
    // Samples 250 m apart; no bulge.
    const Case cases[] = {
        {"lone peak", {10, 0, 50, 0, 10}, {2, 4}},
        {"nearer, steeper rise", {10, 40, 50, 0, 10}, {1, 2, 4}}, // 30 m in 250 m, then 10 in 250
        {"lower peak hidden", {10, 20, 60, 0, 10}, {2, 4}},
        {"peaks on one line", {0, 10, 20, 30, 0}, {1, 2, 3, 4}},
        {"valley", {100, 20, 10, 20, 100}, {4}},
        {"two samples", {5, 7}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Profile p;
        for (std::size_t i = 0; i < c.height.size(); ++i) {
            p.distance.push_back(0.25 * static_cast<double>(i));
        }
        p.height = c.height;
        p.bulge.assign(c.height.size(), 0);
        std::vector<int> hull(c.height.size() + 1, -1), los(c.height.size()), fres(c.height.size());
        const int count =
            morrowen::StringRay(p.distance, p.height, p.bulge, 1.3, 1.333, hull, los, fres);
        ASSERT_EQ(count, static_cast<int>(c.hull.size()));
        EXPECT_TRUE(std::equal(c.hull.begin(), c.hull.end(), hull.begin()));
        ExpectAsTheRule(p);
    }
}
