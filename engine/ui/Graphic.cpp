/*
 * Keeps a graphic's colour state and its cached mesh. Setters skip equal values, so assigning the
 * same colour again costs no rebuild; a real change marks the mesh dirty, and the next Mesh call
 * has the subclass repopulate it.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Engine {

void Graphic::SetColor(const Color& c) {
    if (c == _color) return;
    _color = c;
    SetVerticesDirty();
}

void Graphic::SetTint(const Color& c) {
    if (c == _tint) return;
    _tint = c;
    SetVerticesDirty();
}

RectTransform* Graphic::GetRectTransform() const { return RectTransform::Of(GetGameObject()); }

bool Graphic::HitTest(Vector2 localPoint) const {
    auto* rect = GetRectTransform();
    return rect && rect->LocalRect().Contains(localPoint);
}

const UiMesh& Graphic::Mesh(float scaleFactor) {
    auto* rect = GetRectTransform();
    Rect local = rect ? rect->LocalRect() : Rect{};
    if (_dirty || NeedsRebuild() || local.Size() != _cachedSize || scaleFactor != _cachedScale) {
        _mesh.Clear();
        PopulateMesh(_mesh, local, scaleFactor);
        // Modifiers run only during a rebuild, each on the mesh the one before left, and their
        // result is cached with it. The interface is not a Component, so the cast is what reaches
        // the enabled state.
        std::vector<IMeshModifier*> modifiers;
        GetGameObject().GetComponents<IMeshModifier>(modifiers);
        for (IMeshModifier* modifier : modifiers)
            if (auto* c = dynamic_cast<Component*>(modifier); c && c->IsActiveAndEnabled()) modifier->ModifyMesh(_mesh);
        _cachedSize = local.Size();
        _cachedScale = scaleFactor;
        _dirty = false;
    }
    return _mesh;
}

} // namespace Engine
