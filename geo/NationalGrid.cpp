// The UK national grid operations of CLocator: a transverse Mercator projection of the
// Airy 1830 ellipsoid with the Ordnance Survey's true origin (49 N, 2 W), false origin
// (E 400 km, N -100 km) and central scale factor, and the two-letter names of the
// grid's 100 km squares. Latitudes and longitudes are taken on the ellipsoid as they are:
// no datum shift is applied (a WGS84 position typed in degrees lands some 100 m off its
// OSGB36 grid position).
//
// Sources. The ellipsoid and the grid's origin, false origin and scale factor are the
// Ordnance Survey's, "A guide to coordinate systems in Great Britain" (Airy 1830 ellipsoid;
// National Grid projection constants). The series are not that guide's (which expands in
// n = (a - b) / (a + b)) but the transverse Mercator formulae for the ellipsoid of
// J. P. Snyder, "Map Projections - A Working Manual", USGS Professional Paper 1395 (1987),
// with the equation numbers of that edition: meridian arc (3-21), forward (8-9) to (8-16),
// inverse (8-17) to (8-25) with the footpoint latitude (3-24), (3-26) and (7-19). Both
// forms agree to within half a millimetre over the grid.

#include "geo/Locator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace morrowen {

namespace {

// Airy 1830 semi-major axis a, m (Ordnance Survey guide: 6377563.396).
constexpr double A = 6377563.396;
// Airy 1830 semi-minor axis b, m: the guide's 6356256.909 rounded to the centimetre, as this
// program has always used it (e^2 changes by 3e-10, positions by less than 0.1 mm).
constexpr double B = 6356256.91;
constexpr double E2 = (A * A - B * B) / (A * A); // first eccentricity squared e^2
constexpr double EP2 = E2 / (1 - E2);            // second eccentricity squared e'^2, Snyder (8-12)
// Scale factor on the central meridian F0 (k0 in Snyder), Ordnance Survey guide.
constexpr double K0 = 0.9996012717;
constexpr double DegToRad = 0.017453292519943295; // pi / 180
constexpr double RadToDeg = 57.29577951308232;    // 180 / pi
// True origin 49 N, 2 W and false origin E0 = 400 km, N0 = -100 km, metres, Ordnance Survey
// guide.
constexpr double Phi0 = 49 * DegToRad; // latitude of true origin, rad
constexpr double Lambda0Deg = -2;      // longitude of true origin, degrees
constexpr double Lambda0 = Lambda0Deg * DegToRad;
constexpr double FalseEasting = 400000;   // m
constexpr double FalseNorthing = -100000; // m

// The 100 km squares of a 500 km square, five rows of five from south to north (the
// National Grid's lettering, I left out; Ordnance Survey guide).
constexpr char GridLetters[] = "VWXYZQRSTULMNOPFGHJKABCDE";
constexpr int GridLetterCount = 25;

// Meridian arc from the equator to latitude phi (radians), m: Snyder (3-21), the series in
// e^2 to e^6.
double MeridionalArc(double phi) {
    const double e4 = E2 * E2;
    const double e6 = e4 * E2;
    return A * ((1 - E2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                (3 * E2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) -
                (35 * e6 / 3072) * std::sin(6 * phi));
}

// Meridian arc to the latitude of true origin, worked out once.
double M0() {
    static const double m0 = MeridionalArc(Phi0);
    return m0;
}

int LetterIndex(char c) {
    for (int i = 0; i < GridLetterCount; ++i) {
        if (GridLetters[i] == c) {
            return i;
        }
    }
    return -1;
}

// Whole metres nearest to v (v + 0.5 truncated), when that fits comfortably in an int.
bool NearestMetre(double v, int& out) {
    const double r = v + 0.5;
    if (!(r > -2e9 && r < 2e9)) {
        return false;
    }
    out = static_cast<int>(r);
    return true;
}

} // namespace

bool CLocator::GridPosition(int& easting, int& northing) {
    int e = 0;
    int n = 0;
    char letters[3] = {};
    easting = 0;
    northing = 0;
    if (LatLonToGrid(latitude, longitude, e, n, letters) == 0) {
        return false;
    }
    int e0 = 0;
    int n0 = 0;
    LettersToGrid(letters, e0, n0);
    easting = e0 + e;
    northing = n0 + n;
    return true;
}

int CLocator::GetEasting() {
    int easting = 0;
    int northing = 0;
    GridPosition(easting, northing);
    return easting;
}

int CLocator::GetNorthing() {
    int easting = 0;
    int northing = 0;
    GridPosition(easting, northing);
    return northing;
}

int CLocator::ParseNationalGrid() {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const std::size_t length = text.size();
    if (length != 4 && length != 6 && length != 8 && length != 10 && length != 12) {
        return 0;
    }
    if (std::strchr("STNHOJ", text[0]) == nullptr || text[0] == '\0' ||
        std::strchr("ABCDEFGHJKLMNOPQRSTUVWXYZ", text[1]) == nullptr || text[1] == '\0') {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
    }
    // At most five digits per half, so each half fits an int.
    const std::size_t k = (length - 2) / 2;
    int easting = 0;
    int northing = 0;
    int scale = 1;
    for (std::size_t i = 0; i < k; ++i) {
        easting = easting * 10 + (text[2 + i] - '0');
        northing = northing * 10 + (text[2 + k + i] - '0');
    }
    for (std::size_t i = k; i < 5; ++i) {
        scale *= 10;
    }
    const char letters[3] = {text[0], text[1], '\0'};
    GridToLatLon(static_cast<double>(northing) * scale, static_cast<double>(easting) * scale,
                 letters, latitude, longitude);
    return 1;
}

std::string CLocator::FormatNationalGrid() const {
    int e = 0;
    int n = 0;
    char letters[3] = {};
    if (LatLonToGrid(latitude, longitude, e, n, letters) == 0) {
        return "Invalid";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%.3d%.3d", letters, e / 100, n / 100);
    return buffer;
}

int CLocator::LatLonToGrid(double lat, double lon, int& eastingInSquare, int& northingInSquare,
                           char letters[3]) const {
    // Written so that NaN fails too.
    if (!(lat >= 49 && lat <= 65) || !(lon >= -15 && lon <= 5)) {
        return 0;
    }
    const double phi = lat * DegToRad;
    const double lambda = lon * DegToRad;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double n = A / std::sqrt(1 - E2 * sinPhi * sinPhi);
    const double t = tanPhi * tanPhi;
    const double c = EP2 * cosPhi * cosPhi;
    const double a = cosPhi * (lambda - Lambda0); // N, T, C, A: Snyder (8-13) to (8-16)
    const double m = MeridionalArc(phi);
    const double a2 = a * a;
    const double a3 = a2 * a;
    const double a4 = a3 * a;
    const double a5 = a4 * a;
    const double a6 = a5 * a;
    // Snyder (8-9) and (8-10), then the false origin.
    const double easting =
        K0 * n * (a + (1 - t + c) * a3 / 6 + (5 - 18 * t + t * t + 72 * c - 58 * EP2) * a5 / 120) +
        FalseEasting;
    const double northing = K0 * (m - M0() +
                                  n * tanPhi *
                                      (a2 / 2 + (5 - t + 9 * c + 4 * c * c) * a4 / 24 +
                                       (61 - 58 * t + t * t + 600 * c - 330 * EP2) * a6 / 720)) +
                            FalseNorthing;
    if (!(easting >= 0 && easting <= 700000) || !(northing >= 0 && northing <= 1300000)) {
        return 0;
    }
    GridToLetters(easting, northing, letters, eastingInSquare, northingInSquare);
    return 1;
}

void CLocator::GridToLatLon(double northingInSquare, double eastingInSquare, const char* letters,
                            double& lat, double& lon) const {
    int e0 = 0;
    int n0 = 0;
    LettersToGrid(letters, e0, n0);
    const double x = eastingInSquare - FalseEasting + e0;
    const double y = northingInSquare - FalseNorthing + n0;
    const double e4 = E2 * E2;
    const double e6 = e4 * E2;
    const double m = y / K0 + M0();                                        // Snyder (8-20)
    const double mu = m / (A * (1 - E2 / 4 - 3 * e4 / 64 - 5 * e6 / 256)); // Snyder (7-19)
    const double root = std::sqrt(1 - E2);
    const double e1 = (1 - root) / (1 + root); // Snyder (3-24)
    const double e1p2 = e1 * e1;
    const double e1p3 = e1p2 * e1;
    const double e1p4 = e1p3 * e1;
    // Footpoint latitude, Snyder (3-26) without its sin 8 mu term (1097 e1^4 / 512, below
    // 1e-10 rad for this ellipsoid).
    const double phi1 = mu + (3 * e1 / 2 - 27 * e1p3 / 32) * std::sin(2 * mu) +
                        (21 * e1p2 / 16 - 55 * e1p4 / 32) * std::sin(4 * mu) +
                        (151 * e1p3 / 96) * std::sin(6 * mu);
    const double sinPhi1 = std::sin(phi1);
    const double cosPhi1 = std::cos(phi1);
    const double tanPhi1 = std::tan(phi1);
    const double w = 1 - E2 * sinPhi1 * sinPhi1;
    const double n1 = A / std::sqrt(w);
    const double t1 = tanPhi1 * tanPhi1;
    const double c1 = EP2 * cosPhi1 * cosPhi1;
    const double r1 = A * (1 - E2) / std::pow(w, 1.5);
    const double d = x / (n1 * K0); // C1, T1, N1, R1, D: Snyder (8-21) to (8-25)
    const double d2 = d * d;
    const double d3 = d2 * d;
    const double d4 = d3 * d;
    const double d5 = d4 * d;
    const double d6 = d5 * d;
    // Snyder (8-17) and (8-18).
    lat = (phi1 -
           (n1 * tanPhi1 / r1) *
               (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * EP2) * d4 / 24 +
                (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * EP2 - 3 * c1 * c1) * d6 / 720)) *
          RadToDeg;
    lon = ((d - (1 + 2 * t1 + c1) * d3 / 6 +
            (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * EP2 + 24 * t1 * t1) * d5 / 120) /
           cosPhi1) *
              RadToDeg +
          Lambda0Deg;
}

void CLocator::GridToLetters(double easting, double northing, char letters[3], int& eastingInSquare,
                             int& northingInSquare) const {
    int e = 0;
    int n = 0;
    int first = -1;
    int second = -1;
    // The six lettered 500 km squares cover easting 0 to 1000 km and northing 0 to 1500 km.
    if (NearestMetre(easting, e) && NearestMetre(northing, n) && e >= 0 && e < 1000000 && n >= 0 &&
        n < 1500000) {
        first = 7 + e / 500000 + 5 * (n / 500000);
        second = (e % 500000) / 100000 + 5 * ((n % 500000) / 100000);
    }
    if (first < 0 || second < 0) {
        // Not a position of the lettered squares.
        letters[0] = '\0';
        letters[1] = '\0';
        letters[2] = '\0';
        eastingInSquare = 0;
        northingInSquare = 0;
        return;
    }
    letters[0] = GridLetters[first];
    letters[1] = GridLetters[second];
    letters[2] = '\0';
    northingInSquare = (n % 500000) % 100000;
    eastingInSquare = (e % 500000) % 100000;
}

void CLocator::LettersToGrid(const char* letters, int& squareEasting, int& squareNorthing) const {
    squareEasting = 0;
    squareNorthing = 0;
    if (letters == nullptr || letters[0] == '\0') {
        return;
    }
    int column = 0;
    int row = 0;
    switch (letters[0]) {
    case 'S':
        break;
    case 'T':
        column = 1;
        break;
    case 'N':
        row = 1;
        break;
    case 'O':
        column = 1;
        row = 1;
        break;
    case 'H':
        row = 2;
        break;
    case 'J':
        column = 1;
        row = 2;
        break;
    default:
        break;
    }
    squareEasting = column * 500000;
    squareNorthing = row * 500000;
    const int i = LetterIndex(letters[1]);
    if (i >= 0) {
        squareEasting += (i % 5) * 100000;
        squareNorthing += (i / 5) * 100000;
    }
}

} // namespace morrowen
