#pragma once
// Base of the components that place their children: padding, where the block of children sits
// when it is smaller than the element, and the children that take part (active, with a
// rectangle, not ignoring layout), in sibling order. Subclasses may be written by the game
// (a grid with spanning cells) by overriding the two layout steps.
#include "engine/core/Component.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/UiTypes.h"

#include <vector>

namespace Engine {

class RectTransform;

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    const RectOffset& Padding() const { return _padding; }
    void SetPadding(const RectOffset& p) { _padding = p; }
    TextAnchor ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(TextAnchor a) { _childAlignment = a; }

    // Gathers the children and computes this element's sizes along the axis.
    void CalculateLayoutInput(int axis) override;
    float MinSize(int axis) const override { return _totalMin[axis]; }
    float PreferredSize(int axis) const override { return _totalPreferred[axis]; }
    float FlexibleSize(int axis) const override { return _totalFlexible[axis]; }

    const std::vector<RectTransform*>& LayoutChildren() const { return _children; }

protected:
    virtual void ComputeSizes(int axis) = 0;
    void SetSizes(int axis, float min, float preferred, float flexible);
    RectTransform& OwnRect() const;
    // Offset from the top-left (y down) where a block of the given size starts.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    // Anchors the child at the top-left and sets its position (from the top-left, y down) and,
    // when size >= 0, its size along the axis.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size = -1);

    RectOffset _padding{};
    TextAnchor _childAlignment = TextAnchor::UpperLeft;
    std::vector<RectTransform*> _children;
    float _totalMin[2] = {0, 0};
    float _totalPreferred[2] = {0, 0};
    float _totalFlexible[2] = {0, 0};
};

} // namespace Engine
