#pragma once
// A component told when the layout pass gives its element's rectangle a new size (a scaler
// that fits a composition to its parent, a follower that mirrors another rectangle).
namespace Engine {

class IRectDimensionsListener {
public:
    virtual ~IRectDimensionsListener() = default;
    virtual void OnRectDimensionsChanged() = 0;
};

} // namespace Engine
