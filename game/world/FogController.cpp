/*
 * Drives the active scene's fog: it thickens or thins with the distance to the finish, and a level
 * can override the range or colour. The scene's own values are captured on enable and again when
 * the active scene changes, and the clear methods write them back. A range override blocks
 * distance updates until it is cleared.
 */
#include "game/world/FogController.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {
namespace {

// A scene without exponential fog still gets a finite distance, so the approach to the finish
// eases in from clear air instead of dividing by zero.
constexpr float MinimumDensity = 1e-6f;

} // namespace

// Returns the live settings, so writes take effect directly. The renderer's lighting comes first,
// then the scene's render settings, then a private fallback that keeps callers working when
// neither exists.
Engine::FogSettings& FogController::ActiveFog() {
    auto& runtime = GetRuntime();
    if (auto* renderer = runtime.GetSystem<Engine::Renderer>()) return renderer->ActiveLighting().fog;
    if (auto* scene = runtime.Scenes().ActiveScene())
        if (auto* settings = scene->FindComponent<Engine::RenderSettings>()) return settings->settings.fog;
    return _fallback;
}

void FogController::OnEnable() {
    _listening = true;
    CaptureDefaults();
}

void FogController::OnDisable() { _listening = false; }

void FogController::Update() { CaptureDefaultsIfSceneChanged(); }

void FogController::CaptureDefaultsIfSceneChanged() {
    if (!_listening) return;
    const auto* scene = GetRuntime().Scenes().ActiveScene();
    // Handle 0 stands for no active scene, so losing the scene also counts as a change.
    if ((scene ? scene->Handle() : 0) != _capturedScene) CaptureDefaults();
}

void FogController::CaptureDefaults() {
    const auto* scene = GetRuntime().Scenes().ActiveScene();
    _capturedScene = scene ? scene->Handle() : 0;
    const auto& fog = ActiveFog();
    _defaultMode = fog.mode;
    _defaultDensity = fog.density;
    _defaultStartDistance = fog.startDistance;
    _defaultEndDistance = fog.endDistance;
    _defaultColor = fog.color;
    // A density that is not finite, or is below the minimum, is replaced before the division. The
    // stored default density keeps the scene's raw value, so restoring it is exact.
    const float density = std::isfinite(fog.density) ? std::max(fog.density, MinimumDensity) : MinimumDensity;
    _defaultDistance = DENSITY_COEF / density;
}

void FogController::UpdateDensity(float distance) {
    CaptureDefaultsIfSceneChanged();
    if (_rangeOverrideActive) return;
    auto& fog = ActiveFog();
    // Written as a negated test so that NaN also takes this branch and falls back to the scene's
    // density.
    if (!(distance < 1000.0f)) {
        fog.density = _defaultDensity;
        return;
    }
    // Blends the visible range linearly: with a threshold of 200, a finish distance of 100 and a
    // default of 500, a distance of 50 gives t = 0.25 and a range of 200. A threshold of zero or
    // less uses the finish distance.
    const float t = _onFinishThreshold > 0 ? std::clamp(distance / _onFinishThreshold, 0.0f, 1.0f) : 0.0f;
    const float range = _onFinishDistance + (_defaultDistance - _onFinishDistance) * t;
    if (range > 0 && std::isfinite(range)) fog.density = DENSITY_COEF / range;
}

void FogController::SetRangeOverride(float start, float end) {
    // The capture has to come before the writes below, or the override's own values would be saved
    // as the scene's defaults.
    CaptureDefaultsIfSceneChanged();
    _rangeOverrideActive = true;
    auto& fog = ActiveFog();
    fog.mode = Engine::FogMode::Linear;
    fog.startDistance = start;
    fog.endDistance = end;
}

// Colour is left alone, since it has its own override and clear.
void FogController::ClearRangeOverride() {
    _rangeOverrideActive = false;
    auto& fog = ActiveFog();
    fog.mode = _defaultMode;
    fog.density = _defaultDensity;
    fog.startDistance = _defaultStartDistance;
    fog.endDistance = _defaultEndDistance;
}

void FogController::SetColorOverride(const Engine::Color& color) { ActiveFog().color = color; }

void FogController::ClearColorOverride() { ActiveFog().color = _defaultColor; }

} // namespace Frostmere
