#pragma once
// The ITU's digital maps of refractivity (Recommendation ITU-R P.452-18 § 3.2.1: DN50.TXT,
// the average lapse rate ΔN, and N050.TXT, the sea-level surface refractivity N0), which
// P.1812 and P.2001 read too: a grid of 1.5 degree spacing, 121 rows from 90 N to 90 S, each
// of 241 columns from 0 to 360 E, numbers separated by white space.

#include <string>

namespace morrowen::itu {

inline constexpr const char* DeltaNMapFile = "DN50.TXT";
inline constexpr const char* N0MapFile = "N050.TXT";

// A value of a map, interpolated bilinearly at the point; on failure `error` holds the
// sentence ("the ITU map 'x' cannot be read", "... is not a grid of 121 rows of 241 numbers").
struct MapValue {
    double value = 0;
    std::string error;
};
MapValue ReadItuMap(const std::string& file, double latitudeDeg, double longitudeDeg);

// The folder of the refractivity maps checked: a directory holding both files, each a grid
// of the maps' layout. The sentence of the first fault, or empty.
std::string CheckRefractivityMaps(const std::string& directory);

} // namespace morrowen::itu
