#include "geo/Path.h"

#include "geo/Earth.h"
#include "geo/Locator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morrowen {

namespace {

double ToRadians(double degrees) {
    return degrees * (1.0 / 180) * std::numbers::pi;
}

double ToDegrees(double radians) {
    return radians * (1 / std::numbers::pi) * 180;
}

// Clamped so that rounding cannot take an arccosine out of its domain.
double ClampedAcos(double x) {
    return std::acos(std::clamp(x, -1.0, 1.0));
}

} // namespace

CPath::CPath(const CLocator& from, const CLocator& to)
    : lat1(ToRadians(from.GetLatitude())), lon1(ToRadians(from.GetLongitude())),
      lat2(ToRadians(to.GetLatitude())), lon2(ToRadians(to.GetLongitude())) {
    angle = ClampedAcos(std::sin(lat1) * std::sin(lat2) +
                        std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1));
    azimuth = 0;
    if (angle > 0.00001) {
        const double x = (std::sin(lat2) - std::sin(lat1) * std::cos(angle)) /
                         (std::cos(lat1) * std::sin(angle));
        if (x > -1 && x < 1) {
            azimuth = std::acos(x);
        } else if (x <= -1) {
            azimuth = std::numbers::pi;
        }
    }
    // The end lies west of the start when the shorter way round goes west: the longitude
    // difference is taken within -180..180 degrees, so that a path across the 180 degree
    // meridian keeps its true direction. Within that range it is the plain difference.
    double dLon = lon2 - lon1;
    if (dLon > std::numbers::pi || dLon < -std::numbers::pi) {
        dLon = std::remainder(dLon, 2 * std::numbers::pi);
    }
    if (dLon < 0) {
        azimuth = 2 * std::numbers::pi - azimuth;
    }
}

CPath::CPath(const CPath&) = default;

CPath& CPath::operator=(const CPath&) = default;

CPath::~CPath() = default;

void CPath::GetDistanceAzimuth(double& distanceKm, double& azimuthDeg) const {
    distanceKm = angle * EarthRadiusKm;
    azimuthDeg = ToDegrees(azimuth);
}

void CPath::PointAlongPath(double distanceKm, double& latDeg, double& lonDeg) const {
    PointAtBearing(ToDegrees(azimuth), distanceKm, latDeg, lonDeg);
}

void CPath::PointAtBearing(double bearingDeg, double distanceKm, double& latDeg,
                           double& lonDeg) const {
    const double d = distanceKm / EarthRadiusKm;
    const double b = ToRadians(bearingDeg);
    const double phi = std::asin(std::clamp(
        std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(b), -1.0, 1.0));
    const double x =
        (std::cos(d) - std::sin(lat1) * std::sin(phi)) / (std::cos(lat1) * std::cos(phi));
    const double dLambda = ClampedAcos(x);
    latDeg = ToDegrees(phi);
    const bool east = bearingDeg >= 0 && bearingDeg < 180;
    lonDeg = ToDegrees(east ? lon1 + dLambda : lon1 - dLambda);
    // A point beyond the 180 degree meridian is brought back to -180..180; points inside
    // that range are left exactly as computed.
    if (lonDeg > 180 || lonDeg < -180) {
        lonDeg = std::remainder(lonDeg, 360.0);
    }
}

} // namespace morrowen
