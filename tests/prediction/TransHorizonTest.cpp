#include "prediction/classic/P452.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace morrowen;

namespace {

TEST(TroposcatterLoss, HandValues) {
    // f = 2 GHz: Lf = 25 log10 2 - 2.5 (log10 1)^2 = 7.5257499; d = 100 km: 20 log10 d = 40;
    // theta 10 mrad: 5.73; N0 320: -48; gas 0.005876 dB/km x 100 km = 0.5876001.
    struct Case {
        double p, N0, G;
        double expected;
        const char* note;
    } const cases[] = {
        // 190 + 7.5257499 + 40 + 5.73 - 48 + 0.051 + 0.5876001
        {50, 320, 0, 195.8943500, "median: no percentage term; Lc = 0.051"},
        // lower by 10.1 (log10 50)^0.7 = 14.6369764
        {1, 320, 0, 181.2573736, "1 %"},
        {50, 321, 0, 195.7443500, "one N-unit more: 0.15 dB less"},
        // Lc = 0.051 exp(0.055 x 40) = 0.4602757
        {50, 320, 20, 196.3036257, "higher gains raise the coupling loss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(TroposcatterLoss(c.p, 2, 100, c.N0, 0.01, c.G, c.G), c.expected, 1e-6); // dB
    }
}

PathParameters DuctingRecord() {
    PathParameters r;
    r.d = 100;
    r.hts = 50;
    r.hrs = 40;
    r.k50 = 157.0 / 145.0;
    r.hst = 10;
    r.hsr = 20;
    r.m = 0.1;
    r.omega = 0;
    r.beta0 = 5;
    r.tau = 1;
    r.dlt = 20;
    r.thetaT = 0.001; // below 0.1 mrad/km x 20 km: no shielding
    r.dlr = 15;
    r.thetaR = 0.001; // below 1.5 mrad
    r.theta = 0.0165;
    r.dct = 100;
    r.dcr = 100;
    r.hm = 5;
    return r;
}

TEST(DuctingLoss, HandValues) {
    // f = 2 GHz. Common to the cases unless noted: Af = 102.45 + 6.0206 + 20 log10 35 =
    // 139.351961; alpha = -0.6 - 3.5e-9 x 100^3.1 = -0.605547; mu2 = [10^4 / (0.002 x
    // 6898.2552 x (sqrt 40 + sqrt 20)^2)]^alpha = 0.330680; beta = 5 mu2 = 1.653400;
    // Gamma = 0.596883; gamma_d theta' = 0.05 x 6898.2552 x 2^0.333 x (100 / 6898.2552 +
    // 0.002) = 7.167075; gas 0.006021 dB/km x 100 km.
    struct Case {
        double p;
        PathParameters r;
        double expected;
        const char* note;
    };
    PathParameters shielded = DuctingRecord();
    shielded.thetaT = 0.005; // 3 mrad above 2 mrad: Ast = 18.894460
    shielded.thetaR = 0.003; // 1.5 mrad above: Asr = 12.465687
    shielded.hm = 50;        // mu3 = exp(-4.6e-5 x 40 x (43 + 6 x 40)) = 0.594093
    PathParameters sea = DuctingRecord();
    sea.omega = 1; // gas at 10 g/m3
    sea.dct = 2;   // Act = -3 exp(-1) (1 + tanh(0)) = -1.103638
    sea.dcr = 10;  // beyond 5 km: Acr = 0
    PathParameters longPath = DuctingRecord();
    longPath.d = 800; // alpha at its floor of -3.4
    const Case cases[] = {
        // A(50) = -12 + 1.57 log10(50 / 1.6534) + 12 (50 / 1.6534)^0.596883 = 82.141082
        {50, DuctingRecord(), 229.2622422, "no shielding, median"},
        {1, DuctingRecord(), 143.6669460, "A(1) = -3.454214"},
        {0.001, DuctingRecord(), 130.2122490, "A(0.001) = -16.908911"},
        // Af 170.712108, beta 0.982273, Gamma 0.528986, A(1) 0.126274, gamma_d theta' 7.818768
        {1, shielded, 179.2592745, "site shielding and roughness"},
        {1, sea, 142.5728469, "over-sea coupling at the transmitter"},
        // mu2 = 398.44^-3.4, A(1) 88.784774, gamma_d theta' 51.254124, gas 4.816998
        {1, longPath, 284.2078569, "long path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(DuctingLoss(c.p, 2, c.r), c.expected, 1e-6); // dB
    }
}

TEST(DuctingLoss, RisesWithTimePercentage) {
    double previous = DuctingLoss(0.001, 2, DuctingRecord());
    for (double p : {0.01, 0.1, 1.0, 10.0, 50.0}) {
        const double loss = DuctingLoss(p, 2, DuctingRecord());
        EXPECT_GT(loss, previous) << "p " << p;
        previous = loss;
    }
}

TEST(CombineTransHorizonLosses, PowerSumAndItsLimits) {
    // -5 log10(sum of 10^(-0.2 L)): equal losses L give L - 5 log10 k for k terms.
    struct Case {
        double diffraction, troposcatter, ducting, d, expected;
        const char* note;
    } const cases[] = {
        {150, 150, 150, 50, 147.6143937, "three equal: 5 log10 3 = 2.3856063 below"},
        {150, 150, 150, 20, 148.4948500, "20 km: ducting left out, 5 log10 2 below"},
        {150, 150, 100, 20.001, 100.0000000, "just over 20 km: ducting in"},
        {150, 150, 100, 20, 148.4948500, "exactly 20 km: ducting out"},
        {150, 300, 400, 50, 150, "one loss far below the others"},
        {2000, 1800, 1900, 50, 1800, "power sum underflows: troposcatter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        EXPECT_NEAR(CombineTransHorizonLosses(c.diffraction, c.troposcatter, c.ducting, c.d),
                    c.expected, 1e-6); // dB
    }
}

} // namespace
