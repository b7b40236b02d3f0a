// morrowen-cli: the headless face of the Calculate run. Subcommands link, convert, height,
// batch and predict; with --json each prints one JSON document and nothing else. Errors go
// to standard error as one sentence; exit status 2 for bad input, 1 for anything else.

#include "calc/SavedTable.h"
#include "cli/Batch.h"
#include "cli/Csv.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"
#include "cli/Method.h"
#include "cli/Output.h"
#include "cli/Sources.h"
#include "cli/Terrain.h"
#include "morrowen/Version.h"
#include "terrain/Gtopo30.h"
#include "terrain/Terrain.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

using namespace morrowen;

namespace {

int Fail(int status, const std::string& sentence) {
    std::cerr << "morrowen-cli: " << sentence << "\n";
    return status;
}

std::string Shortest(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The numeric options of the window's fields, as texts: checked after parsing so that every
// refusal is the field's own sentence.
struct NumericOptions {
    std::array<std::string, NumericFields.size()> texts;
    std::array<CLI::Option*, NumericFields.size()> options{};

    // Adds the options of the fields whose option names are listed (all when empty).
    void Add(CLI::App& command, std::initializer_list<const char*> only = {}) {
        for (std::size_t i = 0; i < NumericFields.size(); ++i) {
            const NumericField& field = NumericFields[i];
            bool wanted = only.size() == 0;
            for (const char* name : only) {
                wanted = wanted || std::string(name) == field.option;
            }
            if (!wanted) {
                continue;
            }
            const std::string unit = field.unit[0] != '\0' ? std::string(" ") + field.unit : "";
            const std::string help = std::string(field.label) + ": default " +
                                     Shortest(field.defaultValue) + unit + ", " +
                                     Shortest(field.min) + " to " + Shortest(field.max) +
                                     (field.wholeNumber ? ", whole numbers" : "");
            options[i] = command.add_option(std::string("--") + field.option, texts[i], help)
                             ->type_name(ValueName(field.option));
        }
    }

    // The name of an option's value in --help: "--freq GHZ".
    static std::string ValueName(const std::string& option) {
        static const std::pair<const char*, const char*> names[] = {
            {"freq", "GHZ"},  {"tx-gain", "DBI"}, {"rx-gain", "DBI"}, {"tx-mast", "M"},
            {"rx-mast", "M"}, {"n0", "N"},        {"wvd", "G_M3"},    {"k", "K"}};
        for (const auto& [name, value] : names) {
            if (option == name) {
                return value;
            }
        }
        return "NUMBER";
    }

    // Applies the given values to inputs; the first refusal's sentence, or empty.
    std::string Apply(CalcInputs& inputs) const {
        for (std::size_t i = 0; i < NumericFields.size(); ++i) {
            if (options[i] != nullptr && options[i]->count() > 0) {
                std::string problem = SetNumericForMethod(inputs, NumericFields[i], texts[i]);
                if (!problem.empty()) {
                    return problem;
                }
            }
        }
        return {};
    }
};

// --method and the inputs only P.452-18 uses (cli/Method.h): the method is applied before
// any other input, since the limits of the frequency and of N0 depend on it.
struct MethodOptions {
    std::string method = "classic";
    static constexpr std::array<std::pair<const char*, const char*>, 5> Names = {{
        {"delta-n", "N"},
        {"itu-maps", "DIR"},
        {"pol", "h|v"},
        {"pressure", "HPA"},
        {"temperature", "DEG_C"},
    }};
    std::array<std::string, Names.size()> texts;
    std::array<CLI::Option*, Names.size()> options{};

    void Add(CLI::App& command) {
        command
            .add_option("--method", method,
                        "prediction method: classic (default; the older edition of ITU-R P.452 "
                        "this program has always used, 0.7 to 30 GHz) or p452-18 (Recommendation "
                        "ITU-R P.452-18 (10/2023), 0.1 to 50 GHz, with the inputs below; --n0 is "
                        "then its N0, 200 to 500, and the method sets the "
                        "water vapour density itself)")
            ->type_name("METHOD");
        const char* help[Names.size()] = {
            "p452-18: refractivity lapse rate, N-units/km, 0 to 150 (default: from --itu-maps "
            "at the path centre, else 45)",
            "p452-18: folder of the ITU maps DN50.TXT and N050.TXT, read at the path centre "
            "for delta-n and n0 not given (default: none; delta-n 45, n0 325)",
            "p452-18: polarisation, horizontal (default) or vertical",
            "p452-18: dry-air pressure, hPa, 100 to 1100 (default 1013.25)",
            "p452-18: air temperature, deg C, -100 to 60 (default 15)"};
        for (std::size_t i = 0; i < Names.size(); ++i) {
            options[i] = command.add_option(std::string("--") + Names[i].first, texts[i], help[i])
                             ->type_name(Names[i].second);
        }
    }

    std::string ApplyMethod(CalcInputs& inputs) const {
        return SetMethodInput(inputs, "method", method);
    }

    std::string Apply(CalcInputs& inputs) const {
        for (std::size_t i = 0; i < Names.size(); ++i) {
            if (options[i]->count() > 0) {
                std::string problem = SetMethodInput(inputs, Names[i].first, texts[i]);
                if (!problem.empty()) {
                    return problem;
                }
            }
        }
        return {};
    }
};

// The sentence for a folder that is missing or cannot be read ("the terrain directory 'x'
// does not exist", "... is not a directory", "... cannot be read: Permission denied"), or
// empty when it was listed.
std::string CheckTerrainDirectory(const morrowen::TerrainView& terrain) {
    return terrain.State() == morrowen::FolderState::Listed ? std::string() : terrain.Problem();
}

// A note (not an error) when the folder holds no tile at all, saying what follows from it
// ("no point has a height" for `height`).
void NoteMissingTiles(const morrowen::TerrainView& terrain, const char* consequence) {
    if (terrain.AvailableCount() > 0) {
        return;
    }
    std::cerr << "morrowen-cli: note: no terrain tiles in '" << terrain.Directory() << "', so "
              << consequence << "\n";
}

// A file option given with an empty name: refused rather than taken as "do not save".
std::string CheckFileName(const CLI::Option* option, const std::string& name) {
    if (option->count() > 0 && name.empty()) {
        return "the file name of " + option->get_name() + " is empty";
    }
    return {};
}

// True when the two names lead to one file (also through links, "./", "..", or two hard
// links of one file).
bool SameFile(const std::string& first, const std::string& second) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(first, ec) && fs::exists(second, ec)) {
        const bool same = fs::equivalent(first, second, ec);
        if (!ec) {
            return same;
        }
    }
    const auto resolved = [](const std::string& name) {
        std::error_code error;
        fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
        return error ? fs::absolute(name, error).lexically_normal() : path;
    };
    return resolved(first) == resolved(second);
}

// A link over folders without any tile would be a link over sea level: refused unless the
// user says with --no-terrain that this is what is meant. A folder of its own (--terrain-dir)
// is named; the default search names the working directory and the data folders.
std::string RefuseMissingTerrain(const TerrainChoice& choice, const morrowen::TerrainView& view,
                                 bool noTerrain) {
    if (noTerrain || TerrainTilesPresent(view)) {
        return {};
    }
    if (choice.terrainDirectory) {
        return MissingTilesText(*choice.terrainDirectory);
    }
    return "no terrain tiles in the working directory '" + AbsoluteFolder(".") +
           "' nor in the data folders (morrowen-cli sources lists them): give the folder of "
           "the tiles with --terrain-dir, or --no-terrain to take every height as sea level";
}

// The choice of a command's terrain options; an empty sentence, or what went wrong.
std::string ChooseTerrain(TerrainChoice& choice, const CLI::Option* terrainDirOption,
                          const std::string& terrainDirectory,
                          const std::vector<std::string>& dems) {
    if (terrainDirOption != nullptr && terrainDirOption->count() > 0) {
        choice.terrainDirectory = terrainDirectory;
    }
    choice.dems = dems;
    return choice.Open();
}

// The terrain of a command, chosen and looked at once: the view its run reads. The sentence of
// what is wrong (a model that cannot serve, a folder that is missing or cannot be read), or
// empty.
std::string LookAtTerrain(TerrainChoice& choice, morrowen::TerrainView& view,
                          const CLI::Option* terrainDirOption, const std::string& terrainDirectory,
                          const std::vector<std::string>& dems) {
    if (std::string problem = ChooseTerrain(choice, terrainDirOption, terrainDirectory, dems);
        !problem.empty()) {
        return problem;
    }
    view = choice.Refresh();
    return CheckTerrainDirectory(view);
}

std::optional<double> ParseDegrees(const std::string& text, double limit) {
    const std::optional<double> value = ParseNumber(text);
    if (!value || *value < -limit || *value > limit) {
        return std::nullopt;
    }
    return value;
}

struct LinkCommand {
    CalcInputs inputs;
    NumericOptions numbers;
    MethodOptions method;
    std::string format = "deg";
    bool imperial = false;
    bool flatEarth = false;
    std::string terrainDirectory = ".";
    CLI::Option* terrainDirOption = nullptr;
    std::vector<std::string> dems;
    bool verbose = false;
    bool noTerrain = false;
    std::string profileOut;
    std::string predictionOut;
    CLI::Option* profileOutOption = nullptr;
    CLI::Option* predictionOutOption = nullptr;
    bool json = false;

    int Run(Output& out) {
        if (auto code = FormatFromName(format)) {
            inputs.locationFormat = *code;
        } else {
            return Fail(ExitBadInput, "the format '" + format + "' is not one of deg, ngr, loc");
        }
        if (std::string problem = method.ApplyMethod(inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (std::string problem = numbers.Apply(inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (std::string problem = method.Apply(inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        for (const auto& [option, name] :
             {std::pair{profileOutOption, &profileOut}, {predictionOutOption, &predictionOut}}) {
            if (std::string problem = CheckFileName(option, *name); !problem.empty()) {
                return Fail(ExitBadInput, problem);
            }
        }
        if (!profileOut.empty() && !predictionOut.empty() && SameFile(profileOut, predictionOut)) {
            return Fail(ExitBadInput, "--profile-out and --prediction-out name the same file '" +
                                          predictionOut +
                                          "'; the second table would replace the first");
        }
        inputs.metric = !imperial;
        inputs.flatEarth = flatEarth;
        if (std::string problem = CheckLocations(inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        TerrainChoice terrain;
        morrowen::TerrainView view;
        if (std::string problem =
                LookAtTerrain(terrain, view, terrainDirOption, terrainDirectory, dems);
            !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (std::string problem = RefuseMissingTerrain(terrain, view, noTerrain);
            !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        LinkOptions options;
        options.tables = true; // the report, the JSON document and the saved tables
        const LinkRun run = RunLink(inputs, view, options);
        if (verbose) {
            std::istringstream lines(SourcesReport(run));
            for (std::string line; std::getline(lines, line);) {
                std::cerr << "morrowen-cli: terrain: " << line << "\n";
            }
        }
        if (run.status != ExitOk && !run.predictionFailed) {
            return Fail(run.status, run.error);
        }
        if (std::string warning = TerrainWarning(run); !warning.empty()) {
            std::cerr << "morrowen-cli: warning: " << warning << "\n";
        }
        // Files only once everything has succeeded, each written whole or not at all.
        if (!run.predictionFailed) {
            for (const auto& [name, lines] :
                 {std::pair{&profileOut, &run.result.profile->tableLines},
                  {&predictionOut, &run.result.prediction->tableLines}}) {
                if (name->empty()) {
                    continue;
                }
                if (std::string problem = WriteSavedTable(*name, *lines); !problem.empty()) {
                    return Fail(ExitFailure, problem);
                }
            }
        }
        // A failed prediction still shows the window's lines ("------ dB"), then says so.
        out.Write(json ? DumpJson(LinkDocument(run)) + "\n" : LinkReport(run));
        return run.predictionFailed ? Fail(run.status, run.error) : ExitOk;
    }
};

struct ConvertCommand {
    std::string text;
    std::string format = "deg";
    bool json = false;

    int Run(Output& out) const {
        const std::optional<int> code = FormatFromName(format);
        if (!code) {
            return Fail(ExitBadInput, "the format '" + format + "' is not one of deg, ngr, loc");
        }
        CLocator location(text, *code);
        if (json) {
            out.Write(DumpJson(ConvertDocument(location)) + "\n");
        }
        if (!location.IsValid()) {
            return Fail(ExitBadInput, "the location '" + text + "' is not a valid " +
                                          FormatDescription(*code) + " location");
        }
        if (!json) {
            std::ostringstream report;
            report << "Maidenhead     " << location.AsText(LocatorFormat::Maidenhead) << "\n"
                   << "National grid  " << location.AsText(LocatorFormat::NationalGrid) << "\n"
                   << "Degrees        " << location.AsText(LocatorFormat::Degrees) << "\n"
                   << "DMS            " << location.AsText(LocatorFormat::DegMinSec) << "\n"
                   << "Easting        " << location.GetEasting() << "\n"
                   << "Northing       " << location.GetNorthing() << "\n";
            out.Write(report.str());
        }
        return ExitOk;
    }
};

struct HeightCommand {
    std::string latText;
    std::string lonText;
    std::string terrainDirectory = ".";
    CLI::Option* terrainDirOption = nullptr;
    std::vector<std::string> dems;
    bool json = false;

    int Run(Output& out) const {
        const std::optional<double> lat = ParseDegrees(latText, 90);
        if (!lat) {
            return Fail(ExitBadInput,
                        "the latitude '" + latText + "' is not a number of degrees from -90 to 90");
        }
        const std::optional<double> lon = ParseDegrees(lonText, 180);
        if (!lon) {
            return Fail(ExitBadInput, "the longitude '" + lonText +
                                          "' is not a number of degrees from -180 to 180");
        }
        TerrainChoice terrain;
        morrowen::TerrainView view;
        if (std::string problem =
                LookAtTerrain(terrain, view, terrainDirOption, terrainDirectory, dems);
            !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        NoteMissingTiles(view, "no point has a height");
        int interpolated = 0;
        int node = 0;
        int outside = 0;
        std::vector<int> bySource(
            TileCount + (terrain.HasModels() ? terrain.models->Rasters().size() : 0), 0);
        const auto count = [&bySource](int source) {
            if (source >= 0 && static_cast<std::size_t>(source) < bySource.size()) {
                ++bySource[static_cast<std::size_t>(source)];
            }
        };
        try {
            CGTOPO30 source(view);
            interpolated = source.GetHeight(*lat, *lon, true);
            count(source.LastSource());
            node = source.GetHeight(*lat, *lon, false);
            count(source.LastSource());
            outside = source.OutsideValue();
        } catch (const TileHeaderError& error) {
            return Fail(ExitFailure, error.what());
        }
        const std::vector<morrowen::ServedSource> served = morrowen::ListServed(bySource, view);
        if (json) {
            Json document = HeightDocument(*lat, *lon, interpolated, node);
            if (terrain.HasModels()) {
                document["sources"] = SourcesJson(served);
            }
            out.Write(DumpJson(document) + "\n");
        } else {
            const auto show = [outside](int height) {
                return height > -9999      ? std::to_string(height) + " m"
                       : height == outside ? std::string("none (no tile covers the point)")
                                           : std::string("none (sea or missing data)");
            };
            out.Write("Interpolated height  " + show(interpolated) + "\n" +
                      "Node height          " + show(node) + "\n");
            if (terrain.HasModels()) {
                for (const morrowen::ServedSource& source : served) {
                    out.Write("Source               " + source.name + " (" +
                              ResolutionText(source.resolutionM) + ")\n");
                }
            }
        }
        return ExitOk;
    }
};

struct SourcesCommand {
    std::string terrainDirectory = ".";
    CLI::Option* terrainDirOption = nullptr;
    std::vector<std::string> dems;
    bool json = false;

    int Run(Output& out) const {
        TerrainChoice terrain;
        morrowen::TerrainView view;
        if (std::string problem =
                LookAtTerrain(terrain, view, terrainDirOption, terrainDirectory, dems);
            !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        out.Write(json ? DumpJson(SourcesDocument(terrain, view)) + "\n"
                       : SourcesText(terrain, view));
        return ExitOk;
    }
};

struct PredictCommand {
    std::string profileIn;
    std::string latText;
    NumericOptions numbers;
    MethodOptions method;
    std::string txLonText;
    std::string rxLatText;
    std::string rxLonText;
    std::string predictionOut;
    CLI::Option* predictionOutOption = nullptr;
    bool json = false;

    int Run(Output& out) {
        CalcInputs inputs;
        if (std::string problem = method.ApplyMethod(inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (std::string problem = numbers.Apply(inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (std::string problem = method.Apply(inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        const bool p452_18 = inputs.method == PredictionMethod::P452_18;
        if (!p452_18 && !(txLonText + rxLatText + rxLonText).empty()) {
            return Fail(ExitBadInput,
                        "--tx-lon, --rx-lat and --rx-lon are inputs of --method p452-18 only");
        }
        const std::optional<double> lat = ParseDegrees(latText, 90);
        if (!lat) {
            return Fail(ExitBadInput,
                        "the latitude '" + latText + "' is not a number of degrees from -90 to 90");
        }
        if (std::string problem = CheckFileName(predictionOutOption, predictionOut);
            !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (!predictionOut.empty() && profileIn != "-" && SameFile(profileIn, predictionOut)) {
            return Fail(ExitBadInput, "--prediction-out names the profile file '" + profileIn +
                                          "'; the table would replace the profile");
        }
        std::string error;
        const std::optional<UserProfile> profile = ReadProfileFile(profileIn, error);
        if (!profile) {
            return Fail(ExitBadInput, error);
        }
        if (p452_18) {
            return RunP452_18(out, inputs, *lat, *profile);
        }
        const Prediction prediction =
            PredictTransmissionLoss(profile->distanceKm, profile->groundM,
                                    MakeLinkParameters(inputs, *lat), TimePercentages);
        // The same table the window fills; no gas loss is asked for here.
        const PredictionStage stage = MakePredictionStage(prediction, inputs, 0.0);
        const bool failed = stage.prediction.pathClass == PathClass::Failed;
        if (!failed && !predictionOut.empty()) {
            if (std::string problem = WriteSavedTable(predictionOut, stage.tableLines);
                !problem.empty()) {
                return Fail(ExitFailure, problem);
            }
        }
        if (json) {
            const Json document{{"analysis", AnalysisJson(prediction.analysis)},
                                {"prediction", PredictionJson(prediction)}};
            out.Write(DumpJson(document) + "\n");
        } else {
            for (const std::string& line : stage.tableLines) {
                out.Write(line + "\n");
            }
        }
        if (failed) {
            const std::string file = profileIn == "-" ? "standard input" : "'" + profileIn + "'";
            const std::size_t points = profile->distanceKm.size();
            return Fail(ExitFailure,
                        points == 0   ? "no prediction can be made: " + file + " holds no points"
                        : points == 1 ? "no prediction can be made: " + file +
                                            " holds one point, and a path needs two"
                                      : "no prediction can be made over the profile in " + file);
        }
        return ExitOk;
    }

    // `predict --method p452-18`: the profile's clutter and zones as the file gives them
    // (two columns: no clutter, every point inland), the path centre from the coordinates.
    int RunP452_18(Output& out, const CalcInputs& inputs, double txLat, const UserProfile& file) {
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
        // The path centre (and so beta0) comes from both ends: a default would put it
        // somewhere the profile is not.
        if (txLonText.empty() || rxLatText.empty() || rxLonText.empty()) {
            return Fail(ExitBadInput, "--method p452-18 needs both ends of the path for its "
                                      "centre: give --tx-lon, --rx-lat and --rx-lon");
        }
        std::string problem;
        const double txLon = degrees(txLonText, 0, 180, "TX longitude", problem);
        const double rxLat = degrees(rxLatText, txLat, 90, "RX latitude", problem);
        const double rxLon = degrees(rxLonText, txLon, 180, "RX longitude", problem);
        if (!problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        p452_18::Profile profile;
        profile.distanceKm = file.distanceKm;
        profile.heightM = file.groundM;
        profile.clutterHeightM = file.clutterM;
        for (int code : file.zone) {
            profile.zone.push_back(code == 1   ? p452_18::RadioClimaticZone::CoastalLand
                                   : code == 3 ? p452_18::RadioClimaticZone::Sea
                                               : p452_18::RadioClimaticZone::Inland);
        }
        const P452_18Result result =
            morrowen::RunP452_18(profile, inputs, {txLat, txLon}, {rxLat, rxLon});
        if (std::string refusal = P452_18Refusal(result); !refusal.empty()) {
            return Fail(ExitBadInput, refusal);
        }
        const PredictionStage stage = MakeP452_18Stage(result, inputs);
        if (!predictionOut.empty()) {
            if (std::string failure = WriteSavedTable(predictionOut, stage.tableLines);
                !failure.empty()) {
                return Fail(ExitFailure, failure);
            }
        }
        if (json) {
            const Json document{{"analysis", nullptr},
                                {"prediction", PredictionJson(stage.prediction)}};
            out.Write(DumpJson(WithP452_18(document, result)) + "\n");
        } else {
            for (const std::string& line : stage.tableLines) {
                out.Write(line + "\n");
            }
        }
        return ExitOk;
    }
};

// CLI11's message as one sentence: first letter lower case, no full stop.
std::string Sentence(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '.')) {
        message.pop_back();
    }
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z' &&
        !(message.size() > 1 && message[1] >= 'A' && message[1] <= 'Z')) {
        message[0] = static_cast<char>(message[0] - 'A' + 'a');
    }
    return message;
}

// The status of a command, made a failure when its output could not be written in full.
int Finish(int status, Output& out) {
    if (!out.Flush()) {
        Fail(ExitFailure, out.Failure());
        return status == ExitOk ? ExitFailure : status; // a failure already told keeps its status
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Morrowen Calculator on the command line: basic transmission loss of a "
                 "point-to-point link after ITU-R P.452 over GTOPO30-layout terrain tiles",
                 "morrowen-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version",
                         std::string("morrowen-cli (Morrowen Calculator) ") + morrowen::Version);

    LinkCommand link;
    CLI::App* linkApp = app.add_subcommand("link", "one link: profile, prediction and tables");
    linkApp->add_option("--tx", link.inputs.startText, "transmitter location")
        ->required()
        ->type_name("LOCATION");
    linkApp->add_option("--rx", link.inputs.endText, "receiver location")
        ->required()
        ->type_name("LOCATION");
    linkApp->add_option("--format", link.format, "location format: deg (default), ngr, loc")
        ->type_name("FORMAT");
    link.numbers.Add(*linkApp);
    link.method.Add(*linkApp);
    linkApp->add_flag("--imperial", link.imperial, "tables in feet and miles");
    linkApp->add_flag("--flat-earth", link.flatEarth, "profile chart without the earth bulge");
    link.terrainDirOption =
        linkApp
            ->add_option("--terrain-dir", link.terrainDirectory,
                         "folder of the terrain tiles (default: the working directory, then the "
                         "data folders)")
            ->type_name("DIR");
    linkApp
        ->add_option("--dem", link.dems,
                     "elevation model (a raster file, or a folder of them) asked before the "
                     "tiles; may be given more than once")
        ->type_name("PATH");
    linkApp->add_flag("--verbose", link.verbose,
                      "say on standard error which terrain sources served the path");
    linkApp->add_flag("--no-terrain", link.noTerrain,
                      "calculate even without any terrain tile: every height at sea level");
    link.profileOutOption =
        linkApp->add_option("--profile-out", link.profileOut, "save the profile table to FILE")
            ->type_name("FILE");
    link.predictionOutOption = linkApp
                                   ->add_option("--prediction-out", link.predictionOut,
                                                "save the prediction table to FILE")
                                   ->type_name("FILE");
    linkApp->add_flag("--json", link.json, "print one JSON document");

    ConvertCommand convert;
    CLI::App* convertApp =
        app.add_subcommand("convert", "one location in every format, with easting and northing");
    convertApp->add_option("TEXT", convert.text, "the location")->required()->type_name("");
    convertApp->add_option("--format", convert.format, "format of TEXT: deg (default), ngr, loc")
        ->type_name("FORMAT");
    convertApp->add_flag("--json", convert.json, "print one JSON document");

    HeightCommand height;
    CLI::App* heightApp = app.add_subcommand(
        "height", "ground height at a point: interpolated, and at the grid node at or north-west "
                  "of the point");
    // A positional's name is the name of its value: no second name after it.
    heightApp->add_option("LAT", height.latText, "latitude, degrees north (south negative)")
        ->required()
        ->type_name("");
    heightApp->add_option("LON", height.lonText, "longitude, degrees east (west negative)")
        ->required()
        ->type_name("");
    height.terrainDirOption =
        heightApp
            ->add_option("--terrain-dir", height.terrainDirectory, "folder of the terrain tiles")
            ->type_name("DIR");
    heightApp->add_option("--dem", height.dems, "elevation model asked before the tiles")
        ->type_name("PATH");
    heightApp->add_flag("--json", height.json, "print one JSON document");

    BatchOptions batch;
    std::string threadsText;
    CLI::App* batchApp = app.add_subcommand("batch", "many links from a CSV file, one a row");
    batchApp
        ->add_option("FILE", batch.file,
                     "CSV file ('-': standard input): a header of link option names, then rows")
        ->required()
        ->type_name("");
    CLI::Option* batchTerrainDir =
        batchApp->add_option("--terrain-dir", batch.terrainDirectory, "folder of the terrain tiles")
            ->type_name("DIR");
    std::vector<std::string> batchDems;
    batchApp->add_option("--dem", batchDems, "elevation model asked before the tiles")
        ->type_name("PATH");
    bool batchNoTerrain = false;
    batchApp->add_flag("--no-terrain", batchNoTerrain,
                       "calculate even without any terrain tile: every height at sea level");
    batchApp->add_flag("--json", batch.json, "print one JSON array of link documents");
    batchApp->add_option("--threads", threadsText, "worker threads (default: one per core)")
        ->type_name("N");

    SourcesCommand sources;
    CLI::App* sourcesApp = app.add_subcommand(
        "sources", "the terrain a command reads: elevation models and tiles, with extents");
    sources.terrainDirOption =
        sourcesApp
            ->add_option("--terrain-dir", sources.terrainDirectory, "folder of the terrain tiles")
            ->type_name("DIR");
    sourcesApp->add_option("--dem", sources.dems, "elevation model asked before the tiles")
        ->type_name("PATH");
    sourcesApp->add_flag("--json", sources.json, "print one JSON document");

    PredictCommand predict;
    CLI::App* predictApp =
        app.add_subcommand("predict", "the prediction over a profile of your own");
    predictApp
        ->add_option("--profile-in", predict.profileIn,
                     "CSV file ('-': standard input): distance km, ground height m, one point a "
                     "line; or the ITU layout: distance km, height m, clutter height m, zone "
                     "(A1, A2, B or 1, 2, 3), after a header line")
        ->required()
        ->type_name("FILE");
    predictApp->add_option("--lat", predict.latText, "transmitter latitude, degrees")
        ->required()
        ->type_name("DEG");
    predict.numbers.Add(*predictApp, {"freq", "tx-gain", "rx-gain", "tx-mast", "rx-mast", "n0"});
    predict.method.Add(*predictApp);
    predictApp
        ->add_option("--tx-lon", predict.txLonText,
                     "p452-18: transmitter longitude, degrees (needed)")
        ->type_name("DEG");
    predictApp
        ->add_option("--rx-lat", predict.rxLatText, "p452-18: receiver latitude, degrees (needed)")
        ->type_name("DEG");
    predictApp
        ->add_option("--rx-lon", predict.rxLonText, "p452-18: receiver longitude, degrees (needed)")
        ->type_name("DEG");
    predict.predictionOutOption = predictApp
                                      ->add_option("--prediction-out", predict.predictionOut,
                                                   "save the prediction table to FILE")
                                      ->type_name("FILE");
    predictApp->add_flag("--json", predict.json, "print the analysis and prediction as JSON");

    StreamOutput out(stdout);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            // --help, --version: its text is output like any other and checked as such.
            std::ostringstream text;
            const int status = app.exit(e, text, std::cerr);
            out.Write(text.str());
            return Finish(status, out);
        }
        const auto isSubcommand = [&](const std::string& word) {
            for (const CLI::App* sub :
                 {linkApp, convertApp, heightApp, batchApp, predictApp, sourcesApp}) {
                if (sub->check_name(word)) {
                    return true;
                }
            }
            return false;
        };
        if (argc > 1 && argv[1][0] != '-' && !isSubcommand(argv[1])) {
            return Fail(ExitBadInput, std::string("'") + argv[1] +
                                          "' is not a subcommand: use link, convert, height, "
                                          "batch, predict or sources");
        }
        return Fail(ExitBadInput, Sentence(e.what()));
    }

    if (linkApp->parsed()) {
        return Finish(link.Run(out), out);
    }
    if (convertApp->parsed()) {
        return Finish(convert.Run(out), out);
    }
    if (heightApp->parsed()) {
        return Finish(height.Run(out), out);
    }
    if (predictApp->parsed()) {
        return Finish(predict.Run(out), out);
    }
    if (sourcesApp->parsed()) {
        return Finish(sources.Run(out), out);
    }
    if (!threadsText.empty()) {
        const std::optional<double> threads = ParseNumber(threadsText);
        if (!threads || *threads < 0 || *threads > 1024 || *threads != static_cast<int>(*threads)) {
            return Fail(ExitBadInput, "the thread count '" + threadsText +
                                          "' is not a whole number from 0 to 1024");
        }
        batch.threads = static_cast<int>(*threads);
    }
    TerrainChoice batchTerrain;
    if (std::string problem =
            ChooseTerrain(batchTerrain, batchTerrainDir, batch.terrainDirectory, batchDems);
        !problem.empty()) {
        return Fail(ExitBadInput, problem);
    }
    if (std::string problem = CheckTerrainDirectory(batchTerrain.Refresh()); !problem.empty()) {
        return Fail(ExitBadInput, problem);
    }
    batch.terrain = batchTerrain;
    // A folder without tiles is refused only once the file has been opened and its header
    // accepted, so that a file that cannot be read is what is said first.
    const BatchEnd end = RunBatch(batch, out, [&batchTerrain, batchNoTerrain] {
        return RefuseMissingTerrain(batchTerrain, batchTerrain.Refresh(), batchNoTerrain);
    });
    if (!end.error.empty()) {
        Fail(end.status, end.error);
    }
    return end.status == ExitOk ? Finish(ExitOk, out) : end.status;
}
