#pragma once
// The root of a UI tree drawn as one draw list. A canvas on a root object covers the screen;
// one nested below another with OverrideSorting draws (and takes pointers) in its own order,
// for popups on top of a screen. Canvases draw by layer, then sort order, lowest first.
#include "engine/core/Component.h"

namespace Engine {

class Canvas : public Component {
public:
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool v) { _overrideSorting = v; }

    // True for canvases that make their own draw list (roots, or nested with their own sorting).
    bool IsRootCanvas() const;
    // Pixels per canvas unit, from the canvas scaler (1 without one). Set by the layout pass.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float f) { _scaleFactor = f; }

    const char* TypeName() const override { return "Canvas"; }

private:
    int _layer = 0;
    int _sortOrder = 0;
    bool _overrideSorting = false;
    float _scaleFactor = 1;
};

} // namespace Engine
