#include "cli/MethodOptions.h"

#include "cli/Checks.h"
#include "cli/Method.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <utility>

namespace morrowen {

namespace {

// The option names of MethodOptions::texts and the names of their values in --help.
constexpr std::array<std::pair<const char*, const char*>, 5> InputNames = {{
    {"delta-n", "N"},
    {"itu-maps", "DIR"},
    {"pol", "h|v"},
    {"pressure", "HPA"},
    {"temperature", "DEG_C"},
}};

} // namespace

void AddMethodOptions(CLI::App& command, MethodOptions& options, MethodOptionsFor which) {
    command
        .add_option("--method", options.method,
                    "prediction method: classic (default; the older edition of ITU-R P.452 "
                    "this program has always used, 0.7 to 30 GHz) or p452-18 (Recommendation "
                    "ITU-R P.452-18 (10/2023), 0.1 to 50 GHz, with the inputs below; --n0 is "
                    "then its N0, 200 to 500, and the method sets the "
                    "water vapour density itself)")
        ->type_name("METHOD");
    const char* help[InputNames.size()] = {
        "p452-18: refractivity lapse rate, N-units/km, 0 to 150 (default: from --itu-maps "
        "at the path centre, else 45)",
        "p452-18: folder of the ITU maps DN50.TXT and N050.TXT, read at the path centre "
        "for delta-n and n0 not given (default: none; delta-n 45, n0 325)",
        "p452-18: polarisation, horizontal (default) or vertical",
        "p452-18: dry-air pressure, hPa, 100 to 1100 (default 1013.25)",
        "p452-18: air temperature, deg C, -100 to 60 (default 15)"};
    for (std::size_t i = 0; i < InputNames.size(); ++i) {
        options.options[i] =
            command.add_option(std::string("--") + InputNames[i].first, options.texts[i], help[i])
                ->type_name(InputNames[i].second);
    }
    if (which != MethodOptionsFor::Predict) {
        return;
    }
    command
        .add_option("--tx-lon", options.txLonText,
                    "p452-18: transmitter longitude, degrees (needed)")
        ->type_name("DEG");
    command
        .add_option("--rx-lat", options.rxLatText, "p452-18: receiver latitude, degrees (needed)")
        ->type_name("DEG");
    command
        .add_option("--rx-lon", options.rxLonText, "p452-18: receiver longitude, degrees (needed)")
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
    for (std::size_t i = 0; i < InputNames.size(); ++i) {
        if (options.options[i]->count() > 0) {
            std::string problem = SetMethodInput(inputs, InputNames[i].first, options.texts[i]);
            if (!problem.empty()) {
                return problem;
            }
        }
    }
    if (inputs.method != PredictionMethod::P452_18 &&
        !(options.txLonText + options.rxLatText + options.rxLonText).empty()) {
        return "--tx-lon, --rx-lat and --rx-lon are inputs of --method p452-18 only";
    }
    return {};
}

std::string ReadPathEnds(const MethodOptions& options, double txLat, p452_18::GeoPoint& tx,
                         p452_18::GeoPoint& rx) {
    const auto degrees = [](const std::string& text, double fallback, double limit,
                            const char* what, std::string& problem) {
        if (text.empty()) {
            return fallback;
        }
        const std::optional<double> value = ParseDegrees(text, limit);
        if (!value) {
            problem = std::string("the ") + what + " '" + text +
                      "' is not a number of degrees from " + Shortest(-limit) + " to " +
                      Shortest(limit);
            return 0.0;
        }
        return *value;
    };
    // The path centre (and so beta0) comes from both ends: a default would put it somewhere
    // the profile is not.
    if (options.txLonText.empty() || options.rxLatText.empty() || options.rxLonText.empty()) {
        return "--method p452-18 needs both ends of the path for its centre: give --tx-lon, "
               "--rx-lat and --rx-lon";
    }
    std::string problem;
    const double txLon = degrees(options.txLonText, 0, 180, "TX longitude", problem);
    const double rxLat = degrees(options.rxLatText, txLat, 90, "RX latitude", problem);
    const double rxLon = degrees(options.rxLonText, txLon, 180, "RX longitude", problem);
    tx = {txLat, txLon};
    rx = {rxLat, rxLon};
    return problem;
}

} // namespace morrowen
