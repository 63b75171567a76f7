#include "game/run/mechanics/PlayerMagnetVisual.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "game/run/mechanics/PlayerMagnetSystem.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::Player::Mechanics {

void PlayerMagnetVisual::Inject(Engine::Container& container) {
    // Optional: a rider without the magnet mechanics never glows.
    if (!_magnetSystem) Construct(container.TryResolve<PlayerMagnetSystem>());
}

void PlayerMagnetVisual::Construct(PlayerMagnetSystem* magnetSystem) {
    Unsubscribe();
    _magnetSystem = magnetSystem;
    if (IsActiveAndEnabled()) Subscribe();
}

void PlayerMagnetVisual::Subscribe() {
    if (_magnetSystem && !_stateConnection.Connected()) _stateConnection = _magnetSystem->OnStateChanged.Add([this](bool on) { SetActive(on); });
}

void PlayerMagnetVisual::Unsubscribe() {
    _stateConnection.Release();
}

void PlayerMagnetVisual::OnEnable() { Subscribe(); }

void PlayerMagnetVisual::OnDisable() {
    Unsubscribe();
    SetActive(false);
}

void PlayerMagnetVisual::SetActive(bool isActive) {
    // A repeated call restarts the fade towards the same end.
    _from = _vignetteIntensity;
    _to = isActive ? 1.0f : 0.0f;
    _elapsed = 0;
    if (auto* visual = _visual.Get()) visual->SetActive(isActive);
}

void PlayerMagnetVisual::SetVignette(float value) {
    _vignetteIntensity = std::clamp(value, 0.0f, 1.0f);
    if (auto* visual = _visual.Get())
        visual->GetTransform().SetLocalScale(Engine::Vector3(0.4f + 0.6f * _vignetteIntensity));
}

void PlayerMagnetVisual::Update() {
    if (_elapsed >= FadeDuration) return;
    _elapsed = std::min(_elapsed + GetTime().DeltaTime(), FadeDuration);
    const float t = _elapsed / FadeDuration;
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    SetVignette(_from + (_to - _from) * eased);
}

} // namespace Frostmere::Runtime::Features::Player::Mechanics
