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
// digit) and the power of ten of the first one.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The shortest decimal digits that read back as |value| (finite, non-zero).
Decimal ShortestDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    // d[.ddd]e±xx
    const std::size_t e = text.find('e');
    Decimal d;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            d.digits.push_back(text[i]);
        }
    }
    d.exponent = std::stoi(text.substr(e + 1));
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
        d.digits = "1";
        d.exponent = power;
        return true;
    }
    if (static_cast<std::size_t>(kept) >= d.digits.size()) {
        return true;
    }
    const bool up = d.digits[static_cast<std::size_t>(kept)] >= '5';
    d.digits.resize(static_cast<std::size_t>(kept));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    return true;
}

// The digit of d at power of ten p.
char DigitAt(const Decimal& d, int p) {
    const long index = static_cast<long>(d.exponent) - p;
    if (index < 0 || static_cast<std::size_t>(index) >= d.digits.size()) {
        return '0';
    }
    return d.digits[static_cast<std::size_t>(index)];
}

std::string FixedDigits(const Decimal& d, int digits) {
    std::string out;
    for (int p = std::max(d.exponent, 0); p >= 0; --p) {
        out.push_back(DigitAt(d, p));
    }
    if (digits > 0) {
        out.push_back('.');
        for (int p = -1; p >= -digits; --p) {
            out.push_back(DigitAt(d, p));
        }
    }
    return out;
}

std::string ExponentDigits(const Decimal& d, int precision) {
    std::string out(1, d.digits[0]);
    if (precision > 1) {
        out.push_back('.');
        for (int i = 1; i < precision; ++i) {
            out.push_back(DigitAt(d, d.exponent - i));
        }
    }
    out.push_back('e');
    out.push_back(d.exponent < 0 ? '-' : '+');
    std::string power = std::to_string(std::abs(d.exponent));
    if (power.size() < 2) {
        power.insert(power.begin(), '0');
    }
    return out + power;
}

} // namespace

std::string FixedPointText(double value, int precision, int digits) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    precision = std::clamp(precision, 1, MaxPrecision);
    digits = std::clamp(digits, 0, MaxDigits);
    const std::string zero =
        digits > 0 ? "0." + std::string(static_cast<std::size_t>(digits), '0') : "0";
    if (value == 0) {
        return zero;
    }
    Decimal d = ShortestDecimal(value);
    // The coarser of the two roundings keeps its last digit at the higher power of ten.
    const int power = std::max(d.exponent - precision + 1, -digits);
    if (!RoundAt(d, power)) {
        return zero;
    }
    const std::string sign = value < 0 ? "-" : "";
    if (d.exponent + 1 > precision) {
        return sign + ExponentDigits(d, precision);
    }
    return sign + FixedDigits(d, digits);
}

} // namespace geo
