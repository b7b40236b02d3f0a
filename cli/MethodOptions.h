#pragma once
// The prediction methods' options on the command line, declared and applied in this one
// place from the methods' descriptions (prediction/Method.h): `--method NAME`, each method's
// own inputs and, for `predict`, the two ends of the path for the methods that need them
// (`--tx-lon`, `--rx-lat`, `--rx-lon`). Their checks are those of cli/Method.h, shared with
// the columns of a `batch` file.

#include "calc/CalcInputs.h"
#include "cli/NumericOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace morrowen {

// Which subcommand's method options: those of `link`, or those of `predict`, which also
// takes the two ends of the path.
enum class MethodOptionsFor { Link, Predict, Coverage };

struct MethodOptions {
    std::string method = DefaultMethod().name;
    // The methods' own inputs as given, one an option name; an input that a method takes in
    // place of a common one of the same name (--n0) has no option of its own.
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<CLI::Option*> options;
    // `predict`: --tx-lon, --rx-lat, --rx-lon; empty when not given.
    std::string txLonText;
    std::string rxLatText;
    std::string rxLonText;
    // --percent, each as given, and --table-percentages.
    std::vector<std::string> percentTexts;
    bool tablePercentages = false;
    // `predict`: --dct, --dcr; empty when not given.
    std::string dctText;
    std::string dcrText;
};

// Adds the options to command, in the order --help lists them.
void AddMethodOptions(CLI::App& command, MethodOptions& options, MethodOptionsFor which);

// Applies the method, then the numeric fields (their limits depend on the method), then the
// method's own inputs to inputs; the first refusal's sentence, or empty. The ends of the path
// given to a method that does not need them are refused here too.
std::string ApplyMethodOptions(const MethodOptions& options, const NumericOptions& numbers,
                               CalcInputs& inputs);

// `predict`: the distances to the coast given with --dct and --dcr set in profile, for a
// method that takes them; the sentence of a refusal, or empty.
std::string ApplyCoastDistances(const MethodOptions& options, const CalcInputs& inputs,
                                MethodProfile& profile);

// `predict` with a method that needs both ends of the path: the ends from the transmitter
// latitude and the options, all three of which are needed; the sentence of a refusal, or
// empty.
std::string ReadPathEnds(const MethodOptions& options, const MethodDescription& method,
                         double txLat, itu::GeoPoint& tx, std::optional<itu::GeoPoint>& rx);

} // namespace morrowen
