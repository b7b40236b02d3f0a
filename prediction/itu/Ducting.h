#pragma once

// The equations of ducting and layer reflection that the P.452 editions share (P.452-18
// § 4.4 eqs. (47), (49), (53) to (56); the older method of prediction/classic/P452.h has the same
// ones, and P.1812 the same model). The site shielding, the angular distance and the path
// geometry correction mu2 stay with each method: the older edition writes them with other
// units or another order of operations. Distances km, heights m, losses dB, time
// percentages %.

namespace morrowen::itu {

// Fixed coupling loss constant, dB (eq. (47)).
inline constexpr double DuctingCouplingDb = 102.45;

// Over-sea surface duct coupling correction of one antenna, dB (eq. (49)): omega the
// fraction of the path over sea, dc the antenna's distance from the coast over land, dl
// its horizon distance, hs its height above sea level.
double SeaCoupling(double omega, double dc, double dl, double hs);

// The exponent alpha of the path geometry correction mu2 (eq. (55a)), for the path length
// d and tau of eq. (3a); no lower than -3.4.
double PathGeometryExponent(double d, double tau);

// Terrain roughness correction mu3 (eqs. (56), (56a)) of a path of length d with the
// horizon distances dlt, dlr and the terrain roughness hm.
double TerrainRoughnessCorrection(double d, double dlt, double dlr, double hm);

// The exponent Gamma of the time-percentage variability (eq. (53a)) for the time
// percentage beta of anomalous propagation on the path (eq. (54)) and the path length d.
double DuctingGamma(double beta, double d);

// The factor 1.2 + 3.7e-3 d of log10(p / beta) in eq. (53).
double DuctingSlope(double d);

// The time-percentage and angular-distance dependence A(p), dB (eq. (53)), from beta,
// Gamma and the factor of DuctingSlope.
double TimePercentageVariability(double p, double beta, double gamma, double slope);

} // namespace morrowen::itu
