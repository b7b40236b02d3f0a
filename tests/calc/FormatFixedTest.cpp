#include "calc/FormatFixed.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace morrowen;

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
        // Just off a half, either way, and the small values of the tables' columns.
        {2.6750001, 6, 2, "2.68"},
        {2.6749999, 6, 2, "2.67"},
        {0.0051, 6, 2, "0.01"},
        {0.0049, 6, 2, "0.00"},
        {-0.004, 6, 2, "0.00"},
        {-12.04, 4, 1, "-12.0"},
        {7.007, 6, 2, "7.01"},
        {180.25 * 0.6213881811967936, 4, 2, "112.00"}, // 112.0027..., four digits win
        // Near the precision's limit, and values with many digits before the point.
        {8999.994, 6, 2, "8999.99"},
        {99999.5, 6, 0, "100000"},
        {1234567.25, 15, 1, "1234567.3"},
        {21474836.45, 15, 2, "21474836.45"},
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

// Appended to a line, the same text after what the line holds.
TEST(FormatFixed, AppendsTheSameText) {
    for (const double value : {1.5, -0.004, 2.675, 12345678.0, 0.0}) {
        SCOPED_TRACE(value);
        std::string line = "x = ";
        AppendFixed(line, value, 3, 2);
        EXPECT_EQ(line, "x = " + FormatFixed(value, 3, 2));
    }
}

} // namespace
