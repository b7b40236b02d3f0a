#pragma once

// Fixtures shared by the tests of the Calculate run and of morrowen-cli: a temporary folder
// per test, whole-file reads, and one small synthetic UKMAP tile whose heights are easy to
// work out by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace calc_test {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() / ("morrowen-test-" + std::to_string(::getpid()) + "-" +
                                            info->test_suite_name() + "-" + info->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a UKMAP tile of 9 x 9 nodes half a degree apart, from 54 N 2 W to 50 N 2 E:
//   rows 0..4 (54 N .. 52 N): columns 0..2 (2 W .. 1 W) 100 m, 3..5 (0.5 W .. 0.5 E) 1 m,
//                             6..8 (1 E .. 2 E) sea (-9999);
//   rows 5..8 (51.5 N .. 50 N): -9998 m everywhere.
// Between nodes of one block every interpolated lookup gives the block's height.
inline void WriteTile(const fs::path& folder, const std::string& headerExtra = "") {
    constexpr int n = 9;
    std::ofstream hdr(folder / "UKMAP.HDR");
    hdr << "NROWS 9\nNCOLS 9\nTOTALROWBYTES 18\nNODATA -9999\nULXMAP -2\nULYMAP 54\n"
           "XDIM 0.5\nYDIM 0.5\n"
        << headerExtra;
    std::ofstream dem(folder / "UKMAP.DEM", std::ios::binary);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            std::int16_t h = -9998;
            if (r <= 4) {
                h = c <= 2 ? 100 : c <= 5 ? 1 : -9999;
            }
            const auto bits = static_cast<std::uint16_t>(h);
            dem.put(static_cast<char>(bits >> 8));
            dem.put(static_cast<char>(bits & 0xFF));
        }
    }
}

} // namespace calc_test
