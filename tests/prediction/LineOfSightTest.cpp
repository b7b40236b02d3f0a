#include "prediction/classic/P452.h"

#include <gtest/gtest.h>

using namespace morrowen;

namespace {

// Hand values: 92.5 + 20 log10 f + 20 log10 d.
TEST(FreeSpaceLoss, HandValues) {
    struct Case {
        double f, d, expected;
    } const cases[] = {
        {1, 1, 92.5},
        {10, 10, 132.5},
        {1.2968, 50, 128.7368601}, // 92.5 + 2.2574 (20 log10 1.2968) + 33.9794
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "f " << c.f << " GHz, d " << c.d << " km");
        EXPECT_NEAR(FreeSpaceLoss(c.f, c.d), c.expected, 1e-6); // dB
    }
}

// Hand values of f^2 1e-3 [0.00719 + 6.09/(f^2 + 0.227) + 4.81/((f - 57)^2 + 1.5)]
// + f^2 rho 1e-4 [0.05 + 0.0021 rho + 3.6/((f - 22.2)^2 + 8.5)].
TEST(GasSpecificAttenuation, HandValues) {
    struct Case {
        double f, rho, expected;
        const char* note;
    } const cases[] = {
        // oxygen 1e-3 (0.00719 + 4.963325 + 0.001533) = 0.00497205, water 5.5208e-5
        {1, 7.5, 0.00502726, "low frequency: almost all oxygen"},
        {10, 7.5, 0.01366008, "oxygen 0.0070128, water 0.0066473"},
        // oxygen 0.0115858; water 492.84 10e-4 (0.05 + 0.021 + 0.42353) = 0.2437239
        {22.2, 10, 0.25530963, "water-vapour line"},
        {22.2, 0, 0.01158575, "dry air at the line: oxygen alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(GasSpecificAttenuation(c.f, c.rho), c.expected, 1e-7); // dB/km
    }
}

TEST(LineOfSightLoss, HandValues) {
    struct Case {
        double p, f, d, omega, expected;
        const char* note;
    } const cases[] = {
        // p = 50: free space 92.5 + 2.25736 + 20 plus gas 0.00547354 dB/km x 10 km
        {50, 1.2968, 10, 0, 114.8121954, "median: free space plus gas, no multipath term"},
        // Es = 2.6 (1 - e^-1) log10(0.0002) = -6.07931 dB
        {0.01, 1.2968, 10, 0, 108.7328884, "0.01 %: lower by Es"},
        // all sea: rho = 10, gas 0.0164008 dB/km at 10 GHz: 92.5 + 20 + 26.0206 + 0.32802
        {50, 10, 20, 1, 138.8486168, "all sea raises the water vapour to 10 g/m3"},
        // d = 0.001 km: Es = 2.6 (1 - e^-0.0001) log10(0.0002) = -0.000962 dB
        {0.01, 1, 0.001, 0, 32.4990433, "very short path: Es nearly 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(LineOfSightLoss(c.p, c.f, c.d, c.omega), c.expected, 1e-4); // dB
    }
}

} // namespace
