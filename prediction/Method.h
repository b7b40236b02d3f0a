#pragma once
// The seam between a run and the prediction methods. Each method is one description: its
// name and titles, the inputs of its own with their limits (written once, here, by the
// method), how it takes the common inputs, and one call that predicts over a profile. The
// run, the command line, the window, the JSON documents and the saved tables read these
// descriptions and never a method by name; prediction/Methods.cpp registers them.
//
// Adding a method: a folder of its own with its description (see prediction/classic/ and
// prediction/p452_18/Method.cpp), and one line in prediction/Methods.cpp.

#include "prediction/InputField.h"
#include "prediction/Prediction.h"
#include "prediction/Record.h"
#include "prediction/itu/PathCentre.h"
#include "prediction/itu/Zones.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morrowen {

// The values given for a method's own inputs, by option name ("delta-n"). An input not
// given is absent: the method then takes its default (or, where it says so, a map's value).
struct MethodValues {
    std::map<std::string, double> numbers;    // Number fields
    std::map<std::string, std::string> texts; // Choice fields (the choice's value) and folders
    bool operator==(const MethodValues&) const = default;

    std::optional<double> Number(const std::string& option) const;
    // The text given, or fallback.
    std::string Text(const std::string& option, const std::string& fallback = {}) const;
};

enum class MethodFieldKind {
    Number, // a number within the limits of its InputField
    Choice, // one of a few named values
    Folder, // a folder of data files the method reads
};

struct MethodChoice {
    const char* value; // on the command line and in JSON: "h"
    const char* label; // in the window's list: "Horizontal"
};

// One input of a method's own.
struct MethodField {
    MethodFieldKind kind = MethodFieldKind::Number;
    // Option, caption, hint and the name used in messages (all kinds); default, limits and
    // decimals (Number).
    InputField input;
    const char* valueName = "NUMBER";           // the value in the command line's help: "N", "h|v"
    const char* help = "";                      // the command line's help, after "NAME: "
    std::span<const MethodChoice> choices = {}; // Choice: the values, the default first
    // Folder: the sentence refusing a folder ("the ITU maps folder 'x' is not a
    // directory"), or empty; null: any folder is taken.
    std::string (*checkFolder)(const std::string& folder) = nullptr;
    // Number: the option of the method's Folder field whose files give the value when none
    // is given ("itu-maps"), or null; the window then takes an empty field as not given.
    const char* fromFolder = nullptr;
};

// How a method takes one of the common numeric inputs (calc/CalcInputs.h), by option name.
// A common input a method does not list it takes as it stands. Three inputs only a method
// that lists them (CommonUse::OwnLimits, with their limits) takes, and any other refuses:
// "percent", the time percentages a user asks for, and "dct", "dcr", the distances to the
// coast of a profile of the user's own.
enum class CommonUse {
    OwnLimits, // the value, checked against the method's limits
    OwnField,  // the value goes to a field of the method's own, of the same option name
    Refused,   // the method sets the quantity itself: giving it is an error
};

struct CommonFieldUse {
    const char* option;
    CommonUse use;
    const InputField* limits = nullptr; // OwnLimits
    const char* reason = "";            // Refused: "P.452-18 sets the water vapour density itself"
};

// The profile a method predicts over: from the transmitter (0 km) to the receiver.
struct MethodProfile {
    std::vector<double> distanceKm; // increasing, first 0
    std::vector<double> groundM;    // ground heights above sea level (without the antennas)
    std::vector<double> clutterM;   // representative clutter heights; empty: none
    std::vector<itu::RadioClimaticZone> zones; // as a profile file gives them; empty: none
    // From the terrain: 1 where a sample lies on the tiles' sea; empty: not known.
    std::vector<unsigned char> sea;
    // The distances over land from each end to the coast, km, where the user gives them
    // (for a method that takes the common inputs "dct" and "dcr"); unset: from the zones.
    std::optional<double> txCoastKm;
    std::optional<double> rxCoastKm;
    // From the terrain: the distance from each sample to the nearest sea in any direction,
    // km, computed when called (a method that needs it calls it once); null: not known.
    std::function<std::vector<double>()> seaDistanceKm;
};

// The common radio inputs of a prediction.
struct MethodLink {
    double frequencyGHz = 0;
    double txGainDbi = 0;
    double rxGainDbi = 0;
    double txHeightM = 0;           // antenna above the ground of the first point
    double rxHeightM = 0;           // antenna above the ground of the last point
    double surfaceRefractivity = 0; // N_o of the common inputs, N-units
    double waterVapourGm3 = 0;
    itu::GeoPoint tx;                // the transmitter (its latitude at least)
    std::optional<itu::GeoPoint> rx; // the receiver, when known
    // The length over which a method without a gas loss of its own takes the common one,
    // km (0: none asked for).
    double gasPathKm = 0;
};

struct MethodRequest {
    const MethodProfile& profile;
    const MethodLink& link;
    const MethodValues& values;
    std::span<const double> percentages;
    // The caller reads the prediction and the refusal only (an area map's cells): the
    // method may leave the table's title, the analysis and the details out.
    bool lossesOnly = false;
};

// What a method gives: the common shape of a prediction, and what the faces show beside it.
struct MethodResult {
    // Path class, percentages and the total and four mechanism losses per percentage (the
    // chart's and the table's columns); Failed when the method refused or could not predict.
    Prediction prediction;
    // The sentence when the method refused the inputs ("the ... method refuses the inputs:
    // ..."); empty otherwise.
    std::string refusal;
    std::vector<std::string> tableTitle; // lines above the prediction table's header
    std::string tableHeader;             // the header; empty: the common one
    std::string seriesSuffix;            // after each prediction chart series' title
    // The gas loss over the path and the length it is taken over; without gasKnown the
    // label shows no figure.
    double gasPathKm = 0;
    double gasLossDb = 0;
    bool gasKnown = true;
    // For the JSON documents: the method's own path analysis, which then stands for the
    // common one, and a record of what it used and gave (under the description's
    // detailsKey).
    std::optional<Record> analysis;
    std::optional<Record> details;
};

struct MethodDescription {
    const char* name;       // --method, batch's method column, JSON's "method": "p452-18"
    const char* title;      // "ITU-R P.452-18"
    const char* choiceText; // in the window's method list
    const char* choiceHint; // its part of the list's tool tip
    const char* help;       // its part of --method's help, in brackets after its name
    const char* detailsKey; // the key of MethodResult::details in JSON ("" when none)
    bool namedInOutputs;    // results say which method made them (JSON "method", titles)
    bool needsPathEnds;     // needs the receiver's coordinates as well as the transmitter's
    std::span<const MethodField> fields;
    std::span<const CommonFieldUse> common;
    MethodResult (*predict)(const MethodRequest& request);
    // The method reads a profile's own representative clutter heights and radio-climatic
    // zones (MethodProfile::clutterM, zones); a face that is given them for a method that
    // does not names them as ignored.
    bool readsProfileClutterAndZones;
    // The effective earth radius factor the method predicts with, for drawing the profile as
    // the method sees it, and the chart's sentence saying so ("P.452-18 median k50 1.402,
    // from ΔN 45 (default)"); null when the method takes the common k-factor's drawing.
    struct DrawingK {
        double k = 0;
        std::string note;
    };
    DrawingK (*drawingK)(const MethodValues& values, const itu::GeoPoint& tx,
                         const itu::GeoPoint& rx, double pathKm);
};

// Every method, the default first.
std::span<const MethodDescription* const> Methods();
const MethodDescription& DefaultMethod();
// The method of that name; the default for an empty name; nullptr for an unknown one.
const MethodDescription* FindMethod(std::string_view name);

// The field of method whose option is `option`, or nullptr.
const MethodField* FindMethodField(const MethodDescription& method, std::string_view option);
// How method takes the common input `option`, or nullptr when it takes it as it stands.
const CommonFieldUse* FindCommonUse(const MethodDescription& method, std::string_view option);

// The first value of values outside its field's limits, or not one of its choices, as its
// sentence; empty when all pass. Folders are checked where they are given (checkFolder), not
// here, since that reads them; values that are not fields of the method are ignored.
std::string CheckMethodValues(const MethodDescription& method, const MethodValues& values);

} // namespace morrowen
