#pragma once

// Small numeric helpers of the profile loops of the ITU methods.

#include <limits>

namespace morrowen::itu {

// Start value of a running maximum.
inline constexpr double Lowest = -std::numeric_limits<double>::infinity();

// The larger of two finite values (std::fmax, which also sorts out NaNs, is a library call
// that costs a fifth of a prediction in the profile loops).
inline double Larger(double a, double b) {
    return a < b ? b : a;
}

} // namespace morrowen::itu
