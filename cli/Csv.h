#pragma once
// The reader of the two comma-separated inputs of the command line: the rows of a `batch`
// file and the points of a `predict --profile-in` file, as spreadsheets write them.
//
// A file is read as RFC 4180 describes: records end at a line feed (a carriage return
// before it is dropped), a cell may be enclosed in double quotes, inside which the
// separator and line breaks are kept and "" stands for one quote. Besides that:
// - a UTF-8 byte-order mark at the start of the file is skipped;
// - the separator is ';' when the first record holds a ';' and no ',' outside quotes
//   (spreadsheets set to a decimal comma write so), ',' otherwise;
// - blanks around a cell are dropped, and text after a closing quote is kept;
// - a line that is empty, only blanks, or starts (after blanks) with '#' is skipped.
// Hostile files cost bounded work: a record longer than MaxCsvRecordBytes ends the reading
// as soon as it is seen, and no more than MaxCsvCells cells of a record are kept.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace morrowen {

// Bytes of one record, its quoted line breaks included. Far above any real row: a batch
// row of every input is under 300 bytes.
inline constexpr std::size_t MaxCsvRecordBytes = 65536;
// Cells kept of one record; a record may have more, which are counted but not kept.
inline constexpr std::size_t MaxCsvCells = 64;

struct CsvRecord {
    std::size_t firstLine = 0;      // the line the record starts on, from 1
    std::size_t lastLine = 0;       // the line it ends on (later for quoted line breaks)
    std::vector<std::string> cells; // the first MaxCsvCells cells; empty if the quote is open
    std::size_t cellCount = 0;      // every cell of the record; 0 if the quote is open
    bool unclosedQuote = false;     // a quote that the end of the file left open
    std::string text;               // the record as written, without its line end
};

// Splits one record's text at `separator` as the reader does (the quote rules above).
// Keeps at most MaxCsvCells cells and counts them all in cellCount; unclosedQuote when a
// quoted cell is not closed. "a, \"b,c\" ,\"x\"\"y\"" gives a | b,c | x"y.
void SplitCsvRecord(const std::string& text, char separator, CsvRecord& record);

// Reads the records of a file one at a time, holding one record in memory.
class CsvReader {
public:
    // Opens `path`; "-" reads standard input. A file that cannot be opened leaves Error() set.
    explicit CsvReader(const std::string& path);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next record that is not a skipped line. False at the end of the file or on an
    // error (Error() then says what failed, naming the file and the line).
    bool Next(CsvRecord& record);

    // Empty while all is well; else one sentence: "cannot read the file 'x.csv': Is a
    // directory", "the record starting on line 3 of 'x.csv' is longer than 65536 bytes".
    const std::string& Error() const { return error_; }

    // Where a record lies: "line 3 of 'x.csv'", or "the record starting on line 3 of
    // 'x.csv'" for one that spans lines. Standard input is "standard input".
    std::string Where(const CsvRecord& record) const;

    // The file as messages name it: "'x.csv'" or "standard input".
    const std::string& Name() const { return name_; }

    char Separator() const { return separator_; }

private:
    int Get(); // the next byte, or EOF (also on a read error, which sets error_)
    void Fail(const std::string& sentence);
    bool ReadRaw(CsvRecord& record, std::string& text); // false at the end or on an error

    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::string name_;
    std::string error_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool atEnd_ = false;
    std::size_t line_ = 1; // the line the next byte belongs to
    int separator_ = 0;    // 0 until the first record has been read
    bool startOfFile_ = true;
};

// The whole text as a decimal number ("12", "-3.5", "1e3", "+5"), with no other characters
// and finite; otherwise an empty optional ("12a", "nan", "1e400").
std::optional<double> ParseNumber(const std::string& text);

// A record's text as a message quotes it: line breaks written as \n and \r, and cut to
// 100 bytes ("...") so that one sentence stays one line.
std::string QuotedForMessage(const std::string& text);

// A user's profile: distances along the path in km and ground heights in m.
struct UserProfile {
    std::vector<double> distanceKm;
    std::vector<double> groundM;
    // The ITU layout only (empty for two columns): representative clutter height, m, and the
    // radio-climatic zone, 1 coastal land (A1), 2 inland (A2), 3 sea (B).
    std::vector<double> clutterM;
    std::vector<int> zone;
};

// The largest representative clutter height of a profile point, m.
inline constexpr double MaxClutterHeightM = 1000;

// Limits of a profile that a real path can have: ground from the shore of the Dead Sea
// (about -430 m) to the highest summit (8849 m) with a margin, and at most half of the
// earth's circumference, past which the great circle the other way round is shorter.
inline constexpr double MinProfileHeightM = -500;
inline constexpr double MaxProfileHeightM = 9000;
double MaxProfileLengthKm(); // pi x EarthRadiusKm = 20037.6 km
// Points of one profile: far above the window's 2000 samples, and bounded so that a file
// of endless points cannot take the memory.
inline constexpr std::size_t MaxProfilePoints = 1000000;

// Reads a profile file ("-": standard input): one point a record, "distance km, ground
// height m", or in the ITU layout "distance km, height m, clutter height m, zone" with the
// zone as A1, A2, B or 1, 2, 3, and optionally a fifth cell, the zone's code again (a
// first record that is not a point, the ITU files' header, is skipped); every record has
// the layout of the first. The first point at 0 km (the transmitter) and every later one farther
// along, no farther than MaxProfileLengthKm, heights from MinProfileHeightM to MaxProfileHeightM;
// skipped lines as above (write a header line as a comment). On failure returns an empty
// optional and sets `error` to a sentence naming the file and, for a bad record, its line,
// e.g. "line 3 of 'hill.csv' is not 'distance km, height m': '1.5;20'".
std::optional<UserProfile> ReadProfileFile(const std::string& path, std::string& error);

} // namespace morrowen
