#include "calc/FormatFixed.h"

#include "geo/FixedText.h"

namespace morrowen {

// The window shares the locations' fixed-point rule, so that both round alike.
std::string FormatFixed(double value, int precision, int digits) {
    return geo::FixedPointText(value, precision, digits);
}

void AppendFixed(std::string& out, double value, int precision, int digits) {
    geo::AppendFixedPointText(out, value, precision, digits);
}

} // namespace morrowen
