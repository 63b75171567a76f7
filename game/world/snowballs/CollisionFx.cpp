/*
 * Plays one-shot reactions of props to being hit. OnCollisionEnter drops contacts without a
 * rigidbody and hands the rest to the virtual PlayFx, where each effect raises its own flag and
 * ignores further hits while it is up. Restart lowers the flag, and the gong also lowers it when
 * its swing ends. Lamp and swing callbacks run later, when the prop may be gone, so they hold a
 * Ref and test it first.
 */
#include "game/world/snowballs/CollisionFx.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/vfx/VFXService.h"
#include "game/world/ParticleUtility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"

namespace Frostmere::Runtime::Features::LevelsDesign::Misc::Environment {

void CollisionFx::OnEnable() {
    // Restart is virtual, so this one subscription reaches whatever reset the subclass defines.
    _onRestart = EventBus<RestartEvent>::Register(this, std::function<void()>([this] { Restart(); }));
}

void CollisionFx::OnDisable() { _onRestart.Release(); }

void CollisionFx::OnCollisionEnter(const Engine::Collision& collision) {
    if (collision.rigidbody) PlayFx(collision);
}

// The asset is made on the first hit and stored back through the reference, so later hits reuse
// it. An asset already set wins over the clip name; with neither, no sound is played.
void CollisionFx::PlaySound(SoundAsset& sound, const std::string& clip) {
    if (!sound && !clip.empty()) sound = MakeSoundAsset(GetRuntime(), clip, 120);
    if (!soundPlayer) soundPlayer = std::make_shared<AudioFrontEndSoundPlayer>();
    if (sound) soundPlayer->PlayAt(*sound, GetTransform().Position(), 5.0f);
}

// Starting from identity keeps a new swing from building on the angle an earlier one left. Without
// a tween manager the pivot stays at identity and an empty tween is returned, so callers must test
// IsActive before relying on completion.
Engine::Tween PunchLocalRotation(Engine::Runtime& runtime, Engine::GameObject& pivot, const Engine::Vector3& strength,
                                 float duration, int vibrato) {
    auto* tweens = runtime.GetSystem<Engine::TweenManager>();
    pivot.GetTransform().SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
    if (!tweens) return {};
    Engine::Ref<Engine::GameObject> ref(&pivot);
    // The tween runs on these Euler angles, so the quaternion never has to be turned back into
    // angles. Both lambdas share ownership, which keeps the vector alive after this function
    // returns.
    auto euler = std::make_shared<Engine::Vector3>(0);
    return tweens
        ->Punch([euler] { return *euler; },
                [ref, euler](const Engine::Vector3& e) {
                    *euler = e;
                    if (ref) ref->GetTransform().SetLocalRotation(Engine::Math::EulerDegrees(e));
                },
                strength, duration, vibrato, 1.0f)
        .SetTarget(Engine::Ref<Engine::Object>(&pivot));
}

// --- cars ---

void CarCollisionFx::SetLights(bool first, bool second) {
    if (auto* l = light1.Get()) l->SetActive(first);
    if (auto* l = light2.Get()) l->SetActive(second);
}

// The flag stays up until Restart, so later hits in the same run are ignored. The sound needs no
// lamps, but the light routine needs both.
void CarCollisionFx::PlayFx(const Engine::Collision&) {
    if (_isPlaying) return;
    _isPlaying = true;
    PlaySound(hitCarSound, hitCarSoundClip);
    if (light1 && light2) PlayLightAnimation();
}

// Three rounds of 0.5 lit and 0.2 dark take 2.1 in all and end dark.
void CarCollisionFx::PlayLightAnimation() {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens) return;
    Engine::Ref<CarCollisionFx> self(this);
    auto seq = tweens->MakeSequence();
    for (int i = 0; i < 3; ++i) {
        seq.AppendCallback([self] {
               if (self) self->SetLights(true, true);
           })
            .AppendInterval(0.5f);
        seq.AppendCallback([self] {
               if (self) self->SetLights(false, false);
           })
            .AppendInterval(0.2f);
    }
    seq.SetTarget(Engine::Ref<Engine::Object>(this));
}

void PoliceCarCollisionFx::PlayLightAnimation() {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    // Done before the manager is tested, so the lamps go dark even when no sequence can run.
    SetLights(false, false);
    if (!tweens) return;
    Engine::Ref<PoliceCarCollisionFx> self(this);
    auto seq = tweens->MakeSequence();
    // Eight rounds of 0.2 for each lamp take 3.2 in all.
    for (int i = 0; i < 8; ++i) {
        seq.AppendCallback([self] {
               if (self) self->SetLights(true, false);
           })
            .AppendInterval(0.2f);
        seq.AppendCallback([self] {
               if (self) self->SetLights(false, true);
           })
            .AppendInterval(0.2f);
    }
    // The last round ends with the second lamp lit, so both need switching off here.
    seq.AppendCallback([self] {
        if (self) self->SetLights(false, false);
    });
    seq.SetTarget(Engine::Ref<Engine::Object>(this));
}

// --- gong ---

void GongCollisionFx::PlayFx(const Engine::Collision&) {
    if (_isRinging) return;
    _isRinging = true;
    if (auto* wave = _waveEffect.Get()) ParticleUtility::Play(*wave);
    PlaySound(_gongSound, _gongSoundClip);
    _animationTween.Kill();
    auto* pivot = _gongTransform.Get();
    if (!pivot) {
        // No swing will start, so nothing else would lower the flag before the next restart.
        _isRinging = false;
        return;
    }
    Engine::Ref<GongCollisionFx> self(this);
    _animationTween = PunchLocalRotation(GetRuntime(), *pivot, {-30, 0, 0}, 4.8f, 2);
    // An inactive tween never reports completion, so in that case the flag is lowered at once.
    if (_animationTween.IsActive())
        _animationTween.OnComplete([self] {
            if (self) self->_isRinging = false;
        });
    else _isRinging = false;
}

void GongCollisionFx::Restart() {
    // Killed before the rotation is reset, or the tween's next step would write its own angle over
    // identity.
    _animationTween.Kill();
    if (auto* pivot = _gongTransform.Get()) pivot->GetTransform().SetLocalRotation(Engine::Quaternion(1, 0, 0, 0));
    _isRinging = false;
}

// --- tree ---

void TreeCollisionFx::Inject(Engine::Container& container) { Construct(container.Resolve<Runtime::Core::VFXService>()); }

// The flag goes up even when there is no service or prefab. Without a pivot the particles appear
// at the tree's own position.
void TreeCollisionFx::PlayFx(const Engine::Collision&) {
    if (_isPlayed) return;
    _isPlayed = true;
    auto* prefab = _particlePrefab.Get();
    auto* pivot = _fxPivot.Get();
    if (_vfxService && prefab)
        _vfxService->PlayAtPosition(*prefab, pivot ? pivot->GetTransform().Position() : GetTransform().Position());
}

} // namespace Frostmere::Runtime::Features::LevelsDesign::Misc::Environment
