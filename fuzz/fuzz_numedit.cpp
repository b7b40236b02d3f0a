// TNumEdit's number forms: SetValue over every double (all bit patterns) with any Decimals
// and IntegerEdit, and GetValue over arbitrary text. One QApplication (offscreen) serves
// every input; the message hook records the message instead of opening a box.
//
// Input: byte 0 picks the case (even: SetValue, odd: text). SetValue: bytes 1..8 the
// double, 9..12 the Decimals given to SetDecimals and to FormatNumEditValue (any int),
// byte 13 bit 0 IntegerEdit (missing bytes are zero). Text: bytes 1.. as UTF-8.

#include "FuzzCheck.h"
#include "Numedit.h"

#include <QApplication>
#include <QByteArray>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

using namespace morrowen;

namespace {

int messages = 0;
QString lastMessage;

QApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz_numedit";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        // The oracles below read and write numbers with the point, whatever the machine's
        // locale.
        QLocale::setDefault(QLocale::c());
        NumEditMessageHook() = [](QWidget*, const QString& text) {
            ++messages;
            lastMessage = text;
        };
        return a;
    }();
    return *app;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The documented number grammar, on a text without blanks around it: an optional sign,
// digits with at most one decimal separator, the point or the comma (at least one digit),
// then optionally E or e, an optional sign and digits.
bool IsNumberText(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        ++digits;
    }
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        for (++i; i < s.size() && IsDigit(s[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        if (i == s.size() || !IsDigit(s[i])) {
            return false;
        }
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
        }
    }
    return i == s.size();
}

// The text read by the C++ streams in the classic locale, its comma read as the point; false
// when they refuse it.
bool StreamValue(std::string s, double& value) {
    std::replace(s.begin(), s.end(), ',', '.');
    std::istringstream in(s[0] == '+' ? s.substr(1) : s);
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail();
}

void TextCase(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TNumEdit field;
    field.setText(text);
    const QString shown = field.text();
    messages = 0;
    const double value = field.GetValue();
    const auto parsed = ParseNumEditText(shown);
    if (parsed) {
        FuzzCheck(messages == 0 && value == *parsed, "a number reads without a message");
        FuzzCheck(std::isfinite(value), "a number is finite");
    } else {
        FuzzCheck(messages == 1 && lastMessage == NumEditNotNumberMessage(shown),
                  "a text that is no number shows the message with the text");
    }
    QString message;
    FuzzCheck(field.CheckValue(&message) == (parsed && *parsed >= 0 && *parsed <= 10),
              "CheckValue takes numbers from Min to Max");
    const QString trimmed = shown.trimmed();
    const QByteArray ascii = trimmed.toLatin1();
    const std::string s(ascii.constData(), static_cast<std::size_t>(ascii.size()));
    const bool grammar =
        trimmed.size() == ascii.size() && trimmed == QString::fromLatin1(ascii) && IsNumberText(s);
    if (!grammar) {
        FuzzCheck(!parsed, "only the number grammar parses");
        return;
    }
    double expected = 0;
    if (StreamValue(s, expected) && std::isnormal(expected)) {
        FuzzCheck(parsed && *parsed == expected, "a number reads as the nearest double");
    }
}

// Half a unit of the last of `significant` digits of x.
double HalfUnit(double x, int significant) {
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(x))) - significant + 1);
}

void ValueCase(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[13] = {};
    std::memcpy(bytes, data, std::min(size, sizeof bytes));
    double x = 0;
    std::int32_t decimals = 0;
    std::memcpy(&x, bytes, 8);
    std::memcpy(&decimals, bytes + 8, 4);
    const bool whole = bytes[12] & 1;

    TNumEdit field;
    field.SetDecimals(decimals);
    field.SetEditType(whole);
    FuzzCheck(field.Decimals() == std::clamp(decimals, 0, 15), "Decimals are kept to 0..15");
    field.SetValue(x);
    const QString text = field.text();
    FuzzCheck(text == FormatNumEditValue(x, field.Decimals(), whole), "SetValue writes the form");
    // The free function takes any count of decimals the way the property does: limited to
    // 0..15.
    FuzzCheck(FormatNumEditValue(x, decimals, whole) == text, "decimals are limited to 0..15");
    if (!std::isfinite(x)) {
        FuzzCheck(text == (std::isnan(x) ? "NAN" : (x < 0 ? "-INF" : "INF")), "NAN and INF");
        return;
    }
    messages = 0;
    const auto back = ParseNumEditText(text);
    const int p = field.Decimals() + 2;
    const bool exponentForm = x != 0 && (std::fabs(x) < 0.000001 || std::fabs(x) > 1000000);
    FuzzCheck(!exponentForm || text.contains(u'E'), "exponent form outside 1e-6..1e6");
    if (!back) {
        // Only rounding the largest doubles up to fewer digits leaves the range of a double.
        FuzzCheck(std::fabs(x) > 1e308, "SetValue writes a number that reads back");
        return;
    }
    double bound;
    if (exponentForm || (!whole && field.Decimals() >= 2)) {
        bound = x == 0 ? 0 : HalfUnit(x, p) * (1 + 1e-9);
    } else if (whole || field.Decimals() == 0) {
        bound = 0.5;
    } else {
        bound = 0.05 * (1 + 1e-9);
    }
    bound += std::fabs(x) * 1e-15;
    FuzzCheck(std::fabs(*back - x) <= bound, "the text is the value rounded to the digits shown");
    if (!exponentForm && (whole || field.Decimals() == 0)) {
        FuzzCheck(!text.contains(u'.'), "a whole number has no point");
    } else if (!exponentForm && field.Decimals() == 1) {
        const qsizetype point = text.indexOf(u'.');
        FuzzCheck(point >= 0 && point == text.size() - 2, "one decimal, always shown");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    App();
    if (size == 0) {
        return 0;
    }
    if (data[0] & 1) {
        TextCase(data + 1, size - 1);
    } else {
        ValueCase(data + 1, size - 1);
    }
    return 0;
}
