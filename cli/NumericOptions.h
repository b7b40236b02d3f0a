#pragma once
// The numeric fields of the window's table (NumericFields of calc/CalcInputs.h) as options of a
// subcommand ("--freq GHZ", "--n0 N", ...), kept as texts and checked after parsing so that
// every refusal is the field's own sentence.

#include "calc/CalcInputs.h"

#include <array>
#include <initializer_list>
#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace morrowen {

struct NumericOptions {
    std::array<std::string, NumericFields.size()> texts;
    std::array<CLI::Option*, NumericFields.size()> options{};

    // Adds the options of the fields whose option names are listed (all when empty), in the
    // order of NumericFields.
    void Add(CLI::App& command, std::initializer_list<const char*> only = {});

    // Applies the values given to inputs with the limits of the method already set; the
    // first refusal's sentence, or empty.
    std::string Apply(CalcInputs& inputs) const;

    // The name of an option's value in --help: "--freq GHZ".
    static std::string ValueName(const std::string& option);
};

} // namespace morrowen
