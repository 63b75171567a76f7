#pragma once
// Where the game keeps its files. XDG folders by default; --data-dir moves them all under one
// folder (tests use a temporary one).
#include <filesystem>
#include <optional>

namespace Engine {

struct ApplicationPaths {
    std::filesystem::path data;    // saves and the key-value database
    std::filesystem::path config;  // settings
    std::filesystem::path logs;    // log file and analytics lines
    std::filesystem::path cache;   // downloads
    std::filesystem::path content; // what ships: data sets, scenes, fonts

    std::filesystem::path Saves() const { return data / "saves"; }

    // dataDir overrides the XDG folders; contentDir (or BRINDLEHOP_CONTENT_DIR) the shipped content.
    static ApplicationPaths Resolve(const std::optional<std::filesystem::path>& dataDir = std::nullopt,
                                    const std::optional<std::filesystem::path>& contentDir = std::nullopt);
    // Makes every writable folder; false (with a log line) when one cannot be made.
    bool CreateFolders() const;
};

} // namespace Engine
