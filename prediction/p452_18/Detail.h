#pragma once

// Inside the P.452-18 method: its constants and the mechanisms, each split into what a
// prediction computes once and what it computes per time percentage. Every routine here
// takes inputs already checked by PreparedPath::Prepare.

#include "prediction/p452_18/P452_18.h"

#include <span>
#include <string>

namespace morrowen::p452_18::detail {

// ---------------------------------------------------------------------------------------
// Constants of the Recommendation.

// Mean earth radius, km (P.452-18 eq. (5)).
inline constexpr double EarthRadiusKm = 6371.0;
// k50 = 157 / (157 - deltaN) (eq. (5)), N-units/km.
inline constexpr double RefractivityCeiling = 157.0;
// Effective earth-radius factor exceeded for beta0 % of the time (eq. (6a)).
inline constexpr double KBeta = 3.0;
// Speed of light over 1e9, m GHz: the wavelength in m is this over f in GHz.
inline constexpr double WavelengthMGHz = 0.2998;
// Free-space loss at 1 GHz and 1 km, dB (eq. (8)).
inline constexpr double FreeSpaceLossConstantDb = 92.4;
// Water vapour density of the troposcatter gaseous attenuation, g/m3 (§ 4.3).
inline constexpr double TroposcatterWaterVapourGm3 = 3.0;
// Water vapour density over land and its increase over sea, g/m3 (eq. (9a)):
// rho = 7.5 + 2.5 omega.
inline constexpr double LandWaterVapourGm3 = 7.5;
inline constexpr double SeaWaterVapourExtraGm3 = 2.5;
// Electrical constants of the spherical earth (§ 4.2.2.1): land and sea relative
// permittivity and conductivity, S/m.
inline constexpr double LandPermittivity = 22.0;
inline constexpr double LandConductivity = 0.003;
inline constexpr double SeaPermittivity = 80.0;
inline constexpr double SeaConductivity = 5.0;
// Distance from either antenna within which the profile carries no clutter, km.
inline constexpr double ClutterFreeRadiusKm = 0.05;
// Knife-edge parameter at and below which J(nu) is 0 (eq. (13)).
inline constexpr double KnifeEdgeThreshold = -0.78;
// Fixed coupling loss constant of ducting, dB (eq. (47)).
inline constexpr double DuctingCouplingDb = 102.45;
// Constants of the blend of § 4.5: Theta (mrad) and xi of eq. (58), d_sw (km) and kappa of
// eq. (59), eta (dB) of eq. (61).
inline constexpr double BlendAngleMrad = 0.3;
inline constexpr double BlendAngleSlope = 0.8;
inline constexpr double BlendDistanceKm = 20.0;
inline constexpr double BlendDistanceSlope = 0.5;
inline constexpr double BlendEtaDb = 2.5;

// The larger of two finite values (std::fmax, which also sorts out NaNs, is a library call
// that costs a fifth of a prediction in the profile loops).
inline double Larger(double a, double b) {
    return a < b ? b : a;
}

inline double LandSeaWaterVapour(double omega) {
    return LandWaterVapourGm3 + SeaWaterVapourExtraGm3 * omega; // eq. (9a)
}

// ---------------------------------------------------------------------------------------
// Gaseous attenuation, Recommendation ITU-R P.676 Annex 1 (line by line).

struct SpecificAttenuation {
    double oxygen;      // gamma_o, dB/km (dry air)
    double waterVapour; // gamma_w, dB/km
    double Total() const { return oxygen + waterVapour; }
};

// f in GHz, dry-air pressure hPa, temperature deg C, water vapour density g/m3.
SpecificAttenuation GasSpecificAttenuation(double fGHz, double pressureHpa, double temperatureC,
                                           double rhoGm3);

// ---------------------------------------------------------------------------------------
// The profile as the mechanisms read it.

struct ProfileArrays {
    std::span<const double> d; // distances, km
    std::span<const double> h; // terrain heights, m
    std::span<const double> g; // terrain plus representative clutter, m (ends: terrain)
};

// Path analysis of Attachment 2 and the radio-meteorological parameters of § 3.2.1.
PathAnalysis AnalysePath(const LinkInputs& inputs, const ProfileArrays& profile);

// Latitude of the point d / 2 km from the transmitter on the great circle towards the
// receiver, deg (P.2001 Attachment H): the centre of a profile of length d.
double PathCentreLatitude(const GeoPoint& tx, const GeoPoint& rx, double d);

// ---------------------------------------------------------------------------------------
// Line of sight (§ 4.1).

struct LineOfSightTerms {
    double lbfsg;    // eq. (9)
    double esFactor; // 2.6 [1 - exp(-0.1 (dlt + dlr))], eqs. (10a, 10b)
    double lb0b;     // eq. (12)
};

// gasPerKm: specific attenuation of the water vapour density of eq. (9a), dB/km.
LineOfSightTerms PrepareLineOfSight(double fGHz, const PathAnalysis& path, double gasPerKm);

// Lb0p, eq. (11).
double LineOfSightAt(const LineOfSightTerms& terms, double p);

// ---------------------------------------------------------------------------------------
// Diffraction (§ 4.2).

struct SphericalEarthInputs {
    double fGHz;
    double omega;
    Polarisation polarisation;
};

// Bullington loss of § 4.2.1 over the heights (terrain plus clutter), eq. (22).
double BullingtonLoss(const ProfileArrays& profile, double hts, double hrs, double ap, double fGHz);

// Bullington loss of a profile of zero heights with the antennas hts, hrs above it.
double SmoothBullingtonLoss(std::span<const double> d, double hts, double hrs, double ap,
                            double fGHz);

// Spherical-earth diffraction loss of § 4.2.2 over d km with effective heights hte, hre.
double SphericalEarthLoss(double d, double hte, double hre, double ap,
                          const SphericalEarthInputs& earth);

struct DeltaBullington {
    double ld;    // eq. (40)
    double ldsph; // the spherical-earth term in it
};

// The complete delta-Bullington loss of § 4.2.3 for the effective earth radius ap.
DeltaBullington DeltaBullingtonLoss(const ProfileArrays& profile, const PathAnalysis& path,
                                    double ap, const SphericalEarthInputs& earth);

// Inverse complementary cumulative normal distribution I(x), Attachment 3 to Annex 1, for
// 0 < x <= 0.5.
double InverseNormal(double x);

// Interpolation factor Fi of eq. (41) for p between beta0 and 50 %; 1 for p <= beta0.
double DiffractionInterpolation(double p, double beta0, double inverseNormalBeta0);

// ---------------------------------------------------------------------------------------
// Troposcatter (§ 4.3).

// Lbs of eq. (45) without its time-percentage term.
// gasPerKm: specific attenuation of a water vapour density of 3 g/m3, dB/km.
double PrepareTroposcatter(double fGHz, const PathAnalysis& path, double n0, double gt, double gr,
                           double gasPerKm);

double TroposcatterAt(double fixedPart, double p);

// ---------------------------------------------------------------------------------------
// Ducting and layer reflection (§ 4.4).

struct DuctingTerms {
    double fixedPart; // Af + gamma_d theta' + Ag, eqs. (46, 47, 50)
    double beta;      // eq. (54), %
    double gamma;     // eq. (53a)
    double slope;     // 1.2 + 3.7e-3 d, eq. (53)
};

struct CoastDistances {
    double dct;
    double dcr;
};

// gasPerKm: specific attenuation of the water vapour density of eq. (9a), dB/km.
DuctingTerms PrepareDucting(double fGHz, const PathAnalysis& path, const CoastDistances& coast,
                            double gasPerKm);

// Lba, eq. (46).
double DuctingAt(const DuctingTerms& terms, double p);

// ---------------------------------------------------------------------------------------
// The overall prediction (§ 4.5).

struct OverallInputs {
    double p;
    double beta0;
    double omega;
    double theta; // PathAnalysis::blendTheta, mrad
    double d;     // km
    double lbfsg, lb0p, lb0b, ld50, ldp, fi, lbs, lba;
};

// Lb of eq. (64).
double OverallLoss(const OverallInputs& in);

// ---------------------------------------------------------------------------------------
// Input checks: the first input out of range, as a sentence, or empty.

std::string CheckInputs(const LinkInputs& inputs);

} // namespace morrowen::p452_18::detail
