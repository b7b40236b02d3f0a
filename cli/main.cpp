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

// --method and the inputs of each method's own (cli/Method.h), read from the methods'
// descriptions: the method is applied before any other input, since the limits of the
// common inputs may depend on it. An input that a method takes in place of a common one of
// the same name (--n0) has no option of its own.
struct MethodOptions {
    std::string method = DefaultMethod().name;
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<CLI::Option*> options;

    void Add(CLI::App& command) {
        command.add_option("--method", method, MethodOptionHelp())->type_name("METHOD");
        for (const MethodDescription* description : Methods()) {
            for (const MethodField& field : description->fields) {
                const std::string option = field.input.option;
                const bool common = FindNumericField(option) != nullptr;
                if (common || std::find(names.begin(), names.end(), option) != names.end()) {
                    continue;
                }
                names.push_back(option);
            }
        }
        texts.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            options.push_back(command
                                  .add_option("--" + names[i], texts[i], FieldHelp(names[i]))
                                  ->type_name(FieldValueName(names[i])));
        }
    }

    // "NAME: help" for each method that has the input, one after the other.
    static std::string FieldHelp(const std::string& option) {
        std::string help;
        for (const MethodDescription* description : Methods()) {
            if (const MethodField* field = FindMethodField(*description, option)) {
                help += (help.empty() ? "" : "; ") + std::string(description->name) + ": " +
                        field->help;
            }
        }
        return help;
    }

    static std::string FieldValueName(const std::string& option) {
        for (const MethodDescription* description : Methods()) {
            if (const MethodField* field = FindMethodField(*description, option)) {
                return field->valueName;
            }
        }
        return "VALUE";
    }

    std::string ApplyMethod(CalcInputs& inputs) const {
        return SetMethodInput(inputs, "method", method);
    }

    std::string Apply(CalcInputs& inputs) const {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (options[i]->count() > 0) {
                std::string problem = SetMethodInput(inputs, names[i], texts[i]);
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
        const MethodDescription& method = *MethodOf(inputs);
        if (!method.needsPathEnds && !(txLonText + rxLatText + rxLonText).empty()) {
            return Fail(ExitBadInput,
                        "--tx-lon, --rx-lat and --rx-lon are inputs of --method " +
                            MethodsNeedingPathEnds() + " only");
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
        const std::optional<UserProfile> file = ReadProfileFile(profileIn, error);
        if (!file) {
            return Fail(ExitBadInput, error);
        }
        itu::GeoPoint tx{*lat, 0};
        std::optional<itu::GeoPoint> rx;
        if (method.needsPathEnds) {
            if (std::string problem = PathEnds(method, tx, rx); !problem.empty()) {
                return Fail(ExitBadInput, problem);
            }
        }
        // The profile's clutter and zones as the file gives them (two columns: no clutter,
        // no zones), for the methods that read them.
        MethodProfile profile;
        profile.distanceKm = file->distanceKm;
        profile.groundM = file->groundM;
        profile.clutterM = file->clutterM;
        for (int code : file->zone) {
            profile.zones.push_back(code == 1   ? itu::RadioClimaticZone::CoastalLand
                                    : code == 3 ? itu::RadioClimaticZone::Sea
                                                : itu::RadioClimaticZone::Inland);
        }
        // The same table the window fills; no gas loss is asked for here.
        const PredictionStage stage =
            PredictStage(profile, MakeMethodLink(inputs, tx, rx, 0.0), inputs);
        if (!stage.refusal.empty()) {
            return Fail(ExitBadInput, stage.refusal);
        }
        const Prediction& prediction = stage.prediction;
        const bool failed = prediction.pathClass == PathClass::Failed;
        if (!failed && !predictionOut.empty()) {
            if (std::string problem = WriteSavedTable(predictionOut, stage.tableLines);
                !problem.empty()) {
                return Fail(ExitFailure, problem);
            }
        }
        if (json) {
            const Json document{{"analysis", AnalysisJson(prediction.analysis)},
                                {"prediction", PredictionJson(prediction)}};
            out.Write(DumpJson(WithMethod(document, stage)) + "\n");
        } else {
            for (const std::string& line : stage.tableLines) {
                out.Write(line + "\n");
            }
        }
        if (failed) {
            const std::string where = profileIn == "-" ? "standard input" : "'" + profileIn + "'";
            const std::size_t points = file->distanceKm.size();
            return Fail(ExitFailure,
                        points == 0   ? "no prediction can be made: " + where + " holds no points"
                        : points == 1 ? "no prediction can be made: " + where +
                                            " holds one point, and a path needs two"
                                      : "no prediction can be made over the profile in " + where);
        }
        return ExitOk;
    }

    // The names of the methods that need both ends of the path.
    static std::string MethodsNeedingPathEnds() {
        std::string names;
        for (const MethodDescription* method : Methods()) {
            if (method->needsPathEnds) {
                names += (names.empty() ? "" : ", ") + std::string(method->name);
            }
        }
        return names;
    }

    // Both ends of the path from --lat, --tx-lon, --rx-lat and --rx-lon: a method that reads
    // values at the path centre needs them all (a default would put the centre somewhere the
    // profile is not). The sentence of a refusal, or empty.
    std::string PathEnds(const MethodDescription& method, itu::GeoPoint& tx,
                         std::optional<itu::GeoPoint>& rx) const {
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
        if (txLonText.empty() || rxLatText.empty() || rxLonText.empty()) {
            return "--method " + std::string(method.name) +
                   " needs both ends of the path for its centre: give --tx-lon, --rx-lat and "
                   "--rx-lon";
        }
        std::string problem;
        tx.longitudeDeg = degrees(txLonText, 180, "TX longitude", problem);
        const double rxLat = degrees(rxLatText, 90, "RX latitude", problem);
        const double rxLon = degrees(rxLonText, 180, "RX longitude", problem);
        rx = itu::GeoPoint{rxLat, rxLon};
        return problem;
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
    // The receiver's end, for the methods that need both ends.
    const std::string ends = PredictCommand::MethodsNeedingPathEnds() + ": ";
    predictApp
        ->add_option("--tx-lon", predict.txLonText, ends + "transmitter longitude, degrees (needed)")
        ->type_name("DEG");
    predictApp->add_option("--rx-lat", predict.rxLatText, ends + "receiver latitude, degrees (needed)")
        ->type_name("DEG");
    predictApp->add_option("--rx-lon", predict.rxLonText, ends + "receiver longitude, degrees (needed)")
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
