#pragma once
// The prediction method's options on the command line, declared and applied in this one
// place: `--method classic|p452-18`, the inputs only P.452-18 uses (`--delta-n`,
// `--itu-maps`, `--pol`, `--pressure`, `--temperature`) and, for `predict`, the two ends of
// the path that locate P.452-18's path centre (`--tx-lon`, `--rx-lat`, `--rx-lon`). Their
// checks are those of cli/Method.h, shared with the columns of a `batch` file.

#include "calc/CalcInputs.h"
#include "cli/NumericOptions.h"
#include "prediction/p452_18/P452_18.h"

#include <array>
#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace morrowen {

// Which subcommand's method options: those of `link`, or those of `predict`, which also
// takes the two ends of the path.
enum class MethodOptionsFor { Link, Predict };

struct MethodOptions {
    std::string method = "classic";
    // --delta-n, --itu-maps, --pol, --pressure, --temperature, as given.
    std::array<std::string, 5> texts;
    std::array<CLI::Option*, 5> options{};
    // `predict`: --tx-lon, --rx-lat, --rx-lon; empty when not given.
    std::string txLonText;
    std::string rxLatText;
    std::string rxLonText;
};

// Adds the options to command, in the order --help lists them.
void AddMethodOptions(CLI::App& command, MethodOptions& options, MethodOptionsFor which);

// Applies the method, then the numeric fields (their limits depend on the method), then the
// method's own inputs to inputs; the first refusal's sentence, or empty. The ends of the path
// given without --method p452-18 are refused here too.
std::string ApplyMethodOptions(const MethodOptions& options, const NumericOptions& numbers,
                               CalcInputs& inputs);

// `predict --method p452-18`: the two ends of the path from the transmitter latitude and the
// options, all three of which are needed; the sentence of a refusal, or empty.
std::string ReadPathEnds(const MethodOptions& options, double txLat, p452_18::GeoPoint& tx,
                         p452_18::GeoPoint& rx);

} // namespace morrowen
