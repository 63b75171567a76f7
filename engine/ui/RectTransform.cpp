/*
 * Turns anchors, pivot, offset and size into a rectangle and a Transform position. The setters
 * change only those inputs; the rectangle stays as it was until ComputeRect or SetRootRect runs
 * again. Both go through SetRect, which stores the rectangle around the pivot and tells listeners
 * when its size changes. A parent must be computed before its children, since its rectangle is
 * their input.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/IRectDimensionsListener.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SafeArea.h"

#include <typeinfo>

namespace Engine {

const char* RectTransform::TypeName() const { return "RectTransform"; }

// The class is final, so comparing exact types misses no derived class and the static_cast holds.
// Returns null when the object has no such component.
RectTransform* RectTransform::Of(const GameObject& object) {
    // TypeName is the class's key function, so its type_info has one definition and the
    // addresses can be compared, without the name comparison that == makes for every other type.
    const std::type_info* wanted = &typeid(RectTransform);
    for (auto& c : object.Components()) {
        const Component& component = *c;
        if (&typeid(component) == wanted) return static_cast<RectTransform*>(c.get());
    }
    return nullptr;
}

const RectTransform::Parts& RectTransform::GetParts() const {
    const auto& components = GetGameObject().Components();
    const Component* last = components.empty() ? nullptr : components.back().get();
    // The cache counts as current while the number of components and the last one are unchanged.
    // The first call fills it, because the stored count starts at the largest size_t.
    if (components.size() == _partsCount && last == _partsLast) return _parts;
    _partsCount = components.size();
    _partsLast = last;
    _parts = {};
    for (auto& owned : components) {
        Component* c = owned.get();
        // The tests are independent, so one component can land in several lists; for the single
        // pointers the first match wins. Interfaces are paired with their Component so that
        // callers can ask whether it is enabled.
        if (auto* g = dynamic_cast<Graphic*>(c)) _parts.graphics.push_back(g);
        if (auto* e = dynamic_cast<ILayoutElement*>(c)) _parts.layoutElements.emplace_back(c, e);
        if (auto* l = dynamic_cast<ILayoutController*>(c)) _parts.layoutControllers.emplace_back(c, l);
        if (auto* d = dynamic_cast<IRectDimensionsListener*>(c)) _parts.dimensionListeners.emplace_back(c, d);
        if (auto* v = dynamic_cast<Canvas*>(c); v && !_parts.canvas) _parts.canvas = v;
        if (auto* v = dynamic_cast<CanvasScaler*>(c); v && !_parts.scaler) _parts.scaler = v;
        if (auto* v = dynamic_cast<CanvasGroup*>(c); v && !_parts.group) _parts.group = v;
        if (auto* v = dynamic_cast<Mask*>(c); v && !_parts.mask) _parts.mask = v;
        if (auto* v = dynamic_cast<RectMask*>(c); v && !_parts.rectMask) _parts.rectMask = v;
        if (auto* v = dynamic_cast<SafeArea*>(c); v && !_parts.safeArea) _parts.safeArea = v;
        if (auto* v = dynamic_cast<LayoutElement*>(c); v && !_parts.layoutElement) _parts.layoutElement = v;
    }
    return _parts;
}

// Moving the lower corner by delta shrinks the size by delta, and the pivot follows by the share
// that keeps the upper corner still. With pivot 0.25 and delta 8, the size drops by 8 and the
// position rises by 6.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 delta = v - OffsetMin();
    _sizeDelta -= delta;
    _anchoredPosition += delta * (Vector2(1) - _pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 delta = v - OffsetMax();
    _sizeDelta += delta;
    _anchoredPosition += delta * _pivot;
}

void RectTransform::Stretch(const RectOffset& insets) {
    _anchorMin = {0, 0};
    _anchorMax = {1, 1};
    _sizeDelta = {0, 0};
    _anchoredPosition = {0, 0};
    // Both offsets start from zero here, so the insets become the offsets themselves. With left
    // 10, right 20 and pivot 0.5, the size delta ends at -30 and the position at -5.
    SetOffsetMin({insets.left, insets.bottom});
    SetOffsetMax({-insets.right, -insets.top});
}

void RectTransform::Place(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) {
    _anchorMin = _anchorMax = anchor;
    _pivot = pivot;
    _anchoredPosition = position;
    _sizeDelta = size;
}

// Solves ComputeRect's size formula for the size delta: with anchors 0 and 1, a parent of 200 and
// a wanted size of 150, it stores -50. The parent's size is that of its last layout, or 0 without
// a parent rectangle.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    GameObject* parent = GetGameObject().Parent();
    RectTransform* parentRect = parent ? Of(*parent) : nullptr;
    float parentSize = parentRect ? parentRect->Size()[axis] : 0.0f;
    _sizeDelta[axis] = size - parentSize * (_anchorMax[axis] - _anchorMin[axis]);
}

void RectTransform::ComputeRect(const Rect& parentRect) {
    Vector2 parentSize = parentRect.Size();
    Vector2 size = (_anchorMax - _anchorMin) * parentSize + _sizeDelta;
    // The reference point lies between the anchors at the pivot's fraction: a parent from -100 to
    // 100, anchors 0 and 1 and pivot 0.25 give -50.
    Vector2 anchorPoint = parentRect.Min() + glm::mix(_anchorMin, _anchorMax, _pivot) * parentSize;
    Vector2 position = anchorPoint + _anchoredPosition;
    // Listeners called from here see the new size but still the Transform's old position.
    SetRect(size);
    Transform& t = GetTransform();
    Vector3 local(position, t.LocalPosition().z);
    // Only a real move bumps the transform, so systems that watch versions stay quiet.
    if (local != t.LocalPosition()) t.SetLocalPosition(local);
}

void RectTransform::SetRootRect(Vector2 size, Vector2 position, float scale) {
    _anchorMin = _anchorMax = {0, 0};
    _sizeDelta = size;
    _anchoredPosition = {0, 0};
    SetRect(size);
    Transform& t = GetTransform();
    Vector3 local(position, 0);
    if (local != t.LocalPosition()) t.SetLocalPosition(local);
    Vector3 s(scale, scale, 1);
    if (s != t.LocalScale()) t.SetLocalScale(s);
}

void RectTransform::SetRect(Vector2 size) {
    bool changed = _sized && size != _rect.Size();
    _rect = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    _sized = true;
    if (!changed) return;
    // Copy: a listener may add or remove components.
    auto listeners = GetParts().dimensionListeners;
    for (auto [component, listener] : listeners)
        if (component->IsActiveAndEnabled()) listener->OnRectDimensionsChanged();
}

std::array<Vector2, 4> RectTransform::WorldCorners() const {
    const Matrix4& m = GetTransform().LocalToWorld();
    auto world = [&](float x, float y) { return Vector2(m * Vector4(x, y, 0, 1)); };
    return {world(_rect.x, _rect.y), world(_rect.x, _rect.YMax()), world(_rect.XMax(), _rect.YMax()),
            world(_rect.XMax(), _rect.y)};
}

// Takes the extremes of all four corners, because under rotation any of them can be the outermost.
Rect RectTransform::WorldRect() const {
    auto corners = WorldCorners();
    Vector2 lo = corners[0], hi = corners[0];
    for (auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect::MinMax(lo, hi);
}

Vector2 RectTransform::WorldToLocal(Vector2 point) const { return Vector2(GetTransform().WorldToLocal() * Vector4(point, 0, 1)); }

// Tests in local space, so a rotated or scaled element is hit by its real shape, not its bounding
// box.
bool RectTransform::ContainsWorldPoint(Vector2 point) const { return _rect.Contains(WorldToLocal(point)); }

bool RectTransform::IgnoresLayout() const {
    auto* element = GetParts().layoutElement;
    return element && element->IsActiveAndEnabled() && element->IgnoreLayout();
}

} // namespace Engine
