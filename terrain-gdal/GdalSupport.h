#pragma once

// What the plug-in's GDAL code shares: GDAL's drivers registered once, GDAL's messages kept
// instead of printed, and the last one as a sentence's tail. Only for the plug-in's sources
// (it includes GDAL's headers).

#include <cpl_error.h>
#include <gdal.h>

#include <mutex>
#include <string>

namespace morrowen::gdal {

inline void InitGdal() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL reports through a per-thread handler stack: while one of these lives, the calling
// thread's GDAL messages are kept for CPLGetLastErrorMsg instead of printed.
class QuietGdal {
public:
    QuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

// " (GDAL: its last message)", or empty when it left none.
inline std::string GdalMessage() {
    const char* msg = CPLGetLastErrorMsg();
    return msg != nullptr && *msg != '\0' ? std::string(" (GDAL: ") + msg + ")" : std::string();
}

} // namespace morrowen::gdal
