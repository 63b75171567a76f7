/*
 * Holds a width and a height for the minimum, preferred and flexible sizes, and returns them as
 * they were set. The setters only store values and do not ask for a new layout, so a change shows
 * when the sizes are next read.
 */
#pragma once
// Overrides the sizes a layout group sees for one element; negative values leave them alone.
#include "engine/core/Component.h"
#include "engine/ui/ILayoutElement.h"

namespace Engine {

class LayoutElement : public Component, public ILayoutElement {
public:
    bool IgnoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool v) { _ignoreLayout = v; }
    void SetMinSize(float width, float height) {
        _min[0] = width;
        _min[1] = height;
    }
    void SetPreferredSize(float width, float height) {
        _preferred[0] = width;
        _preferred[1] = height;
    }
    void SetFlexibleSize(float width, float height) {
        _flexible[0] = width;
        _flexible[1] = height;
    }
    void SetLayoutPriority(int p) { _priority = p; }

    float MinSize(int axis) const override { return _min[axis]; }
    float PreferredSize(int axis) const override { return _preferred[axis]; }
    float FlexibleSize(int axis) const override { return _flexible[axis]; }
    int LayoutPriority() const override { return _priority; }

private:
    bool _ignoreLayout = false;
    // Index 0 is the width and 1 the height; the getters use the axis as an index unchecked, so it
    // must be 0 or 1.
    float _min[2] = {-1, -1};
    float _preferred[2] = {-1, -1};
    float _flexible[2] = {-1, -1};
    int _priority = 1;
};

} // namespace Engine
