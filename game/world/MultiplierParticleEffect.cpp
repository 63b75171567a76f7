/*
 * Adjusts particle systems to a multiplier level and gives them their own values back afterwards.
 * SetMultiplier, RefreshSettings and OnEnable lead to ApplyIntensity, which restores the values
 * saved in authoredStates before it writes the new overrides, so levels don't build on each other.
 * A rise in level can also replay the increase effects through TriggerUpgrade. OnDisable restores
 * the values and stops the systems.
 */
#include "game/world/MultiplierParticleEffect.h"

#include "game/world/ParticleUtility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {
namespace {

void AddOnce(std::vector<Engine::ParticleSystem*>& out, Engine::ParticleSystem* system) {
    if (system && std::find(out.begin(), out.end(), system) == out.end()) out.push_back(system);
}

} // namespace

// Levels from 4 up share X4. A level below 1 would land there too, which is why the stored
// multiplier is kept at 1 or more.
const MultiplierParticleEffect::StateSettings& MultiplierParticleEffect::SettingsFor(const ParticleSettings& settings,
                                                                                     int level) {
    switch (level) {
    case 1: return settings.X1;
    case 2: return settings.X2;
    case 3: return settings.X3;
    default: return settings.X4;
    }
}

// With nested effects, the nearest one up the hierarchy controls a system. A system with none
// above it may be controlled by whichever effect lists it.
bool MultiplierParticleEffect::CanControl(const Engine::ParticleSystem* system) const {
    if (!system) return false;
    const auto* nearest = system->GetGameObject().GetComponentInParent<MultiplierParticleEffect>();
    return !nearest || nearest == this;
}

// This object or one of its ancestors can't be a root, since replaying it would also restart the
// effect's regular systems.
bool MultiplierParticleEffect::IsValidIncreaseRoot(const Engine::GameObject* root) const {
    if (!root) return false;
    const auto& own = GetGameObject();
    return root != &own && !own.IsChildOf(*root);
}

bool MultiplierParticleEffect::IsIncreaseEffect(const Engine::ParticleSystem& system) const {
    const auto& object = system.GetGameObject();
    for (const auto& ref : increaseEffects) {
        const auto* root = ref.Get();
        if (IsValidIncreaseRoot(root) && (&object == root || object.IsChildOf(*root))) return true;
    }
    return false;
}

// The three sources can overlap, so AddOnce keeps a system from being listed twice.
std::vector<Engine::ParticleSystem*> MultiplierParticleEffect::OwnedSystems() const {
    std::vector<Engine::ParticleSystem*> out;
    for (auto* s : ParticleUtility::SystemsBelow(GetGameObject()))
        if (CanControl(s)) AddOnce(out, s);
    for (const auto& settings : particles)
        if (CanControl(settings.Particle.Get())) AddOnce(out, settings.Particle.Get());
    for (const auto& ref : increaseEffects)
        if (IsValidIncreaseRoot(ref.Get()))
            for (auto* s : ParticleUtility::SystemsBelow(*ref.Get()))
                if (CanControl(s)) AddOnce(out, s);
    return out;
}

void MultiplierParticleEffect::WriteBackCaptured() {
    // The raw pointer serves only as a key; the reference in the entry tells whether the system
    // still exists.
    for (auto& [raw, entry] : authoredStates) {
        auto* system = entry.first.Get();
        if (!system) continue; // destroyed since: nothing to give back
        const ParticleState& state = entry.second;
        system->main.startSize = state.Size;
        system->main.startSpeed = state.Speed;
        system->main.startColor = state.StartColor;
        system->emission.rateOverTime = state.RateOverTime;
    }
}

void MultiplierParticleEffect::ApplyIntensity(std::optional<int> preview) {
    // Has to come first: if X2 overrides the size and X3 only the speed, going to X3 must bring
    // the original size back.
    WriteBackCaptured();
    assignedSystems.clear();
    const int level = preview.value_or(multiplier);
    auto& random = GetRuntime().GetRandom();
    for (const auto& settings : particles) {
        auto* system = settings.Particle.Get();
        // The first entry for a system wins, even if it has no overrides at this level.
        if (!CanControl(system) || assignedSystems.contains(system)) continue;
        assignedSystems.insert(system);
        const StateSettings& state = SettingsFor(settings, level);
        if (!state.HasOverrides()) continue;
        // Saved once, before the first override, and kept until RestoreSettings clears the map.
        if (!authoredStates.contains(system))
            authoredStates.emplace(system, std::pair{Engine::Ref<Engine::ParticleSystem>(system),
                                                     ParticleState{system->main.startSize, system->main.startSpeed,
                                                                   system->emission.rateOverTime, system->main.startColor}});
        if (state.Size.Override) {
            // Negative sizes become 0 and a reversed range collapses to its minimum: 2 to 1 gives
            // 2. One value is drawn per apply.
            const float lo = std::max(state.Size.Min, 0.0f);
            system->main.startSize = Engine::MinMaxFloat(random.Range(lo, std::max(state.Size.Max, lo)));
        }
        if (state.Speed.Override)
            system->main.startSpeed = Engine::MinMaxFloat(
                random.Range(state.Speed.Min, std::max(state.Speed.Max, state.Speed.Min)));
        if (state.StartColor.Override) system->main.startColor = Engine::MinMaxColor(state.StartColor.Value);
        if (state.Emission.Override) system->emission.rateOverTime = std::max(state.Emission.Rate, 0.0f);
    }
    // After a preview, -1 matches no level, so the next SetMultiplier applies its settings again.
    appliedMultiplier = preview ? -1 : multiplier;
}

void MultiplierParticleEffect::RestoreSettings() {
    WriteBackCaptured();
    authoredStates.clear();
    appliedMultiplier = -1;
}

void MultiplierParticleEffect::SetMultiplier(int value, bool animate) {
    const int old = multiplier;
    multiplier = std::max(value, 1);
    // While inactive only the number is stored; OnEnable applies it.
    if (!IsActiveAndEnabled()) return;
    if (multiplier != appliedMultiplier) ApplyIntensity(std::nullopt);
    // Going from 2 to 3 triggers the upgrade, 3 to 2 doesn't.
    if (old < multiplier && animate) TriggerUpgrade();
}

// Under the default rounding mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
void MultiplierParticleEffect::SetFromSlider(float value) { SetMultiplier(static_cast<int>(std::nearbyint(value)), true); }

void MultiplierParticleEffect::RefreshSettings() {
    if (IsActiveAndEnabled()) ApplyIntensity(std::nullopt);
}

void MultiplierParticleEffect::TriggerUpgrade() {
    if (!IsActiveAndEnabled()) return;
    std::vector<Engine::ParticleSystem*> restarted;
    for (const auto& ref : increaseEffects) {
        auto* root = ref.Get();
        if (!IsValidIncreaseRoot(root) || !root->ActiveInHierarchy()) continue;
        for (auto* s : ParticleUtility::SystemsBelow(*root, false)) {
            // A system below two listed roots restarts once.
            if (!CanControl(s) || std::find(restarted.begin(), restarted.end(), s) != restarted.end()) continue;
            s->Stop(true);
            s->Play();
            restarted.push_back(s);
        }
    }
    // Counts only upgrades that restarted something.
    if (!restarted.empty()) ++_upgradeCount;
}

// Increase effects are held stopped until TriggerUpgrade plays them; the other owned systems
// start.
void MultiplierParticleEffect::ResumeNativePlayback() {
    for (auto* s : OwnedSystems()) {
        if (!s->GetGameObject().ActiveInHierarchy()) continue;
        if (IsIncreaseEffect(*s)) {
            s->Stop(true);
        } else {
            s->Play();
        }
    }
}

void MultiplierParticleEffect::Start() { ResumeNativePlayback(); }

void MultiplierParticleEffect::OnEnable() {
    // The field may have been set without SetMultiplier, so the lower bound is applied again.
    multiplier = std::max(multiplier, 1);
    ApplyIntensity(std::nullopt);
    ResumeNativePlayback();
}

void MultiplierParticleEffect::OnDisable() {
    RestoreSettings();
    for (auto* s : OwnedSystems()) s->Stop(true);
}

} // namespace Frostmere
