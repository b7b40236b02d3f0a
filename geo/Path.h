#pragma once

namespace morrowen {

class CLocator;

// The great-circle path between two locations on a sphere of radius EarthRadiusKm.
// Built once from valid locations; read-only afterwards.
class CPath {
public:
    CPath(const CLocator& from, const CLocator& to);
    CPath(const CPath&);
    CPath& operator=(const CPath&);
    virtual ~CPath();

    // Path length in km and initial azimuth in degrees clockwise from north (0..360).
    virtual void GetDistanceAzimuth(double& distanceKm, double& azimuthDeg) const;
    // Point (degrees) at distanceKm from the start along the path.
    virtual void PointAlongPath(double distanceKm, double& latDeg, double& lonDeg) const;
    // Point (degrees) at distanceKm from the start on the initial bearing bearingDeg;
    // bearings from 0 up to 180 go east, the others west. The longitude is kept within
    // -180..180.
    virtual void PointAtBearing(double bearingDeg, double distanceKm, double& latDeg,
                                double& lonDeg) const;

private:
    double lat1 = 0; // start, radians
    double lon1 = 0;
    double lat2 = 0; // end, radians
    double lon2 = 0;
    double azimuth = 0; // initial azimuth, radians clockwise from north, 0..2 pi
    double angle = 0;   // central angle between the ends, radians
};

} // namespace morrowen
