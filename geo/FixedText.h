#pragma once

#include <string>

namespace morrowen {

namespace geo {

// The fixed-point number text shared by the location formatters and the window: value
// rounded half away from zero (on its shortest round-trip decimal digits) to the coarser of
// `precision` significant digits and `digits` decimals, written with exactly `digits`
// decimals, or in exponent notation ("1.23e+07") when the rounded integer part has more
// digits than `precision`. "nan", "inf", "-inf" for NaN and the infinities. precision is
// limited to 1..400 and digits to 0..400.
std::string FixedPointText(double value, int precision, int digits);
// The same text appended to out (a line built piece by piece without temporaries).
void AppendFixedPointText(std::string& out, double value, int precision, int digits);

} // namespace geo

} // namespace morrowen
