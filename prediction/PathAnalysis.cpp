// Path-profile analysis: the smooth-earth surface, the radio-climatic sections, beta0, the
// horizons, the angular distance, the coast distances, the roughness, and the class of the
// path. P.452 eqs. (2) to (4) for beta0 and the path-profile analysis of Attachment 2 to
// Annex 1 ("Att. 2"). (Edition and citations: prediction/README.md.)

#include "prediction/P452.h"
#include "prediction/P452Detail.h"

#include <cmath>

using namespace p452;

namespace {

// Stretch of the path that point i stands for: from the midpoint with its left neighbour
// to the midpoint with its right neighbour, the ends of the path bounding the end points.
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

// Time percentage beta0 for which refractivity gradients below -100 N/km may be expected,
// from the longest land and inland sections. P.452 eqs. (2) to (4).
void AnomalousPercentage(double dtm, double dlm, double latitude, PathParameters& params) {
    const double tau = 1 - std::exp(-0.000412 * std::pow(dlm, 2.41)); // eq. (3a)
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

    // Fraction over sea omega, and the longest land (inland or coastal) section dtm and
    // inland section dlm of the radio-climatic zones (P.452 §3).
    double seaLength = 0;
    double dtm = 0;
    double dlm = 0;
    double landStart = 0;
    double inlandStart = 0;
    bool inLand = false;
    bool inInland = false;
    for (int i = 0; i < n; ++i) {
        if (zones[i] == ZoneCode::Sea) {
            seaLength += StretchLength(distances, n, i);
        }
        if (IsLand(zones[i])) {
            if (!inLand) {
                landStart = StretchStart(distances, i);
                inLand = true;
            }
            const double length = StretchEnd(distances, n, i) - landStart;
            dtm = length > dtm ? length : dtm;
        } else {
            inLand = false;
        }
        if (zones[i] == ZoneCode::Inland) {
            if (!inInland) {
                inlandStart = StretchStart(distances, i);
                inInland = true;
            }
            const double length = StretchEnd(distances, n, i) - inlandStart;
            dlm = length > dlm ? length : dlm;
        } else {
            inInland = false;
        }
    }
    params.omega = seaLength / d;
    AnomalousPercentage(dtm, dlm, latitude, params);

    // Transmitter horizon (Att. 2): the point of largest elevation angle
    // (h_i - hts) / (1000 d_i) - d_i / (2 ae) rad seen from the transmitter, starting from the
    // angle of the receiver itself.
    const double h0 = heights[0];
    const double hn = heights[n - 1];
    double bestT = (hn - h0) / (1000 * d) - d / (2 * ae);
    int ilt = n - 1;
    double dlt = 0;
    for (int i = 1; i < n; ++i) {
        const double x = distances[i] - distances[0];
        const double angle = (heights[i] - h0) / (1000 * x) - x / (2 * ae);
        if (angle > bestT) {
            bestT = angle;
            dlt = x;
            ilt = i;
        }
    }
    if (ilt == n - 1) {
        // Nothing rises above the direct ray: a line-of-sight path (Att. 2), with or without
        // sub-path diffraction.
        return FresnelObstructionIndex(distances, heights, n, f, params.k50) > 0
                   ? PathClass::SubPathDiffraction
                   : PathClass::LineOfSight;
    }

    // Receiver horizon (Att. 2), the mirror image.
    double bestR = (h0 - hn) / (1000 * d) - d / (2 * ae);
    int ilr = 0;
    double dlr = 0;
    bool foundR = false;
    for (int i = n - 2; i >= 0; --i) {
        const double y = distances[n - 1] - distances[i];
        const double angle = (heights[i] - hn) / (1000 * y) - y / (2 * ae);
        if (angle > bestR) {
            bestR = angle;
            dlr = y;
            ilr = i;
            foundR = true;
        }
    }
    if (!foundR) {
        // Only rounding can hide from the receiver a point that rises above the ray seen
        // from the transmitter: take the transmitter's horizon point for both.
        ilr = ilt;
        dlr = distances[n - 1] - distances[ilt];
        bestR = (heights[ilt] - hn) / (1000 * dlr) - dlr / (2 * ae);
    }

    params.dlt = dlt;
    params.thetaT = bestT;
    params.dlr = dlr;
    params.thetaR = bestR;
    params.theta = d / ae + bestT + bestR; // angular distance, Att. 2 (in rad, not mrad)

    // Distances over land from each terminal to the coast, dct and dcr of P.452 §3, taken
    // here from the zone codes of the profile.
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

    // Roughness hm (Att. 2): the highest terrain above the smooth-earth surface between the
    // horizons.
    double hm = heights[ilt] - (params.hst + params.m * distances[ilt]);
    for (int i = ilt + 1; i <= ilr; ++i) {
        const double above = heights[i] - (params.hst + params.m * distances[i]);
        hm = above > hm ? above : hm;
    }
    params.hm = hm;
    return PathClass::TransHorizon;
}
