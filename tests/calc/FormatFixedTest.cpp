#include "calc/FormatFixed.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Case {
    double value;
    int precision;
    int digits;
    const char* text;
};

TEST(FormatFixed, RoundsToTheCoarserRuleAndWritesFixed) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // Two significant digits are coarser than two decimals; zeros fill up.
        {1.23, 2, 2, "1.20"},
        {1.23, 6, 1, "1.2"},
        {99.5, 3, 0, "100"},
        {99.6, 3, 0, "100"},
        {0.001, 4, 3, "0.001"},
        // The digits a person sees decide: 0.05, 2.675 and 9.995 are halves.
        {0.05, 6, 1, "0.1"},
        {2.675, 6, 2, "2.68"},
        {9.995, 15, 2, "10.00"},
        // Halves go away from zero.
        {-2.5, 15, 0, "-3"},
        {-1.25, 15, 1, "-1.3"},
        {0.5, 15, 0, "1"},
        {0.49, 15, 0, "0"},
        {20, 15, 1, "20.0"},
        {123.456, 3, 2, "123.00"},
        {0.000123456, 2, 6, "0.000120"},
        {1.2968, 7, 3, "1.297"},
        {-7.25, 15, 3, "-7.250"},
        // Zero, and values that round to zero, carry no sign.
        {0, 15, 2, "0.00"},
        {-0.0, 15, 0, "0"},
        {-0.001, 6, 1, "0.0"},
        {1e-300, 15, 3, "0.000"},
        // More integer digits than the precision: exponent notation.
        {12345678, 3, 0, "1.23e+07"},
        {999.6, 3, 0, "1.00e+03"},
        {-1e300, 15, 2, "-1.00000000000000e+300"},
        {123, 2, 0, "1.2e+02"},
        // Settings out of range count as the nearest sensible ones.
        {5.5, 0, -3, "6"},
        {std::numeric_limits<double>::quiet_NaN(), 15, 2, "nan"},
        {inf, 15, 2, "inf"},
        {-inf, 15, 2, "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits), c.text);
    }
}

} // namespace
