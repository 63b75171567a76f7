/*
 * Works out the game's folders and creates the writable ones. Resolve creates nothing, so
 * CreateFolders has to run before files are written on a fresh machine. The content folder is
 * chosen separately from the others and isn't among those created.
 */
#include "engine/core/ApplicationPaths.h"

#include "engine/core/Log.h"

#include <cstdlib>

#ifndef BRINDLE_CONTENT_DIR
#define BRINDLE_CONTENT_DIR "content"
#endif

namespace Engine {
namespace {

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    // The XDG standard says relative paths are to be ignored, so they fall through as if the
    // variable were unset, as does an empty value.
    if (const char* value = std::getenv(variable); value && *value && std::filesystem::path(value).is_absolute())
        return std::filesystem::path(value) / "brindlehop";
    // With HOME unset or empty, the folders go under the system's temporary directory.
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
    return base / fallbackUnderHome / "brindlehop";
}

} // namespace

ApplicationPaths ApplicationPaths::Resolve(const std::optional<std::filesystem::path>& dataDir,
                                           const std::optional<std::filesystem::path>& contentDir) {
    ApplicationPaths paths;
    if (dataDir) {
        // Made absolute so that a later change of working directory doesn't move the folders.
        const auto root = std::filesystem::absolute(*dataDir);
        paths.data = root / "data";
        paths.config = root / "config";
        paths.logs = root / "logs";
        paths.cache = root / "cache";
    } else {
        paths.data = XdgFolder("XDG_DATA_HOME", ".local/share");
        paths.config = XdgFolder("XDG_CONFIG_HOME", ".config");
        paths.logs = XdgFolder("XDG_STATE_HOME", ".local/state");
        paths.cache = XdgFolder("XDG_CACHE_HOME", ".cache");
    }
    if (contentDir) paths.content = *contentDir;
    else if (const char* env = std::getenv("BRINDLEHOP_CONTENT_DIR"); env && *env) paths.content = env;
    else paths.content = BRINDLE_CONTENT_DIR;
    return paths;
}

bool ApplicationPaths::CreateFolders() const {
    bool ok = true;
    for (const auto& folder : {data, Saves(), config, logs, cache}) {
        // The error_code form reports failure without throwing, so one bad folder doesn't stop the
        // rest being tried. A folder that already exists is no error.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            Log::Error("[ApplicationPaths] Cannot create {}: {}", folder.string(), ec.message());
            ok = false;
        }
    }
    return ok;
}

} // namespace Engine
