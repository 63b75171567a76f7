#pragma once
// How a level scene looks: the terrain drawn from its Terrain data, props made of primitives,
// instanced fields of trees and rocks, and the scene's light and fog. Level scenes are files,
// so these are small scene components that build their renderers when enabled.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <array>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::Levels {

struct LevelTerrainLayer {
    Engine::Color color{1, 1, 1, 1};
    float tileSize = 10;
};

// Draws the Terrain on the same object with the splat shader; layer 0 is snow, 1 ice, 2 grass.
class LevelTerrainView final : public Engine::Component {
public:
    std::array<LevelTerrainLayer, 4> layers{{{{0.93f, 0.95f, 1.0f, 1}, 8},
                                             {{0.62f, 0.78f, 0.92f, 1}, 12},
                                             {{0.42f, 0.56f, 0.30f, 1}, 10},
                                             {{0.45f, 0.44f, 0.47f, 1}, 10}}};
    void OnEnable() override;
    const char* TypeName() const override { return "LevelTerrainView"; }

private:
    bool _built = false;
};

// A prop made of one primitive: "box", "sphere", "cylinder", "cone", "capsule", "plane",
// a composed "tree", "rock", "mountain", "gift", "coin", "flag", "arch", or "collider": the
// triangles of the MeshCollider on the same object.
class LevelProp final : public Engine::Component {
public:
    std::string shape = "box";
    Engine::Vector3 size{1, 1, 1};
    Engine::Color color{1, 1, 1, 1};
    void OnEnable() override;
    const char* TypeName() const override { return "LevelProp"; }

private:
    bool _built = false;
};

// Many copies of one composed prop in one draw. Each instance: x, y, z, scale, yaw degrees.
class LevelPropField final : public Engine::Component {
public:
    std::string shape = "tree";
    Engine::Color color{1, 1, 1, 1};
    std::vector<std::array<float, 5>> instances;
    void OnEnable() override;
    const char* TypeName() const override { return "LevelPropField"; }

private:
    bool _built = false;
};

// Sun, ambient light and fog of the level scene (they apply while it is the active scene).
class LevelLighting final : public Engine::Component {
public:
    Engine::Vector3 sunEuler{45, 30, 0};
    float sunIntensity = 0.8f;
    Engine::Color sunColor{1, 0.96f, 0.9f, 1};
    Engine::Color ambient{0.38f, 0.42f, 0.50f, 1};
    Engine::Color fogColor{0.80f, 0.84f, 0.92f, 1};
    float fogDensity = 0.004f;
    Engine::Color skyColor{0.50f, 0.68f, 0.92f, 1}; // for the cameras' clear colour
    void Awake() override;
    const char* TypeName() const override { return "LevelLighting"; }
};

} // namespace Frostmere::Runtime::Features::Levels
