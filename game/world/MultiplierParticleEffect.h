#pragma once
// A particle effect whose look (size, speed, emission rate, start colour) follows a multiplier
// level 1 to 4, with a burst when the level rises. The authored look is kept aside while
// overrides apply and always written back when the effect is disabled.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "game/shell/vfx/IMultiplierEffect.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Frostmere {

class MultiplierParticleEffect final : public IMultiplierEffect {
public:
    struct RangeOverride {
        bool Override = false;
        float Min = 0;
        float Max = 0;
    };
    struct EmissionOverride {
        bool Override = false;
        float Rate = 0;
    };
    struct ColorOverride {
        bool Override = false;
        Engine::Color Value{1, 1, 1, 1};
    };
    struct StateSettings {
        RangeOverride Size;
        RangeOverride Speed;
        EmissionOverride Emission;
        ColorOverride StartColor;
        bool HasOverrides() const { return Size.Override || Speed.Override || Emission.Override || StartColor.Override; }
    };
    struct ParticleSettings {
        Engine::Ref<Engine::ParticleSystem> Particle;
        StateSettings X1, X2, X3, X4;
    };
    // The authored look of one system.
    struct ParticleState {
        Engine::MinMaxFloat Size;
        Engine::MinMaxFloat Speed;
        float RateOverTime = 0;
        Engine::MinMaxColor StartColor;
    };

    int multiplier = 1;
    std::vector<ParticleSettings> particles;
    std::vector<Engine::Ref<Engine::GameObject>> increaseEffects;

    int Multiplier() const override { return multiplier; }
    int UpgradeCount() const { return _upgradeCount; }
    int AppliedMultiplier() const { return appliedMultiplier; }

    void SetMultiplier(int value, bool animate = true) override;
    void Increase() { SetMultiplier(multiplier + 1, true); }
    void Decrease() { SetMultiplier(multiplier - 1, true); }
    // Rounds half to even.
    void SetFromSlider(float value);
    void RefreshSettings();
    // Shows a level's look without changing the stored level.
    void Preview(int level) { ApplyIntensity(level); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "MultiplierParticleEffect"; }

private:
    static const StateSettings& SettingsFor(const ParticleSettings& settings, int level);
    bool CanControl(const Engine::ParticleSystem* system) const;
    bool IsValidIncreaseRoot(const Engine::GameObject* root) const;
    bool IsIncreaseEffect(const Engine::ParticleSystem& system) const;
    std::vector<Engine::ParticleSystem*> OwnedSystems() const;
    void ApplyIntensity(std::optional<int> preview);
    void RestoreSettings();
    void WriteBackCaptured();
    void TriggerUpgrade();
    void ResumeNativePlayback();

    std::unordered_map<Engine::ParticleSystem*, std::pair<Engine::Ref<Engine::ParticleSystem>, ParticleState>> authoredStates;
    std::unordered_set<Engine::ParticleSystem*> assignedSystems;
    int appliedMultiplier = -1;
    int _upgradeCount = 0;
};

} // namespace Frostmere
