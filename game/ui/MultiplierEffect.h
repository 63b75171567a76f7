#pragma once
// The glow that grows with the ticket multiplier on the widget itself: more, bigger and faster
// particles at each step and a burst when the value rises.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/shell/vfx/IMultiplierEffect.h"

namespace Frostmere::UI {

using ::Frostmere::IMultiplierEffect;

class UiMultiplierEffect final : public IMultiplierEffect {
public:
    const char* TypeName() const override { return "UiMultiplierEffect"; }
    Engine::Ref<Engine::UiParticleSystem> _glow, _burst;
    void SetMultiplier(int value, bool animate) override;
    int Multiplier() const override { return _multiplier; }
    int AppliedMultiplier() const { return _applied; }
    int Bursts() const { return _bursts; }
    void OnEnable() override;

private:
    void Apply();
    int _multiplier = 1;
    int _applied = -1;
    int _bursts = 0;
};

} // namespace Frostmere::UI
