#pragma once
// The glow that grows with the ticket multiplier: what the ticket widget keeps in step with its
// value. The interface is all the widget asks of an effect; the interface's own one sparkles
// with more, bigger and faster particles at each step and bursts when the value rises.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiParticleSystem.h"

namespace Frostmere::UI {

class IMultiplierEffect {
public:
    virtual ~IMultiplierEffect() = default;
    // Below 2 counts as 1; re-applies the look when it changed, bursts when it rose and animate.
    virtual void SetMultiplier(int value, bool animate) = 0;
    virtual int Multiplier() const = 0;
};

class UiMultiplierEffect final : public Engine::Component, public IMultiplierEffect {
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
