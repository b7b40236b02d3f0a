#pragma once
// A point on the earth in degrees, and the centre of a great-circle path, as the ITU
// methods (P.452-18, P.1812, P.2001) locate the values they read from their digital maps.

namespace morrowen::itu {

struct GeoPoint {
    double latitudeDeg = 0;  // -90 .. 90, north positive
    double longitudeDeg = 0; // -360 .. 360, east positive
};

// The point half of pathKm from tx on the great circle towards rx, on a sphere of the mean
// earth radius (Recommendation ITU-R P.2001 Attachment H). Longitude not normalised.
GeoPoint PathCentre(const GeoPoint& tx, const GeoPoint& rx, double pathKm);

} // namespace morrowen::itu
