#pragma once
// One numeric input of a run: where the window and the command line find it, its caption,
// its default, its limits and how it is shown. The common inputs (calc/CalcInputs.h) and each
// prediction method's own (prediction/Method.h) are described this way, so both faces build
// their fields, options, help and refusals from one table.

#include <cmath>
#include <cstdio>
#include <string>

namespace morrowen {

struct InputField {
    const char* control;  // the window's field, "FREQ"
    const char* option;   // the command line's long option without dashes, "freq"
    const char* label;    // the window's caption, "Frequency (GHz)"
    const char* hint;     // the window's tool tip
    const char* quantity; // the name used in messages, "frequency"
    const char* unit;     // the unit used in messages, "GHz" ("" when none)
    double defaultValue;
    double min; // accepted, as is max
    double max;
    int decimals;     // decimals shown by the window's field
    bool wholeNumber; // the field takes whole numbers only
};

// The message for value in field, such as "the frequency must be between 0.7 and 30 GHz",
// or an empty text when the value is acceptable (limits included). NaN is refused; a
// whole-number field also refuses fractions ("the transmitter mast height must be a whole
// number between 0 and 30 m"), so that its truncated and untruncated values agree.
inline std::string CheckInputField(const InputField& field, double value) {
    const bool inRange = value >= field.min && value <= field.max; // false for NaN
    const bool whole = !field.wholeNumber || (inRange && std::trunc(value) == value);
    if (inRange && whole) {
        return {};
    }
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "the %s must be %sbetween %.15g and %.15g%s%s",
                  field.quantity, field.wholeNumber ? "a whole number " : "", field.min, field.max,
                  field.unit[0] != '\0' ? " " : "", field.unit);
    return buffer;
}

} // namespace morrowen
