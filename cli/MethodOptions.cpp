#include "cli/MethodOptions.h"

#include "cli/Checks.h"
#include "cli/Inputs.h"
#include "cli/Method.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <tuple>

namespace morrowen {

namespace {

// "NAME: help" for each method that has the input, one after the other.
std::string FieldHelp(const std::string& option) {
    std::string help;
    for (const MethodDescription* method : Methods()) {
        if (const MethodField* field = FindMethodField(*method, option)) {
            help += (help.empty() ? "" : "; ") + std::string(method->name) + ": " + field->help;
        }
    }
    return help;
}

std::string FieldValueName(const std::string& option) {
    for (const MethodDescription* method : Methods()) {
        if (const MethodField* field = FindMethodField(*method, option)) {
            return field->valueName;
        }
    }
    return "VALUE";
}

// The names of the methods that need both ends of the path, "a, b".
std::string MethodsNeedingPathEnds() {
    std::string names;
    for (const MethodDescription* method : Methods()) {
        if (method->needsPathEnds) {
            names += (names.empty() ? "" : ", ") + std::string(method->name);
        }
    }
    return names;
}

} // namespace

void AddMethodOptions(CLI::App& command, MethodOptions& options, MethodOptionsFor which) {
    command.add_option("--method", options.method, MethodOptionHelp())->type_name("METHOD");
    for (const MethodDescription* method : Methods()) {
        for (const MethodField& field : method->fields) {
            const std::string option = field.input.option;
            const bool common = FindNumericField(option) != nullptr;
            if (!common && std::find(options.names.begin(), options.names.end(), option) ==
                               options.names.end()) {
                options.names.push_back(option);
            }
        }
    }
    options.texts.resize(options.names.size());
    for (std::size_t i = 0; i < options.names.size(); ++i) {
        const std::string& name = options.names[i];
        options.options.push_back(
            command.add_option("--" + name, options.texts[i], FieldHelp(name))
                ->type_name(FieldValueName(name)));
    }
    if (which == MethodOptionsFor::Coverage) {
        // A map is of one percentage, by either method.
        command
            .add_option("--percent", options.percentTexts,
                        "the time percentage of the map (default 50): for p452-18 any from "
                        "0.001 to 50, for classic one of the 20 of its table")
            ->type_name("P")
            ->allow_extra_args(false);
        return;
    }
    command
        .add_option("--percent", options.percentTexts,
                    "p452-18: a time percentage, 0.001 to 50 (P.452-18 section 1), at which Lb and "
                    "every loss term are given instead of the 20 fixed ones (repeatable; each "
                    "once, ascending; without 50 there is no median loss)")
        ->type_name("P")
        ->allow_extra_args(false);
    command.add_flag("--table-percentages", options.tablePercentages,
                     "with --percent: the 20 fixed percentages as well, merged with those given");
    if (which != MethodOptionsFor::Predict) {
        return;
    }
    command
        .add_option("--dct", options.dctText,
                    "p452-18: distance over land from the transmitter to the coast along the "
                    "path, km, 0 to 100000 (P.452-18 section 4.4, eq. (49); default: from the "
                    "profile's zones, 500 without coast)")
        ->type_name("KM");
    command
        .add_option("--dcr", options.dcrText,
                    "p452-18: the same from the receiver, km, 0 to 100000 (P.452-18 section 4.4)")
        ->type_name("KM");
    const std::string ends = MethodsNeedingPathEnds() + ": ";
    command
        .add_option("--tx-lon", options.txLonText, ends + "transmitter longitude, degrees (needed)")
        ->type_name("DEG");
    command.add_option("--rx-lat", options.rxLatText, ends + "receiver latitude, degrees (needed)")
        ->type_name("DEG");
    command
        .add_option("--rx-lon", options.rxLonText, ends + "receiver longitude, degrees (needed)")
        ->type_name("DEG");
}

std::string ApplyMethodOptions(const MethodOptions& options, const NumericOptions& numbers,
                               CalcInputs& inputs) {
    if (std::string problem = SetMethodInput(inputs, "method", options.method); !problem.empty()) {
        return problem;
    }
    if (std::string problem = numbers.Apply(inputs); !problem.empty()) {
        return problem;
    }
    for (std::size_t i = 0; i < options.names.size(); ++i) {
        if (options.options[i]->count() > 0) {
            std::string problem = SetMethodInput(inputs, options.names[i], options.texts[i]);
            if (!problem.empty()) {
                return problem;
            }
        }
    }
    for (const std::string& text : options.percentTexts) {
        if (std::string problem = AddPercentages(inputs, text); !problem.empty()) {
            return problem;
        }
    }
    if (options.tablePercentages && options.percentTexts.empty()) {
        return "--table-percentages goes with --percent: the 20 fixed percentages are the "
               "default";
    }
    inputs.tablePercentages = options.tablePercentages;
    const MethodDescription* method = MethodOf(inputs);
    if (method != nullptr && !method->needsPathEnds &&
        !(options.txLonText + options.rxLatText + options.rxLonText).empty()) {
        return "--tx-lon, --rx-lat and --rx-lon are inputs of --method " +
               MethodsNeedingPathEnds() + " only";
    }
    return {};
}

std::string ApplyCoastDistances(const MethodOptions& options, const CalcInputs& inputs,
                                MethodProfile& profile) {
    for (const auto& [option, text, target] :
         {std::tuple{"dct", &options.dctText, &profile.txCoastKm},
          std::tuple{"dcr", &options.dcrText, &profile.rxCoastKm}}) {
        if (text->empty()) {
            continue;
        }
        double value = 0;
        if (std::string problem = ReadListedInput(inputs, option, *text, value); !problem.empty()) {
            return problem;
        }
        *target = value;
    }
    return {};
}

std::string ReadPathEnds(const MethodOptions& options, const MethodDescription& method,
                         double txLat, itu::GeoPoint& tx, std::optional<itu::GeoPoint>& rx) {
    const auto degrees = [](const std::string& text, double limit, const char* what,
                            std::string& problem) {
        const std::optional<double> value = ParseDegrees(text, limit);
        if (!value) {
            problem = std::string("the ") + what + " '" + text +
                      "' is not a number of degrees from " + Shortest(-limit) + " to " +
                      Shortest(limit);
            return 0.0;
        }
        return *value;
    };
    // A method that reads values at the path centre needs both ends: a default would put
    // the centre somewhere the profile is not.
    if (options.txLonText.empty() || options.rxLatText.empty() || options.rxLonText.empty()) {
        return "--method " + std::string(method.name) +
               " needs both ends of the path for its centre: give --tx-lon, --rx-lat and "
               "--rx-lon";
    }
    std::string problem;
    const double txLon = degrees(options.txLonText, 180, "TX longitude", problem);
    const double rxLat = degrees(options.rxLatText, 90, "RX latitude", problem);
    const double rxLon = degrees(options.rxLonText, 180, "RX longitude", problem);
    tx = {txLat, txLon};
    rx = itu::GeoPoint{rxLat, rxLon};
    return problem;
}

} // namespace morrowen
