// Path-profile analysis: the smooth-earth surface, the radio-climatic sections, beta0, the
// horizons, the angular distance, the coast distances, the roughness, and the class of the
// path. P.452 eqs. (2) to (4) for beta0 and the path-profile analysis of Attachment 2 to
// Annex 1 ("Att. 2"). (Edition and citations: prediction/classic/README.md.)

#include "prediction/classic/P452.h"
#include "prediction/classic/P452Detail.h"
#include "prediction/itu/Beta0.h"

#include <cmath>

namespace morrowen {

using namespace p452;

namespace {

// The analysis of a profile with the antenna heights at both ends runs in thirteen steps;
// each function below names the steps it does.

// Step 1. Stretch of the path that point i stands for: from the midpoint with its left
// neighbour to the midpoint with its right neighbour, the ends of the path bounding the end
// points.
double StretchStart(const double* distances, int i) {
    return i == 0 ? distances[0] : (distances[i - 1] + distances[i]) / 2;
}

double StretchEnd(const double* distances, int n, int i) {
    return i == n - 1 ? distances[n - 1] : (distances[i] + distances[i + 1]) / 2;
}

double StretchLength(const double* distances, int n, int i) {
    if (i == 0) {
        return (distances[1] - distances[0]) / 2;
    }
    if (i == n - 1) {
        return (distances[n - 1] - distances[n - 2]) / 2;
    }
    return (distances[i + 1] - distances[i - 1]) / 2;
}

bool IsLand(ZoneCode zone) {
    return zone == ZoneCode::Inland || zone == ZoneCode::CoastalLand;
}

// Step 2. Fraction of the path over sea, omega: the stretches of the sea points over the path
// length d (P.452 §3, radio-climatic zones).
double SeaFraction(const double* distances, const ZoneCode* zones, int n, double d) {
    double seaLength = 0;
    for (int i = 0; i < n; ++i) {
        if (zones[i] == ZoneCode::Sea) {
            seaLength += StretchLength(distances, n, i);
        }
    }
    return seaLength / d;
}

// Step 3. The longest land (inland or coastal) section dtm and the longest inland section
// dlm, km: from the start of a run's first stretch to the end of its last; 0 without such
// points (P.452 §3, radio-climatic zones).
struct LandSections {
    double dtm = 0;
    double dlm = 0;
};

LandSections LongestLandSections(const double* distances, const ZoneCode* zones, int n) {
    LandSections sections;
    double landStart = 0;
    double inlandStart = 0;
    bool inLand = false;
    bool inInland = false;
    for (int i = 0; i < n; ++i) {
        if (IsLand(zones[i])) {
            if (!inLand) {
                landStart = StretchStart(distances, i);
                inLand = true;
            }
            const double length = StretchEnd(distances, n, i) - landStart;
            sections.dtm = length > sections.dtm ? length : sections.dtm;
        } else {
            inLand = false;
        }
        if (zones[i] == ZoneCode::Inland) {
            if (!inInland) {
                inlandStart = StretchStart(distances, i);
                inInland = true;
            }
            const double length = StretchEnd(distances, n, i) - inlandStart;
            sections.dlm = length > sections.dlm ? length : sections.dlm;
        } else {
            inInland = false;
        }
    }
    return sections;
}

// Steps 4 to 6. Time percentage beta0 for which refractivity gradients below -100 N/km may
// be expected, from the longest land and inland sections: tau (step 4), mu1 (step 5), mu4
// and beta0 (step 6). P.452 eqs. (2) to (4). Writes tau and beta0.
void AnomalousPercentage(double dtm, double dlm, double latitude, PathParameters& params) {
    const double tau = itu::Tau(dlm); // eq. (3a)
    double mu1 = std::pow(std::pow(10.0, -dtm / (16 - 6.6 * tau)) +
                              std::pow(std::pow(10.0, -(0.496 + 0.354 * tau)), 5),
                          0.2); // eq. (3)
    if (mu1 > 1) {
        mu1 = 1;
    }
    const double phi = std::fabs(latitude);
    if (phi <= 70) {
        const double mu4 = std::pow(10.0, (-0.935 + 0.0176 * phi) * std::log10(mu1)); // eq. (4)
        params.beta0 = std::pow(10.0, -0.015 * phi + 1.67) * mu1 * mu4;               // eq. (2)
    } else {
        const double mu4 = std::pow(10.0, 0.3 * std::log10(mu1)); // eq. (4)
        params.beta0 = 4.17 * mu1 * mu4;                          // eq. (2)
    }
    params.tau = tau;
}

// The horizon seen from one terminal: the profile point, its distance from the terminal
// (km) and its elevation angle (rad).
struct Horizon {
    int index;
    double distance;
    double angle;
};

// Step 7. Transmitter horizon (Att. 2): the point of largest elevation angle
// (h_i - hts) / (1000 x_i) - x_i / (2 ae) rad seen from the transmitter, x_i = d_i - d_0,
// starting from the angle of the receiver itself; a later point wins only when strictly
// higher. The index stays n - 1 (distance 0) when no point rises above the direct ray.
Horizon TransmitterHorizon(const double* distances, const double* heights, int n, double d,
                           double ae) {
    const double h0 = heights[0];
    const double hn = heights[n - 1];
    Horizon horizon{n - 1, 0, (hn - h0) / (1000 * d) - d / (2 * ae)};
    for (int i = 1; i < n; ++i) {
        const double x = distances[i] - distances[0];
        const double angle = (heights[i] - h0) / (1000 * x) - x / (2 * ae);
        if (angle > horizon.angle) {
            horizon = {i, x, angle};
        }
    }
    return horizon;
}

// Step 8. A path on which nothing rises above the direct ray is line of sight (Att. 2): with
// sub-path diffraction when some point enters the first Fresnel zone under k50.
PathClass LineOfSightClass(const double* distances, const double* heights, int n, double f,
                           double k50) {
    return FresnelObstructionIndex(distances, heights, n, f, k50) > 0
               ? PathClass::SubPathDiffraction
               : PathClass::LineOfSight;
}

// Step 9. Receiver horizon (Att. 2), the mirror image of step 7: y_i = d_{n-1} - d_i, from
// point n - 2 down to 0, starting from the angle of the transmitter itself.
Horizon ReceiverHorizon(const double* distances, const double* heights, int n, double d, double ae,
                        const Horizon& transmitter) {
    const double h0 = heights[0];
    const double hn = heights[n - 1];
    Horizon horizon{0, 0, (h0 - hn) / (1000 * d) - d / (2 * ae)};
    bool found = false;
    for (int i = n - 2; i >= 0; --i) {
        const double y = distances[n - 1] - distances[i];
        const double angle = (heights[i] - hn) / (1000 * y) - y / (2 * ae);
        if (angle > horizon.angle) {
            horizon = {i, y, angle};
            found = true;
        }
    }
    if (!found) {
        // Only rounding can hide from the receiver a point that rises above the ray seen
        // from the transmitter: take the transmitter's horizon point for both.
        const int i = transmitter.index;
        const double y = distances[n - 1] - distances[i];
        horizon = {i, y, (heights[i] - hn) / (1000 * y) - y / (2 * ae)};
    }
    return horizon;
}

// Step 10. Angular distance of the path, Att. 2: theta = d / ae + thetaT + thetaR, in rad
// (the Recommendation has mrad).
double AngularDistance(double d, double ae, double thetaT, double thetaR) {
    return d / ae + thetaT + thetaR;
}

// Step 11. Distances over land from each terminal to the coast, dct and dcr of P.452 §3,
// taken here from the zone codes: to the midpoint before the first sea point and after the
// last one; 0 when a terminal stands at sea, the path length when there is no sea point.
void CoastDistances(const double* distances, const ZoneCode* zones, int n, PathParameters& params) {
    int firstSea = -1;
    int lastSea = -1;
    for (int i = 0; i < n; ++i) {
        if (zones[i] == ZoneCode::Sea) {
            firstSea = firstSea < 0 ? i : firstSea;
            lastSea = i;
        }
    }
    const double length = distances[n - 1] - distances[0];
    if (firstSea < 0) {
        params.dct = length;
        params.dcr = length;
    } else {
        params.dct =
            firstSea == 0 ? 0 : (distances[firstSea - 1] + distances[firstSea]) / 2 - distances[0];
        params.dcr = lastSea == n - 1
                         ? 0
                         : distances[n - 1] - (distances[lastSea] + distances[lastSea + 1]) / 2;
    }
}

// Step 12. Roughness hm (Att. 2): the highest terrain above the smooth-earth surface
// hst + m d_i over the points from the transmitter's horizon to the receiver's, m; the
// value at the transmitter's horizon alone when the receiver's comes first.
double TerrainRoughness(const double* distances, const double* heights, int ilt, int ilr,
                        const PathParameters& params) {
    double hm = heights[ilt] - (params.hst + params.m * distances[ilt]);
    for (int i = ilt + 1; i <= ilr; ++i) {
        const double above = heights[i] - (params.hst + params.m * distances[i]);
        hm = above > hm ? above : hm;
    }
    return hm;
}

} // namespace

// The smooth-earth surface of Att. 2 (hst, hsr, m), fitted in this method as an unweighted
// least-squares line through the points, centred on the middle of the path.
void FitSmoothEarth(const double* distances, const double* heights, int n, PathParameters& params) {
    if (n < 2 || distances == nullptr || heights == nullptr) {
        return;
    }
    const double D = distances[n - 1] - distances[0];
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += heights[i];
    }
    const double mean = sum / static_cast<double>(n);
    double covariance = 0;
    double variance = 0;
    for (int i = 0; i < n; ++i) {
        const double x = distances[i] - D / 2;
        covariance += x * (heights[i] - mean);
        variance += x * x;
    }
    const double slope = covariance / variance;
    const double hstLine = mean - slope * D / 2;
    const double hsrLine = hstLine + slope * D;
    // The surface may not pass above the ground at either site.
    params.hst = hstLine < heights[0] ? hstLine : heights[0];
    params.hsr = hsrLine < heights[n - 1] ? hsrLine : heights[n - 1];
    params.m = (params.hsr - params.hst) / D;
}

// This method's test for sub-path diffraction on a line-of-sight path: terrain, lowered by
// the earth bulge 1000 x^2 / (2 ae) m, reaching above the lower edge of the first Fresnel
// zone of radius 17.392 sqrt(x (D - x) / (f D)) m (x, D km, f GHz).
int FresnelObstructionIndex(const double* distances, const double* heights, int n, double f,
                            double k) {
    if (n < 3 || distances == nullptr || heights == nullptr) {
        return 0;
    }
    const double D = distances[n - 1] - distances[0];
    const double twoAe = 2 * (MeanEarthRadiusKm * k);
    // Slope of the direct ray over the curved earth, m per km.
    const double s = ((heights[n - 1] - heights[0]) - 1000 * D * D / twoAe) / D;
    double bestRatio = 0;
    int best = 0;
    for (int i = 1; i < n - 1; ++i) {
        const double x = distances[i] - distances[0];
        const double f1 = FresnelRadiusCoefficient * std::sqrt(x * (D - x) / (f * D));
        const double lowerEdge = heights[0] + s * x - f1;
        const double lowered = heights[i] - 1000 * x * x / twoAe;
        const double incursion = lowered - lowerEdge;
        if (incursion > 0 && incursion / f1 > bestRatio) {
            bestRatio = incursion / f1;
            best = i;
        }
    }
    return best;
}

PathClass AnalysePath(const double* distances, const double* heights, const ZoneCode* zones, int n,
                      double f, double latitude, PathParameters& params) {
    if (n < 2 || distances == nullptr || heights == nullptr || zones == nullptr) {
        return PathClass::Failed;
    }
    const double ae = MeanEarthRadiusKm * params.k50; // eq. (6a)
    const double d = params.d;

    params.omega = SeaFraction(distances, zones, n, d);                     // steps 1 and 2
    const LandSections sections = LongestLandSections(distances, zones, n); // step 3
    AnomalousPercentage(sections.dtm, sections.dlm, latitude, params);      // steps 4 to 6

    const Horizon tx = TransmitterHorizon(distances, heights, n, d, ae); // step 7
    if (tx.index == n - 1) {
        return LineOfSightClass(distances, heights, n, f, params.k50); // step 8
    }
    const Horizon rx = ReceiverHorizon(distances, heights, n, d, ae, tx); // step 9
    params.dlt = tx.distance;
    params.thetaT = tx.angle;
    params.dlr = rx.distance;
    params.thetaR = rx.angle;
    params.theta = AngularDistance(d, ae, tx.angle, rx.angle);                    // step 10
    CoastDistances(distances, zones, n, params);                                  // step 11
    params.hm = TerrainRoughness(distances, heights, tx.index, rx.index, params); // step 12
    return PathClass::TransHorizon;                                               // step 13
}

} // namespace morrowen
