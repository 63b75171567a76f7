#pragma once
// Settings of the desktop remote configuration. With neither a file nor a URL the configuration
// is ready at once with no values, and the game runs on its shipped data.
#include <filesystem>
#include <string>

namespace Engine {

struct RemoteConfigSettings {
    std::filesystem::path filePath;        // a local remote-configuration JSON document
    std::string url;                       // or one fetched over HTTP(S)
    std::filesystem::path downloadFolder;  // where downloaded remote files must live
    float fetchTimeoutSeconds = 3.0f;      // for the URL fetch
};

} // namespace Engine
