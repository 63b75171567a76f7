#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"

namespace Engine {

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
    SetOffsetMin({insets.left, insets.bottom});
    SetOffsetMax({-insets.right, -insets.top});
}

void RectTransform::Place(Vector2 anchor, Vector2 pivot, Vector2 position, Vector2 size) {
    _anchorMin = _anchorMax = anchor;
    _pivot = pivot;
    _anchoredPosition = position;
    _sizeDelta = size;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    GameObject* parent = GetGameObject().Parent();
    RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    float parentSize = parentRect ? parentRect->Size()[axis] : 0.0f;
    _sizeDelta[axis] = size - parentSize * (_anchorMax[axis] - _anchorMin[axis]);
}

void RectTransform::ComputeRect(const Rect& parentRect) {
    Vector2 parentSize = parentRect.Size();
    Vector2 size = (_anchorMax - _anchorMin) * parentSize + _sizeDelta;
    Vector2 anchorPoint = parentRect.Min() + glm::mix(_anchorMin, _anchorMax, _pivot) * parentSize;
    Vector2 position = anchorPoint + _anchoredPosition;
    _rect = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    Transform& t = GetTransform();
    Vector3 local(position, t.LocalPosition().z);
    // Only a real move bumps the transform, so systems that watch versions stay quiet.
    if (local != t.LocalPosition()) t.SetLocalPosition(local);
}

void RectTransform::SetRootRect(Vector2 size, Vector2 position, float scale) {
    _anchorMin = _anchorMax = {0, 0};
    _sizeDelta = size;
    _anchoredPosition = {0, 0};
    _rect = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    Transform& t = GetTransform();
    Vector3 local(position, 0);
    if (local != t.LocalPosition()) t.SetLocalPosition(local);
    Vector3 s(scale, scale, 1);
    if (s != t.LocalScale()) t.SetLocalScale(s);
}

std::array<Vector2, 4> RectTransform::WorldCorners() const {
    const Matrix4& m = GetTransform().LocalToWorld();
    auto world = [&](float x, float y) { return Vector2(m * Vector4(x, y, 0, 1)); };
    return {world(_rect.x, _rect.y), world(_rect.x, _rect.YMax()), world(_rect.XMax(), _rect.YMax()),
            world(_rect.XMax(), _rect.y)};
}

Rect RectTransform::WorldRect() const {
    auto corners = WorldCorners();
    Vector2 lo = corners[0], hi = corners[0];
    for (auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect::MinMax(lo, hi);
}

Vector2 RectTransform::WorldToLocal(Vector2 point) const {
    return Vector2(GetTransform().WorldToLocal() * Vector4(point, 0, 1));
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const { return _rect.Contains(WorldToLocal(point)); }

bool RectTransform::IgnoresLayout() const {
    auto* element = GetGameObject().GetComponent<LayoutElement>();
    return element && element->IsActiveAndEnabled() && element->IgnoreLayout();
}

} // namespace Engine
