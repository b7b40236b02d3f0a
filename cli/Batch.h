#pragma once
// `batch`: many links from a CSV file, one a row, run on several threads and reported in
// input order.
//
// The first line that is not blank and not a '#' comment is the header: the long option
// names of `link` (tx, rx, format, freq, tx-gain, rx-gain, tx-mast, rx-mast, n0, wvd, k,
// imperial, flat-earth), in any order; tx and rx are required. Every later line that is
// not blank or a comment is one link. An empty or missing cell takes the window's default;
// imperial and flat-earth take 0, 1, true or false. Rows are numbered from 1 in the order
// of the file, comments and blank lines not counted.

#include <iosfwd>
#include <string>

struct BatchOptions {
    std::string file;
    std::string terrainDirectory = ".";
    bool json = false;
    int threads = 0; // 0: one per core
};

// Runs the batch and writes the results to out: one line per row ("row 1: DX = ...",
// "row 2: error: the TX location ..."), or with json one JSON array with a link document
// per row and {"row": N, "error": "..."} for a failed row. Returns ExitOk, ExitFailure when
// any row failed, or ExitBadInput (nothing written to out, the sentence in error) when the
// file cannot be read or its header is not valid.
int RunBatch(const BatchOptions& options, std::ostream& out, std::string& error);
