// The smooth-earth surface and what is derived from it, P.452-18 Attachment 2 § 5.1.6.

#include "prediction/itu/SmoothEarth.h"

#include "prediction/itu/Numeric.h"

#include <algorithm>

namespace morrowen::itu {

SmoothEarth LeastSquaresSmoothEarth(std::span<const double> d, std::span<const double> h) {
    const std::size_t n = d.size();
    const double dt = d[n - 1];
    double v1 = 0;
    double v2 = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double step = d[i] - d[i - 1];
        v1 += step * (h[i] + h[i - 1]); // § 5.1.6.2
        v2 += step * (h[i] * (2 * d[i] + d[i - 1]) + h[i - 1] * (d[i] + 2 * d[i - 1])); // § 5.1.6.2
    }
    const double hst = (2 * v1 * dt - v2) / (dt * dt); // § 5.1.6.2
    const double hsr = (v2 - v1 * dt) / (dt * dt);     // § 5.1.6.2
    return {hst, hsr};
}

SmoothEarth DiffractionSmoothEarth(std::span<const double> d, std::span<const double> h, double hts,
                                   double hrs, const SmoothEarth& fitted) {
    const std::size_t last = d.size() - 1;
    const double dt = d[last];
    // The highest obstruction height above the straight line between the antennas and
    // its slopes from either end, § 5.1.6.3.
    double hobs = Lowest;
    double alphaObt = Lowest;
    double alphaObr = Lowest;
    for (std::size_t i = 1; i < last; ++i) {
        const double height = h[i] - (hts * (dt - d[i]) + hrs * d[i]) / dt;
        hobs = Larger(hobs, height);
        alphaObt = Larger(alphaObt, height / d[i]);
        alphaObr = Larger(alphaObr, height / (dt - d[i]));
    }
    double hstp = fitted.hst;
    double hsrp = fitted.hsr;
    if (hobs > 0) {
        const double gt = alphaObt / (alphaObt + alphaObr);
        const double gr = alphaObr / (alphaObt + alphaObr);
        hstp = fitted.hst - hobs * gt;
        hsrp = fitted.hsr - hobs * gr;
    }
    return {hstp > h[0] ? h[0] : hstp, hsrp > h[last] ? h[last] : hsrp}; // § 5.1.6.3
}

DuctingHeights DuctingSmoothEarth(std::span<const double> h, double hts, double hrs,
                                  const SmoothEarth& fitted) {
    const std::size_t last = h.size() - 1;
    DuctingHeights a;
    a.hst = fitted.hst > h[0] ? h[0] : fitted.hst; // § 5.1.6.4
    a.hsr = fitted.hsr > h[last] ? h[last] : fitted.hsr;
    a.hte = hts - a.hst; // § 5.1.6.4
    a.hre = hrs - a.hsr;
    return a;
}

double TerrainRoughness(std::span<const double> d, std::span<const double> h,
                        const DuctingHeights& ducting, std::size_t horizonT, std::size_t horizonR) {
    const double dt = d[d.size() - 1];
    const double m = (ducting.hsr - ducting.hst) / dt; // § 5.1.6.4
    double hm = Lowest;
    for (std::size_t i = std::min(horizonT, horizonR); i <= std::max(horizonT, horizonR); ++i) {
        hm = Larger(hm, h[i] - (ducting.hst + m * d[i])); // § 5.1.6.4
    }
    return hm;
}

} // namespace morrowen::itu
