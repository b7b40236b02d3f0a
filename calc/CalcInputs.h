#pragma once

#include "geo/Locator.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace morrowen {

// The prediction method of a run: the older edition of prediction/P452.h (the default), or
// Recommendation ITU-R P.452-18 of prediction/p452_18 (calc/P452_18Run.h).
enum class PredictionMethod { Classic, P452_18 };

// The inputs that only the P.452-18 method uses. An empty deltaN or n0 is read from the ITU
// maps of mapsDirectory at the path centre when a folder is given, else takes its default.
struct P452_18Inputs {
    std::optional<double> deltaN; // N-units/km
    std::optional<double> n0;     // N-units
    bool vertical = false;        // polarisation: horizontal unless set
    double pressureHpa = 1013.25;
    double temperatureC = 15;
    std::string mapsDirectory; // folder of DN50.TXT and N050.TXT; empty: none
    bool operator==(const P452_18Inputs&) const = default;
};

// The inputs of one calculation, read from the window's controls (or the command line)
// when a handler starts. Metric values only; `metric` affects the display alone.
struct CalcInputs {
    std::string startText = "STARTLOC";
    std::string endText = "ENDLOC";
    int locationFormat = LocatorFormat::Degrees;
    double frequency = 1.2968;        // GHz
    double txGain = 20;               // dBi
    double rxGain = 20;               // dBi
    double txMast = 15;               // m above ground, whole metres
    double rxMast = 8;                // m above ground, whole metres
    double surfaceRefractivity = 320; // N-units at sea level
    double waterVapour = 7.5;         // g/m3
    double kFactor = 1.333;           // effective earth radius factor
    bool metric = true;
    bool flatEarth = false;
    bool showMechanisms = false;
    PredictionMethod method = PredictionMethod::Classic;
    P452_18Inputs p452_18; // used by PredictionMethod::P452_18 only
    bool operator==(const CalcInputs&) const = default;
};

// One numeric input: where the window and the command line find it, its caption, its
// default, its limits and how it is shown.
struct NumericField {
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
    double CalcInputs::*member;
};

// The eight numeric inputs in the order of the record.
inline constexpr std::array<NumericField, 8> NumericFields = {{
    {"FREQ", "freq", "Frequency (GHz)", "Frequency in GHz", "frequency", "GHz", 1.2968, 0.7, 30, 3,
     false, &CalcInputs::frequency},
    {"TX_G", "tx-gain", "TX Ant Gain (dBi)", "Transmitter antenna gain", "transmitter antenna gain",
     "dBi", 20, 0, 1000, 1, false, &CalcInputs::txGain},
    {"RX_G", "rx-gain", "RX Ant Gain (dBi)", "Receiver antenna gain", "receiver antenna gain",
     "dBi", 20, 0, 1000, 1, false, &CalcInputs::rxGain},
    {"TX_H", "tx-mast", "TX Mast Height (m)",
     "Height of transmitter antenna above ground - limited to 30 m", "transmitter mast height", "m",
     15, 0, 30, 0, true, &CalcInputs::txMast},
    {"RX_H", "rx-mast", "RX Mast Height (m)",
     "Height of receiver antenna above ground - limited to 30 m", "receiver mast height", "m", 8, 0,
     30, 0, true, &CalcInputs::rxMast},
    {"N_O", "n0", "N_o", "Don't worry", "surface refractivity N_o", "N-units", 320, 0, 1000, 3,
     false, &CalcInputs::surfaceRefractivity},
    {"WVD", "wvd", "Water Vapour  (g/m3)",
     "Vater vapour density - typically 7.5 grammes per cubic metre", "water vapour density", "g/m3",
     7.5, 0, 1000, 3, false, &CalcInputs::waterVapour},
    {"Kfact", "k", "K Factor",
     "This is the effective earth radius factor, it takes account of the usual fall in "
     "refractive index with height. It changes the profile drawing (earth bulge, ray and "
     "Fresnel zone); the prediction uses its own median factor k50 from the lapse rate "
     "(12 N-units/km)",
     "k-factor", "", 1.333, 0.1, 10000, 3, false, &CalcInputs::kFactor},
}};

// The message for value in field, such as "the frequency must be between 0.7 and 30 GHz",
// or an empty text when the value is acceptable (limits included). NaN is refused; a
// whole-number field also refuses fractions ("the transmitter mast height must be a whole
// number between 0 and 30 m"), so that its truncated and untruncated values agree.
inline std::string CheckNumericField(const NumericField& field, double value) {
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

// The format code of the window's three exclusive buttons: national grid when `NGR` is
// checked, otherwise degrees when `DEG` is checked, otherwise Maidenhead (`LOC`).
inline int LocationFormatFromButtons(bool ngrChecked, bool degChecked) {
    if (ngrChecked) {
        return LocatorFormat::NationalGrid;
    }
    return degChecked ? LocatorFormat::Degrees : LocatorFormat::Maidenhead;
}

// The same rule on a stored code: national grid, degrees, and anything else Maidenhead.
inline int RunLocationFormat(int locationFormat) {
    return LocationFormatFromButtons(locationFormat == LocatorFormat::NationalGrid,
                                     locationFormat == LocatorFormat::Degrees);
}

// The two locations of a run, both parsed in the run's format from the texts as they stand
// (no trimming); only a location whose IsValid() is true may be used.
inline CLocator MakeStartLocation(const CalcInputs& inputs) {
    return CLocator(inputs.startText, RunLocationFormat(inputs.locationFormat));
}

inline CLocator MakeEndLocation(const CalcInputs& inputs) {
    return CLocator(inputs.endText, RunLocationFormat(inputs.locationFormat));
}

} // namespace morrowen
