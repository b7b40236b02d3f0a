#include "prediction/itu/Zones.h"

#include <algorithm>
#include <limits>

namespace morrowen::itu {

std::vector<RadioClimaticZone> ZonesFromSea(const std::vector<double>& distanceKm,
                                            const std::vector<unsigned char>& sea) {
    using Zone = RadioClimaticZone;
    const std::size_t n = std::min(distanceKm.size(), sea.size());
    std::vector<Zone> zones(n, Zone::Inland);
    // The distance to the nearest sea point, in two sweeps along the path.
    const double none = std::numeric_limits<double>::infinity();
    std::vector<double> nearest(n, none);
    double last = -none;
    for (std::size_t i = 0; i < n; ++i) {
        if (sea[i] != 0) {
            last = distanceKm[i];
        }
        nearest[i] = distanceKm[i] - last;
    }
    last = none;
    for (std::size_t i = n; i-- > 0;) {
        if (sea[i] != 0) {
            last = distanceKm[i];
        }
        nearest[i] = std::min(nearest[i], last - distanceKm[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        zones[i] = sea[i] != 0                   ? Zone::Sea
                   : nearest[i] <= CoastalLandKm ? Zone::CoastalLand
                                                 : Zone::Inland;
    }
    return zones;
}

CoastDistances CoastDistancesOf(const std::vector<double>& d,
                                const std::vector<RadioClimaticZone>& zone) {
    CoastDistances c;
    if (zone.size() != d.size() || d.empty()) {
        return c;
    }
    const double length = d.back();
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (zone[i] == RadioClimaticZone::Sea) {
            c.txKm = d[i];
            break;
        }
    }
    for (std::size_t i = d.size(); i-- > 0;) {
        if (zone[i] == RadioClimaticZone::Sea) {
            c.rxKm = length - d[i];
            break;
        }
    }
    return c;
}

} // namespace morrowen::itu
