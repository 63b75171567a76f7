#pragma once
// Paths that remote configuration hands us are outside input: only files that really live inside
// the download folder are used (after resolving "..", symbolic links and absolute paths).
#include <filesystem>
#include <optional>
#include <string_view>

namespace Frostmere::Runtime::Database {

class DownloadedFilePath {
public:
    // The resolved regular file when `path` (relative to `downloadFolder`, or absolute) is inside
    // it; nullopt otherwise, with `outside` telling a refused path from a missing file.
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& downloadFolder, std::string_view path,
                                                        bool& outside);
};

} // namespace Frostmere::Runtime::Database
