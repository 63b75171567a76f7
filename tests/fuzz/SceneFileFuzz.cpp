// A scene file (shipped or downloaded with a level) that is not what it should be loads as far
// as it reads, or not at all, and never crashes the game.
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"

#include <nlohmann/json.hpp>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::Runtime runtime{Engine::RuntimeSettings{}};
    const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) return 0;
    if (Engine::Scene* scene = runtime.Scenes().LoadSceneFromJson("Fuzz", document)) runtime.Scenes().UnloadScene(*scene);
    runtime.Frame(1.0 / 60.0);
    return 0;
}
