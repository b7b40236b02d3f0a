#pragma once
// Radio-climatic zones of a profile and the distances from the antennas to the coast, as
// the ITU methods (P.452-18 Table 3, P.1812, P.2001) take them.

#include <vector>

namespace morrowen::itu {

// Radio-climatic zone of a profile point (P.452-18 Table 3).
enum class RadioClimaticZone {
    CoastalLand, // A1: coastal land and shore areas
    Inland,      // A2: all land other than coastal land
    Sea,         // B: seas, oceans and other large bodies of water
};

// Land within this distance of the sea is coastal land (A1), km.
inline constexpr double CoastalLandKm = 50;

// Zones of profile points from the terrain's sea: a sea point is sea (B), a land point
// within CoastalLandKm along the path of a sea point coastal land (A1), any other point
// inland (A2). The shorter of the two arrays sets the count.
std::vector<RadioClimaticZone> ZonesFromSea(const std::vector<double>& distanceKm,
                                            const std::vector<unsigned char>& sea);

// dct and dcr: the distance along the path from each antenna to the nearest sea point, 0
// when the antenna stands at sea, and the Recommendation's 500 km when the path touches no
// sea (P.452-18 § 4.3, Table 3 note).
struct CoastDistances {
    double txKm = 500;
    double rxKm = 500;
};
// Over zones and distances of one profile; the defaults when their lengths differ.
CoastDistances CoastDistancesOf(const std::vector<double>& distanceKm,
                                const std::vector<RadioClimaticZone>& zones);

} // namespace morrowen::itu
