#include "terrain-gdal/GdalOpenRules.h"
#include "terrain-gdal/GdalSupport.h"
#include "terrain-gdal/RasterNames.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal_priv.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace morrowen::gdal {

namespace fs = std::filesystem;

namespace {

// The drivers of plain elevation formats, the only ones a folder scan uses.
const char* const PlainDrivers[] = {"GTiff", "SRTMHGT", "AAIGrid", "AIG", "EHdr", nullptr};

// A VRT larger than this is no mosaic of elevation tiles.
constexpr std::uintmax_t MaxVrtBytes = std::uintmax_t{16} << 20;
// How deep VRTs naming VRTs are followed.
constexpr int MaxVrtDepth = 8;

bool StartsWithVrt(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[64] = {};
    in.read(head, sizeof head - 1);
    std::string text(head, static_cast<std::size_t>(in.gcount()));
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text.compare(first, 11, "<VRTDataset") == 0;
}

// A source name that is no plain file of this file system: one of GDAL's virtual file
// systems, an address, or a driver's connection string ("WMS:...", "vrt://...").
bool NotAPlainFile(const std::string& name) {
    if (name.rfind("/vsi", 0) == 0 || name.find("://") != std::string::npos) {
        return true;
    }
    std::size_t k = 0;
    while (k < name.size() &&
           (std::isalnum(static_cast<unsigned char>(name[k])) != 0 || name[k] == '_')) {
        ++k;
    }
    return k > 1 && k < name.size() && name[k] == ':';
}

// Empty when every source of the VRT at path (and of the VRTs it names) is a plain file,
// otherwise the sentence's reason.
std::string ScreenVrt(const std::string& path, int depth) {
    if (depth > MaxVrtDepth) {
        return "names VRTs more than " + std::to_string(MaxVrtDepth) + " deep";
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > MaxVrtBytes) {
        return "is a VRT of more than 16 MiB, or one that cannot be read";
    }
    std::ifstream in(path, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path folder = fs::path(path).parent_path();
    for (std::size_t at = xml.find("<SourceFilename"); at != std::string::npos;
         at = xml.find("<SourceFilename", at + 1)) {
        const std::size_t open = xml.find('>', at);
        const std::size_t close = xml.find("</SourceFilename>", at);
        if (open == std::string::npos || close == std::string::npos || close < open) {
            return "is a VRT whose sources cannot be read";
        }
        const std::string attributes = xml.substr(at, open - at);
        std::string name = xml.substr(open + 1, close - open - 1);
        const std::size_t first = name.find_first_not_of(" \t\r\n");
        const std::size_t last = name.find_last_not_of(" \t\r\n");
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        if (NotAPlainFile(name)) {
            return "is a VRT with a source on the network or behind GDAL's virtual file systems "
                   "('" +
                   name + "'), refused without --allow-network";
        }
        const bool relative = attributes.find("relativeToVRT=\"1\"") != std::string::npos;
        const std::string source = relative ? (folder / name).string() : name;
        if (fs::is_regular_file(source, ec) && StartsWithVrt(source)) {
            if (std::string reason = ScreenVrt(source, depth + 1); !reason.empty()) {
                return reason;
            }
        }
    }
    return {};
}

} // namespace

double BlockReadBytes(GDALDatasetH dataset) {
    if (dataset == nullptr || GDALGetRasterCount(dataset) < 1) {
        return 0;
    }
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    int blockX = 0;
    int blockY = 0;
    GDALGetBlockSize(band, &blockX, &blockY);
    if (blockX < 1 || blockY < 1) {
        return 0;
    }
    double bytes = static_cast<double>(blockX) * static_cast<double>(blockY) *
                   static_cast<double>(GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band)));
    const char* interleave = GDALGetMetadataItem(dataset, "INTERLEAVE", "IMAGE_STRUCTURE");
    if (interleave != nullptr && EQUAL(interleave, "PIXEL")) {
        bytes *= GDALGetRasterCount(dataset);
    }
    return bytes;
}

bool IsPlainDriver(const std::string& driver) {
    for (const char* const* d = PlainDrivers; *d != nullptr; ++d) {
        if (driver == *d) {
            return true;
        }
    }
    return false;
}

NetworkGuard::NetworkGuard(bool allowNetwork) : active(!allowNetwork) {
    if (!active) {
        return;
    }
    if (const char* v = CPLGetThreadLocalConfigOption("CPL_VSIL_CURL_ALLOWED_FILENAME", nullptr)) {
        hadFilename = true;
        previousFilename = v;
    }
    if (const char* v = CPLGetThreadLocalConfigOption("GDAL_VRT_ENABLE_PYTHON", nullptr)) {
        hadPython = true;
        previousPython = v;
    }
    // The one name /vsicurl/ would then allow is no address at all.
    CPLSetThreadLocalConfigOption("CPL_VSIL_CURL_ALLOWED_FILENAME", "/network-access-is-off");
    CPLSetThreadLocalConfigOption("GDAL_VRT_ENABLE_PYTHON", "NO");
}

NetworkGuard::~NetworkGuard() {
    if (!active) {
        return;
    }
    CPLSetThreadLocalConfigOption("CPL_VSIL_CURL_ALLOWED_FILENAME",
                                  hadFilename ? previousFilename.c_str() : nullptr);
    CPLSetThreadLocalConfigOption("GDAL_VRT_ENABLE_PYTHON",
                                  hadPython ? previousPython.c_str() : nullptr);
}

GDALDataset* OpenDataset(const std::string& path, const OpenRules& rules, std::string& reason) {
    InitGdal();
    // Checked on the path itself, before GDAL opens anything: a FIFO would block the open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        reason = "cannot be opened: no such file";
        return nullptr;
    }
    const bool folder = S_ISDIR(st.st_mode);
    if (!S_ISREG(st.st_mode) && !(folder && LooksLikeElevationRaster(fs::path(path), true))) {
        reason = "not a regular file";
        return nullptr;
    }
    const bool vrt = !folder && StartsWithVrt(path);
    if (vrt && !rules.named) {
        reason = "a VRT, which names other files: opened only when named on its own (--dem "
                 "FILE)";
        return nullptr;
    }
    if (vrt && !rules.allowNetwork) {
        if (std::string why = ScreenVrt(path, 0); !why.empty()) {
            reason = why;
            return nullptr;
        }
    }
    const NetworkGuard guard(rules.allowNetwork);
    const QuietGdal quiet;
    CPLStringList siblings;
    for (const std::string& name : rules.siblings) {
        siblings.AddString(name.c_str());
    }
    // An empty list still says "nothing beside it" (GDAL then lists nothing itself).
    char** siblingList = rules.siblingsKnown ? siblings.List() : nullptr;
    CPLStringList none;
    if (rules.siblingsKnown && siblingList == nullptr) {
        none.AddString(fs::path(path).filename().c_str());
        siblingList = none.List();
    }
    GDALDataset* dataset = GDALDataset::FromHandle(
        GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                   rules.named ? nullptr : PlainDrivers, nullptr, siblingList));
    if (dataset == nullptr) {
        reason = (rules.named ? "not a raster that GDAL can open"
                              : "not a raster of a plain elevation format (GeoTIFF, SRTM HGT, "
                                "ESRI or ASCII grid) that GDAL can open") +
                 GdalMessage();
    }
    return dataset;
}

} // namespace morrowen::gdal
