// The command line's readers of user files: the profile file of `predict --profile-in`
// (and, as `predict` does, the prediction over the profile read, with the window's default
// radio inputs), the CSV file of `batch` (its header and rows, each row run as a link over
// an empty tile folder so that every lookup is quick), and the cell reader on its own.
//
// Input: byte 0 picks the reader: 0 profile file, 1 batch with text output, 2 batch with
// JSON output, 3 every line of the rest split into cells and each cell given to every
// input name. The rest is the file's bytes.

#include "FuzzCheck.h"
#include "cli/Batch.h"
#include "cli/Csv.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"
#include "prediction/P452.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* InputNames[] = {"tx",      "rx",       "format",     "freq",    "tx-gain",
                                      "rx-gain", "tx-mast",  "rx-mast",    "n0",      "wvd",
                                      "k",       "imperial", "flat-earth", "nonsense"};

// The folder of this process (input file, empty tile folder), removed at a normal exit.
class WorkFolder {
public:
    WorkFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_cli.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
        std::filesystem::create_directory(path + "/tiles");
    }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

const WorkFolder& Folder() {
    static WorkFolder folder;
    return folder;
}

std::string WriteInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = Folder().path + "/input.csv";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    FuzzCheck(static_cast<bool>(out), "the input file can be written");
    return file;
}

void Profile(const std::string& file, const std::string& text) {
    std::string error;
    const auto profile = ReadProfileFile(file, error);
    if (!profile) {
        FuzzCheck(!error.empty() && error.find(file) != std::string::npos,
                  "a refused profile names its file");
        return;
    }
    std::size_t dataLines = 0;
    for (const std::string& line : SplitLines(text)) {
        dataLines += IsSkippedCsvLine(line) ? 0 : 1;
    }
    FuzzCheck(profile->distanceKm.size() == dataLines && profile->groundM.size() == dataLines,
              "one point per data line");
    for (std::size_t i = 0; i < dataLines; ++i) {
        FuzzCheck(std::isfinite(profile->distanceKm[i]) && std::isfinite(profile->groundM[i]),
                  "profile points are finite");
        FuzzCheck(profile->distanceKm[i] >= 0, "distances are not negative");
        FuzzCheck(i == 0 || profile->distanceKm[i] > profile->distanceKm[i - 1], "distances grow");
    }

    // What `predict` does with the profile.
    const CalcInputs inputs;
    const Prediction prediction = PredictTransmissionLoss(
        profile->distanceKm, profile->groundM, MakeLinkParameters(inputs, 51.5), TimePercentages);
    const std::size_t count =
        prediction.pathClass == PathClass::Failed ? 0 : TimePercentages.size();
    FuzzCheck(prediction.total.size() == count && prediction.lineOfSight.size() == count &&
                  prediction.diffraction.size() == count &&
                  prediction.troposcatter.size() == count && prediction.ducting.size() == count,
              "one loss per percentage, none when Failed");
    if (dataLines < 2) {
        FuzzCheck(prediction.pathClass == PathClass::Failed, "fewer than two points fail");
    }
    const PredictionStage stage = MakePredictionStage(prediction, inputs, 0.0);
    FuzzCheck(!stage.tableLines.empty(), "the prediction table has its heading");
    const std::string document = DumpJson(Json{{"analysis", AnalysisJson(prediction.analysis)},
                                               {"prediction", PredictionJson(prediction)}});
    FuzzCheck(!nlohmann::json::parse(document, nullptr, false).is_discarded(),
              "the predict document is JSON");
}

void Batch(const std::string& file, bool json) {
    BatchOptions options;
    options.file = file;
    options.terrainDirectory = Folder().path + "/tiles";
    options.json = json;
    options.threads = 1;
    std::ostringstream out;
    std::string error;
    const int status = RunBatch(options, out, error);
    FuzzCheck(status == ExitOk || status == ExitFailure || status == ExitBadInput,
              "a documented exit status");
    if (status == ExitBadInput) {
        FuzzCheck(out.str().empty() && !error.empty(), "a refused file gives a sentence only");
        return;
    }
    if (json) {
        const auto document = nlohmann::json::parse(out.str(), nullptr, false);
        FuzzCheck(!document.is_discarded() && document.is_array(), "one JSON array");
        bool anyError = false;
        for (const auto& row : document) {
            FuzzCheck(row.is_object(), "one object a row");
            if (row.contains("error")) {
                anyError = true;
                FuzzCheck(row["error"].is_string() && row.contains("row"), "a failed row");
            }
        }
        FuzzCheck(anyError == (status == ExitFailure), "failure exactly when a row failed");
    } else {
        std::istringstream lines(out.str());
        std::string line;
        int number = 0;
        bool anyError = false;
        while (std::getline(lines, line)) {
            const std::string prefix = "row " + std::to_string(++number) + ": ";
            FuzzCheck(line.compare(0, prefix.size(), prefix) == 0, "rows in input order");
            anyError = anyError || line.compare(prefix.size(), 7, "error: ") == 0;
        }
        FuzzCheck(anyError == (status == ExitFailure), "failure exactly when a row failed");
    }
}

void Cells(const std::string& text) {
    for (const std::string& line : SplitLines(text)) {
        const auto cells = SplitCsvLine(line);
        if (!cells) {
            continue;
        }
        for (const std::string& cell : *cells) {
            for (const char* name : InputNames) {
                CalcInputs inputs;
                const std::string problem = SetLinkInput(inputs, name, cell);
                FuzzCheck(!problem.empty() || IsLinkInputName(name), "only input names are taken");
                if (!problem.empty()) {
                    continue;
                }
                for (const NumericField& field : NumericFields) {
                    const double v = inputs.*field.member;
                    FuzzCheck(v >= field.min && v <= field.max, "numbers within the limits");
                    FuzzCheck(!field.wholeNumber || std::trunc(v) == v, "whole numbers");
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 3) {
        Cells(text);
        return 0;
    }
    const std::string file = WriteInput(data + 1, size - 1);
    if (mode == 0) {
        Profile(file, text);
    } else {
        Batch(file, mode == 2);
    }
    return 0;
}
