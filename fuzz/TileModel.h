#pragma once
// A plain model of the terrain source, written straight from the rules of the tile format
// and the lookup (header words in key/value pairs, a key left out keeps the last header's
// value, row and column by truncated quotients, big-endian samples, 0 past the end of the
// file, the four-corner weighted mean), for the two regional tiles of the catalogue only.
// fuzz_tiles runs the same lookups on the model and on CGTOPO30 and compares the heights.
//
// The model only judges headers whose numbers are plain: integers of at most 9 digits,
// decimals of at most 30 digits with an exponent of at most 2 digits, words of at most 200
// characters. For any other header Plain() is false and the comparison is skipped.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace morrowen {

namespace tilemodel {

constexpr int Outside = -10000;

struct Tile {
    bool present = false;
    double latMin, latMax, lonMin, lonMax;
    std::vector<std::pair<std::string, std::string>> pairs; // the known keys, in file order
    const std::uint8_t* dem = nullptr;
    std::size_t demSize = 0;
    bool plain = true;
};

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool PlainInteger(const std::string& w) {
    std::size_t i = (!w.empty() && (w[0] == '+' || w[0] == '-')) ? 1 : 0;
    const std::size_t digits = w.size() - i;
    if (digits == 0 || digits > 9) {
        return false;
    }
    for (; i < w.size(); ++i) {
        if (!IsDigit(w[i])) {
            return false;
        }
    }
    return true;
}

inline bool PlainReal(const std::string& w) {
    std::size_t i = (!w.empty() && (w[0] == '+' || w[0] == '-')) ? 1 : 0;
    std::size_t digits = 0;
    for (; i < w.size() && IsDigit(w[i]); ++i) {
        ++digits;
    }
    if (i < w.size() && w[i] == '.') {
        for (++i; i < w.size() && IsDigit(w[i]); ++i) {
            ++digits;
        }
    }
    if (digits == 0 || digits > 30) {
        return false;
    }
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) {
            ++i;
        }
        std::size_t expDigits = 0;
        for (; i < w.size() && IsDigit(w[i]); ++i) {
            ++expDigits;
        }
        if (expDigits == 0 || expDigits > 2) {
            return false;
        }
    }
    return i == w.size();
}

inline bool IsIntegerKey(const std::string& k) {
    return k == "NROWS" || k == "NCOLS" || k == "TOTALROWBYTES" || k == "NODATA";
}

inline bool IsRealKey(const std::string& k) {
    return k == "ULXMAP" || k == "ULYMAP" || k == "XDIM" || k == "YDIM";
}

// Splits the header into words, keeps the pairs of known keys and judges them.
inline void ReadHeaderText(Tile& tile, const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (IsBlank(c)) {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::string& key = words[i];
        if (!IsIntegerKey(key) && !IsRealKey(key)) {
            continue;
        }
        if (i + 1 >= words.size()) {
            tile.plain = false; // a known key without a value
            return;
        }
        const std::string& value = words[i + 1];
        if (value.size() > 200 || (IsIntegerKey(key) ? !PlainInteger(value) : !PlainReal(value))) {
            tile.plain = false;
            return;
        }
        tile.pairs.emplace_back(key, value);
    }
}

class Source {
public:
    Source(const Tile* uk, const Tile* eu) : tiles{uk, eu} {}

    int GetHeight(double lat, double lon, bool interpolate) {
        if (!std::isfinite(lat) || !std::isfinite(lon)) {
            return Outside;
        }
        Normalise(lat, lon);
        if (!interpolate) {
            return ReadTileHeight(lat, lon);
        }
        struct Corner {
            double lat, lon;
            int v;
        } c[4];
        c[0] = {lat, lon, 0};
        c[0].v = ReadTileHeight(c[0].lat, c[0].lon);
        const double dx = xdim;
        const double dy = ydim;
        c[1] = {lat, lon + dx, 0};
        c[2] = {lat - dy, lon, 0};
        c[3] = {lat - dy, lon + dx, 0};
        for (int k = 1; k < 4; ++k) {
            c[k].v = ReadTileHeight(c[k].lat, c[k].lon);
        }
        bool allNoData = true;
        bool allOutside = true;
        for (const Corner& k : c) {
            allNoData = allNoData && k.v == noData;
            allOutside = allOutside && k.v == Outside;
        }
        if (allNoData) {
            return noData;
        }
        if (allOutside) {
            return Outside;
        }
        const double d = std::sqrt(xdim * xdim + ydim * ydim);
        double s = 0;
        double w = 0;
        for (const Corner& k : c) {
            if (k.v == noData || k.v == Outside) {
                continue;
            }
            double weight =
                d - std::sqrt((lat - k.lat) * (lat - k.lat) + (lon - k.lon) * (lon - k.lon));
            if (!(weight >= 0)) { // below 0, or not a number
                weight = 0;
            }
            if (weight > d) {
                weight = d;
            }
            s += k.v * weight;
            w += weight;
        }
        // The implementer's choices where the rule divides by a zero weight or meets an
        // infinite spacing: the no-data value.
        if (!(w > 0)) {
            return noData;
        }
        const double mean = s / w + 0.5;
        if (!(std::fabs(mean) < 1e9)) {
            return noData;
        }
        return static_cast<int>(mean);
    }

    int NoData() const { return noData; }

private:
    static void Normalise(double& lat, double& lon) {
        while (lat > 90) {
            lat = 180 - lat;
            lon -= 180;
        }
        while (lat < -90) {
            lat = -180 - lat;
            lon -= 180;
        }
        if (std::fabs(lon) > 1e7) {
            lon = std::fmod(lon, 360.0); // the same as the loops below, without their length
        }
        while (lon > 180) {
            lon -= 360;
        }
        while (lon < -180) {
            lon += 360;
        }
    }

    int Select(double lat, double lon) const {
        for (int t = 0; t < 2; ++t) {
            const Tile& k = *tiles[t];
            if (k.present && k.latMin <= lat && lat < k.latMax && k.lonMin <= lon &&
                lon < k.lonMax) {
                return t;
            }
        }
        return -1;
    }

    void ReadHeader(int t) {
        for (const auto& [key, value] : tiles[t]->pairs) {
            const int i = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
            const double r = std::strtod(value.c_str(), nullptr);
            if (key == "NROWS") {
                rows = i;
            } else if (key == "NCOLS") {
                cols = i;
            } else if (key == "TOTALROWBYTES") {
                rowBytes = i;
            } else if (key == "NODATA") {
                noData = i;
            } else if (key == "ULXMAP") {
                ulx = r;
            } else if (key == "ULYMAP") {
                uly = r;
            } else if (key == "XDIM") {
                xdim = r;
            } else if (key == "YDIM") {
                ydim = r;
            }
        }
    }

    int ReadTileHeight(double& lat, double& lon) {
        const int t = Select(lat, lon);
        if (t < 0) {
            return Outside;
        }
        if (t != current) {
            ReadHeader(t);
            current = t;
        }
        // Truncated quotients; one that is not finite or lies outside the grid (after
        // truncation toward zero) is outside.
        const double rq = (uly - lat) / ydim;
        const double cq = (lon - ulx) / xdim;
        if (!(rq > -1 && rq < 2147483647.0) || !(cq > -1 && cq < 2147483647.0)) {
            return Outside;
        }
        const int row = static_cast<int>(rq);
        const int col = static_cast<int>(cq);
        if (row >= rows || col >= cols) {
            return Outside;
        }
        lat = uly - row * ydim;
        lon = ulx + col * xdim;
        const std::int64_t offset = std::int64_t{row} * rowBytes + 2 * std::int64_t{col};
        const Tile& k = *tiles[t];
        if (offset < 0 || offset + 2 > static_cast<std::int64_t>(k.demSize)) {
            return 0;
        }
        const auto o = static_cast<std::size_t>(offset);
        return static_cast<std::int16_t>((k.dem[o] << 8) | k.dem[o + 1]);
    }

    const Tile* tiles[2];
    int current = -1;
    int rowBytes = 0, rows = 0, cols = 0, noData = 0;
    double ulx = 0, uly = 0, xdim = 0, ydim = 0;
};

} // namespace tilemodel

} // namespace morrowen
