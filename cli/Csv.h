#pragma once
// Small readers of the two comma-separated inputs of the command line: the rows of a
// `batch` file and the points of a `predict --profile-in` file.

#include <optional>
#include <string>
#include <vector>

// One line split at commas. A field may be enclosed in double quotes, inside which a
// comma is kept and "" stands for one quote; spaces around a field are dropped. Returns
// an empty optional when a quoted field is not closed.
std::optional<std::vector<std::string>> SplitCsvLine(const std::string& line);

// A line that carries no data: empty, only blanks, or starting (after blanks) with '#'.
bool IsSkippedCsvLine(const std::string& line);

// The whole text as a decimal number ("12", "-3.5", "1e3"), with no trailing characters
// and finite; otherwise an empty optional.
std::optional<double> ParseNumber(const std::string& text);

// A user's profile: distances along the path in km and ground heights in m.
struct UserProfile {
    std::vector<double> distanceKm;
    std::vector<double> groundM;
};

// Reads a profile file: one point a line, "distance km, ground height m", the first point
// at 0 km (the transmitter) and every later one farther along; blank lines and lines
// starting with '#' are skipped (write a header line as a comment). On failure returns an empty
// optional and sets `error` to a sentence naming the file and, for a malformed line, its number,
// e.g. "line 3 of 'hill.csv' is not 'distance km, height m': '1.5;20'".
std::optional<UserProfile> ReadProfileFile(const std::string& path, std::string& error);

// Reads a whole text file; on failure an empty optional and `error` names the file and
// the reason.
std::optional<std::string> ReadTextFile(const std::string& path, std::string& error);

// The text cut into lines at LF, a CR before the LF dropped.
std::vector<std::string> SplitLines(const std::string& text);
