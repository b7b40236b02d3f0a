#include "cli/Batch.h"

#include "cli/Csv.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace morrowen {

namespace {

struct BatchRow {
    std::size_t number = 0;
    CalcInputs inputs;
    std::string error; // set when the row's cells do not make valid inputs
};

// Reads the header; false (and error) when the file or its header is bad.
bool ReadHeader(CsvReader& reader, std::vector<std::string>& columns, std::string& error) {
    CsvRecord record;
    if (!reader.Next(record)) {
        error = !reader.Error().empty() ? reader.Error()
                                        : "the batch file " + reader.Name() + " has no header line";
        return false;
    }
    const std::string where = reader.Where(record);
    if (record.unclosedQuote) {
        error = "the header on " + where + " has a quote that is not closed";
        return false;
    }
    if (record.cellCount > MaxCsvCells) {
        error = "the header on " + where + " has " + std::to_string(record.cellCount) +
                " cells, more than the " + std::to_string(MaxCsvCells) + " a header may have";
        return false;
    }
    columns = record.cells;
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
    return true;
}

// The row of a record.
BatchRow MakeRow(const CsvReader& reader, const CsvRecord& record,
                 const std::vector<std::string>& columns, std::size_t number) {
    BatchRow row;
    row.number = number;
    const std::string where = reader.Where(record);
    if (record.unclosedQuote) {
        row.error = where + " has a quote that is not closed";
    } else if (record.cellCount > columns.size()) {
        row.error = where + " has " + std::to_string(record.cellCount) +
                    " cells where the header has " + std::to_string(columns.size());
    } else {
        // The method first: the limits of the other inputs depend on it.
        for (std::size_t c = 0; c < columns.size() && c < record.cells.size(); ++c) {
            if (columns[c] == "method" && !record.cells[c].empty()) {
                row.error = SetLinkInput(row.inputs, columns[c], record.cells[c]);
            }
        }
        for (std::size_t c = 0; c < columns.size() && row.error.empty(); ++c) {
            const bool given = c < record.cells.size() && !record.cells[c].empty();
            if (given && columns[c] == "method") {
                continue;
            }
            if (given) {
                row.error = SetLinkInput(row.inputs, columns[c], record.cells[c]);
            } else if (columns[c] == "tx" || columns[c] == "rx") {
                // The locations have no default worth using: say which one is missing.
                row.error =
                    std::string("the ") + (columns[c] == "tx" ? "TX" : "RX") + " location is empty";
            }
        }
    }
    return row;
}

struct RowOutput {
    bool failed = false;
    std::string text;
    std::string warning; // for standard error, or empty
};

// The output of a row that failed, saying why. In text, one line: a line break that a
// quoted cell brought into the sentence is written as \n.
RowOutput FailedRow(std::size_t number, const std::string& error, bool json) {
    if (json) {
        return {true, DumpJson(Json{{"row", number}, {"error", error}}), ""};
    }
    std::string text = "row " + std::to_string(number) + ": error: ";
    for (const char c : error) {
        text += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    }
    return {true, text, ""};
}

RowOutput RunRow(const BatchRow& row, const BatchOptions& options,
                 const morrowen::TerrainView& terrain) {
    std::string error = row.error;
    std::optional<LinkRun> run;
    if (error.empty()) {
        try {
            LinkOptions link;
            link.tables = options.json; // the summary line shows no table
            run = RunLink(row.inputs, terrain, link);
            error = run->error; // also a prediction that could not be made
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

// The rows between the reader and the output: a queue of rows to run and one slot per
// row in flight, filled by the workers and emptied in input order by the writer.
class RowPipeline {
public:
    RowPipeline(const BatchOptions& options, morrowen::TerrainView terrain, std::size_t capacity)
        : options_(options), terrain_(std::move(terrain)), slots_(capacity) {}

    std::size_t Capacity() const { return slots_.size(); }

    // Hands row `index` to the workers; its slot must be free.
    void Add(std::size_t index, BatchRow row) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back({index, std::move(row)});
        }
        queued_.notify_one();
    }

    // Waits for the output of row `index` and frees its slot.
    RowOutput Take(std::size_t index) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<RowOutput>& slot = slots_[index % slots_.size()];
        done_.wait(lock, [&] { return slot.has_value(); });
        RowOutput output = std::move(*slot);
        slot.reset();
        return output;
    }

    // Runs rows until Stop().
    void Work() {
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) {
                    return;
                }
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            RowOutput output;
            try {
                output = RunRow(task.row, options_, terrain_);
            } catch (const std::exception& e) {
                output = FailedRow(task.row.number, e.what(), options_.json);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slots_[task.index % slots_.size()] = std::move(output);
            }
            done_.notify_all();
        }
    }

    // Lets the workers end; rows not yet started are dropped.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        queued_.notify_all();
    }

private:
    struct Task {
        std::size_t index = 0;
        BatchRow row;
    };
    const BatchOptions& options_;
    const morrowen::TerrainView terrain_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable done_;
    std::deque<Task> queue_;
    std::vector<std::optional<RowOutput>> slots_;
    bool stopping_ = false;
};

} // namespace

BatchEnd RunBatch(const BatchOptions& options, Output& out,
                  const std::function<std::string()>& started) {
    CsvReader reader(options.file);
    std::vector<std::string> columns;
    std::string error;
    if (!ReadHeader(reader, columns, error)) {
        return {ExitBadInput, error};
    }
    if (started) {
        if (std::string problem = started(); !problem.empty()) {
            return {ExitBadInput, problem};
        }
    }
    const unsigned threads = options.threads > 0
                                 ? static_cast<unsigned>(options.threads)
                                 : std::max(1u, std::thread::hardware_concurrency());
    RowPipeline pipeline(options,
                         options.terrain
                             ? options.terrain->Refresh()
                             : morrowen::TerrainStore::Process().Refresh(options.terrainDirectory),
                         std::size_t{threads} * BatchRowsAheadPerThread);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    try {
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&pipeline] { pipeline.Work(); });
        }
    } catch (const std::system_error& e) {
        // The system gives fewer threads than asked for: go on with those there are.
        if (pool.empty()) {
            return {ExitFailure, std::string("no worker thread could be started: ") + e.what()};
        }
    }

    // This thread reads rows while fewer than the pipeline's capacity are in flight, and
    // writes the oldest one's output as soon as it is there.
    bool writing = !options.json || out.Write("[");
    std::size_t read = 0;
    std::size_t written = 0;
    std::size_t failed = 0;
    bool endOfFile = false;
    CsvRecord record;
    while (writing) {
        while (!endOfFile && read - written < pipeline.Capacity()) {
            if (!reader.Next(record)) {
                endOfFile = true;
                break;
            }
            pipeline.Add(read, MakeRow(reader, record, columns, read + 1));
            ++read;
        }
        if (written == read) {
            break;
        }
        const RowOutput output = pipeline.Take(written);
        failed += output.failed ? 1 : 0;
        if (!output.warning.empty()) {
            std::cerr << "morrowen-cli: " << output.warning << "\n";
        }
        if (options.json) {
            writing = out.Write(written == 0 ? "\n" : ",\n") && out.Write(output.text);
        } else {
            writing = out.Write(output.text) && out.Write("\n");
        }
        // Each row goes out at once: a reader that has gone away stops the batch here.
        writing = writing && out.Flush();
        ++written;
    }
    pipeline.Stop();
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (!writing) {
        return {ExitFailure, out.Failure()};
    }
    if (!reader.Error().empty()) {
        return {ExitBadInput, reader.Error()};
    }
    if (options.json && !(out.Write(written == 0 ? "]\n" : "\n]\n") && out.Flush())) {
        return {ExitFailure, out.Failure()};
    }
    if (failed > 0) {
        return {ExitFailure, std::to_string(failed) + " of " + std::to_string(written) +
                                 (written == 1 ? " row" : " rows") + " failed"};
    }
    return {ExitOk, {}};
}

} // namespace morrowen
