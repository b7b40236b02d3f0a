#pragma once
// TNumEdit: the one-line entry field of every numeric input of the window.
//
// It is a QLineEdit that
// - lets only the characters of a number be typed (digits, "+", "-", "E", "e", the point
//   and the comma; Backspace, the cursor keys and copy, cut and paste keep working),
// - formats a value written to it with a chosen number of decimals (SetValue),
// - parses its text when the value is read (GetValue), and
// - refuses to be left while its text is not a number from Min to Max (a whole number with
//   IntegerEdit): leaving the field
//   (Tab, a click elsewhere, Up or Down) or pressing Enter shows the message and gives the
//   focus back.
// Up and Down move the focus to the previous and the next control, Escape undoes the last
// edit and selects the text.
//
// Numbers are written with the decimal separator of the user's locale (the default QLocale,
// NumEditDecimalSeparator()). When they are read, the point and the comma are both the
// decimal separator, whatever the locale: "2,4" and "2.4" are 2.4 GHz. No field takes a
// thousands separator, so a comma never silently multiplies the number.
//
// Every message goes through NumEditMessageHook(), which shows a critical message box with
// one OK button unless a test or the program has put another function there.

#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;

// The function that shows a message of a numeric field: (the field, the text). By default
// a modal critical message box with one OK button, parented to the field's window.
std::function<void(QWidget*, const QString&)>& NumEditMessageHook();

// The decimal separator of the fields: that of the default QLocale when it is a single
// character that cannot be taken for part of a number otherwise, else the point.
QChar NumEditDecimalSeparator();

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(double Max READ Max WRITE SetMaxValue)
    Q_PROPERTY(double Min READ Min WRITE SetMinValue)
    Q_PROPERTY(double Value READ GetValue WRITE SetValue)
    Q_PROPERTY(bool IntegerEdit READ IntegerEdit WRITE SetEditType)

public:
    // A new field: Decimals 0, Min 0, Max 10, IntegerEdit false, text "0", 80 pixels wide.
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    int Decimals() const { return decimals_; }
    double Max() const { return max_; }
    double Min() const { return min_; }
    bool IntegerEdit() const { return integerEdit_; }

    // Stores d limited to 0..15. Neither this nor the other setters reformat the text.
    void SetDecimals(int d);
    void SetMaxValue(double v);
    void SetMinValue(double v);
    void SetEditType(bool wholeNumbers);

    // The text as a number, not compared with Min and Max. A text that is not a number shows
    // "'TEXT' is not a valid numeric input.", selects the text, takes the focus and gives 0.
    double GetValue();
    // Replaces the text by x in the form the settings give (FormatNumEditValue).
    void SetValue(double x);
    // The text as a number (ParseNumEditText with the locale's separator), without any
    // message; nothing when it is not a number.
    std::optional<double> TextValue() const;

    // Without any message: true when the text is a number from Min to Max (limits included)
    // and, with IntegerEdit, a whole number. Otherwise false, and *message (when given) is
    // the text the field would show.
    bool CheckValue(QString* message = nullptr) const;

    // What leaving the field does when its text is wrong: the message, the selection of the
    // whole text for a number that is refused, and the focus back. Returns true when the text
    // passed. The window calls it before a calculation for the first field that fails.
    bool ShowCheckFailure();

    QSize sizeHint() const override;

signals:
    // The field was left (or Enter pressed) with a number from Min to Max.
    void exitAccepted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    enum class CheckResult { Passed, NotANumber, Refused };
    CheckResult Check(QString* message) const;
    // The checks of leaving the field; true when the text passed.
    bool DoExit();

    std::int8_t decimals_ = 0;
    double max_ = 10;
    double min_ = 0;
    bool integerEdit_ = false;
};

// While one of these lives, fields that lose the focus do not run their exit checks (the
// window uses it while it changes pages on its own to show a field that failed).
class TNumEditExitCheckPause {
public:
    TNumEditExitCheckPause();
    ~TNumEditExitCheckPause();
    TNumEditExitCheckPause(const TNumEditExitCheckPause&) = delete;
    TNumEditExitCheckPause& operator=(const TNumEditExitCheckPause&) = delete;

private:
    bool outer_;
};

// The text TNumEdit::SetValue writes for x, with P = decimals + 2 significant digits:
// - x not 0 and |x| < 0.000001 or |x| > 1000000: exponent form, e.g. 2.0E-7 (decimals 0),
//   1.2346E+006 (decimals 3);
// - otherwise decimals 0: whole number; decimals 1: one decimal (20 gives 20.0); decimals 2
//   or more: general form (1.2968, 320, 7.5, 0.00012, 2E-5); then, with wholeNumbers, the
//   whole number (15.6 gives 16) whatever decimals says.
// Rounding is half away from zero on the decimal digits of the value. Infinities and NaN
// give "INF", "-INF" and "NAN". decimals is limited to 0..15 first, as SetDecimals does.
// The decimal separator is `separator` (1,2968 with a comma).
QString FormatNumEditValue(double x, int decimals, bool wholeNumbers, QChar separator = u'.');

// The text read as a number: optional blanks, an optional sign, digits with at most one
// decimal separator (at least one digit), and an optional exponent "E" or "e" with an
// optional sign and digits. The decimal separator is the point, the comma or `separator`:
// "1e3" gives 1000, ".5" 0.5, "1,5" and "1.5" both 1.5; "-", "+", "1e", "12a", "1,000.5",
// "1.2.3" and numbers beyond the range of a double give nothing.
std::optional<double> ParseNumEditText(const QString& text, QChar separator = u'.');

// "Value must be between MIN and MAX", both in the shortest general form of up to 15
// significant digits with the separator ("Value must be between 0.7 and 30").
QString NumEditRangeMessage(double min, double max, QChar separator = u'.');
// "Value must be a whole number between MIN and MAX": a field with IntegerEdit refuses a
// fraction, so that the value used as a double and the value truncated to whole metres agree.
QString NumEditWholeNumberMessage(double min, double max, QChar separator = u'.');
// "'TEXT' is not a valid numeric input."
QString NumEditNotNumberMessage(const QString& text);
