#pragma once
// Shows the magnet's state: a glow around the rider while it is on, and a screen vignette whose
// strength fades in and out over half a second.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"

#include <cstdint>
#include <memory>

#include "engine/ui/CanvasGroup.h"

namespace Engine {
class UiTexture;
} // namespace Engine

namespace Frostmere::Runtime::Features::Player::Mechanics {

class PlayerMagnetSystem;

class PlayerMagnetVisual final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr float FadeDuration = 0.5f;

    Engine::Ref<Engine::GameObject> _visual;
    float _maxVignetteIntensity = 0.6f;
    Engine::Ref<Engine::GameObject> _vignetteCanvas;
    Engine::Ref<Engine::CanvasGroup> _vignetteIntensityController;

    // The vignette as the run shows it, on an object of its own: a screen-wide canvas, dark-blue at the edges and clear in
    // the middle, that never takes a click. Hidden until the magnet switches on.
    static void BuildVignette(Engine::GameObject& root, PlayerMagnetVisual& visual);
    // The edge shading: alpha grows from the middle outwards (size × size pixels).
    static std::shared_ptr<Engine::UiTexture> VignetteTexture(int size);

    void Inject(Engine::Container& container) override;
    void Construct(PlayerMagnetSystem* magnetSystem);
    void SetActive(bool isActive);
    void SetVignette(float value);
    float VignetteIntensity() const { return _vignetteIntensity; }
    float VignetteAlpha() const { return _maxVignetteIntensity * _vignetteIntensity; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    const char* TypeName() const override { return "PlayerMagnetVisual"; }

private:
    void Subscribe();
    void Unsubscribe();

    PlayerMagnetSystem* _magnetSystem = nullptr;
    Engine::Connection _stateConnection;
    float _vignetteIntensity = 0;
    float _from = 0, _to = 0, _elapsed = FadeDuration;
};

} // namespace Frostmere::Runtime::Features::Player::Mechanics
