// FormatFixed over every double (all bit patterns: NaN, infinities, subnormals) and any
// precision and digit count. Besides not crashing, the text must have the documented shape
// and lie within half a unit of the coarser rounding of the value.
//
// Input: 8 bytes of the double, 4 of the precision, 4 of the digit count (missing bytes are
// zero); a 17th byte with its low bit set folds both counts into 0..31.

#include "FuzzCheck.h"
#include "calc/FormatFixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace morrowen;

namespace {

// Digit counts above this are limited to it by the formatter (geo/FixedText.h).
constexpr int MaxCount = 400;

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Power of ten of the first significant digit of the shortest text of |value| (finite,
// non-zero), from the standard library's own conversion.
int LeadingPower(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                 std::chars_format::scientific);
    const std::string text(buffer, r.ptr);
    return std::atoi(text.c_str() + text.find('e') + 1);
}

void CheckText(double value, int precision, int digits, const std::string& text) {
    if (std::isnan(value)) {
        FuzzCheck(text == "nan", "NaN gives nan");
        return;
    }
    if (std::isinf(value)) {
        FuzzCheck(text == (value < 0 ? "-inf" : "inf"), "infinities give inf and -inf");
        return;
    }
    const int p = std::clamp(precision, 1, MaxCount);
    const int d = std::clamp(digits, 0, MaxCount);
    const bool exponentForm = text.find('e') != std::string::npos;
    std::string body = text;
    if (!body.empty() && body[0] == '-') {
        body.erase(0, 1);
    }
    if (!exponentForm) {
        const std::size_t point = body.find('.');
        const std::string whole = body.substr(0, point);
        FuzzCheck(AllDigits(whole), "digits before the point");
        FuzzCheck(whole.size() == 1 || whole[0] != '0', "no leading zeros");
        FuzzCheck(static_cast<int>(whole.size()) <= p, "fixed form only up to precision digits");
        if (d == 0) {
            FuzzCheck(point == std::string::npos, "no point without decimals");
        } else {
            FuzzCheck(point != std::string::npos, "a point with decimals");
            const std::string fraction = body.substr(point + 1);
            FuzzCheck(AllDigits(fraction) && static_cast<int>(fraction.size()) == d,
                      "exactly the asked number of decimals");
        }
    }
    if (value == 0) {
        FuzzCheck(!exponentForm && body.find_first_not_of("0.") == std::string::npos,
                  "zero is written as zero");
        return;
    }
    // The text reads back within half a unit of the last digit kept (the coarser of the
    // two roundings), plus a little for the conversions. Long double, because rounding
    // the largest doubles to few digits goes past the range of a double ("2e+308").
    const long double back = std::strtold(text.c_str(), nullptr);
    const long double exact = value;
    const int power = std::max(LeadingPower(value) - p + 1, -d);
    const long double halfUnit = 0.5L * std::pow(10.0L, static_cast<long double>(power));
    const long double slack = 1e-12L * std::max(std::fabs(exact), halfUnit) + 1e-300L;
    FuzzCheck(std::fabs(back - exact) <= halfUnit + slack, "rounded to the coarser rule");
    if (back != 0) {
        FuzzCheck(std::signbit(back) == std::signbit(value), "the sign is kept");
    }
    const long double limit = std::pow(10.0L, static_cast<long double>(p));
    FuzzCheck(exponentForm == (std::fabs(back) >= limit),
              "exponent form exactly when the integer part is longer than the precision");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[17] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    double value = 0;
    std::int32_t precision = 0;
    std::int32_t digits = 0;
    std::memcpy(&value, bytes, 8);
    std::memcpy(&precision, bytes + 8, 4);
    std::memcpy(&digits, bytes + 12, 4);
    if (bytes[16] & 1) {
        precision = static_cast<std::int32_t>(static_cast<std::uint32_t>(precision) % 32);
        digits = static_cast<std::int32_t>(static_cast<std::uint32_t>(digits) % 32);
    }
    const std::string text = FormatFixed(value, precision, digits);
    CheckText(value, precision, digits, text);
    return 0;
}
