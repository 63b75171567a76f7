#pragma once
// Draws a copy of the graphic's mesh behind it, moved and recoloured: a drop shadow.
#include "engine/core/Component.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class Shadow : public Component, public IMeshModifier {
public:
    void SetEffectColor(const Color& c) { _color = c; }
    void SetEffectDistance(Vector2 d) { _distance = d; }
    void SetUseGraphicAlpha(bool v) { _useGraphicAlpha = v; }
    void ModifyMesh(UiMesh& mesh) override;

protected:
    Color _color{0, 0, 0, 0.5f};
    Vector2 _distance{1, -1};
    bool _useGraphicAlpha = true;
};

// Four copies around the graphic: an outline.
class Outline final : public Shadow {
public:
    void ModifyMesh(UiMesh& mesh) override;
};

} // namespace Engine
