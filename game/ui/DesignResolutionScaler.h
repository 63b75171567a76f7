#pragma once
// Scales the root rectangle of a composition so a layout designed for one screen shape still
// fits: either shrinking uniformly until a design resolution fits into the parent, or shrinking
// linearly as the screen's aspect grows from a start to an end aspect (optionally keeping the
// container the parent's size). Authored scale is put back when the component is disabled.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/IRectDimensionsListener.h"

#include <optional>
#include <string>

namespace Engine {
class Canvas;
class CanvasScaler;
class RectTransform;
} // namespace Engine

namespace Frostmere::UI {

class DesignResolutionScaler final : public Engine::Component, public Engine::IRectDimensionsListener {
public:
    enum class ScalingMode { DesignResolutionFit = 0, AspectRangeShrink = 1 };

    struct CanvasInfo {
        Engine::Vector2 CanvasScalerReferenceResolution{0, 0};
        Engine::Vector2 AvailableResolution{0, 0};
        float CompositionScale = 0;
    };

    const char* TypeName() const override { return "DesignResolutionScaler"; }

    ScalingMode _scalingMode = ScalingMode::DesignResolutionFit;
    glm::ivec2 _designTargetResolution{886, 1920};
    bool _skipNearestParentCanvas = false;
    float _shrinkStartAspect = 0.5f;
    float _shrinkEndAspect = 0.75f;
    float _minScale = 0.8f;
    bool _keepParentSize = true;

    glm::ivec2 DesignTargetResolution() const { return _designTargetResolution; }
    const std::optional<std::string>& LastValidationError() const { return _lastValidationError; }
    // How many failures were reported to the log.
    int ReportedErrors() const { return _reportedErrors; }

    static float CalculateAspectShrinkScale(float aspect, float startAspect, float endAspect, float minScale);
    static bool IsPositive(Engine::Vector2 v) { return v.x > 0 && v.y > 0; }
    // min(W / (dx / k), H / (dy / k), 1) with k = min(dx / rx, dy / ry); none when any value is not positive.
    static std::optional<float> FitScale(Engine::Vector2 reference, Engine::Vector2 design, Engine::Vector2 available);

    void Apply(bool force, bool reportErrors);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnRectDimensionsChanged() override;

private:
    void Capture();
    bool Resolve();
    bool GetCanvasInfo(CanvasInfo& info, std::string& error);
    void ApplyAspectShrink(float s);
    void RefreshCanvases();

    Engine::RectTransform* _rectTransform = nullptr;
    Engine::Canvas* _parentCanvas = nullptr;
    Engine::CanvasScaler* _canvasScaler = nullptr;
    Engine::Vector3 _authoredLocalScale{1, 1, 1};
    std::optional<std::string> _lastValidationError;
    bool _authoredScaleCaptured = false;
    bool _isApplying = false;
    int _reportedErrors = 0;
};

} // namespace Frostmere::UI
