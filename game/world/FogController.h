#pragma once
// Thickens the fog as the rider nears the finish line, and lets a level switch to a linear fog
// range. The active scene's own fog is captured whenever the active scene changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderSettings.h"
#include "game/shell/types/IRideLinks.h"

namespace Frostmere {

class FogController final : public Engine::Component, public IFogDensity {
public:
    static constexpr float DENSITY_COEF = 2.146f;

    float _onFinishDistance = 100;
    float _onFinishThreshold = 1000;

    // Every frame of a run, with the remaining distance to the finish line.
    void UpdateDensity(float distance) override;
    void SetRangeOverride(float start, float end);
    void ClearRangeOverride();
    void SetColorOverride(const Engine::Color& color);
    void ClearColorOverride();

    bool RangeOverrideActive() const { return _rangeOverrideActive; }
    float DefaultDensity() const { return _defaultDensity; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    const char* TypeName() const override { return "FogController"; }

private:
    // The fog the renderer shows for the active scene.
    Engine::FogSettings& ActiveFog();
    void CaptureDefaultsIfSceneChanged();
    void CaptureDefaults();

    Engine::FogMode _defaultMode = Engine::FogMode::ExponentialSquared;
    float _defaultDensity = 0.01f;
    float _defaultDistance = DENSITY_COEF / 0.01f;
    float _defaultStartDistance = 0;
    float _defaultEndDistance = 300;
    Engine::Color _defaultColor{0.5f, 0.5f, 0.5f, 1};
    bool _rangeOverrideActive = false;
    bool _listening = false;
    int _capturedScene = -1;
    Engine::FogSettings _fallback;
};

} // namespace Frostmere
