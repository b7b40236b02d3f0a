#include "geo/FixedText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace morrowen {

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

// The common case without the shortest decimal text: a value that the `digits` rule rounds
// (its integer part well short of `precision` digits), small enough that v x 10^digits is
// within 5e-7 of its true value in a double (below 2^31, so with relative error 2^-52 for
// the product and the shortest text together), and not within 1e-6 of a tie. Then the
// shortest text and the double itself round alike, to the nearest whole number of
// 10^-digits. False (nothing written) for any other value.
bool AppendNearestFixed(std::string& out, double value, int precision, int digits) {
    constexpr double Powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr int MaxFastDigits = 8;
    if (precision > 15 || digits > MaxFastDigits || precision - digits > MaxFastDigits) {
        return false;
    }
    const double magnitude = std::fabs(value);
    if (precision - digits < 0 || !(magnitude < 0.9 * Powers[precision - digits])) {
        return false;
    }
    const double scaled = magnitude * Powers[digits];
    if (!(scaled < 2147483648.0)) {
        return false;
    }
    const double whole = std::floor(scaled);
    if (std::fabs(scaled - whole - 0.5) <= 1e-6) {
        return false; // near a tie: the shortest text decides
    }
    const auto units = static_cast<std::int64_t>(whole) + (scaled - whole > 0.5 ? 1 : 0);
    if (units == 0) {
        AppendZero(out, digits);
        return true;
    }
    const auto scale = static_cast<std::int64_t>(Powers[digits]);
    char text[48];
    char* end = text;
    if (value < 0) {
        *end++ = '-';
    }
    end = std::to_chars(end, text + sizeof text, units / scale).ptr;
    if (digits > 0) {
        *end++ = '.';
        char fraction[16];
        char* last = std::to_chars(fraction, fraction + sizeof fraction, units % scale).ptr;
        const auto length = static_cast<int>(last - fraction);
        for (int i = length; i < digits; ++i) {
            *end++ = '0';
        }
        for (const char* c = fraction; c < last; ++c) {
            *end++ = *c;
        }
    }
    out.append(text, end);
    return true;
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
    if (AppendNearestFixed(out, value, precision, digits)) {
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

} // namespace morrowen
