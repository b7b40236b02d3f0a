#include "app/SavedTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

std::string SavedTableBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    bytes += '\n';
    return bytes;
}

namespace {

std::string Failure(const std::filesystem::path& path, const std::string& reason) {
    return "Could not save the table to '" + path.string() + "': " + reason + ".";
}

std::string ErrnoText(int code) {
    return std::strerror(code);
}

// Opens a new file next to `target` that did not exist before ("x" mode), so two
// writers never share a temporary file.
std::FILE* OpenTemporary(const std::filesystem::path& target, std::filesystem::path& tempPath,
                         int& error) {
    std::random_device seed;
    std::mt19937_64 rng(seed());
    const std::filesystem::path folder = target.parent_path();
    const std::string base = "." + target.filename().string() + ".tmp";
    constexpr int attempts = 16;
    for (int i = 0; i < attempts; ++i) {
        tempPath = folder / (base + std::to_string(rng() % 1000000000u));
        std::FILE* file = std::fopen(tempPath.string().c_str(), "wbx");
        if (file != nullptr) {
            return file;
        }
        error = errno;
        if (error != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

std::string WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes) {
    if (path.empty() || !path.has_filename()) {
        return Failure(path, "the name is not a file name");
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return Failure(path, ErrnoText(EISDIR));
    }
    std::filesystem::path tempPath;
    int error = 0;
    std::FILE* file = OpenTemporary(path, tempPath, error);
    if (file == nullptr) {
        return Failure(path, ErrnoText(error));
    }
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    error = errno;
    bool ok = written == bytes.size();
    if (ok && std::fflush(file) != 0) {
        error = errno;
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        std::filesystem::remove(tempPath, ec);
        return Failure(path, ErrnoText(error != 0 ? error : EIO));
    }
    std::filesystem::rename(tempPath, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tempPath, ignored);
        return Failure(path, ec.message());
    }
    return {};
}

std::string WriteSavedTable(const std::filesystem::path& path,
                            const std::vector<std::string>& lines) {
    return WriteFileReplacing(path, SavedTableBytes(lines));
}
