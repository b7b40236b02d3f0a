#include "prediction/itu/PathCentre.h"

#include "prediction/itu/Constants.h"

#include <algorithm>
#include <cmath>

namespace morrowen::itu {

GeoPoint PathCentre(const GeoPoint& tx, const GeoPoint& rx, double pathKm) {
    const double phiT = tx.latitudeDeg * DegToRad;
    const double phiR = rx.latitudeDeg * DegToRad;
    const double dLon = (rx.longitudeDeg - tx.longitudeDeg) * DegToRad;
    // The bearing from the transmitter towards the receiver, P.2001 Attachment H.2.
    const double bearing = std::atan2(std::cos(phiR) * std::sin(dLon),
                                      std::cos(phiT) * std::sin(phiR) -
                                          std::sin(phiT) * std::cos(phiR) * std::cos(dLon));
    // The point half the path's length along it, P.2001 Attachment H.3.
    const double half = 0.5 * pathKm / MeanEarthRadiusKm;
    const double s = std::clamp(std::sin(phiT) * std::cos(half) +
                                    std::cos(phiT) * std::sin(half) * std::cos(bearing),
                                -1.0, 1.0);
    const double lat = std::asin(s);
    const double lon =
        tx.longitudeDeg * DegToRad + std::atan2(std::sin(bearing) * std::sin(half) * std::cos(phiT),
                                                std::cos(half) - std::sin(phiT) * s);
    return {lat / DegToRad, lon / DegToRad};
}

} // namespace morrowen::itu
