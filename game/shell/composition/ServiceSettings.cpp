/*
 * Reads the service addresses and the start-up timeout from JSON text. Load finds and reads the
 * file, and Parse does the rest, so both paths share the same rules for bad input.
 */
#include "game/shell/composition/ServiceSettings.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>

namespace Frostmere {
namespace {

void ReadString(const nlohmann::json& j, const char* key, std::string& out) {
    // A missing key or a value that is not a string leaves the default in place.
    if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
}

} // namespace

ServiceSettings ServiceSettings::Load(const std::filesystem::path& configFolder) {
    const auto path = configFolder / "services.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text, path.string());
}

ServiceSettings ServiceSettings::Parse(std::string_view text, const std::string& source) {
    ServiceSettings settings;
    // With exceptions turned off, broken JSON gives a discarded value, which fails the object
    // check below.
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) {
        Engine::Log::Warning("[ServiceSettings] {} is not a JSON object; using no services", source);
        return settings;
    }
    ReadString(j, "timeServer", settings.timeServer);
    ReadString(j, "contentServer", settings.contentServer);
    ReadString(j, "remoteConfigUrl", settings.remoteConfigUrl);
    ReadString(j, "remoteConfigFile", settings.remoteConfigFile);
    ReadString(j, "supportAddress", settings.supportAddress);
    ReadString(j, "privacyPolicyUrl", settings.privacyPolicyUrl);
    ReadString(j, "termsUrl", settings.termsUrl);
    // The older name said it of the remote configuration only.
    for (const char* key : {"remoteConfigTimeoutSeconds", "startupTimeoutSeconds"})
        if (auto it = j.find(key); it != j.end() && it->is_number()) {
            const double t = it->get<double>();
            // The newer key is read last and wins when valid. With 5 under the older key and 90
            // under the newer one, 90 is out of range and 5 stays.
            if (std::isfinite(t) && t >= 0 && t <= 60) settings.startupTimeoutSeconds = t;
        }
    return settings;
}

} // namespace Frostmere
