/*
 * Shows a visual level and plays the effects that go with it. Activating a level hides the
 * previous one, turns its own object on and then fires OnApplied, which the owning look has
 * connected to LevelUpFX. That skips the first application and otherwise runs the punch,
 * particles, sound and haptic pulse.
 */
#include "game/run/rider/Upgradable.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/types/IRideLinks.h"

namespace Frostmere {

Engine::GameObject& ShowcaseCamera(Engine::GameObject& level, const Engine::Vector3& offset, const Engine::Vector3& aim) {
    Engine::GameObject& o = level.CreateChild("ShowcaseCamera");
    o.SetActive(false);
    o.GetTransform().SetLocalPosition(offset);
    // The aim must differ from the offset, because a zero vector has no direction to normalize.
    o.GetTransform().SetLocalRotation(Engine::Math::LookRotation(glm::normalize(aim - offset)));
    o.AddComponent<Engine::VirtualCamera>().lens.fieldOfView = 45;
    return o;
}

void UpgradeInfo::SetActive(bool value, bool fx) {
    if (value)
        if (auto* prev = static_cast<UpgradeInfo*>(_prev.Get()); prev && prev != this) prev->SetActive(false, true);
    // The object changes state before listeners are told, so they find the level already on. A
    // hiding call ends right after this, and its fx flag reaches nobody.
    GetGameObject().SetActive(value);
    if (!value) return;
    OnApplied(fx);
    OnApply(fx);
}

// This is the highest level index, not a count: four children give 3, and a missing or empty
// holder gives -1.
int UpgradableLook::AvailableVisualLevels() const {
    return upgradesHolder ? static_cast<int>(upgradesHolder->Children().size()) - 1 : -1;
}

void UpgradableLook::LevelUpFX(UpgradeInfo& info, bool fx) {
    // The first call uses up the flag even when fx is false, so a silent first level still lets
    // the next one play.
    if (_first) {
        _first = false;
        return;
    }
    if (!fx) return;
    OnLevelUpFX(info);
    PlayParticlesFX();
    PlaySoundFX();
}

// A short squash of the whole look.
void UpgradableLook::OnLevelUpFX(UpgradeInfo&) {
    Engine::GameObject* parent = GetGameObject().Parent();
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!parent || !tweens) return;
    // Ends the punch still running, so two of them don't write the parent's scale at once.
    _punch.Kill(true);
    Engine::Ref<Engine::GameObject> target(parent);
    _punch = tweens->Punch([target] { return target ? target->GetTransform().LocalScale() : Engine::Vector3(1); },
                           [target](const Engine::Vector3& s) {
                               if (target) target->GetTransform().SetLocalScale(s);
                           },
                           Engine::Vector3(0.1f), 0.25f, 10, 1.0f);
}

void UpgradableLook::PlayParticlesFX() {
    if (levelUpParticles) levelUpParticles->Play();
}

void UpgradableLook::PlaySoundFX() {
    // A medium pulse: between the light tap and the heavy thud.
    if (_haptics) _haptics->ConstantPulse(0.5f, 0, 0.08f);
    PlaySound(levelUpSound);
}

void UpgradableLook::PlaySound(const std::string& id) {
    if (_feedback && !id.empty()) _feedback->PlaySound(id);
}

} // namespace Frostmere
