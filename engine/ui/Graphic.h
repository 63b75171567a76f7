#pragma once
// Base of everything a canvas draws. A graphic builds its mesh in its rectangle's space and
// keeps it until something marks it dirty or the rectangle changes size; the canvas moves it
// to the screen each frame. Raycast targets take pointer events.
#include "engine/core/Component.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class RectTransform;

class Graphic : public Component {
public:
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& c);
    // Multiplied into the colour by selectables' transitions.
    const Color& Tint() const { return _tint; }
    void SetTint(const Color& c);
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }

    RectTransform* GetRectTransform() const;
    // Whether a point in the rectangle's local space hits the graphic.
    virtual bool HitTest(Vector2 localPoint) const;

    void SetVerticesDirty() {
        _dirty = true;
        ++_changes;
    }
    // Moves on every change that may alter the mesh; measurements cache against it.
    std::uint32_t ChangeCount() const { return _changes; }
    // The cached local mesh, rebuilt when needed. scaleFactor is the canvas's pixels per unit.
    const UiMesh& Mesh(float scaleFactor);
    // Draw order within its canvas from the last rebuild; higher draws later (on top).
    int Depth() const { return _depth; }
    // Cut away where the occluder covers this graphic; the mesh's extra channel places it.
    const UiOcclusion* Occlusion() const { return _occlusion.texture ? &_occlusion : nullptr; }
    void SetOcclusion(const UiOcclusion& occlusion) { _occlusion = occlusion; }
    void ClearOcclusion() { _occlusion = {}; }
    void SetDepth(int d) { _depth = d; }

protected:
    virtual void PopulateMesh(UiMesh& mesh, const Rect& rect, float scaleFactor) = 0;
    // Graphics whose mesh depends on something outside them (a growing glyph atlas) say so.
    virtual bool NeedsRebuild() const { return false; }
    Color32 VertexColor() const { return Color32::From(Multiply(_color, _tint)); }

private:
    Color _color{1, 1, 1, 1};
    Color _tint{1, 1, 1, 1};
    bool _raycastTarget = true;
    bool _dirty = true;
    std::uint32_t _changes = 0;
    Vector2 _cachedSize{-1, -1};
    float _cachedScale = 0;
    int _depth = 0;
    UiOcclusion _occlusion;
    UiMesh _mesh;
};

} // namespace Engine
