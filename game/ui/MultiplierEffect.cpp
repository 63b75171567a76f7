/*
 * Turns a multiplier into particle settings. SetMultiplier stores the value at once, but the glow
 * takes it only while the component is active, so a value set earlier waits for OnEnable. The last
 * value handed to Apply is kept in _applied, which lets a repeated value skip the work.
 */
#include "game/ui/MultiplierEffect.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace Frostmere::UI {

void UiMultiplierEffect::SetMultiplier(int value, bool animate) {
    const int previous = _multiplier;
    _multiplier = value < 2 ? 1 : value;
    if (!IsActiveAndEnabled()) return;
    if (_applied != _multiplier) Apply();
    if (animate && _multiplier > previous)
        if (auto* burst = _burst.Get()) {
            burst->Play();
            ++_bursts;
        }
}

void UiMultiplierEffect::OnEnable() { Apply(); }

void UiMultiplierEffect::Apply() {
    _applied = _multiplier;
    auto* glow = _glow.Get();
    if (!glow) return;
    // x1 shows nothing; each step up adds particles, size and speed.
    const int level = std::clamp(_multiplier, 1, 4) - 1;
    auto& s = glow->settings;
    s.loop = true;
    // A multiplier of 3 gives level 2: emission rate 12, sizes 18 to 28, speeds 70 to 140. From 4
    // upwards the level stays at 3.
    s.emissionRate = 6.0f * static_cast<float>(level);
    s.size = {10.0f + 4.0f * static_cast<float>(level), 16.0f + 6.0f * static_cast<float>(level)};
    s.speed = {30.0f + 20.0f * static_cast<float>(level), 60.0f + 40.0f * static_cast<float>(level)};
    if (level == 0) {
        glow->Stop();
    } else if (!glow->IsEmitting()) {
        glow->Play();
    }
}

} // namespace Frostmere::UI
