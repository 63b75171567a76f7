#pragma once
// Children in a row or a column, with spacing, optional control of their sizes and optional
// expansion into the free space.
#include "engine/ui/LayoutGroup.h"

namespace Engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return _spacing; }
    void SetSpacing(float s) { _spacing = s; }
    void SetChildControlSize(bool width, bool height) {
        _controlSize[0] = width;
        _controlSize[1] = height;
    }
    void SetChildForceExpand(bool width, bool height) {
        _forceExpand[0] = width;
        _forceExpand[1] = height;
    }
    void SetReverseArrangement(bool v) { _reverse = v; }

    void SetLayout(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}
    void ComputeSizes(int axis) override;

private:
    void ChildSizes(const RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;

    bool _vertical;
    float _spacing = 0;
    bool _controlSize[2] = {true, true};
    bool _forceExpand[2] = {true, true};
    bool _reverse = false;
};

} // namespace Engine
