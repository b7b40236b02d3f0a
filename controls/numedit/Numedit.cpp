#include "Numedit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

// A finite double as its exact decimal digits: value = ±0.d1 d2 d3 ... × 10^(exponent + 1),
// that is d1 stands at the power `exponent`. No leading or trailing zeros in `digits`; an
// empty `digits` is zero.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

DecimalDigits ExactDigits(double x) {
    DecimalDigits d;
    d.negative = std::signbit(x);
    if (x == 0) {
        return d;
    }
    // 767 significant digits hold every double exactly; the rest of the buffer is room for
    // the sign, the point and the exponent.
    std::array<char, 800> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                                   std::chars_format::scientific, 770);
    const std::string text(buf.data(), res.ptr);
    const auto e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            d.digits.push_back(text[i]);
        }
    }
    d.exponent = std::atoi(text.c_str() + e + 1);
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the next digit.
void KeepDigits(DecimalDigits& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) {
        return;
    }
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
}

void RoundSignificant(DecimalDigits& d, int significant) {
    KeepDigits(d, significant);
}

void RoundDecimals(DecimalDigits& d, int decimals) {
    if (!d.digits.empty()) {
        KeepDigits(d, d.exponent + 1 + decimals);
    }
}

char DigitAt(const DecimalDigits& d, int power) {
    const int index = d.exponent - power;
    if (index < 0 || index >= static_cast<int>(d.digits.size())) {
        return '0';
    }
    return d.digits[static_cast<std::size_t>(index)];
}

// Fixed notation with exactly `decimals` digits after the point (none and no point for 0).
// A value that rounded to zero has no minus sign.
std::string FixedText(const DecimalDigits& d, int decimals) {
    std::string s;
    if (d.negative && !d.digits.empty()) {
        s.push_back('-');
    }
    for (int p = std::max(d.exponent, 0); p >= 0; --p) {
        s.push_back(DigitAt(d, p));
    }
    if (decimals > 0) {
        s.push_back('.');
        for (int p = -1; p >= -decimals; --p) {
            s.push_back(DigitAt(d, p));
        }
    }
    return s;
}

std::string ExponentDigits(int exponent, int minDigits) {
    std::string e = std::to_string(std::abs(exponent));
    while (static_cast<int>(e.size()) < minDigits) {
        e.insert(e.begin(), '0');
    }
    return e;
}

// One digit, the point, precision - 1 more digits, "E", the exponent's sign and the exponent
// padded to `exponentDigits` digits.
std::string ExponentText(double x, int precision, int exponentDigits) {
    DecimalDigits d = ExactDigits(x);
    RoundSignificant(d, precision);
    std::string s = d.negative ? "-" : "";
    std::string digits = d.digits;
    digits.resize(static_cast<std::size_t>(precision), '0');
    s.push_back(digits[0]);
    if (precision > 1) {
        s.push_back('.');
        s.append(digits, 1);
    }
    s.push_back('E');
    s.push_back(d.exponent < 0 ? '-' : '+');
    s += ExponentDigits(d.exponent, exponentDigits);
    return s;
}

// Rounded to `precision` significant digits, trailing zeros dropped; fixed notation while
// the value has at most `precision` digits before the point and is at least 0.0001 (or is
// 0), otherwise d[.ddd]E[-]x.
std::string GeneralText(double x, int precision) {
    DecimalDigits d = ExactDigits(x);
    RoundSignificant(d, precision);
    if (d.digits.empty()) {
        return "0";
    }
    if (d.exponent + 1 <= precision && d.exponent >= -4) {
        const int decimals = std::max(0, static_cast<int>(d.digits.size()) - (d.exponent + 1));
        return FixedText(d, decimals);
    }
    std::string s = d.negative ? "-" : "";
    s.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        s.push_back('.');
        s.append(d.digits, 1);
    }
    s.push_back('E');
    if (d.exponent < 0) {
        s.push_back('-');
    }
    s += std::to_string(std::abs(d.exponent));
    return s;
}

std::string FixedRounded(double x, int decimals) {
    DecimalDigits d = ExactDigits(x);
    RoundDecimals(d, decimals);
    return FixedText(d, decimals);
}

std::string ShortestGeneral15(double x) {
    std::array<char, 64> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, 15);
    return std::string(buf.data(), res.ptr);
}

// The characters of a number: digits, signs, the exponent letter and the decimal separator,
// which is the point or the comma whatever the locale says (and the locale's own, where it
// is another character).
bool IsDecimalSeparator(QChar c, QChar separator) {
    return c == u'.' || c == u',' || c == separator;
}

bool IsAllowedCharacter(QChar c, QChar separator) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'E' || c == u'e' ||
           IsDecimalSeparator(c, separator);
}

// The text with its points written as `separator`.
QString WithSeparator(const std::string& text, QChar separator) {
    QString s = QString::fromStdString(text);
    if (separator != u'.') {
        s.replace(u'.', separator);
    }
    return s;
}

// While one field runs its exit checks (its message box is open, or it takes the focus
// back), the fields that lose the focus meanwhile do not check themselves: two wrong
// fields would otherwise hand the focus and their messages to each other without end.
bool exitCheckRunning = false;

void ShowFieldMessage(TNumEdit* field, const QString& text) {
    const auto& hook = NumEditMessageHook();
    if (hook) {
        hook(field, text);
    }
}

} // namespace

TNumEditExitCheckPause::TNumEditExitCheckPause() : outer_(exitCheckRunning) {
    exitCheckRunning = true;
}

TNumEditExitCheckPause::~TNumEditExitCheckPause() {
    exitCheckRunning = outer_;
}

std::function<void(QWidget*, const QString&)>& NumEditMessageHook() {
    static std::function<void(QWidget*, const QString&)> hook = [](QWidget* field,
                                                                   const QString& text) {
        QMessageBox::critical(field ? field->window() : nullptr,
                              QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    };
    return hook;
}

QChar NumEditDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1) {
        const QChar c = point.front();
        const bool partOfNumber =
            (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'E' || c == u'e';
        if (c.isPrint() && !c.isSpace() && !c.isDigit() && !partOfNumber) {
            return c;
        }
    }
    return u'.';
}

QString FormatNumEditValue(double x, int decimals, bool wholeNumbers, QChar separator) {
    // The range of Decimals; other counts would overflow P or ask for a negative length.
    decimals = std::clamp(decimals, 0, 15);
    if (std::isnan(x)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(x)) {
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    const int precision = decimals + 2;
    const double magnitude = std::fabs(x);
    if (x != 0 && (magnitude < 0.000001 || magnitude > 1000000)) {
        const int exponentDigits = (decimals >= 1 && decimals <= 3) ? decimals : 0;
        return WithSeparator(ExponentText(x, precision, exponentDigits), separator);
    }
    if (wholeNumbers || decimals == 0) {
        return WithSeparator(FixedRounded(x, 0), separator);
    }
    if (decimals == 1) {
        return WithSeparator(FixedRounded(x, 1), separator);
    }
    return WithSeparator(GeneralText(x, precision), separator);
}

std::optional<double> ParseNumEditText(const QString& text, QChar separator) {
    const QString t = text.trimmed();
    std::string s;
    s.reserve(static_cast<std::size_t>(t.size()));
    for (QChar c : t) {
        // Every decimal separator is read as the point: a comma typed where the locale
        // writes the point (or the other way round) means the same number, never a
        // thousands separator.
        if (IsDecimalSeparator(c, separator)) {
            s.push_back('.');
            continue;
        }
        if (c.unicode() > 0x7f) {
            return std::nullopt;
        }
        s.push_back(static_cast<char>(c.unicode()));
    }
    // Grammar: [sign] digits [. digits] | [sign] . digits, then [e [sign] digits].
    std::size_t i = 0;
    const auto isDigit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    const std::size_t numberStart = i;
    std::size_t mantissaDigits = 0;
    while (isDigit(i)) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        if (!isDigit(i)) {
            return std::nullopt;
        }
        while (isDigit(i)) {
            ++i;
        }
    }
    if (i != s.size()) {
        return std::nullopt;
    }
    // from_chars takes no leading "+"; a leading "-" it reads itself.
    const std::size_t from = (numberStart > 0 && s[0] == '+') ? 1 : 0;
    double value = 0;
    const auto res = std::from_chars(s.data() + from, s.data() + s.size(), value);
    if (res.ec != std::errc{} || res.ptr != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString NumEditRangeMessage(double min, double max, QChar separator) {
    return QStringLiteral("Value must be between %1 and %2")
        .arg(WithSeparator(ShortestGeneral15(min), separator),
             WithSeparator(ShortestGeneral15(max), separator));
}

QString NumEditWholeNumberMessage(double min, double max, QChar separator) {
    return QStringLiteral("Value must be a whole number between %1 and %2")
        .arg(WithSeparator(ShortestGeneral15(min), separator),
             WithSeparator(ShortestGeneral15(max), separator));
}

QString NumEditNotNumberMessage(const QString& text) {
    return QStringLiteral("'") + text + QStringLiteral("' is not a valid numeric input.");
}

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    resize(80, height());
    SetValue(0);
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::SetDecimals(int d) {
    decimals_ = static_cast<std::int8_t>(std::clamp(d, 0, 15));
}

void TNumEdit::SetMaxValue(double v) {
    if (v != max_) {
        max_ = v;
    }
}

void TNumEdit::SetMinValue(double v) {
    if (v != min_) {
        min_ = v;
    }
}

void TNumEdit::SetEditType(bool wholeNumbers) {
    integerEdit_ = wholeNumbers;
}

double TNumEdit::GetValue() {
    if (const auto value = TextValue()) {
        return *value;
    }
    const TNumEditExitCheckPause pause;
    ShowFieldMessage(this, NumEditNotNumberMessage(text()));
    selectAll();
    setFocus(Qt::OtherFocusReason);
    return 0;
}

void TNumEdit::SetValue(double x) {
    setText(FormatNumEditValue(x, decimals_, integerEdit_, NumEditDecimalSeparator()));
}

std::optional<double> TNumEdit::TextValue() const {
    return ParseNumEditText(text(), NumEditDecimalSeparator());
}

TNumEdit::CheckResult TNumEdit::Check(QString* message) const {
    const auto value = TextValue();
    if (!value) {
        *message = NumEditNotNumberMessage(text());
        return CheckResult::NotANumber;
    }
    const QChar separator = NumEditDecimalSeparator();
    if (*value < min_ || *value > max_) {
        *message = NumEditRangeMessage(min_, max_, separator);
        return CheckResult::Refused;
    }
    if (integerEdit_ && std::trunc(*value) != *value) {
        *message = NumEditWholeNumberMessage(min_, max_, separator);
        return CheckResult::Refused;
    }
    return CheckResult::Passed;
}

bool TNumEdit::CheckValue(QString* message) const {
    QString text;
    const bool passed = Check(&text) == CheckResult::Passed;
    if (message) {
        *message = text;
    }
    return passed;
}

bool TNumEdit::ShowCheckFailure() {
    const TNumEditExitCheckPause pause;
    QString message;
    const CheckResult result = Check(&message);
    if (result == CheckResult::Passed) {
        return true;
    }
    ShowFieldMessage(this, message);
    if (result == CheckResult::Refused) {
        selectAll();
    }
    setFocus(Qt::OtherFocusReason);
    return false;
}

bool TNumEdit::DoExit() {
    if (!ShowCheckFailure()) {
        return false;
    }
    emit exitAccepted();
    return true;
}

QSize TNumEdit::sizeHint() const {
    return {80, QLineEdit::sizeHint().height()};
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DoExit();
        event->accept();
        return;
    case Qt::Key_Escape:
        undo();
        selectAll();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Posted, so that the focus moves after this key event has been handled.
        const bool next = event->key() == Qt::Key_Down;
        QMetaObject::invokeMethod(
            this, [this, next] { focusNextPrevChild(next); }, Qt::QueuedConnection);
        QLineEdit::keyPressEvent(event);
        return;
    }
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Ctrl with a letter types a control character (Ctrl+A, Ctrl+Z among them): swallowed.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    const QChar separator = NumEditDecimalSeparator();
    bool printable = false;
    for (QChar c : typed) {
        if (c.isPrint()) {
            printable = true;
        }
    }
    if (!printable) {
        // Backspace, Delete, cursor movement, Home, End: the edit box's own keys.
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (QChar c : typed) {
        if (!IsAllowedCharacter(c, separator)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window coming to the front (a message box among them) or a popup menu is not
    // leaving the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason ||
        exitCheckRunning) {
        return;
    }
    DoExit();
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QChar separator = NumEditDecimalSeparator();
    for (QChar c : event->commitString()) {
        if (!IsAllowedCharacter(c, separator)) {
            event->accept();
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}
