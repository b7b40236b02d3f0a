// Path profile analysis, P.452-18 Attachment 2 to Annex 1, and the radio-meteorological
// parameters of § 3.2.1: effective earth radius, horizons and path class, angular distance,
// smooth-earth and effective heights, terrain roughness, the land and sea sections, the path
// centre latitude and beta0.
//
// The horizons, smooth earth and roughness are taken over the terrain heights; the
// representative clutter raises the profile for the Bullington diffraction only.

#include "prediction/p452_18/Detail.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace morrowen::p452_18::detail {

namespace {

// Constants of beta0, eqs. (2) to (4).
constexpr double Beta0LatitudeLimitDeg = 70.0;
constexpr double Beta0HighLatitude = 4.17; // %, |phi| > 70 deg
constexpr double DegToRad = std::numbers::pi / 180.0;
constexpr double Lowest = -std::numeric_limits<double>::infinity();

struct Sections {
    double omega; // fraction over sea
    double dtm;   // longest continuous land section, km
    double dlm;   // longest continuous inland section, km
};

// Each point stands for the part of the path nearer to it than to its neighbours, so a
// section ends halfway between two points of different zones.
Sections LandAndSea(std::span<const double> d, std::span<const RadioClimaticZone> zone) {
    const std::size_t n = d.size();
    double sea = 0;
    double land = 0;
    double inland = 0;
    Sections s{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const double from = i == 0 ? d[0] : 0.5 * (d[i - 1] + d[i]);
        const double to = i + 1 == n ? d[n - 1] : 0.5 * (d[i] + d[i + 1]);
        const double length = to - from;
        const RadioClimaticZone z = zone.empty() ? RadioClimaticZone::Inland : zone[i];
        if (z == RadioClimaticZone::Sea) {
            sea += length;
            land = 0;
        } else {
            land += length;
        }
        inland = z == RadioClimaticZone::Inland ? inland + length : 0;
        if (land > s.dtm) {
            s.dtm = land;
        }
        if (inland > s.dlm) {
            s.dlm = inland;
        }
    }
    s.omega = sea / (d[n - 1] - d[0]);
    return s;
}

// Time percentage beta0 for which refractive index lapse-rates exceeding 100 N-units/km
// can be expected in the first 100 m of the lower atmosphere, eqs. (2) to (4).
double Beta0(double latitudeDeg, double dtm, double dlm) {
    const double tau = 1 - std::exp(-4.12e-4 * std::pow(dlm, 2.41)); // eq. (3a)
    const double mu1 = std::pow(std::pow(10.0, -dtm / (16 - 6.6 * tau)) +
                                    std::pow(10.0, -5 * (0.496 + 0.354 * tau)),
                                0.2); // eq. (3)
    const double phi = std::fabs(latitudeDeg);
    if (phi <= Beta0LatitudeLimitDeg) {
        const double mu4 = std::pow(10.0, (-0.935 + 0.0176 * phi) * std::log10(mu1)); // eq. (4)
        return std::pow(10.0, -0.015 * phi + 1.67) * mu1 * mu4;                       // eq. (2)
    }
    const double mu4 = std::pow(10.0, 0.3 * std::log10(mu1)); // eq. (4)
    return Beta0HighLatitude * mu1 * mu4;                     // eq. (2)
}

} // namespace

double PathCentreLatitude(const GeoPoint& tx, const GeoPoint& rx, double d) {
    const double phiT = tx.latitudeDeg * DegToRad;
    const double phiR = rx.latitudeDeg * DegToRad;
    const double dLon = (rx.longitudeDeg - tx.longitudeDeg) * DegToRad;
    // Bearing from the transmitter, P.2001 eqs. (H.2.1) to (H.2.6).
    double r = std::sin(phiT) * std::sin(phiR) + std::cos(phiT) * std::cos(phiR) * std::cos(dLon);
    r = r > 1 ? 1 : (r < -1 ? -1 : r);
    const double x1 = std::sin(phiR) - r * std::sin(phiT);
    const double y1 = std::cos(phiT) * std::cos(phiR) * std::sin(dLon);
    const double bearing = std::atan2(y1, x1);
    // The point half the profile's length along it, P.2001 eqs. (H.3.1) to (H.3.3).
    const double half = 0.5 * d / EarthRadiusKm;
    double s =
        std::sin(phiT) * std::cos(half) + std::cos(phiT) * std::sin(half) * std::cos(bearing);
    s = s > 1 ? 1 : (s < -1 ? -1 : s);
    return std::asin(s) / DegToRad;
}

PathAnalysis AnalysePath(const LinkInputs& in, const ProfileArrays& profile) {
    const std::span<const double> d = profile.d;
    const std::span<const double> h = profile.h;
    const std::size_t n = d.size();
    const std::size_t last = n - 1;

    PathAnalysis a;
    a.d = d[last];
    a.ae =
        EarthRadiusKm * RefractivityCeiling / (RefractivityCeiling - in.deltaN); // eqs. (5), (6a)
    a.hts = h[0] + in.txHeightAboveGroundM;
    a.hrs = h[last] + in.rxHeightAboveGroundM;
    const double ae = a.ae;
    const double dt = a.d;
    // Elevation angle, mrad, of a point x km away and dh m above an antenna, with the earth
    // bulge: P.452-18 takes the arctangent of this slope, not the slope itself. The
    // arctangent rises with the slope, so the highest angle is that of the highest slope.
    const auto slope = [ae](double dh, double x) { return dh / (1e3 * x) - x / (2 * ae); };
    const auto angle = [](double slopeValue) { return 1e3 * std::atan(slopeValue); };

    // Transmitter horizon: the highest elevation angle of a profile point against the
    // angle to the receiving antenna, Att. 2 § 5.1.1 (first point on ties).
    std::size_t horizonT = 1;
    double slopeMax = Lowest;
    for (std::size_t i = 1; i < last; ++i) {
        const double s = slope(h[i] - a.hts, d[i]);
        if (s > slopeMax) {
            slopeMax = s;
            horizonT = i;
        }
    }
    const double thetaMax = angle(slopeMax);
    const double thetaTd = angle(slope(a.hrs - a.hts, dt));

    std::size_t horizonR = horizonT;
    if (thetaMax > thetaTd) {
        a.type = PathType::TransHorizon;
        a.thetaT = thetaMax;
        a.dlt = d[horizonT];
        // Receiver horizon, Att. 2 § 5.1.3 and § 5.1.4.
        double slopeRMax = Lowest;
        for (std::size_t i = 1; i < last; ++i) {
            const double s = slope(h[i] - a.hrs, dt - d[i]);
            if (s > slopeRMax) {
                slopeRMax = s;
                horizonR = i;
            }
        }
        a.thetaR = angle(slopeRMax);
        a.dlr = dt - d[horizonR];
    } else {
        a.type = PathType::LineOfSight;
        a.thetaT = thetaTd;
        a.thetaR = angle(slope(a.hts - a.hrs, dt));
        // Both horizons at the point of the highest diffraction parameter, Att. 2 § 5.1.2.
        const double lambda = WavelengthMGHz / in.frequencyGHz;
        double nuMax = Lowest;
        for (std::size_t i = 1; i < last; ++i) {
            const double bulge = 500 * d[i] * (dt - d[i]) / ae;
            const double ray = (a.hts * (dt - d[i]) + a.hrs * d[i]) / dt;
            const double nu =
                (h[i] + bulge - ray) * std::sqrt(0.002 * dt / (lambda * d[i] * (dt - d[i])));
            if (nu > nuMax) {
                nuMax = nu;
                horizonT = i;
            }
        }
        horizonR = horizonT;
        a.dlt = d[horizonT];
        a.dlr = dt - a.dlt;
    }
    a.theta = 1e3 * dt / ae + a.thetaT + a.thetaR; // Att. 2 § 5.1.5
    a.blendTheta = a.type == PathType::TransHorizon ? a.theta : 1e3 * dt / ae + thetaMax + a.thetaR;

    // Least-squares smooth-earth surface, Att. 2 § 5.1.6.2.
    double v1 = 0;
    double v2 = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double step = d[i] - d[i - 1];
        v1 += step * (h[i] + h[i - 1]);
        v2 += step * (h[i] * (2 * d[i] + d[i - 1]) + h[i - 1] * (d[i] + 2 * d[i - 1]));
    }
    const double hst = (2 * v1 * dt - v2) / (dt * dt);
    const double hsr = (v2 - v1 * dt) / (dt * dt);

    // Smooth-surface heights of the diffraction model, Att. 2 § 5.1.6.3: the smooth
    // surface lowered under the highest obstruction of the straight line between the
    // antennas.
    double hobs = Lowest;
    double alphaObt = Lowest;
    double alphaObr = Lowest;
    for (std::size_t i = 1; i < last; ++i) {
        const double height = h[i] - (a.hts * (dt - d[i]) + a.hrs * d[i]) / dt;
        hobs = Larger(hobs, height);
        alphaObt = Larger(alphaObt, height / d[i]);
        alphaObr = Larger(alphaObr, height / (dt - d[i]));
    }
    double hstp = hst;
    double hsrp = hsr;
    if (hobs > 0) {
        const double gt = alphaObt / (alphaObt + alphaObr);
        const double gr = alphaObr / (alphaObt + alphaObr);
        hstp = hst - hobs * gt;
        hsrp = hsr - hobs * gr;
    }
    a.hstd = hstp > h[0] ? h[0] : hstp;
    a.hsrd = hsrp > h[last] ? h[last] : hsrp;

    // Ducting model: the smooth surface no higher than the ground at either end, the
    // effective antenna heights and the terrain roughness between the horizons,
    // Att. 2 § 5.1.6.4.
    a.hst = hst > h[0] ? h[0] : hst;
    a.hsr = hsr > h[last] ? h[last] : hsr;
    a.hte = a.hts - a.hst;
    a.hre = a.hrs - a.hsr;
    const double m = (a.hsr - a.hst) / dt;
    a.hm = Lowest;
    for (std::size_t i = std::min(horizonT, horizonR); i <= std::max(horizonT, horizonR); ++i) {
        a.hm = Larger(a.hm, h[i] - (a.hst + m * d[i]));
    }

    const Sections sections = LandAndSea(d, in.profile.zone);
    a.omega = sections.omega;
    a.dtm = sections.dtm;
    a.dlm = sections.dlm;
    a.centreLatitudeDeg = PathCentreLatitude(in.tx, in.rx, a.d);
    a.beta0 = Beta0(a.centreLatitudeDeg, a.dtm, a.dlm);
    return a;
}

} // namespace morrowen::p452_18::detail
