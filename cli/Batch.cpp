#include "cli/Batch.h"

#include "cli/Csv.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace {

struct BatchRow {
    int number = 0;
    CalcInputs inputs;
    std::string error; // set when the row's cells do not make valid inputs
};

// Reads the header and the rows; false (and error) when the file or its header is bad.
bool ReadBatchFile(const std::string& path, std::vector<BatchRow>& rows, std::string& error) {
    const std::optional<std::string> text = ReadTextFile(path, error);
    if (!text) {
        return false;
    }
    const std::vector<std::string> lines = SplitLines(*text);
    std::vector<std::string> columns;
    bool haveHeader = false;
    int number = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsSkippedCsvLine(lines[i])) {
            continue;
        }
        const std::string where = "line " + std::to_string(i + 1) + " of '" + path + "'";
        const std::optional<std::vector<std::string>> fields = SplitCsvLine(lines[i]);
        if (!haveHeader) {
            if (!fields) {
                error = "the header on " + where + " has a quote that is not closed";
                return false;
            }
            columns = *fields;
            std::set<std::string> seen;
            for (const std::string& column : columns) {
                if (!IsLinkInputName(column)) {
                    error = "the column '" + column + "' on " + where + " is not an option of link";
                    return false;
                }
                if (!seen.insert(column).second) {
                    error = "the column '" + column + "' appears twice on " + where;
                    return false;
                }
            }
            if (!seen.count("tx") || !seen.count("rx")) {
                error = "the header on " + where + " has no tx or no rx column";
                return false;
            }
            haveHeader = true;
            continue;
        }
        BatchRow row;
        row.number = ++number;
        if (!fields) {
            row.error = where + " has a quote that is not closed";
        } else if (fields->size() > columns.size()) {
            row.error = where + " has " + std::to_string(fields->size()) +
                        " cells where the header has " + std::to_string(columns.size());
        } else {
            for (std::size_t c = 0; c < columns.size() && row.error.empty(); ++c) {
                const bool given = c < fields->size() && !(*fields)[c].empty();
                if (given) {
                    row.error = SetLinkInput(row.inputs, columns[c], (*fields)[c]);
                } else if (columns[c] == "tx" || columns[c] == "rx") {
                    // The locations have no default worth using: say which one is missing.
                    row.error = std::string("the ") + (columns[c] == "tx" ? "TX" : "RX") +
                                " location is empty";
                }
            }
        }
        rows.push_back(std::move(row));
    }
    if (!haveHeader) {
        error = "the batch file '" + path + "' has no header line";
        return false;
    }
    return true;
}

struct RowOutput {
    bool failed = false;
    std::string text;
    std::string warning; // for standard error, or empty
};

// The output of a row that failed, saying why.
RowOutput FailedRow(int number, const std::string& error, bool json) {
    return {true,
            json ? DumpJson(Json{{"row", number}, {"error", error}})
                 : "row " + std::to_string(number) + ": error: " + error,
            ""};
}

RowOutput RunRow(const BatchRow& row, const BatchOptions& options) {
    std::string error = row.error;
    std::optional<LinkRun> run;
    if (error.empty()) {
        try {
            run = RunLink(row.inputs, options.terrainDirectory);
            if (run->status != ExitOk) {
                error = run->error;
            }
        } catch (const std::exception& e) {
            error = std::string("the row could not be calculated: ") + e.what();
        }
    }
    if (!error.empty()) {
        return FailedRow(row.number, error, options.json);
    }
    const std::string warning = TerrainWarning(*run);
    return {false,
            options.json ? DumpJson(LinkDocument(*run))
                         : "row " + std::to_string(row.number) + ": " + LinkSummaryLine(*run),
            warning.empty() ? "" : "row " + std::to_string(row.number) + ": warning: " + warning};
}

} // namespace

int RunBatch(const BatchOptions& options, std::ostream& out, std::string& error) {
    std::vector<BatchRow> rows;
    if (!ReadBatchFile(options.file, rows, error)) {
        return ExitBadInput;
    }
    const std::size_t count = rows.size();
    unsigned threads = options.threads > 0 ? static_cast<unsigned>(options.threads)
                                           : std::max(1u, std::thread::hardware_concurrency());
    threads =
        static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));

    // Workers take rows in order and leave their output in the row's slot; this thread
    // prints the slots in input order as soon as each is filled, then frees it.
    std::vector<std::optional<RowOutput>> slots(count);
    std::mutex mutex;
    std::condition_variable filled;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            RowOutput output;
            try {
                output = RunRow(rows[i], options);
            } catch (const std::exception& e) {
                output = FailedRow(rows[i].number, e.what(), options.json);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                slots[i] = std::move(output);
            }
            filled.notify_all();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }

    bool anyFailed = false;
    if (options.json) {
        out << "[";
    }
    for (std::size_t i = 0; i < count; ++i) {
        RowOutput output;
        {
            std::unique_lock<std::mutex> lock(mutex);
            filled.wait(lock, [&] { return slots[i].has_value(); });
            output = std::move(*slots[i]);
            slots[i].reset();
        }
        anyFailed = anyFailed || output.failed;
        if (!output.warning.empty()) {
            std::cerr << "morrowen-cli: " << output.warning << "\n";
        }
        if (options.json) {
            out << (i == 0 ? "\n" : ",\n") << output.text;
        } else {
            out << output.text << "\n";
        }
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (options.json) {
        out << (count == 0 ? "]\n" : "\n]\n");
    }
    out.flush();
    return anyFailed ? ExitFailure : ExitOk;
}
