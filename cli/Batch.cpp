#include "cli/Batch.h"

#include "cli/Csv.h"
#include "cli/Inputs.h"
#include "cli/Json.h"
#include "cli/Link.h"

#include <algorithm>
#include <condition_variable>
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

// The rows between the file and the output. Each worker takes the next record from the
// reader itself (under the lock; parsing the row and running it happen outside it) while
// fewer than the capacity are read and not yet taken by the writer, and leaves its output
// in the row's slot; the writer takes the outputs in input order. One lock, no thread in
// between: the writer is woken only when the row it waits for is done.
class RowPipeline {
public:
    RowPipeline(CsvReader& reader, const std::vector<std::string>& columns,
                const BatchOptions& options, morrowen::TerrainView terrain, std::size_t capacity)
        : reader_(reader), columns_(columns), options_(options), terrain_(std::move(terrain)),
          slots_(capacity) {}

    // Runs rows until the file ends or Stop().
    void Work() {
        CsvRecord record;
        std::size_t index = 0;
        while (Claim(record, index)) {
            RowOutput output;
            try {
                output = RunRow(MakeRow(reader_, record, columns_, index + 1), options_, terrain_);
            } catch (const std::exception& e) {
                output = FailedRow(index + 1, e.what(), options_.json);
            }
            bool awaited = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                heldBytes_ += HeldBytes(output);
                Slot(index) = std::move(output);
                awaited = index == taken_;
            }
            if (awaited) {
                done_.notify_one();
            }
        }
    }

    // Waits for the next row in input order and moves it and the done rows after it to
    // `ready` (cleared first); false when every row of the file has been taken.
    bool Take(std::vector<RowOutput>& ready) {
        ready.clear();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [&] { return Slot(taken_).has_value() || AllTaken(); });
            while (Slot(taken_).has_value()) {
                heldBytes_ -= HeldBytes(*Slot(taken_));
                ready.push_back(std::move(*Slot(taken_)));
                Slot(taken_).reset();
                ++taken_;
            }
        }
        if (ready.empty()) {
            return false;
        }
        room_.notify_all();
        return true;
    }

    // Lets the workers start. They wait for it so that starting the others does not compete
    // with their first rows (each new thread's stack and memory are mapped under the
    // process's memory-map lock, which the running workers' page faults also take).
    void Open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        room_.notify_all();
    }

    // Lets the workers end; rows not yet started are not read.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
    }

private:
    // Reads the next record for this worker once there is room for its output (a free slot,
    // and the outputs waiting for the writer under BatchHeldOutputBytes); false when there is
    // nothing more to run.
    bool Claim(CsvRecord& record, std::size_t& index) {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [&] {
            return stopping_ || (open_ && (endOfFile_ || (read_ - taken_ < slots_.size() &&
                                                          heldBytes_ < BatchHeldOutputBytes)));
        });
        if (Finished()) {
            return false;
        }
        if (!reader_.Next(record)) {
            endOfFile_ = true;
            lock.unlock();
            room_.notify_all(); // the other workers end too
            done_.notify_one(); // the writer may wait for a row that will not come
            return false;
        }
        index = read_++;
        return true;
    }

    static std::size_t HeldBytes(const RowOutput& output) {
        return output.text.size() + output.warning.size();
    }
    bool Finished() const { return stopping_ || endOfFile_; }
    bool AllTaken() const { return endOfFile_ && taken_ == read_; }
    std::optional<RowOutput>& Slot(std::size_t index) { return slots_[index % slots_.size()]; }

    CsvReader& reader_;
    const std::vector<std::string>& columns_;
    const BatchOptions& options_;
    const morrowen::TerrainView terrain_;
    std::mutex mutex_;
    std::condition_variable room_; // a slot is free, or the batch ends
    std::condition_variable done_; // the writer's next row is done, or the file has ended
    std::vector<std::optional<RowOutput>> slots_;
    std::size_t read_ = 0;      // records read from the file
    std::size_t taken_ = 0;     // outputs taken by the writer
    std::size_t heldBytes_ = 0; // text of the outputs in the slots
    bool open_ = false;
    bool endOfFile_ = false;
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
    RowPipeline pipeline(reader, columns, options,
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
    pipeline.Open();

    // This thread writes the rows in input order, as soon as each is done; what is ready
    // at once goes out in one flush.
    bool writing = !options.json || out.Write("[");
    std::size_t written = 0;
    std::size_t failed = 0;
    std::vector<RowOutput> ready;
    while (writing && pipeline.Take(ready)) {
        for (const RowOutput& output : ready) {
            failed += output.failed ? 1 : 0;
            if (!output.warning.empty()) {
                std::cerr << "morrowen-cli: " << output.warning << "\n";
            }
            if (options.json) {
                writing = out.Write(written == 0 ? "\n" : ",\n") && out.Write(output.text);
            } else {
                writing = out.Write(output.text) && out.Write("\n");
            }
            if (!writing) {
                break;
            }
            ++written;
        }
        // A reader that has gone away stops the batch here.
        writing = writing && out.Flush();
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
