#pragma once
// Scene and prefab files (JSON). A document holds "objects": each with "name", optional "id",
// "active", "tag", "layer", "position", "rotation" (Euler degrees), "scale", "components"
// (each {"type": name, ...fields}) and "children".
#include "engine/core/Fwd.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <vector>

namespace Engine {

class SceneFile {
public:
    // Builds the document's objects into the scene (under parent when given). Every object is
    // created and every reference resolved before any of them wakes up. Unknown component types
    // and bad fields are logged and skipped. Returns the created roots.
    static std::vector<GameObject*> Instantiate(const nlohmann::json& document, Scene& scene,
                                                GameObject* parent = nullptr);

    // Reads a file; an unreadable or malformed one logs the reason and gives nothing.
    static std::optional<nlohmann::json> Read(const std::filesystem::path& path);
};

} // namespace Engine
