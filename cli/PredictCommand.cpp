// `predict`: the prediction over a profile of the user's own, with the classic method or
// P.452-18.

#include "calc/P452_18Run.h"
#include "calc/SavedTable.h"
#include "cli/Checks.h"
#include "cli/Command.h"
#include "cli/Csv.h"
#include "cli/Json.h"
#include "cli/Link.h"
#include "cli/Method.h"
#include "cli/MethodOptions.h"
#include "cli/NumericOptions.h"

#include <CLI/CLI.hpp>

namespace morrowen {

namespace {

class PredictCommand final : public Command {
public:
    CLI::App* Add(CLI::App& app) override {
        CLI::App* command =
            app.add_subcommand("predict", "the prediction over a profile of your own");
        command
            ->add_option("--profile-in", profileIn_,
                         "CSV file ('-': standard input): distance km, ground height m, one point "
                         "a line; or the ITU layout: distance km, height m, clutter height m, "
                         "zone (A1, A2, B or 1, 2, 3), after a header line")
            ->required()
            ->type_name("FILE");
        command->add_option("--lat", latText_, "transmitter latitude, degrees")
            ->required()
            ->type_name("DEG");
        numbers_.Add(*command, {"freq", "tx-gain", "rx-gain", "tx-mast", "rx-mast", "n0"});
        AddMethodOptions(*command, method_, MethodOptionsFor::Predict);
        predictionOutOption_ = command
                                   ->add_option("--prediction-out", predictionOut_,
                                                "save the prediction table to FILE")
                                   ->type_name("FILE");
        command->add_flag("--json", json_, "print the analysis and prediction as JSON");
        return command;
    }

    int Run(Output& out) override { return Finish(Execute(out), out); }

private:
    int Execute(Output& out) {
        CalcInputs inputs;
        if (std::string problem = ApplyMethodOptions(method_, numbers_, inputs); !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        const std::optional<double> lat = ParseDegrees(latText_, 90);
        if (!lat) {
            return Fail(ExitBadInput, "the latitude '" + latText_ +
                                          "' is not a number of degrees from -90 to 90");
        }
        if (std::string problem = CheckFileName(predictionOutOption_, predictionOut_);
            !problem.empty()) {
            return Fail(ExitBadInput, problem);
        }
        if (!predictionOut_.empty() && profileIn_ != "-" && SameFile(profileIn_, predictionOut_)) {
            return Fail(ExitBadInput, "--prediction-out names the profile file '" + profileIn_ +
                                          "'; the table would replace the profile");
        }
        std::string error;
        const std::optional<UserProfile> profile = ReadProfileFile(profileIn_, error);
        if (!profile) {
            return Fail(ExitBadInput, error);
        }
        if (inputs.method == PredictionMethod::P452_18) {
            return RunP452_18(out, inputs, *lat, *profile);
        }
        const Prediction prediction =
            PredictTransmissionLoss(profile->distanceKm, profile->groundM,
                                    MakeLinkParameters(inputs, *lat), TimePercentages);
        // The same table the window fills; no gas loss is asked for here.
        const PredictionStage stage = MakePredictionStage(prediction, inputs, 0.0);
        const bool failed = stage.prediction.pathClass == PathClass::Failed;
        if (!failed && !predictionOut_.empty()) {
            if (std::string problem = WriteSavedTable(predictionOut_, stage.tableLines);
                !problem.empty()) {
                return Fail(ExitFailure, problem);
            }
        }
        if (json_) {
            const Json document{{"analysis", AnalysisJson(prediction.analysis)},
                                {"prediction", PredictionJson(prediction)}};
            out.Write(DumpJson(document) + "\n");
        } else {
            for (const std::string& line : stage.tableLines) {
                out.Write(line + "\n");
            }
        }
        if (failed) {
            const std::string file = profileIn_ == "-" ? "standard input" : "'" + profileIn_ + "'";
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
        p452_18::GeoPoint tx;
        p452_18::GeoPoint rx;
        if (std::string problem = ReadPathEnds(method_, txLat, tx, rx); !problem.empty()) {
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
        const P452_18Result result = morrowen::RunP452_18(profile, inputs, tx, rx);
        if (std::string refusal = P452_18Refusal(result); !refusal.empty()) {
            return Fail(ExitBadInput, refusal);
        }
        const PredictionStage stage = MakeP452_18Stage(result, inputs);
        if (!predictionOut_.empty()) {
            if (std::string failure = WriteSavedTable(predictionOut_, stage.tableLines);
                !failure.empty()) {
                return Fail(ExitFailure, failure);
            }
        }
        if (json_) {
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

    std::string profileIn_;
    std::string latText_;
    NumericOptions numbers_;
    MethodOptions method_;
    std::string predictionOut_;
    CLI::Option* predictionOutOption_ = nullptr;
    bool json_ = false;
};

} // namespace

std::unique_ptr<Command> MakePredictCommand() {
    return std::make_unique<PredictCommand>();
}

} // namespace morrowen
