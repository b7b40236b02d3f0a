#pragma once

// Clear-air prediction of the basic transmission loss of a point-to-point link after
// Recommendation ITU-R P.452: path analysis, line of sight with multipath and focusing,
// three-edge diffraction, troposcatter, ducting and layer reflection, combined per time
// percentage. The method follows the Recommendation as it stood in the 1990s; its edition,
// limits and a map of files to sections are in prediction/classic/README.md.
//
// Units: distances km, heights m above sea level, angles rad, frequency GHz, losses dB,
// time percentages %. The routines take the inputs as valid (0 < p <= 50, f > 0, a profile
// with increasing distances); outside that the results are not defined, but no input makes
// them crash, loop or read outside arrays of the length they are told. The driver's only
// reported failure is PathClass::Failed for an unusable profile.

#include "prediction/Prediction.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace morrowen {

class CTerrain;

// Radio-climatic zone of a profile point.
enum class ZoneCode : int { Inland = 1, CoastalLand = 2, Sea = 3 };

// ---------------------------------------------------------------------------------------
// Path analysis. Profiles are n points from the transmitter (index 0) to the receiver.

// Least-squares smooth-earth line through the ground heights (ground at both ends). Writes
// hst, hsr and m of params and nothing else; does nothing when n < 2 or a pointer is null.
void FitSmoothEarth(const double* distances, const double* heights, int n, PathParameters& params);

// Analyses a profile with the antenna heights above sea level at both ends: reads d, k50,
// hst and m of params, writes omega, beta0 and tau, and on a trans-horizon path the eight
// trans-horizon fields. latitude in degrees (only its magnitude counts). Returns the path
// class (1, 2 or 3), or Failed, writing nothing, when n < 2 or a pointer is null.
PathClass AnalysePath(const double* distances, const double* heights, const ZoneCode* zones, int n,
                      double f, double latitude, PathParameters& params);

// Index of the point reaching deepest into the first Fresnel zone (relative to its radius)
// under the earth-radius factor k, the first on ties; 0 when no point enters the zone, n < 3
// or a pointer is null. Heights hold the antenna heights above sea level at both ends.
int FresnelObstructionIndex(const double* distances, const double* heights, int n, double f,
                            double k);

// ---------------------------------------------------------------------------------------
// Line of sight and gaseous absorption.

// Free-space basic transmission loss for f in GHz and d in km, dB.
double FreeSpaceLoss(double f, double d);

// Attenuation per km of oxygen plus water vapour (density rho, g/m3) at f GHz, dB/km.
double GasSpecificAttenuation(double f, double rho);

// Line-of-sight basic transmission loss not exceeded for p % of the time over a path of
// d km with the fraction omega over sea, dB.
double LineOfSightLoss(double p, double f, double d, double omega);

// ---------------------------------------------------------------------------------------
// Diffraction over three knife edges.

// Largest Fresnel-Kirchhoff parameter over the points strictly between a and b (chord from
// a to b, earth bulge for the factor k); index receives its point. With no point between
// them (b < a + 2), or a < 0, the result is -1 and index = a. Needs b < the profile length.
double MaxDiffractionParameter(const double* distances, const double* heights, double f, double k,
                               int a, int b, int& index);

// Knife-edge loss J(nu), dB: 0 for nu <= -0.78.
double KnifeEdgeLoss(double nu);

// Three-edge diffraction loss for the earth-radius factor k, dB; 0 when n < 3.
double DeygoutLoss(double f, const double* distances, const double* heights, int n, double k);

// Approximate inverse cumulative normal I(x) for 1e-6 <= x <= 0.5; x is clamped to that
// range (NaN stays NaN).
double InverseNormal(double x);

// Excess diffraction loss not exceeded for p % of the time, interpolated between the loss
// for k = 3 (p <= beta0) and the loss for k50 (p = 50), dB.
double DiffractionLoss(double f, const double* distances, const double* heights, int n, double p,
                       double beta0, double k50);

// Basic transmission loss by diffraction of a trans-horizon path, dB.
double TransHorizonDiffractionLoss(double f, const double* distances, const double* heights, int n,
                                   double p, const PathParameters& params);

// ---------------------------------------------------------------------------------------
// Troposcatter, ducting and the trans-horizon sum.

// Troposcatter basic transmission loss not exceeded for p % of the time: d km, N0 the
// sea-level surface refractivity, theta the angular distance (rad), Gt, Gr antenna gains dBi.
double TroposcatterLoss(double p, double f, double d, double N0, double theta, double Gt,
                        double Gr);

// Ducting and layer-reflection basic transmission loss not exceeded for p % of the time on
// a trans-horizon path described by params, dB.
double DuctingLoss(double p, double f, const PathParameters& params);

// Total of a trans-horizon path: the power sum of the diffraction and troposcatter losses,
// and of the ducting loss when d > 20 km; the troposcatter loss when the sum underflows.
double CombineTransHorizonLosses(double diffraction, double troposcatter, double ducting, double d);

// ---------------------------------------------------------------------------------------
// The driver.

// Radio and atmospheric inputs of a prediction.
struct LinkParameters {
    double latitudeDeg = 0;  // transmitter latitude, for beta0 (only its magnitude counts)
    double frequencyGHz = 0; // f > 0
    double txGainDbi = 0;    // transmitting antenna gain
    double rxGainDbi = 0;    // receiving antenna gain
    double txHeightM = 0;    // transmitting antenna height above ground
    double rxHeightM = 0;    // receiving antenna height above ground
    double n0 = 0;           // sea-level surface refractivity, N-units
    double deltaN = 12;      // refractive index lapse rate of the lowest km, N-units/km, < 157
};

// Prediction over a profile of the user's own: distances from the transmitter (km) and the
// ground height (m above sea level) at every point, the antennas link.txHeightM and
// link.rxHeightM above the ground of the end points. Failed when there are fewer than two
// points, the two arrays differ in length, or the path is not longer than 0.0001 km.
Prediction PredictTransmissionLoss(std::span<const double> distanceKm,
                                   std::span<const double> groundHeightM,
                                   const LinkParameters& link, std::span<const double> percentages);

// Prediction over a built profile, whose end heights are the antenna tops (ground = top -
// mast). Same results as the plain form on the same points.
Prediction PredictTransmissionLoss(const CTerrain& profile, const LinkParameters& link,
                                   std::span<const double> percentages);

// The window's form: writes elements 0 .. m-1 of the five arrays and returns the path
// class. On Failed (unusable profile, or null arrays with m > 0) nothing is written; m <= 0
// writes nothing but still classifies the path.
PathClass PredictTransmissionLoss(const CTerrain& profile, double latitude, double f, double Gt,
                                  double Gr, double htg, double hrg, double N0, double deltaN,
                                  int m, const double* percentages, double* total,
                                  double* lineOfSight, double* diffraction, double* troposcatter,
                                  double* ducting);

} // namespace morrowen
