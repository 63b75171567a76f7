#include "game/config/DownloadedFilePath.h"

namespace Frostmere::Runtime::Database {

std::optional<std::filesystem::path> DownloadedFilePath::Resolve(const std::filesystem::path& downloadFolder,
                                                                 std::string_view path, bool& outside) {
    namespace fs = std::filesystem;
    outside = false;
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        outside = !path.empty();
        return std::nullopt;
    }
    std::error_code ec;
    if (downloadFolder.empty()) {
        outside = true;
        return std::nullopt;
    }
    // A download folder that is a link elsewhere is not ours to read from, like a linked file in it.
    if (fs::symlink_status(downloadFolder, ec).type() != fs::file_type::directory) {
        outside = true;
        return std::nullopt;
    }
    const fs::path root = fs::canonical(downloadFolder, ec);
    if (ec) {
        outside = true; // no download folder: nothing can be inside it
        return std::nullopt;
    }
    const fs::path candidate = fs::path(path).is_absolute() ? fs::path(path) : root / fs::path(path);
    // Check the spelled path first so that "../x" is refused even when x does not exist.
    const fs::path lexical = fs::weakly_canonical(candidate, ec);
    if (ec) return std::nullopt;
    auto isInside = [&root](const fs::path& p) {
        const fs::path relative = p.lexically_relative(root);
        return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute() && relative != ".";
    };
    if (!isInside(lexical)) {
        outside = true;
        return std::nullopt;
    }
    if (!fs::exists(candidate, ec)) return std::nullopt;
    const fs::path resolved = fs::canonical(candidate, ec);
    if (ec) return std::nullopt;
    if (!isInside(resolved)) {
        outside = true;
        return std::nullopt;
    }
    if (!fs::is_regular_file(resolved, ec)) return std::nullopt;
    return resolved;
}

} // namespace Frostmere::Runtime::Database
