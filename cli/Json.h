#pragma once
// The JSON documents of morrowen-cli. Numbers keep full double precision; fields that the
// path class leaves unset, the loss arrays and the median and margin of a Failed
// prediction, and ground heights the lookup does not give, are null.

#include "cli/Link.h"

#include <nlohmann/json.hpp>

#include <string>

namespace morrowen {

// Keys keep the documented order.
using Json = nlohmann::ordered_json;

// The `link` document of a successful run.
Json LinkDocument(const LinkRun& run);

// The "analysis" and "prediction" parts (also the `predict` document).
Json AnalysisJson(const PathParameters& analysis);
Json PredictionJson(const Prediction& prediction);

// The `convert` document of a location (valid or not).
Json ConvertDocument(CLocator location);

// The `height` document: {"lat", "lon", "interpolated_m", "node_m"}, the second height that
// of the grid node at or north-west of the point (not the nearest node); heights of -9999 or
// below (sea, missing data, no tile) are null.
Json HeightDocument(double lat, double lon, int interpolatedM, int nodeM);

// The "sources" list: [{"name", "resolution_m", "samples"}, ...].
Json SourcesJson(const std::vector<morrowen::ServedSource>& sources);

// The document as one line of text; bytes that are not UTF-8 (a location typed in another
// encoding) are replaced rather than refused.
std::string DumpJson(const Json& document);

// A height that the lookup really gave (above -9999), or null.
Json HeightOrNull(int heightM);

} // namespace morrowen
