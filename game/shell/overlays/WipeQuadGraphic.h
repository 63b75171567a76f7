#pragma once
// Draws the wipe straight onto the screen through the renderer's UI pass, until the UI toolkit
// gives the wipe an image of its own. The wipe is a slanted edge that sweeps from right to left:
// "_Rotation" slants it and picks the covered side (negative: covering, positive: uncovering),
// "_OffsetX" runs from 1 to -1 across the screen, "_OffsetY" is the height the slant turns
// about, and "_Width" is the softness of the edge.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/shell/overlays/IWipeSurface.h"

#include <vector>

namespace Engine {
struct UiVertex;
}

namespace Frostmere {

class WipeQuadGraphic final : public Engine::Component, public IWipeSurface {
public:
    Engine::Color color{0.09f, 0.15f, 0.27f, 1.0f};

    void SetMaterial(Engine::MaterialPtr material) override { _material = std::move(material); }
    bool IsActive() const override;
    void SetActive(bool active) override;

    // The triangles of the wipe on a screen of the given size in pixels.
    static std::vector<Engine::UiVertex> BuildTriangles(const Engine::Material& material, float width, float height,
                                                        const Engine::Color& color);

    void LateUpdate() override;

private:
    Engine::MaterialPtr _material;
};

} // namespace Frostmere
