#include "geo/FixedText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace geo {
namespace {

constexpr int MaxPrecision = 400;
constexpr int MaxDigits = 400;

// A non-negative decimal number: significant digits (no leading zero, at least one
// digit) and the power of ten of the first one. The shortest round-trip text of a double
// has at most 17 significant digits, and rounding adds at most one.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// The shortest decimal digits that read back as |value| (finite, non-zero).
Decimal ShortestDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    // d[.ddd]e±xx
    Decimal d;
    const char* p = buffer;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            d.digits[d.count++] = *p;
        }
    }
    ++p; // the 'e'
    bool negative = false;
    if (p < result.ptr && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    int exponent = 0;
    for (; p < result.ptr; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    d.exponent = negative ? -exponent : exponent;
    return d;
}

// Rounds d half away from zero so that its last digit has the power of ten `power`.
// Returns false when the result is zero.
bool RoundAt(Decimal& d, int power) {
    const long kept = static_cast<long>(d.exponent) - power + 1; // digits kept
    if (kept < 0) {
        return false;
    }
    if (kept == 0) {
        if (d.digits[0] < '5') {
            return false;
        }
        d.digits[0] = '1';
        d.count = 1;
        d.exponent = power;
        return true;
    }
    if (kept >= d.count) {
        return true;
    }
    const bool up = d.digits[kept] >= '5';
    d.count = static_cast<int>(kept);
    if (up) {
        int i = d.count;
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            for (int k = d.count; k > 0; --k) {
                d.digits[k] = d.digits[k - 1];
            }
            d.digits[0] = '1';
            ++d.count;
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
    return true;
}

// The digit of d at power of ten p.
char DigitAt(const Decimal& d, int p) {
    const long index = static_cast<long>(d.exponent) - p;
    if (index < 0 || index >= d.count) {
        return '0';
    }
    return d.digits[index];
}

// The text is written into a buffer of the longest one: a sign, at most MaxPrecision digits
// before the point (more give exponent notation), the point and MaxDigits decimals.
constexpr int MaxTextLength = 1 + MaxPrecision + 1 + MaxDigits + 8;

char* FixedDigits(char* out, const Decimal& d, int digits) {
    for (int p = std::max(d.exponent, 0); p >= 0; --p) {
        *out++ = DigitAt(d, p);
    }
    if (digits > 0) {
        *out++ = '.';
        for (int p = -1; p >= -digits; --p) {
            *out++ = DigitAt(d, p);
        }
    }
    return out;
}

char* ExponentDigits(char* out, const Decimal& d, int precision) {
    *out++ = d.digits[0];
    if (precision > 1) {
        *out++ = '.';
        for (int i = 1; i < precision; ++i) {
            *out++ = DigitAt(d, d.exponent - i);
        }
    }
    *out++ = 'e';
    *out++ = d.exponent < 0 ? '-' : '+';
    const int power = std::abs(d.exponent);
    if (power < 10) {
        *out++ = '0';
    }
    return std::to_chars(out, out + 8, power).ptr;
}

void AppendZero(std::string& out, int digits) {
    out.push_back('0');
    if (digits > 0) {
        out.push_back('.');
        out.append(static_cast<std::size_t>(digits), '0');
    }
}

} // namespace

void AppendFixedPointText(std::string& out, double value, int precision, int digits) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    precision = std::clamp(precision, 1, MaxPrecision);
    digits = std::clamp(digits, 0, MaxDigits);
    if (value == 0) {
        AppendZero(out, digits);
        return;
    }
    Decimal d = ShortestDecimal(value);
    // The coarser of the two roundings keeps its last digit at the higher power of ten.
    const int power = std::max(d.exponent - precision + 1, -digits);
    if (!RoundAt(d, power)) {
        AppendZero(out, digits);
        return;
    }
    char text[MaxTextLength];
    char* end = text;
    if (value < 0) {
        *end++ = '-';
    }
    end = d.exponent + 1 > precision ? ExponentDigits(end, d, precision)
                                     : FixedDigits(end, d, digits);
    out.append(text, end);
}

std::string FixedPointText(double value, int precision, int digits) {
    std::string out;
    AppendFixedPointText(out, value, precision, digits);
    return out;
}

} // namespace geo
