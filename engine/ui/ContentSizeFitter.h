#pragma once
// Sizes its own element to the minimum or preferred size its layout components report.
#include "engine/core/Component.h"
#include "engine/ui/ILayoutController.h"

namespace Engine {

class ContentSizeFitter : public Component, public ILayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    void SetFit(FitMode horizontal, FitMode vertical) {
        _fit[0] = horizontal;
        _fit[1] = vertical;
    }
    FitMode Fit(int axis) const { return _fit[axis]; }
    void SetLayout(int axis) override;
    bool ControlsSelf() const override { return true; }

private:
    FitMode _fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

} // namespace Engine
