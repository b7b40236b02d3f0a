#pragma once

// The smooth-earth surface of a terrain profile and what the ITU methods derive from it:
// the smooth surface of the diffraction model, the effective antenna heights of the
// ducting model and the terrain roughness (P.452-18 Attachment 2 § 5.1.6; P.1812 and
// P.2001 have the same construction). Distances km, heights m above sea level. Profiles
// have at least three points, distances strictly increasing from 0.

#include <cstddef>
#include <span>

namespace morrowen::itu {

// Heights of a smooth surface at the transmitter (hst) and the receiver (hsr), m.
struct SmoothEarth {
    double hst;
    double hsr;
};

// The straight line fitted to the terrain heights h at the distances d by least squares
// over the area under the profile, Att. 2 § 5.1.6.2.
SmoothEarth LeastSquaresSmoothEarth(std::span<const double> d, std::span<const double> h);

// The smooth surface of the diffraction model, Att. 2 § 5.1.6.3: the fitted surface
// lowered under the highest obstruction of the straight line between the antennas at hts
// and hrs, and no higher than the ground at either end (hstd, hsrd).
SmoothEarth DiffractionSmoothEarth(std::span<const double> d, std::span<const double> h, double hts,
                                   double hrs, const SmoothEarth& fitted);

// The smooth surface of the ducting model, no higher than the ground at either end (hst,
// hsr), and the effective antenna heights above it (hte, hre), m: Att. 2 § 5.1.6.4.
struct DuctingHeights {
    double hst;
    double hsr;
    double hte;
    double hre;
};

DuctingHeights DuctingSmoothEarth(std::span<const double> h, double hts, double hrs,
                                  const SmoothEarth& fitted);

// Terrain roughness hm, m: the highest terrain above the smooth surface of the ducting
// model over the points from one horizon point to the other (either order), Att. 2
// § 5.1.6.4.
double TerrainRoughness(std::span<const double> d, std::span<const double> h,
                        const DuctingHeights& ducting, std::size_t horizonT, std::size_t horizonR);

} // namespace morrowen::itu
