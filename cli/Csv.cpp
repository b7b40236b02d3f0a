#include "cli/Csv.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<std::vector<std::string>> SplitCsvLine(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;    // inside a quoted part
    bool wasQuoted = false; // the field had a quoted part: keep its blanks
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            wasQuoted = true;
            field = Trim(field);
        } else if (c == ',') {
            fields.push_back(wasQuoted ? field : Trim(field));
            field.clear();
            wasQuoted = false;
        } else if (!(wasQuoted && (c == ' ' || c == '\t' || c == '\r'))) {
            field += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    fields.push_back(wasQuoted ? field : Trim(field));
    return fields;
}

bool IsSkippedCsvLine(const std::string& line) {
    const std::string text = Trim(line);
    return text.empty() || text.front() == '#';
}

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') {
        ++first; // from_chars refuses a plus sign that people do type
        if (first == last || *first == '-') {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        error = "cannot read the file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::optional<UserProfile> ReadProfileFile(const std::string& path, std::string& error) {
    const auto text = ReadTextFile(path, error);
    if (!text) {
        return std::nullopt;
    }
    UserProfile profile;
    const std::vector<std::string> lines = SplitLines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsSkippedCsvLine(line)) {
            continue;
        }
        const std::string where = "line " + std::to_string(i + 1) + " of '" + path + "'";
        const auto fields = SplitCsvLine(line);
        std::optional<double> distance;
        std::optional<double> height;
        if (fields && fields->size() == 2) {
            distance = ParseNumber((*fields)[0]);
            height = ParseNumber((*fields)[1]);
        }
        if (!distance || !height) {
            error = where + " is not 'distance km, height m': '" + line + "'";
            return std::nullopt;
        }
        if (profile.distanceKm.empty() && *distance != 0.0) {
            error = where + " does not start the profile at 0 km (the transmitter): '" + line + "'";
            return std::nullopt;
        }
        if (!profile.distanceKm.empty() && *distance <= profile.distanceKm.back()) {
            error = where + " does not lie beyond the line before it: '" + line + "'";
            return std::nullopt;
        }
        profile.distanceKm.push_back(*distance);
        profile.groundM.push_back(*height);
    }
    return profile;
}
