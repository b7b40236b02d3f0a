#pragma once

#include <string>

namespace morrowen {

// Fixed-point text of value: rounded (half away from zero, on the shortest decimal text that
// reads back as the same double) to the coarser of `precision` significant digits and
// `digits` decimals, then written with exactly `digits` decimals (no point when 0).
// When the rounded integer part has more digits than `precision`, exponent notation is
// used instead ("1.23e+07" for 12345678 at precision 3). NaN and infinities give "nan",
// "inf" and "-inf". precision is limited to 1..400 and digits to 0..400.
// Examples: (1.23, 2, 2) "1.20", (99.5, 3, 0) "100", (0.05, 6, 1) "0.1".
std::string FormatFixed(double value, int precision, int digits);
// The same text appended to out.
void AppendFixed(std::string& out, double value, int precision, int digits);

} // namespace morrowen
