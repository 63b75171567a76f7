#pragma once
// Fog and ambient light of one scene. The renderer uses the active scene's settings; a scene
// without this component gets the defaults (no fog, grey ambient).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

enum class FogMode : std::uint8_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct FogSettings {
    bool enabled = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float density = 0.01f;
    float startDistance = 0;
    float endDistance = 300;
    // How much of the surface colour is left at a distance (1 = no fog).
    float Factor(float distance) const;
};

struct SceneLighting {
    FogSettings fog;
    Color ambientColor{0.4f, 0.4f, 0.45f, 1};
};

class RenderSettings final : public Component {
public:
    SceneLighting settings;

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "RenderSettings"; }
};

} // namespace Engine
