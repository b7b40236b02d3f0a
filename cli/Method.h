#pragma once
// The prediction method on the command line: `--method classic|p452-18` and the inputs only
// P.452-18 uses (`--delta-n`, `--itu-maps`, `--pol`, `--pressure`, `--temperature`), as
// options of `link` and `predict` and as columns of `batch`, and the JSON keys a P.452-18
// run adds. A classic run's output is not touched.

#include "calc/Calculation.h"
#include "cli/Json.h"

#include <string>

namespace morrowen {

// True when name is one of the method's inputs ("method", "delta-n", "itu-maps", "pol",
// "pressure", "temperature").
bool IsMethodInputName(const std::string& name);

// Sets the method input `name` from text: the sentence of a refusal, or empty. The P.452-18
// inputs are refused while the method is classic ("--delta-n is an input of --method
// p452-18 only"), so the method is set first.
std::string SetMethodInput(CalcInputs& inputs, const std::string& name, const std::string& text);

// A numeric field of the window's table set from text with the method's own limits: with
// P.452-18 the frequency takes 0.1 to 50 GHz, n0 is the method's N0 (200 to 500 N-units),
// and the water vapour density is refused (the method sets it itself).
std::string SetNumericForMethod(CalcInputs& inputs, const NumericField& field,
                                const std::string& text);

// The folder of the ITU maps checked: both files there, each a grid of the maps' layout.
std::string CheckItuMaps(const std::string& directory);

// The sentence of a refused P.452-18 prediction ("the P.452-18 method refuses the inputs:
// ..."), or empty.
std::string P452_18Refusal(const morrowen::P452_18Result& result);

// The JSON of what a P.452-18 run used and gave: {"inputs": {...}, "percentages": [...],
// "Lbfsg": [...], ..., "Lb": [...]}, and its path analysis.
Json P452_18Json(const morrowen::P452_18Result& result);
Json P452_18AnalysisJson(const morrowen::p452_18::PathAnalysis& analysis);

// A document with "method": "p452-18" first, "analysis" the method's, and "p452_18" added.
Json WithP452_18(const Json& document, const morrowen::P452_18Result& result);

} // namespace morrowen
