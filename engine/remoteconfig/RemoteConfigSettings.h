#pragma once
// Settings of the desktop remote configuration. With neither a file nor a URL the configuration
// is ready at once with no values, and the game runs on its shipped data.
#include <filesystem>
#include <string>

namespace Engine {

struct RemoteConfigSettings {
    std::filesystem::path filePath;        // a local remote-configuration JSON document
    std::string url;                       // or one fetched over HTTPS
    std::filesystem::path downloadFolder;  // where downloaded remote files must live
    double fetchTimeoutSeconds = 3.0;      // for the URL fetch
    bool allowPlainHttpToLoopback = false; // local test servers only
};

} // namespace Engine
