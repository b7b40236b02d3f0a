#include "terrain/Gtopo30.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

const std::array<TerrainTile, TileCount> TileCatalogue = {{
    {"UKMAP", 48, 62, -12, 6},         {"EUModified", 37.5, 70, -20, 20},
    {"W020N90", 40, 90, -20, 20},      {"W180N90", 40, 90, -180, -140},
    {"W140N90", 40, 90, -140, -100},   {"W100N90", 40, 90, -100, -60},
    {"W060N90", 40, 90, -60, -20},     {"E020N90", 40, 90, 20, 60},
    {"E060N90", 40, 90, 60, 100},      {"E100N90", 40, 90, 100, 140},
    {"E140N90", 40, 90, 140, 180},     {"W180N40", -10, 40, -180, -140},
    {"W140N40", -10, 40, -140, -100},  {"W100N40", -10, 40, -100, -60},
    {"W060N40", -10, 40, -60, -20},    {"W020N40", -10, 40, -20, 20},
    {"E020N40", -10, 40, 20, 60},      {"E060N40", -10, 40, 60, 100},
    {"E100N40", -10, 40, 100, 140},    {"E140N40", -10, 40, 140, 180},
    {"W180S10", -60, -10, -180, -140}, {"W140S10", -60, -10, -140, -100},
    {"W100S10", -60, -10, -100, -60},  {"W060S10", -60, -10, -60, -20},
    {"W020S10", -60, -10, -20, 20},    {"E020S10", -60, -10, 20, 60},
    {"E060S10", -60, -10, 60, 100},    {"E100S10", -60, -10, 100, 140},
    {"E140S10", -60, -10, 140, 180},   {"W180S60", -90, -60, -180, -120},
    {"W120S60", -90, -60, -120, -60},  {"W060S60", -90, -60, -60, 0},
    {"W000S60", -90, -60, 0, 60},      {"E060S60", -90, -60, 60, 120},
    {"E120S60", -90, -60, 120, 180},
}};

TileHeaderError::TileHeaderError(const std::string& file, const std::string& key,
                                 const std::string& word, const std::string& problem)
    : std::runtime_error(file + ": " + key + " is " + problem + ": '" + word + "'") {}

namespace {

// Opens a tile file read-only. O_NONBLOCK keeps a FIFO without a writer (or a device)
// from stalling the lookup; it makes no difference to regular files.
int OpenReadOnly(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool IsBlank(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Reads a header file as white-space separated words. A word longer than MaxWordChars keeps
// its first MaxWordChars characters (no key or number is that long).
class WordReader {
public:
    static constexpr std::size_t MaxWordChars = 256;

    explicit WordReader(int fd) : fd(fd) {}

    // The next word; false at the end of the file (or when the file cannot be read).
    bool Next(std::string& word) {
        word.clear();
        int ch;
        do {
            ch = Get();
            if (ch < 0) {
                return false;
            }
        } while (IsBlank(ch));
        while (ch >= 0 && !IsBlank(ch)) {
            if (word.size() < MaxWordChars) {
                word.push_back(static_cast<char>(ch));
            }
            ch = Get();
        }
        return true;
    }

private:
    int Get() {
        if (pos == len) {
            ssize_t got;
            do {
                got = ::read(fd, buffer, sizeof buffer);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) {
                return -1;
            }
            pos = 0;
            len = static_cast<std::size_t>(got);
        }
        return static_cast<unsigned char>(buffer[pos++]);
    }

    int fd;
    char buffer[4096];
    std::size_t pos = 0;
    std::size_t len = 0;
};

// A leading '+' is accepted before a digit or a point; from_chars refuses it.
const char* SkipPlus(const std::string& word) {
    const char* first = word.data();
    if (word.size() > 1 && word[0] == '+' && word[1] != '-' && word[1] != '+') {
        ++first;
    }
    return first;
}

// Decimal integer within the 32-bit range; anything else (a fraction, an exponent, trailing
// characters) is not a number.
int ParseInt(const std::string& word, const std::string& file, const std::string& key) {
    const char* first = SkipPlus(word);
    const char* last = word.data() + word.size();
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ptr == last && ec == std::errc::result_out_of_range) {
        throw TileHeaderError(file, key, word, "out of range");
    }
    if (ptr != last || ec != std::errc() || first == last) {
        throw TileHeaderError(file, key, word, "not a number");
    }
    return value;
}

// Decimal number with a point as the decimal separator, whatever the process locale.
double ParseReal(const std::string& word, const std::string& file, const std::string& key) {
    const char* first = SkipPlus(word);
    const char* last = word.data() + word.size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ptr == last && ec == std::errc::result_out_of_range) {
        throw TileHeaderError(file, key, word, "out of range");
    }
    if (ptr != last || ec != std::errc() || first == last) {
        throw TileHeaderError(file, key, word, "not a number");
    }
    return value;
}

} // namespace

CGTOPO30::CGTOPO30(std::string directory) : directory(std::move(directory)) {
    ScanTiles();
}

CGTOPO30::~CGTOPO30() {
    CloseDem();
}

std::string CGTOPO30::TilePath(int t, const char* extension) const {
    return directory + "/" + TileCatalogue[static_cast<std::size_t>(t)].name + extension;
}

void CGTOPO30::ScanTiles() {
    for (int t = 0; t < TileCount; ++t) {
        bool found = false;
        const int hdr = OpenReadOnly(TilePath(t, ".HDR"));
        if (hdr >= 0) {
            ::close(hdr);
            const int dem = OpenReadOnly(TilePath(t, ".DEM"));
            if (dem >= 0) {
                ::close(dem);
                found = true;
            }
        }
        available[static_cast<std::size_t>(t)] = found;
        if (found) {
            availableBounds[static_cast<std::size_t>(availableCount)] =
                TileCatalogue[static_cast<std::size_t>(t)];
            availableIndex[static_cast<std::size_t>(availableCount)] = t;
            ++availableCount;
        }
    }
}

bool CGTOPO30::IsAvailable(int t) const {
    return t >= 0 && t < TileCount && available[static_cast<std::size_t>(t)];
}

bool CGTOPO30::NormaliseLatLon(double& lat, double& lon) {
    bool folded = false;
    // Each of these runs at most once for a finite latitude (180 - lat < 90 when lat > 90);
    // an infinite one turns into the opposite infinity and stops as well.
    while (lat > 90) {
        lat = 180 - lat;
        lon = lon - 180;
    }
    while (lat < -90) {
        lat = -180 - lat;
        lon = lon - 180;
        folded = true;
    }
    // Whole turns of longitude. fmod is exact, so this gives what repeated subtraction
    // (or addition) of 360 until the value lies in range gives, without a loop that a huge
    // or infinite value would never leave. A non-finite value becomes NaN.
    if (lon > 180) {
        lon = std::fmod(lon, 360.0);
        if (lon > 180) {
            lon -= 360;
        }
    } else if (lon < -180) {
        lon = std::fmod(lon, 360.0);
        if (lon < -180) {
            lon += 360;
        }
    }
    return folded;
}

void CGTOPO30::SwapBytes(unsigned char* buffer, int size) {
    if (size > 1) {
        std::reverse(buffer, buffer + size);
    }
}

[[gnu::always_inline]] inline int CGTOPO30::SelectTile(double lat, double lon) const {
    for (int k = 0; k < availableCount; ++k) {
        const TerrainTile& tile = availableBounds[static_cast<std::size_t>(k)];
        if (tile.latMin <= lat && lat < tile.latMax && tile.lonMin <= lon && lon < tile.lonMax) {
            return availableIndex[static_cast<std::size_t>(k)];
        }
    }
    return -1;
}

bool CGTOPO30::ReadHeader(const std::string& path) {
    const int fd = OpenReadOnly(path);
    if (fd < 0) {
        return false;
    }
    // Parsed into copies, so that a bad number leaves the source as it was.
    int newRows = rows, newCols = cols, newRowBytes = rowBytes, newNoData = noData;
    double newUlx = ulx, newUly = uly, newXdim = xdim, newYdim = ydim;
    try {
        WordReader reader(fd);
        std::string key, value;
        while (reader.Next(key)) {
            if (!reader.Next(value)) {
                value.clear(); // a key at the very end has an empty value
            }
            if (key == "NROWS") {
                newRows = ParseInt(value, path, key);
            } else if (key == "NCOLS") {
                newCols = ParseInt(value, path, key);
            } else if (key == "TOTALROWBYTES") {
                newRowBytes = ParseInt(value, path, key);
            } else if (key == "NODATA") {
                newNoData = ParseInt(value, path, key);
            } else if (key == "ULXMAP") {
                newUlx = ParseReal(value, path, key);
            } else if (key == "ULYMAP") {
                newUly = ParseReal(value, path, key);
            } else if (key == "XDIM") {
                newXdim = ParseReal(value, path, key);
            } else if (key == "YDIM") {
                newYdim = ParseReal(value, path, key);
            }
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    rowCacheValid = false;
    rows = newRows;
    cols = newCols;
    rowBytes = newRowBytes;
    noData = newNoData;
    ulx = newUlx;
    uly = newUly;
    xdim = newXdim;
    ydim = newYdim;
    return true;
}

bool CGTOPO30::OpenDem(const std::string& path) {
    const int fd = OpenReadOnly(path);
    if (fd < 0) {
        return false;
    }
    demFile = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) {
        demSize = 0; // nothing can be read
        return true;
    }
    demSize = static_cast<std::int64_t>(info.st_size);
    if (S_ISREG(info.st_mode) && demSize > 0) {
        void* map =
            ::mmap(nullptr, static_cast<std::size_t>(demSize), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            demMap = static_cast<const unsigned char*>(map);
            demMapSize = static_cast<std::size_t>(demSize);
        }
    }
    return true;
}

void CGTOPO30::CloseDem() {
    if (demMap != nullptr) {
        ::munmap(const_cast<unsigned char*>(demMap), demMapSize);
        demMap = nullptr;
        demMapSize = 0;
    }
    if (demFile >= 0) {
        ::close(demFile);
        demFile = -1;
    }
    demSize = 0;
}

int CGTOPO30::ReadSampleFromFile(std::int64_t offset) const {
    unsigned char sample[2] = {0, 0};
    ssize_t got;
    do {
        got = ::pread(demFile, sample, 2, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got != 2) {
        return 0;
    }
    return static_cast<std::int16_t>((sample[0] << 8) | sample[1]);
}

// The grid row of a latitude and the grid column of a longitude in the current tile, -1 when
// outside the grid. The quotients are checked as doubles (NaN and infinities fail) before
// they are truncated toward zero: a quotient in (-1, n) gives an index in 0 .. n-1.
[[gnu::always_inline]] inline int CGTOPO30::RowOf(double lat) {
    if (!(rowCacheValid && lat == rowCacheLat)) {
        const double rowQ = (uly - lat) / ydim;
        rowCacheRow = rows > 0 && rowQ > -1.0 && rowQ < rows ? static_cast<int>(rowQ) : -1;
        rowCacheLat = lat;
        rowCacheValid = true;
    }
    return rowCacheRow;
}

[[gnu::always_inline]] inline int CGTOPO30::ColOf(double lon) const {
    const double colQ = (lon - ulx) / xdim;
    return cols > 0 && colQ > -1.0 && colQ < cols ? static_cast<int>(colQ) : -1;
}

// The big-endian sample of a grid node; 0 when it lies beyond the end of the file (every read
// is checked against the file's real size, whatever the header claims).
[[gnu::always_inline]] inline int CGTOPO30::SampleAt(int row, int col) const {
    const std::int64_t offset = std::int64_t{row} * rowBytes + 2 * std::int64_t{col};
    if (offset < 0 || offset > demSize - 2) {
        return 0;
    }
    if (demMap == nullptr) {
        return ReadSampleFromFile(offset);
    }
    const unsigned char* sample = demMap + offset;
    return static_cast<std::int16_t>((sample[0] << 8) | sample[1]);
}

int CGTOPO30::ReadCell(double& lat, double& lon) {
    const int row = RowOf(lat);
    const int col = ColOf(lon);
    if (row < 0 || col < 0) {
        return outside;
    }
    lat = uly - row * ydim; // onto the node
    lon = ulx + col * xdim;
    return SampleAt(row, col);
}

bool CGTOPO30::SwitchTile(int t) {
    if (!ReadHeader(TilePath(t, ".HDR"))) {
        return false;
    }
    CloseDem();
    currentTile = -1;
    if (!OpenDem(TilePath(t, ".DEM"))) {
        return false;
    }
    currentTile = t;
    return true;
}

int CGTOPO30::ReadTileHeight(double& lat, double& lon) {
    const int t = SelectTile(lat, lon);
    if (t < 0) {
        return outside;
    }
    if (t != currentTile && !SwitchTile(t)) {
        return outside;
    }
    return ReadCell(lat, lon);
}

// GetHeight(lat, lon, false), kept small so that the raster loop inlines it.
[[gnu::always_inline]] inline int CGTOPO30::NearestHeight(double lat, double lon) {
    if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)) {
        if (!std::isfinite(lat) || !std::isfinite(lon)) {
            return outside;
        }
        NormaliseLatLon(lat, lon);
    }
    // ReadTileHeight without moving the point onto its node, which is not needed here.
    const int t = SelectTile(lat, lon);
    if (t < 0 || (t != currentTile && !SwitchTile(t))) {
        return outside;
    }
    const int row = RowOf(lat);
    const int col = ColOf(lon);
    if (row < 0 || col < 0) {
        return outside;
    }
    return SampleAt(row, col);
}

int CGTOPO30::GetHeight(double lat, double lon, bool interpolate) {
    if (!interpolate) {
        return NearestHeight(lat, lon);
    }
    if (!std::isfinite(lat) || !std::isfinite(lon)) {
        return outside;
    }
    NormaliseLatLon(lat, lon);

    struct Corner {
        double lat;
        double lon;
        int value;
    };
    Corner corners[4];
    corners[0] = {lat, lon, 0};
    corners[0].value = ReadTileHeight(corners[0].lat, corners[0].lon);
    // The spacing of the tile that the north-west lookup made current.
    const double dx = xdim;
    const double dy = ydim;
    corners[1] = {lat, lon + dx, 0};
    corners[2] = {lat - dy, lon, 0};
    corners[3] = {lat - dy, lon + dx, 0};
    for (int k = 1; k < 4; ++k) {
        corners[k].value = ReadTileHeight(corners[k].lat, corners[k].lon);
    }

    bool allNoData = true;
    bool allOutside = true;
    for (const Corner& corner : corners) {
        allNoData = allNoData && corner.value == noData;
        allOutside = allOutside && corner.value == outside;
    }
    if (allNoData) {
        return noData;
    }
    if (allOutside) {
        return outside;
    }

    // Each corner weighs the cell diagonal less its distance from the point (degrees),
    // kept within 0 .. diagonal; a weight that is not a number counts as 0.
    const double diagonal = std::sqrt(xdim * xdim + ydim * ydim);
    double sum = 0;
    double weightSum = 0;
    for (const Corner& corner : corners) {
        if (corner.value == noData || corner.value == outside) {
            continue;
        }
        const double dLat = lat - corner.lat;
        const double dLon = lon - corner.lon;
        double w = diagonal - std::sqrt(dLat * dLat + dLon * dLon);
        if (!(w >= 0)) {
            w = 0;
        }
        if (w > diagonal) {
            w = diagonal;
        }
        sum += corner.value * w;
        weightSum += w;
    }
    // No valid corner, or valid corners of weight 0 only (the point lies on an invalid node
    // diagonally opposite the only valid one): there is no height to give.
    if (!(weightSum > 0)) {
        return noData;
    }
    const double mean = sum / weightSum + 0.5;
    // A mean of 16-bit samples; not finite only for a tile with infinite spacing.
    if (!(std::fabs(mean) < 1e9)) {
        return noData;
    }
    return static_cast<int>(mean); // truncation toward zero
}

RasterStatus CGTOPO30::FillRaster(double west, double south, int cols, int rows, double cellSize,
                                  bool interpolate) {
    grid.clear();
    gridRows = 0;
    gridCols = 0;
    if (!(cellSize > 0) || rows <= 0 || cols <= 0) {
        return RasterStatus::NoGrid;
    }
    const std::int64_t cells = std::int64_t{rows} * cols;
    if (cells > MaxRasterCells) {
        return RasterStatus::MemoryFailure;
    }
    double lat0 = south;
    double lon0 = west;
    const bool folded = NormaliseLatLon(lat0, lon0);
    const double top = folded ? lat0 : lat0 + rows * cellSize;
    try {
        grid.assign(static_cast<std::size_t>(cells), 0);
    } catch (const std::bad_alloc&) {
        grid = {};
        return RasterStatus::MemoryFailure;
    }
    gridRows = rows;
    gridCols = cols;

    double lat = top;
    std::int16_t* cell = grid.data();
    for (int r = 0; r < rows; ++r) {
        double lon = lon0;
        for (int c = 0; c < cols; ++c) {
            const int h = interpolate ? GetHeight(lat, lon, true) : NearestHeight(lat, lon);
            *cell++ = static_cast<std::int16_t>(h);
            // Written so that the compiler need not branch on the sea/land pattern.
            const bool valid = h != outside && h != noData;
            gridMax = valid && h > gridMax ? h : gridMax;
            gridMin = valid && h < gridMin ? h : gridMin;
            lon += cellSize;
        }
        lat -= cellSize;
    }
    return RasterStatus::Success;
}

std::int16_t CGTOPO30::GridAt(int r, int c) const {
    if (r < 0 || r >= gridRows || c < 0 || c >= gridCols) {
        return static_cast<std::int16_t>(outside);
    }
    return grid[static_cast<std::size_t>(r) * static_cast<std::size_t>(gridCols) +
                static_cast<std::size_t>(c)];
}
