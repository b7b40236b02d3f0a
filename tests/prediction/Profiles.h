#pragma once

// Small profiles written by the tests themselves.

#include <cmath>
#include <vector>

namespace morrowen {

struct TestProfile {
    std::vector<double> distanceKm;
    std::vector<double> groundM;
};

// Points every spacingKm from 0 to lengthKm (both included), all at groundM.
inline TestProfile FlatProfile(double lengthKm, double spacingKm, double groundM = 0) {
    TestProfile profile;
    const int count = static_cast<int>(std::lround(lengthKm / spacingKm)) + 1;
    for (int i = 0; i < count; ++i) {
        profile.distanceKm.push_back(i * spacingKm);
        profile.groundM.push_back(groundM);
    }
    return profile;
}

// Flat ground at 0 m with a ridge of hillM rising linearly over halfWidthKm each side of
// centreKm.
inline TestProfile RidgeProfile(double lengthKm, double spacingKm, double centreKm,
                                double halfWidthKm, double hillM) {
    TestProfile profile = FlatProfile(lengthKm, spacingKm);
    for (std::size_t i = 0; i < profile.distanceKm.size(); ++i) {
        const double off = std::fabs(profile.distanceKm[i] - centreKm);
        if (off < halfWidthKm) {
            profile.groundM[i] = hillM * (1 - off / halfWidthKm);
        }
    }
    return profile;
}

} // namespace morrowen
