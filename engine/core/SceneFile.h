#pragma once
// Scene and prefab files (JSON). A document holds "objects": each with "name", optional "id",
// "active", "tag", "layer", "position", "rotation" (Euler degrees), "scale", "components"
// (each {"type": name, ...fields}) and "children".
#include "engine/core/Fwd.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

class SceneFile {
public:
    // Builds the document's objects into the scene (under parent when given). Every object is
    // created and every reference resolved before any of them wakes up. Unknown component types
    // and bad fields are logged and skipped. Returns the created roots.
    static std::vector<GameObject*> Instantiate(const nlohmann::json& document, Scene& scene, GameObject* parent = nullptr);

    // Reads a file; an unreadable or malformed one logs the reason and gives nothing. A binary
    // twin beside it that belongs to its text (engine/core/SceneTwin.h) is read in its place.
    static std::optional<nlohmann::json> Read(const std::filesystem::path& path);
    // The document of a twin made from text; nothing when the twin is not text's or is damaged.
    static std::optional<nlohmann::json> FromTwin(std::string_view twin, std::string_view text);
};

} // namespace Engine
