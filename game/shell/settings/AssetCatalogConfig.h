#pragma once
// Values from which the asset loader forms the addresses of remote content.
#include <string>
#include <string_view>

namespace Frostmere {

class AssetCatalogConfig {
public:
    // The content server's base address, a setting of the build; empty means offline.
    static const std::string& BaseURL() { return _baseUrl; }
    static void SetBaseURL(std::string url) { _baseUrl = std::move(url); }
    // "Android" or "iOS"; any other platform throws std::runtime_error("<platform> is not supported.").
    static std::string RuntimePlatformFolder();
    static std::string Platform() { return RuntimePlatformFolder(); }
    static std::string Release();

    // The running platform's name; the desktop build reports "Linux". Tests set others.
    static void SetPlatformName(std::string name) { _platform = std::move(name); }
    static std::string FolderFor(std::string_view platformName);

private:
    static inline std::string _baseUrl;
    static inline std::string _platform = "Linux";
};

} // namespace Frostmere
