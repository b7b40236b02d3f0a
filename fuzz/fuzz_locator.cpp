// CLocator from arbitrary bytes: the first byte picks the format code (the four codes and
// several that name no format), the rest is the text. Every output format, the easting and
// the northing are then asked for, on the location and on copies of it.

#include "FuzzCheck.h"
#include "geo/Locator.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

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
