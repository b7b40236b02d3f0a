// `coverage`: the loss map round one transmitter (calc/Coverage.h), written as a GeoTIFF of
// float32 dB, and its summary.

#include "calc/Coverage.h"
#include "calc/Escape.h"
#include "calc/MapImage.h"
#include "calc/Palette.h"
#include "cli/Checks.h"
#include "cli/Command.h"
#include "cli/Csv.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"
#include "cli/MethodOptions.h"
#include "cli/NumericOptions.h"
#include "cli/ProfileInputs.h"
#include "cli/TerrainOptions.h"
#ifdef MORROWEN_HAVE_GDAL
#include "terrain-gdal/GeoTiffWriter.h"
#endif

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace morrowen {

namespace {

namespace fs = std::filesystem;

std::optional<double> Number(const std::string& text) {
    return ParseNumber(text);
}

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

class CoverageCommand final : public Command {
public:
    CLI::App* Add(CLI::App& app) override {
        CLI::App* command = app.add_subcommand(
            "coverage", "loss map round one transmitter: a GeoTIFF, and a PNG or KML");
        command->add_option("--tx", inputs_.startText, "transmitter location")
            ->required()
            ->type_name("LOCATION");
        command->add_option("--format", format_, "location format: deg (default), ngr, loc")
            ->type_name("FORMAT");
        command
            ->add_option("--radius", radiusText_,
                         "radius of the map, km (above 0, at most " +
                             Shortest(MaxCoverageRadiusKm) + ")")
            ->required()
            ->type_name("KM");
        command
            ->add_option("--resolution", resolutionText_,
                         "cell size, arc-seconds (default 30), or auto: the finest elevation "
                         "model's pixel")
            ->type_name("ARCSEC|auto");
        numbers_.Add(*command);
        AddMethodOptions(*command, method_, MethodOptionsFor::Coverage);
        command->add_option("--spacing", spacing_, SpacingHelp)->type_name("KM|auto");
        command->add_option("--datum", datum_, DatumHelp)->type_name("DATUM");
        terrain_.Add(*command, TerrainOptionsFor::Link);
        command->add_option("--eirp", eirpText_, "EIRP of the transmitter, dBm (with --threshold)")
            ->type_name("DBM");
        command
            ->add_option("--threshold", thresholdText_,
                         "receiver threshold, dBm: the summary gives the area at or above it")
            ->type_name("DBM");
        outOption_ = command->add_option("--out", out_, "the GeoTIFF of loss in dB to write")
                         ->required()
                         ->type_name("FILE.tif");
        command
            ->add_option("--png", png_,
                         "also the map as a PNG image through the palette, with its world file "
                         "(.pgw, OSGB36 degrees) beside it")
            ->type_name("FILE.png");
        command
            ->add_option("--kml", kml_,
                         "also a KML document laying the map on the ground (WGS 84), with its "
                         "image STEM.png and key STEM-key.png beside it")
            ->type_name("FILE.kml");
        command
            ->add_option("--palette", palette_,
                         "the images' colours from a file of 'loss dB, R, G, B[, A]' lines "
                         "(default: a stop every 10 dB from 80 to 200 dB; with --eirp and "
                         "--threshold: pass and fail)")
            ->type_name("FILE");
        command->add_option("--threads", threadsText_, "worker threads (default: one per core)")
            ->type_name("N");
        command->add_flag("--exact", exact_,
                          "each cell's own link instead of rays (the reference)");
        command
            ->add_option("--refine", refineText_,
                         "rays: a cell whose ray point differs by more than DB from a "
                         "neighbouring ray point takes its own link (default " +
                             Shortest(DefaultCoverageRefineDb) + " dB; 0: never)")
            ->type_name("DB");
        command
            ->add_option(
                "--shard", shardText_,
                "compute only shard K of N (1 <= K <= N <= " + std::to_string(MaxCoverageShards) +
                    "): a sector of the rays, or of the cell rows with --exact, on the "
                    "whole map's window; the N GeoTIFFs mosaic to the whole map")
            ->type_name("K/N");
        command->add_flag("--json", json_, "print one JSON document");
        return command;
    }

    int Run(Output& out) override { return Finish(Execute(out), out); }

private:
    int Execute(Output& out) {
        CoverageRequest request;
        if (std::string problem = SetLinkInput(inputs_, "format", format_); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        inputs_.endText = inputs_.startText;
        // One time percentage, for any method: the method's own, or one of the 20 of the
        // table for a method that takes none.
        if (method_.percentTexts.size() > 1) {
            return Fail(ExitBadInput, "a coverage takes one --percent");
        }
        if (!method_.percentTexts.empty()) {
            const std::optional<double> p = Number(method_.percentTexts.front());
            if (!p) {
                return Fail(ExitBadInput, "the time percentage '" + method_.percentTexts.front() +
                                              "' is not a number");
            }
            request.percent = *p;
        }
        MethodOptions method = method_;
        method.percentTexts.clear();
        if (std::string problem = ApplyMethodOptions(method, numbers_, inputs_); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        for (const std::string& problem :
             {SetSpacingInput(inputs_, spacing_), SetDatumInput(inputs_, datum_)}) {
            if (!problem.empty()) {
                return Fail(ExitBadInput, problem);
            }
        }
        if (std::string problem = CheckLocations(inputs_); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        const std::optional<double> radius = Number(radiusText_);
        if (!radius) {
            return Fail(ExitBadInput, "the radius '" + radiusText_ + "' is not a number");
        }
        request.radiusKm = *radius;
        if (resolutionText_ == "auto") {
            request.arcSeconds.reset();
        } else if (const std::optional<double> arc = Number(resolutionText_)) {
            request.arcSeconds = *arc;
        } else {
            return Fail(ExitBadInput,
                        "the resolution '" + resolutionText_ + "' is not a number or auto");
        }
        std::optional<double> eirp;
        std::optional<double> threshold;
        for (const auto& [text, value, name] :
             {std::tuple{&eirpText_, &eirp, "EIRP"}, {&thresholdText_, &threshold, "threshold"}}) {
            if (text->empty()) {
                continue;
            }
            *value = Number(*text);
            if (!*value || !(std::fabs(**value) <= 1000)) {
                return Fail(ExitBadInput, std::string("the ") + name + " '" + *text +
                                              "' is not a number of dBm from -1000 to 1000");
            }
        }
        if (eirp.has_value() != threshold.has_value()) {
            return Fail(ExitBadInput, "--eirp and --threshold go together: the received level "
                                      "needs both");
        }
        request.refineDb = DefaultCoverageRefineDb;
        if (!refineText_.empty()) {
            const std::optional<double> refine = Number(refineText_);
            if (!refine) {
                return Fail(ExitBadInput, "the refinement '" + refineText_ + "' is not a number");
            }
            request.refineDb = *refine;
        }
        if (std::string problem = SetThreadCount(threadsText_, request.threads); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (!shardText_.empty()) {
            const std::optional<std::pair<int, int>> shard = ParseShard(shardText_);
            if (!shard) {
                return Fail(ExitBadInput, "the shard '" + EscapeControlBytes(shardText_) +
                                              "' is not K/N with whole numbers 1 <= K <= N <= " +
                                              std::to_string(MaxCoverageShards));
            }
            std::tie(request.shard, request.shards) = *shard;
        }
        if (std::string problem = CheckFileName(outOption_, out_); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        for (const std::string* file : {&out_, &png_, &kml_}) {
            if (std::string problem = CheckOutFolder(*file); !file->empty() && !problem.empty()) {
                return Fail(ExitBadInput, problem);
            }
        }
        for (const auto& [file, extension] : {std::pair{&png_, ".png"}, {&kml_, ".kml"}}) {
            if (!file->empty() && fs::path(*file).extension() != extension) {
                return Fail(ExitBadInput, "the file '" + EscapeControlBytes(*file) +
                                              "' does not end in " + extension);
            }
        }
        // The images' palette: the user's, else pass and fail when a threshold is given
        // (received level = EIRP - loss + RX gain), else the fixed loss palette.
        std::optional<Palette> palette;
        if (!palette_.empty()) {
            std::string problem;
            palette = ReadPalette(palette_, problem);
            if (!palette) {
                return Fail(ExitBadInput, CommandLineSentence(problem));
            }
        } else if (eirp && threshold) {
            palette = PassFailPalette(*eirp + inputs_.rxGain, *threshold);
        } else {
            palette = DefaultLossPalette();
        }
#ifndef MORROWEN_HAVE_GDAL
        return Fail(ExitFailure, "this morrowen-cli was built without GDAL, which writes the "
                                 "GeoTIFF of a coverage");
#else
        TerrainChoice terrain;
        morrowen::TerrainView view;
        if (std::string problem = terrain_.Look(terrain, view); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (std::string problem = terrain_.RefuseMissingTerrain(terrain, view); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        request.inputs = inputs_;
        request.terrain = view;
        request.exact = exact_;
        if (std::string problem = CheckCoverageRequest(request); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (isatty(STDERR_FILENO) == 1) {
            request.progress = [this](std::size_t done, std::size_t total) {
                const auto now = std::chrono::steady_clock::now();
                if (done == total || now - lastProgress_ > std::chrono::milliseconds(200)) {
                    lastProgress_ = now;
                    std::fprintf(stderr, "\rmorrowen-cli: coverage %zu of %zu %s", done, total,
                                 exact_ ? "rows" : "rays");
                    if (done == total) {
                        std::fputc('\n', stderr);
                    }
                }
            };
        }
        const auto start = std::chrono::steady_clock::now();
        const CoverageResult result = RunCoverage(request);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.end != CoverageEnd::Completed) {
            return Fail(result.end == CoverageEnd::BadInput ? ExitBadInput : ExitFailure,
                        result.error);
        }
        if (std::string problem = WriteGeoTiff(result.loss, out_,
                                               {"basic transmission loss", "dB",
                                                static_cast<int>(ThreadCountFor(request.threads))});
            !problem.empty()) {
            return Fail(ExitFailure, problem);
        }
        if (std::string problem = WriteImages(result.loss, *palette); !problem.empty()) {
            return Fail(ExitFailure, CommandLineSentence(problem));
        }
        const CoverageSummary summary = SummariseCoverage(result, inputs_.rxGain, eirp, threshold);
        const unsigned threads = ThreadCountFor(request.threads);
        out.Write(json_ ? DumpJson(Document(request, result, summary, seconds, threads, eirp,
                                            threshold)) +
                              "\n"
                        : Report(request, result, summary, seconds, threads, eirp, threshold));
        return ExitOk;
#endif
    }

    // The images of --png (with its world file) and --kml (with its image and key beside it).
    std::string WriteImages(const GeoGrid& grid, const Palette& palette) const {
        if (!png_.empty()) {
            for (const std::string& problem :
                 {WritePng(grid, palette, png_), WriteWorldFile(grid, png_)}) {
                if (!problem.empty()) {
                    return problem;
                }
            }
        }
        if (!kml_.empty()) {
            const fs::path kml(kml_);
            const std::string stem = kml.stem().string();
            const fs::path folder = kml.parent_path();
            for (const std::string& problem :
                 {WritePng(grid, palette, folder / (stem + ".png")),
                  WriteKeyPng(palette, folder / (stem + "-key.png")),
                  WriteKml(grid, stem + ".png", stem + "-key.png", kml)}) {
                if (!problem.empty()) {
                    return problem;
                }
            }
        }
        return {};
    }

    // "K/N": two whole numbers, 1 <= K <= N <= MaxCoverageShards.
    static std::optional<std::pair<int, int>> ParseShard(const std::string& text) {
        const std::size_t slash = text.find('/');
        if (slash == std::string::npos) {
            return std::nullopt;
        }
        const auto whole = [](const std::string& part) -> std::optional<int> {
            if (part.empty() || part.size() > 4 ||
                part.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
            }
            return std::stoi(part);
        };
        const std::optional<int> k = whole(text.substr(0, slash));
        const std::optional<int> n = whole(text.substr(slash + 1));
        if (!k || !n || *k < 1 || *k > *n || *n > MaxCoverageShards) {
            return std::nullopt;
        }
        return std::pair{*k, *n};
    }

    // What a shard computed: "shard 2 of 4: rays 282 to 563 of 1128", 1-based and inclusive.
    static std::string ShardText(const CoverageRequest& request, const CoverageResult& result) {
        const int items = request.exact ? result.loss.Height() : result.rays;
        const std::string what = request.exact ? "rows" : "rays";
        if (result.shardEnd <= result.shardFirst) {
            return "shard " + std::to_string(request.shard) + " of " +
                   std::to_string(request.shards) + ": no " + what + " of " + std::to_string(items);
        }
        return "shard " + std::to_string(request.shard) + " of " + std::to_string(request.shards) +
               ": " + what + " " + std::to_string(result.shardFirst + 1) + " to " +
               std::to_string(result.shardEnd) + " of " + std::to_string(items);
    }

    // The folder of a file to write must exist and take a new file: refused before any work.
    static std::string CheckOutFolder(const std::string& file) {
        const fs::path path(file);
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            return "cannot write '" + file + "': the folder '" + folder.string() +
                   "' does not exist";
        }
        if (fs::is_directory(path, error)) {
            return "cannot write '" + file + "': it is a folder";
        }
        if (access(folder.c_str(), W_OK | X_OK) != 0) {
            return "cannot write '" + file + "': the folder '" + folder.string() +
                   "' does not take new files (" + std::strerror(errno) + ")";
        }
        return {};
    }

    static std::string MethodName(const CoverageResult& result) {
        return result.method != nullptr ? result.method->name : "";
    }
    static std::string MethodTitle(const CoverageResult& result) {
        return result.method != nullptr ? result.method->title : "";
    }

    std::string Report(const CoverageRequest& request, const CoverageResult& result,
                       const CoverageSummary& summary, double seconds, unsigned threads,
                       std::optional<double> eirp, std::optional<double> threshold) const {
        std::string text;
        const auto add = [&text](const std::string& line) { text += line + "\n"; };
        // The method's title, and its name for --method unless the title ends with it.
        std::string method = MethodTitle(result);
        const std::string named = " (" + MethodName(result) + ")";
        if (!method.ends_with(named)) {
            method += named;
        }
        add("Coverage of " + EscapeControlBytes(inputs_.startText) + ", radius " +
            Shortest(request.radiusKm) + " km, " + method + " at " + Shortest(request.percent) +
            " % of time");
        add("Resolution " + Shortest(result.arcSeconds) + "\", spacing " +
            Fixed(result.spacingKm, 3) + " km, " +
            (request.exact ? std::string("each cell's own link")
                           : std::to_string(result.rays) + " rays of " +
                                 std::to_string(result.pointsPerRay) + " points"));
        if (!request.exact && request.refineDb > 0) {
            add("Refined " + std::to_string(result.cellsRefined) +
                " cells to their own links (ray points more than " + Shortest(request.refineDb) +
                " dB from a neighbour)");
        }
        if (request.shards > 1) {
            std::string shard = ShardText(request, result);
            shard[0] = 'S';
            add(shard + "; the cells below are the shard's");
        }
        add("Cells " + std::to_string(summary.cells) + " (" + std::to_string(result.loss.Width()) +
            " x " + std::to_string(result.loss.Height()) + "), " +
            std::to_string(summary.cellsWithValue) + " with a loss, " +
            Fixed(summary.discAreaKm2, 1) + " km2 within the radius");
        if (summary.minLossDb) {
            add("Loss min " + Fixed(*summary.minLossDb, 1) + " dB, median " +
                Fixed(*summary.medianLossDb, 1) + " dB, max " + Fixed(*summary.maxLossDb, 1) +
                " dB");
        }
        if (summary.aboveThresholdKm2) {
            add("Received level >= " + Shortest(*threshold) + " dBm (EIRP " + Shortest(*eirp) +
                " dBm, RX gain " + Shortest(inputs_.rxGain) + " dBi) over " +
                Fixed(*summary.aboveThresholdKm2, 1) + " km2");
        }
        for (const ServedSource& source : result.sources) {
            add("Terrain " + EscapeControlBytes(source.name) + ": " +
                std::to_string(source.samples) + " samples");
        }
        for (const std::string* file : {&png_, &kml_}) {
            if (!file->empty()) {
                add("Wrote " + EscapeControlBytes(*file));
            }
        }
        add("Wrote " + EscapeControlBytes(out_) + " in " + Fixed(seconds, 2) + " s on " +
            std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
        return text;
    }

    Json Document(const CoverageRequest& request, const CoverageResult& result,
                  const CoverageSummary& summary, double seconds, unsigned threads,
                  std::optional<double> eirp, std::optional<double> threshold) const {
        Json doc;
        doc["tx"] = {{"text", inputs_.startText}, {"lat", result.txLat}, {"lon", result.txLon}};
        doc["radius_km"] = request.radiusKm;
        doc["method"] = MethodName(result);
        doc["method_title"] = MethodTitle(result);
        doc["percent"] = request.percent;
        doc["mode"] = request.exact ? "exact" : "rays";
        doc["resolution_arcsec"] = result.arcSeconds;
        doc["spacing_km"] = result.spacingKm;
        doc["rays"] = result.rays;
        doc["points_per_ray"] = result.pointsPerRay;
        doc["refine_db"] = request.exact ? Json(nullptr) : Json(request.refineDb);
        doc["cells_refined"] = result.cellsRefined;
        doc["shard"] = {{"index", request.shard},
                        {"count", request.shards},
                        {"items", request.exact ? "rows" : "rays"},
                        {"first", result.shardFirst},
                        {"end", result.shardEnd},
                        {"text", ShardText(request, result)}};
        const GeoGrid& grid = result.loss;
        doc["grid"] = {{"width", grid.Width()},      {"height", grid.Height()},
                       {"west", grid.West()},        {"north", grid.North()},
                       {"east", grid.East()},        {"south", grid.South()},
                       {"cell_deg", grid.CellSize()}};
        doc["cells"] = summary.cells;
        doc["cells_in_radius"] = summary.cellsInDisc;
        doc["cells_with_value"] = summary.cellsWithValue;
        doc["area_km2"] = summary.discAreaKm2;
        const auto optional = [](const std::optional<double>& v) {
            return v ? Json(*v) : Json(nullptr);
        };
        doc["loss_db"] = {{"min", optional(summary.minLossDb)},
                          {"median", optional(summary.medianLossDb)},
                          {"max", optional(summary.maxLossDb)}};
        doc["eirp_dbm"] = optional(eirp);
        doc["threshold_dbm"] = optional(threshold);
        doc["area_above_threshold_km2"] = optional(summary.aboveThresholdKm2);
        Json sources = Json::array();
        for (const ServedSource& source : result.sources) {
            sources.push_back({{"name", source.name},
                               {"resolution_m", source.resolutionM},
                               {"samples", source.samples}});
        }
        doc["sources"] = sources;
        doc["out"] = out_;
        doc["png"] = png_.empty() ? Json(nullptr) : Json(png_);
        doc["kml"] = kml_.empty() ? Json(nullptr) : Json(kml_);
        doc["seconds"] = seconds;
        doc["threads"] = threads;
        return doc;
    }

    CalcInputs inputs_;
    NumericOptions numbers_;
    MethodOptions method_;
    TerrainOptions terrain_;
    std::string format_ = "deg";
    std::string radiusText_;
    std::string resolutionText_ = "30";
    std::string spacing_ = "standard";
    std::string datum_ = "osgb36";
    std::string eirpText_;
    std::string thresholdText_;
    std::string out_;
    std::string png_;
    std::string kml_;
    std::string palette_;
    CLI::Option* outOption_ = nullptr;
    std::string threadsText_;
    std::string shardText_;
    std::string refineText_;
    bool exact_ = false;
    bool json_ = false;
    std::chrono::steady_clock::time_point lastProgress_{};
};

} // namespace

std::unique_ptr<Command> MakeCoverageCommand() {
    return std::make_unique<CoverageCommand>();
}

} // namespace morrowen
