#pragma once
// Where the game's outside services are. Every address is empty by default: with none set,
// the game runs offline on its shipped content. Read from services.json in the settings folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace Frostmere {

struct ServiceSettings {
    std::string timeServer;            // HTTPS, answers GET / with the Unix time
    std::string contentServer;         // base address of downloadable level content
    std::string remoteConfigUrl;       // a remote-configuration document over HTTPS
    std::string remoteConfigFile;      // or a local one
    std::string supportAddress;        // mailto: address of the support request
    std::string privacyPolicyUrl;
    std::string termsUrl;
    // How long start-up waits for any one outside service (remote configuration, content
    // catalog) before it goes on with what the build ships.
    double startupTimeoutSeconds = 3.0;

    // A missing file gives the defaults; a malformed one too, with a warning.
    static ServiceSettings Load(const std::filesystem::path& configFolder);
    // The same from the file's text; anything malformed reads as no services, with one line.
    static ServiceSettings Parse(std::string_view text, const std::string& source);
};

} // namespace Frostmere
