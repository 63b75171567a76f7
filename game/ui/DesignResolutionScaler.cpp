/*
 * Scales an object so that its composition fits its parent, in one of two modes. One shrinks it
 * gradually over a range of aspect ratios; the other fits a design resolution, measured against
 * the canvas scaler's reference. Apply gathers the inputs through GetCanvasInfo, which finds the
 * canvas and checks each precondition, and only then writes the scale. The authored scale is
 * captured before the first write and put back on disable.
 */
#include "game/ui/DesignResolutionScaler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::UI {

// Runs linearly from 1 at the start aspect to the minimum at the end aspect, and is clamped
// outside that range. With 0.5 to 0.75 and a minimum of 0.8, an aspect of 0.625 is halfway and
// gives 0.9. Equal ends give 1 instead of dividing by zero.
float DesignResolutionScaler::CalculateAspectShrinkScale(float aspect, float startAspect, float endAspect, float minScale) {
    const float t = endAspect == startAspect ? 0.0f : Engine::Math::Clamp01((aspect - startAspect) / (endAspect - startAspect));
    return 1 + (minScale - 1) * t;
}

std::optional<float> DesignResolutionScaler::FitScale(Engine::Vector2 reference, Engine::Vector2 design,
                                                      Engine::Vector2 available) {
    if (!IsPositive(reference) || !IsPositive(design) || !IsPositive(available)) return std::nullopt;
    // The design target enlarged until its tighter side matches the reference resolution.
    const float k = std::min(design.x / reference.x, design.y / reference.y);
    // Written as a negated comparison so that a NaN is rejected as well.
    if (!(k > 0)) return std::nullopt;
    // With a reference of 1080x1920 and a design of 540x1200, k is 0.5 and the enlarged design is
    // 1080x2400. A parent of 1080x1920 then gives the smaller of 1 and 0.8, so 0.8. The cap at 1
    // means content is never enlarged.
    const float s = std::min({available.x / (design.x / k), available.y / (design.y / k), 1.0f});
    if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
    return s;
}

void DesignResolutionScaler::Capture() {
    // Captures only once; a later capture would take an already fitted scale for the authored one.
    if (_authoredScaleCaptured) return;
    _rectTransform = Engine::RectTransform::Of(GetGameObject());
    const Engine::Vector3 scale = GetTransform().LocalScale();
    // A zero or negative authored scale is replaced by 1, since multiplying by it would hide or
    // mirror the content.
    _authoredLocalScale = scale.x > 0 && scale.y > 0 ? scale : Engine::Vector3(1, 1, 1);
    _authoredScaleCaptured = true;
}

void DesignResolutionScaler::Awake() { Capture(); }

void DesignResolutionScaler::RefreshCanvases() {
    if (auto* ui = GetScene().GetRuntime().GetSystem<Engine::UiSystem>()) ui->Refresh();
}

void DesignResolutionScaler::OnEnable() {
    Capture();
    // Canvases are refreshed first because Apply reads the parent's size.
    RefreshCanvases();
    Apply(false, false);
}

void DesignResolutionScaler::Start() {
    RefreshCanvases();
    Apply(false, true);
}

void DesignResolutionScaler::OnRectDimensionsChanged() {
    // A fit to the design resolution is taken once; the aspect shrink follows every resize.
    if (!Enabled() || !GetGameObject().ActiveInHierarchy() || !_authoredScaleCaptured) return;
    if (_scalingMode == ScalingMode::AspectRangeShrink) Apply(false, false);
}

void DesignResolutionScaler::OnDisable() {
    if (!_authoredScaleCaptured) return;
    GetTransform().SetLocalScale(_authoredLocalScale);
    // Only the scale was captured, so the rectangle goes back to filling its parent, not to any
    // earlier anchors.
    if (_scalingMode == ScalingMode::AspectRangeShrink && _keepParentSize && _rectTransform) {
        _rectTransform->SetPivot({0.5f, 0.5f});
        _rectTransform->SetAnchors({0, 0}, {1, 1});
        _rectTransform->SetAnchoredPosition({0, 0});
        _rectTransform->SetSizeDelta({0, 0});
    }
}

bool DesignResolutionScaler::Resolve() {
    Engine::Canvas* found = nullptr;
    // Starts as true when no canvas is to be skipped. Otherwise the first canvas met, which may be
    // on this very object, is passed over and the next one up is used.
    bool skipped = !_skipNearestParentCanvas;
    for (Engine::GameObject* o = &GetGameObject(); o; o = o->Parent()) {
        auto* canvas = o->GetComponent<Engine::Canvas>();
        if (!canvas) continue;
        if (!skipped) {
            skipped = true;
            continue;
        }
        found = canvas;
        break;
    }
    if (found != _parentCanvas) {
        _parentCanvas = found;
        // The cached scaler belongs to the old canvas and has to be looked up again.
        _canvasScaler = nullptr;
    }
    if (!_canvasScaler && _parentCanvas) {
        _canvasScaler = _parentCanvas->GetGameObject().GetComponent<Engine::CanvasScaler>();
        // A nested canvas may have no scaler of its own, so the search climbs to the root canvas.
        // The result can still be null, which only the design fit treats as an error.
        if (!_canvasScaler)
            for (Engine::GameObject* o = &_parentCanvas->GetGameObject(); o; o = o->Parent())
                if (auto* canvas = o->GetComponent<Engine::Canvas>(); canvas && canvas->IsRootCanvas()) {
                    _canvasScaler = o->GetComponent<Engine::CanvasScaler>();
                    break;
                }
    }
    return _parentCanvas != nullptr;
}

bool DesignResolutionScaler::GetCanvasInfo(CanvasInfo& info, std::string& error) {
    info = {};
    if (!Resolve()) {
        error = "No parent canvas found (expected while a piece of scene is edited on its own).";
        return false;
    }
    Engine::GameObject* parent = GetGameObject().Parent();
    auto* parentRect = parent ? Engine::RectTransform::Of(*parent) : nullptr;
    if (!parentRect) {
        error = "The scaler requires an immediate parent with a rectangle.";
        return false;
    }
    const Engine::Vector2 available = parentRect->Size();
    // The aspect shrink needs nothing but the parent's size, so it returns before the canvas
    // scaler checks.
    if (_scalingMode == ScalingMode::AspectRangeShrink) {
        if (!IsPositive(available)) {
            error = "Available parent resolution must contain positive values.";
            return false;
        }
        info.AvailableResolution = available;
        info.CompositionScale = CalculateAspectShrinkScale(available.x / available.y, _shrinkStartAspect, _shrinkEndAspect,
                                                           _minScale);
        return true;
    }
    const Engine::Vector2 design(_designTargetResolution);
    if (!IsPositive(design)) {
        error = "Design Target Resolution must have positive X and Y values.";
        return false;
    }
    if (!_canvasScaler) {
        error = "No canvas scaler found on the parent canvas or its root canvas.";
        return false;
    }
    if (_canvasScaler->GetScaleMode() != Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize) {
        error = "The scaler requires the canvas scaler to scale with the screen size.";
        return false;
    }
    if (_canvasScaler->GetScreenMatchMode() != Engine::CanvasScaler::ScreenMatchMode::Expand) {
        error = "The scaler currently requires the canvas scaler to match the screen by expanding.";
        return false;
    }
    const auto scale = FitScale(_canvasScaler->ReferenceResolution(), design, available);
    if (!scale) {
        error = "Canvas, target, and available parent resolutions must contain positive values.";
        return false;
    }
    info.CanvasScalerReferenceResolution = _canvasScaler->ReferenceResolution();
    info.AvailableResolution = available;
    info.CompositionScale = *scale;
    return true;
}

void DesignResolutionScaler::ApplyAspectShrink(float s) {
    GetTransform().SetLocalScale({s, s, 1});
    // A scale of zero would divide by zero in the anchors below.
    if (s > 0 && _keepParentSize && _rectTransform) {
        // 1 / s of the parent around its centre: scaled, it covers the parent exactly.
        _rectTransform->SetPivot({0.5f, 0.5f});
        // For a scale of 0.8 the anchors run from -0.125 to 1.125, which is 1.25 times the parent,
        // and 1.25 x 0.8 is 1 again.
        _rectTransform->SetAnchors(Engine::Vector2(0.5f - 0.5f / s), Engine::Vector2(0.5f + 0.5f / s));
        _rectTransform->SetAnchoredPosition({0, 0});
        _rectTransform->SetSizeDelta({0, 0});
    }
}

void DesignResolutionScaler::Apply(bool /*force*/, bool reportErrors) {
    // The size change an application causes comes back here.
    if (_isApplying) return;
    _isApplying = true;
    // Clears the flag on every way out of the function; if it stayed set, all later calls would
    // return at once.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{_isApplying};
    Capture();
    CanvasInfo info;
    std::string error;
    // When a check fails, the scale is left as it was.
    if (GetCanvasInfo(info, error)) {
        _lastValidationError.reset();
        if (_scalingMode == ScalingMode::AspectRangeShrink) {
            ApplyAspectShrink(info.CompositionScale);
        } else {
            const float s = info.CompositionScale;
            // Multiplies the authored scale and not the current one, so repeated calls do not
            // compound: an authored 2 with a fit of 0.8 gives 1.6 each time.
            GetTransform().SetLocalScale({s * _authoredLocalScale.x, s * _authoredLocalScale.y, _authoredLocalScale.z});
        }
        return;
    }
    if (reportErrors && _lastValidationError != error) {
        Engine::Log::Error("[DesignResolutionScaler] {}", error);
        ++_reportedErrors;
    }
    _lastValidationError = error;
}

} // namespace Frostmere::UI
