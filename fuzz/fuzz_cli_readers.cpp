// The command line's readers of user files: the profile file of `predict --profile-in`
// (and, as `predict` does, the prediction over the profile read, with the window's default
// radio inputs), the CSV file of `batch` (its header and rows, each row run as a link over
// an empty tile folder so that every lookup is quick), and the cell reader on its own.
//
// Input: byte 0 picks the reader: 0 profile file, 1 batch with text output, 2 batch with
// JSON output, 3 every record of the rest read as CSV, its cells given to every input name
// and written back quoted. The rest is the file's bytes.

#include "FuzzCheck.h"
#include "cli/Batch.h"
#include "cli/Csv.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"
#include "cli/Output.h"
#include "prediction/classic/P452.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

using namespace morrowen;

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

// The records of a file as the reader gives them, with its invariants checked: records in
// the order of their lines, each within the limits.
std::vector<CsvRecord> Records(const std::string& file) {
    CsvReader reader(file);
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::size_t previousLast = 0;
    while (reader.Next(record)) {
        FuzzCheck(record.firstLine > previousLast && record.lastLine >= record.firstLine,
                  "records follow each other's lines");
        FuzzCheck(record.text.size() <= MaxCsvRecordBytes, "a record within its byte limit");
        FuzzCheck(record.cells.size() <= MaxCsvCells, "no more cells kept than the limit");
        FuzzCheck(record.unclosedQuote
                      ? record.cells.empty()
                      : record.cells.size() == std::min(record.cellCount, MaxCsvCells),
                  "every cell counted, the first ones kept");
        previousLast = record.lastLine;
        records.push_back(record);
    }
    FuzzCheck(reader.Error().empty() || reader.Error().find(reader.Name()) != std::string::npos,
              "a read error names the file");
    return records;
}

void Profile(const std::string& file) {
    std::string error;
    const auto profile = ReadProfileFile(file, error);
    if (!profile) {
        FuzzCheck(!error.empty() && error.find(file) != std::string::npos,
                  "a refused profile names its file");
        return;
    }
    // One point per record, but for the header line the ITU layout may open with (four or
    // five cells, the first not a number).
    const std::vector<CsvRecord> records = Records(file);
    std::size_t points = records.size();
    if (!records.empty()) {
        const CsvRecord& head = records.front();
        if (head.cellCount >= 4 && head.cellCount <= 5 && head.cells.size() == head.cellCount &&
            !ParseNumber(head.cells[0])) {
            --points;
        }
    }
    FuzzCheck(profile->distanceKm.size() == points && profile->groundM.size() == points,
              "one point per record");
    for (std::size_t i = 0; i < points; ++i) {
        FuzzCheck(std::isfinite(profile->distanceKm[i]) && std::isfinite(profile->groundM[i]),
                  "profile points are finite");
        FuzzCheck(profile->distanceKm[i] >= 0 && profile->distanceKm[i] <= MaxProfileLengthKm(),
                  "distances within half the earth's circumference");
        FuzzCheck(profile->groundM[i] >= MinProfileHeightM &&
                      profile->groundM[i] <= MaxProfileHeightM,
                  "heights within the limits");
        FuzzCheck(i == 0 || profile->distanceKm[i] > profile->distanceKm[i - 1], "distances grow");
    }

    // What `predict` does with the profile.
    const CalcInputs inputs;
    MethodProfile methodProfile;
    methodProfile.distanceKm = profile->distanceKm;
    methodProfile.groundM = profile->groundM;
    const PredictionStage stage =
        PredictStage(methodProfile, MakeMethodLink(inputs, {51.5, 0}, std::nullopt, 0), inputs);
    const Prediction& prediction = stage.prediction;
    const std::size_t count =
        prediction.pathClass == PathClass::Failed ? 0 : TimePercentages.size();
    FuzzCheck(prediction.total.size() == count && prediction.lineOfSight.size() == count &&
                  prediction.diffraction.size() == count &&
                  prediction.troposcatter.size() == count && prediction.ducting.size() == count,
              "one loss per percentage, none when Failed");
    for (std::size_t i = 0; i < count; ++i) {
        FuzzCheck(std::isfinite(prediction.total[i]), "a real profile gives a finite loss");
    }
    if (points < 2) {
        FuzzCheck(prediction.pathClass == PathClass::Failed, "fewer than two points fail");
    }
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
    StringOutput out;
    bool started = false;
    const BatchEnd end = RunBatch(options, out, [&started] {
        started = true;
        return std::string();
    });
    const int status = end.status;
    FuzzCheck(status == ExitOk || status == ExitFailure || status == ExitBadInput,
              "a documented exit status");
    FuzzCheck((status == ExitOk) == end.error.empty(), "a sentence exactly with a failure");
    if (!started) {
        FuzzCheck(status == ExitBadInput && out.Text().empty(),
                  "a refused header gives a sentence only");
        return;
    }
    // A record that cannot be read after the header ends the batch (ExitBadInput); the rows
    // before it are out, and a JSON array is left open.
    const bool cutOff = status == ExitBadInput;
    bool anyError = false;
    if (json) {
        const auto document = nlohmann::json::parse(out.Text(), nullptr, false);
        if (cutOff) {
            FuzzCheck(document.is_discarded() && out.Text().compare(0, 1, "[") == 0,
                      "a cut-off array is left open");
            return;
        }
        FuzzCheck(!document.is_discarded() && document.is_array(), "one JSON array");
        for (const auto& row : document) {
            FuzzCheck(row.is_object(), "one object a row");
            if (row.contains("error")) {
                anyError = true;
                FuzzCheck(row["error"].is_string() && row.contains("row"), "a failed row");
            }
        }
    } else {
        std::istringstream lines(out.Text());
        std::string line;
        std::size_t number = 0;
        while (std::getline(lines, line)) {
            const std::string prefix = "row " + std::to_string(++number) + ": ";
            FuzzCheck(line.compare(0, prefix.size(), prefix) == 0, "rows in input order");
            anyError = anyError || line.compare(prefix.size(), 7, "error: ") == 0;
        }
    }
    if (!cutOff) {
        FuzzCheck(anyError == (status == ExitFailure), "failure exactly when a row failed");
    }
}

// A cell written back as a quoted cell: the reader's rules undone.
std::string Quoted(const std::string& cell) {
    std::string text = "\"";
    for (const char c : cell) {
        text += c == '"' ? "\"\"" : std::string(1, c);
    }
    return text + "\"";
}

void Cells(const std::string& file) {
    for (const CsvRecord& record : Records(file)) {
        if (record.unclosedQuote) {
            continue;
        }
        // Written back quoted, every cell reads as it was.
        if (record.cellCount <= MaxCsvCells) {
            for (const char separator : {',', ';'}) {
                std::string text;
                for (std::size_t i = 0; i < record.cells.size(); ++i) {
                    text += (i == 0 ? "" : std::string(1, separator)) + Quoted(record.cells[i]);
                }
                CsvRecord again;
                SplitCsvRecord(text, separator, again);
                FuzzCheck(again.cells == record.cells, "quoted cells read back as they were");
            }
        }
        for (const std::string& cell : record.cells) {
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
    const std::string file = WriteInput(data + 1, size - 1);
    if (mode == 0) {
        Profile(file);
    } else if (mode == 3) {
        Cells(file);
    } else {
        Batch(file, mode == 2);
    }
    return 0;
}
