// CLocator from arbitrary bytes: the first byte picks the format code (the four codes and
// several that name no format), the rest is the text. Every output format, the easting and
// the northing are then asked for, on the location and on copies of it. Maidenhead and
// national grid texts are also judged by a plain reading of their rules: which texts are
// valid, the Maidenhead point, and the grid square of a grid reference.

#include "FuzzCheck.h"
#include "geo/Locator.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

using namespace morrowen;

namespace {

constexpr int Codes[] = {LocatorFormat::Maidenhead,
                         LocatorFormat::NationalGrid,
                         LocatorFormat::Degrees,
                         LocatorFormat::DegMinSec,
                         -1,
                         4,
                         7,
                         INT_MIN,
                         INT_MAX};
constexpr int CodeCount = sizeof(Codes) / sizeof(Codes[0]);
constexpr int NoFormat = 7;

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

bool Between(char c, char lo, char hi) {
    return c >= lo && c <= hi;
}

struct LatLon {
    double lat;
    double lon;
};

// The point of a Maidenhead text, or nothing when the text is not one.
std::optional<LatLon> MaidenheadPoint(const std::string& text) {
    std::string t = Upper(text);
    if (t.size() == 4) {
        t += "IL";
    }
    if (t.size() != 6 && t.size() != 8) {
        return std::nullopt;
    }
    if (!Between(t[0], 'A', 'R') || !Between(t[1], 'A', 'R') || !Between(t[2], '0', '9') ||
        !Between(t[3], '0', '9') || !Between(t[4], 'A', 'X') || !Between(t[5], 'A', 'X') ||
        (t.size() == 8 && (!Between(t[6], '0', '9') || !Between(t[7], '0', '9')))) {
        return std::nullopt;
    }
    LatLon p{(t[1] - 'A') * 10.0 - 90 + (t[3] - '0') + (t[5] - 'A') * 0.0416666666666667,
             (t[0] - 'A') * 20.0 - 180 + (t[2] - '0') * 2.0 + (t[4] - 'A') * 0.0833333333333333};
    if (t.size() == 8) {
        p.lon += (t[6] - '0') * 0.0083333333333333 + 0.0083333333333333 * 0.5;
        p.lat += (t[7] - '0') * 0.0041666666666667 + 0.0041666666666667 * 0.5;
    } else {
        p.lon += 0.0083333333333333 * 5;
        p.lat += 0.0041666666666667 * 5;
    }
    return p;
}

struct GridPosition {
    double easting;
    double northing;
};

// The full grid position (south-west corner of the reference's square, metres) of a
// national grid text, or nothing when the text is not one.
std::optional<GridPosition> GridReference(const std::string& text) {
    const std::string t = Upper(text);
    if (t.size() < 4 || t.size() > 12 || t.size() % 2 != 0) {
        return std::nullopt;
    }
    const char* first = std::strchr("STNOHJ", t[0]);
    constexpr const char* Letters = "VWXYZQRSTULMNOPFGHJKABCDE";
    const char* second = t[1] == '\0' ? nullptr : std::strchr(Letters, t[1]);
    if (t[0] == '\0' || !first || !second) {
        return std::nullopt;
    }
    for (std::size_t i = 2; i < t.size(); ++i) {
        if (!Between(t[i], '0', '9')) {
            return std::nullopt;
        }
    }
    const long square = first - "STNOHJ"; // S T / N O / H J: column square % 2, row square / 2
    const long index = second - Letters;
    const std::size_t half = (t.size() - 2) / 2;
    double scale = 1;
    for (std::size_t i = half; i < 5; ++i) {
        scale *= 10;
    }
    const double e = std::stod(t.substr(2, half)) * scale;
    const double n = std::stod(t.substr(2 + half, half)) * scale;
    return GridPosition{(square % 2) * 500000.0 + (index % 5) * 100000.0 + e,
                        (square / 2) * 500000.0 + (index / 5) * 100000.0 + n};
}

void CheckParse(CLocator& loc, int code, const std::string& text) {
    if (code == LocatorFormat::Maidenhead) {
        const auto p = MaidenheadPoint(text);
        FuzzCheck(loc.IsValid() == p.has_value(), "exactly the Maidenhead texts are valid");
        if (p) {
            FuzzCheck(std::fabs(loc.GetLatitude() - p->lat) < 1e-9 &&
                          std::fabs(loc.GetLongitude() - p->lon) < 1e-9,
                      "the Maidenhead point");
        }
    } else if (code == LocatorFormat::NationalGrid) {
        const auto g = GridReference(text);
        FuzzCheck(loc.IsValid() == g.has_value(), "exactly the grid references are valid");
        const int easting = loc.GetEasting();
        const int northing = loc.GetNorthing();
        if (g && (easting != 0 || northing != 0)) {
            // Back through the projection onto the grid: the same position to within the
            // metre rounding and the few millimetres of the projection series.
            FuzzCheck(std::fabs(easting - g->easting) <= 1.5 &&
                          std::fabs(northing - g->northing) <= 1.5,
                      "a grid reference projects back onto its own position");
        }
    }
}

void CheckOutputs(CLocator& loc, int code) {
    const bool valid = loc.IsValid();
    FuzzCheck(!valid || (code >= 0 && code <= 2), "only codes 0 to 2 parse");
    if (valid) {
        const double lat = loc.GetLatitude();
        const double lon = loc.GetLongitude();
        FuzzCheck(std::isfinite(lat) && std::isfinite(lon), "a valid location is finite");
        FuzzCheck(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180,
                  "a valid location lies on the earth");
    }
    FuzzCheck(loc.AsText(NoFormat) == "Invalid", "a code that names no format gives Invalid");
    FuzzCheck(loc.AsText(-1) == "Invalid", "a negative code gives Invalid");
    const std::string grid = loc.AsText(LocatorFormat::NationalGrid);
    const int easting = loc.GetEasting();
    const int northing = loc.GetNorthing();
    FuzzCheck(easting >= 0 && easting <= 700000, "easting within the grid");
    FuzzCheck(northing >= 0 && northing <= 1300000, "northing within the grid");
    if (grid == "Invalid") {
        FuzzCheck(easting == 0 && northing == 0, "outside the grid easting and northing are 0");
    } else {
        FuzzCheck(grid.size() == 8, "a grid reference at 100 m has 8 characters");
    }
    const std::string degrees = loc.AsText(LocatorFormat::Degrees);
    const std::string dms = loc.AsText(LocatorFormat::DegMinSec);
    FuzzCheck(!degrees.empty() && !dms.empty(), "degree texts are never empty");
    const std::string maidenhead = loc.AsText(LocatorFormat::Maidenhead);
    FuzzCheck(maidenhead.size() == 8, "a Maidenhead text has 8 characters");
    if (valid) {
        // Formatting a point in Maidenhead form and parsing it back lands in the same
        // smallest square: within one step of it in each direction.
        CLocator again(maidenhead, LocatorFormat::Maidenhead);
        const double lat = loc.GetLatitude();
        const double lon = loc.GetLongitude();
        if (lat < 90 && lon < 180 && code == LocatorFormat::Maidenhead) {
            FuzzCheck(again.IsValid(), "a valid locator formats to a valid locator");
            FuzzCheck(std::fabs(again.GetLatitude() - lat) <= 0.0042 &&
                          std::fabs(again.GetLongitude() - lon) <= 0.0084,
                      "a locator formats back to its own square");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int code = Codes[data[0] % CodeCount];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    CLocator loc(text, code);
    CheckParse(loc, code, text);
    CLocator copy(loc);
    CLocator assigned;
    assigned = loc;
    FuzzCheck(copy.IsValid() == loc.IsValid() && assigned.IsValid() == loc.IsValid(),
              "copies keep validity");
    CheckOutputs(loc, code);
    CheckOutputs(copy, code);
    CheckOutputs(assigned, code);
    if (code == LocatorFormat::Maidenhead) {
        CLocator single(text);
        FuzzCheck(single.IsValid() == loc.IsValid(), "one-argument construction is Maidenhead");
    }
    return 0;
}
