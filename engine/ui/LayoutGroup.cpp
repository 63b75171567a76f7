/*
 * Collects the children that take part in layout, and gives subclasses the arithmetic to place
 * them. The horizontal pass must run first, since it rebuilds the child list that the vertical
 * pass reuses.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void LayoutGroup::CalculateLayoutInput(int axis) {
    if (axis == 0) {
        _children.clear();
        for (auto& child : GetGameObject().Children()) {
            if (!child->ActiveInHierarchy()) continue;
            auto* rect = RectTransform::Of(*child);
            if (rect && !rect->IgnoresLayout()) _children.push_back(rect);
        }
    }
    ComputeSizes(axis);
}

void LayoutGroup::SetSizes(int axis, float min, float preferred, float flexible) {
    _totalMin[axis] = min;
    _totalPreferred[axis] = preferred;
    _totalFlexible[axis] = flexible;
}

RectTransform& LayoutGroup::OwnRect() const { return *RectTransform::Of(GetGameObject()); }

float LayoutGroup::AlignmentOnAxis(int axis) const {
    Vector2 f = AnchorFraction(_childAlignment);
    // The vertical fraction is turned over because offsets on axis 1 run down from the top.
    return axis == 0 ? f.x : 1.0f - f.y;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + (axis == 0 ? _padding.Horizontal() : _padding.Vertical());
    float available = OwnRect().Size()[axis];
    float surplus = available - required;
    // With a width of 300, paddings of 10 and a block of 200, the surplus is 80; centred, the
    // block starts at 10 + 40 = 50.
    return (axis == 0 ? _padding.left : _padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    Vector2 amin = child.AnchorMin(), amax = child.AnchorMax();
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(amin, amax);
    Vector2 delta = child.SizeDelta();
    if (size >= 0) delta[axis] = size;
    child.SetSizeDelta(delta);
    Vector2 pos = child.AnchoredPosition();
    float s = delta[axis];
    // On the vertical axis, position 20, size 40 and pivot 0.5 give -20 - 20 = -40.
    pos[axis] = axis == 0 ? position + s * child.Pivot()[axis] : -position - s * (1.0f - child.Pivot()[axis]);
    child.SetAnchoredPosition(pos);
}

} // namespace Engine
