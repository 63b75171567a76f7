#pragma once
// A component that sets rectangles during the layout pass: its own (a size fitter) or its
// children's (a layout group). Called parents before children, horizontal axis first.
namespace Engine {

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayout(int axis) = 0;
    // Self controllers run before the element's child controllers.
    virtual bool ControlsSelf() const { return false; }
};

} // namespace Engine
