// A scene file (shipped or downloaded with a level) that is not what it should be loads as far
// as it reads, or not at all, and never crashes the game; so does a shipped scene's binary twin.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneTwin.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::Runtime runtime{Engine::RuntimeSettings{}};
    const auto load = [](const nlohmann::json& document) {
        if (Engine::Scene* scene = runtime.Scenes().LoadSceneFromJson("Fuzz", document)) runtime.Scenes().UnloadScene(*scene);
    };
    const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!document.is_discarded()) load(document);
    // The same bytes as the payload of a twin that belongs to its (empty) text.
    const std::string twin = Engine::SceneTwin::Header("") + std::string(reinterpret_cast<const char*>(data), size);
    if (const auto fromTwin = Engine::SceneFile::FromTwin(twin, "")) load(*fromTwin);
    runtime.Frame(1.0 / 60.0);
    return 0;
}
