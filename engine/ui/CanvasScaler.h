#pragma once
// Scales a root canvas so that a layout made for a reference resolution fits the screen.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode GetScaleMode() const { return _scaleMode; }
    void SetScaleMode(ScaleMode m) { _scaleMode = m; }
    ScreenMatchMode GetScreenMatchMode() const { return _matchMode; }
    void SetScreenMatchMode(ScreenMatchMode m) { _matchMode = m; }
    Vector2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 r) { _reference = r; }
    // 0 matches the width, 1 the height, between blends in log space.
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float m) { _match = Math::Clamp01(m); }
    float ConstantScaleFactor() const { return _constantScale; }
    void SetConstantScaleFactor(float s) { _constantScale = s; }

    float ScaleFactorFor(Vector2 screenSize) const;

    const char* TypeName() const override { return "CanvasScaler"; }

private:
    ScaleMode _scaleMode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode _matchMode = ScreenMatchMode::MatchWidthOrHeight;
    Vector2 _reference{1080, 1920};
    float _match = 0;
    float _constantScale = 1;
};

} // namespace Engine
