#pragma once
// A component that tells the layout pass how big its element wants to be. The pass asks the
// horizontal axis (0) first, then the vertical one (1), children before parents, so a text's
// height can follow the width its parent gave it.
namespace Engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInput(int /*axis*/) {}
    virtual float MinSize(int axis) const = 0;
    virtual float PreferredSize(int axis) const = 0;
    // Negative means "no opinion".
    virtual float FlexibleSize(int axis) const = 0;
    // Higher priority overrides lower; equal priorities take the largest value.
    virtual int LayoutPriority() const { return 0; }
};

} // namespace Engine
