// Numeric field texts that fuzzing found wrong.

#include "Numedit.h"

#include <gtest/gtest.h>

#include <climits>

// FormatNumEditValue is public and takes any int, while Decimals is kept to 0..15. Counts
// outside that range gave an empty text (-2), threw (-3 and below), overflowed (INT_MAX) or
// wrote far more digits than the field ever shows (the fuzz reproducer: 3.14159 with 99
// decimals). They count as the nearest limit, as SetDecimals does.
TEST(NumEditValueTextRegression, DecimalsOutsideTheirRangeCountAsTheNearestLimit) {
    struct Case {
        double x;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        // As Decimals 0: 0.0000002 in exponent form with 2 significant digits.
        {2e-7, -2, "2.0E-7"},
        {2e-7, -3, "2.0E-7"},
        {2e-7, INT_MIN, "2.0E-7"},
        // As Decimals 0: a whole number.
        {20, -1, "20"},
        // As Decimals 15, general form with 17 significant digits: the double nearest
        // 3.14159 is 3.14158999999999988261..., 3.1415899999999999 to 17 digits.
        {3.14159, 99, "3.1415899999999999"},
        // As Decimals 15, exponent form with 17 significant digits and no exponent padding:
        // the double nearest 2e-7 is 1.99999999999999990949...e-7.
        {2e-7, INT_MAX, "1.9999999999999999E-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " with " << c.decimals << " decimals");
        EXPECT_EQ(FormatNumEditValue(c.x, c.decimals, false).toStdString(), c.text);
    }
}
