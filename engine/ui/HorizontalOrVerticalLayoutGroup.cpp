/*
 * Measures and places children in a line, with one algorithm for rows and columns. On the axis
 * along the line sizes add up, and across it the largest child decides. ComputeSizes must run
 * before SetLayout on the same axis and with the same children, because SetLayout shares out space
 * by the totals reported there. Both take child sizes from ChildSizes, which keeps them
 * consistent.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
    // A child whose size is not controlled counts with its present size as both minimum and
    // preferred, so it never shrinks.
    if (!_controlSize[axis]) {
        min = preferred = child.SizeDelta()[axis];
        flexible = 0;
    } else {
        const auto& sizes = child.Layout(axis);
        min = sizes.min;
        preferred = std::max(sizes.preferred, sizes.min);
        flexible = sizes.flexible;
    }
    // Forced expansion gives a child at least one share of the free space, even if it asked for
    // none.
    if (_forceExpand[axis]) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::ComputeSizes(int axis) {
    float padding = axis == 0 ? _padding.Horizontal() : _padding.Vertical();
    // True when this axis runs across the line: the width of a column or the height of a row.
    bool across = _vertical != (axis == 1);
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    for (RectTransform* child : _children) {
        float min, preferred, flexible;
        ChildSizes(*child, axis, min, preferred, flexible);
        if (across) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + _spacing;
            totalPreferred += preferred + _spacing;
            totalFlexible += flexible;
        }
    }
    // The loop added a gap after every child, so the one after the last comes off again.
    if (!across && !_children.empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    SetSizes(axis, totalMin, std::max(totalMin, totalPreferred), totalFlexible);
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
    float size = OwnRect().Size()[axis];
    bool across = _vertical != (axis == 1);
    float alignment = AlignmentOnAxis(axis);
    std::size_t count = _children.size();
    auto childAt = [&](std::size_t i) -> RectTransform& { return *_children[_reverse ? count - 1 - i : i]; };
    if (across) {
        float inner = size - (axis == 0 ? _padding.Horizontal() : _padding.Vertical());
        for (std::size_t i = 0; i < count; ++i) {
            RectTransform& child = childAt(i);
            float min, preferred, flexible;
            ChildSizes(child, axis, min, preferred, flexible);
            // Fills the inner space if flexible, otherwise stops at the preferred size: with 80
            // inside, minimum 20 and preferred 50, an inflexible child gets 50 and a flexible one
            // 80. The upper bound is never below min, as std::clamp requires.
            float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            float start = StartOffset(axis, required);
            if (_controlSize[axis]) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // The child keeps its own size and is aligned inside its cell: 30 wide in a cell
                // of 50, centred, it moves by 10.
                float offsetInCell = (required - child.SizeDelta()[axis]) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float position = axis == 0 ? _padding.left : _padding.top;
    float flexMultiplier = 0;
    // Surplus goes to flexible children by weight: 100 spare units over weights 1 and 3 make 25 a
    // share, so they gain 25 and 75. With no flexible child, the whole block is aligned instead.
    float surplus = size - _totalPreferred[axis];
    if (surplus > 0) {
        if (_totalFlexible[axis] == 0)
            position = StartOffset(axis, _totalPreferred[axis] - (axis == 0 ? _padding.Horizontal() : _padding.Vertical()));
        else flexMultiplier = surplus / _totalFlexible[axis];
    }
    // How far children grow from minimum to preferred: a size of 150 between totals 100 and 200
    // gives 0.5. Equal totals mean the two sizes agree for each child, so 0 is right and the
    // division is skipped.
    float lerp = 0;
    if (_totalMin[axis] != _totalPreferred[axis])
        lerp = Math::Clamp01((size - _totalMin[axis]) / (_totalPreferred[axis] - _totalMin[axis]));
    for (std::size_t i = 0; i < count; ++i) {
        RectTransform& child = childAt(i);
        float min, preferred, flexible;
        ChildSizes(child, axis, min, preferred, flexible);
        float childSize = Math::Lerp(min, preferred, lerp) + flexible * flexMultiplier;
        if (_controlSize[axis]) {
            SetChildAlongAxis(child, axis, position, childSize);
        } else {
            float offsetInCell = (childSize - child.SizeDelta()[axis]) * alignment;
            SetChildAlongAxis(child, axis, position + offsetInCell);
        }
        position += childSize + _spacing;
    }
}

} // namespace Engine
