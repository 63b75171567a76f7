/*
 * Turns physics contacts into listener calls, events and small animations. The relays filter by
 * tag and then call their listener lists, and the once-a-run latches are cleared by RestartEvent,
 * which components listen to while enabled. The flag and the ramp texture run on tweens: their
 * callbacks hold a Ref to the component and check it before use, and OnDisable kills what is still
 * running.
 */
#include "game/world/WorldTriggers.h"

#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"

namespace Frostmere {

namespace {

// An empty tag lets any object through.
bool TagMatches(const std::string& tag, const Engine::GameObject& object) { return tag.empty() || object.CompareTag(tag); }

} // namespace

// ---- trigger relay ------------------------------------------------------------------------

void TriggerEvents::OnEnable() {
    // Without _oncePerRun the latches are not consulted, so there is no need to hear restarts.
    if (_oncePerRun) _restart = EventBus<RestartEvent>::Register(this, &TriggerEvents::OnRestart);
}

void TriggerEvents::OnDisable() { _restart.Release(); }

// The contact counts are left alone, so counting carries on from one run into the next.
void TriggerEvents::OnRestart() { _enterTriggered = _exitTriggered = false; }

// Entries and exits share Relay but each has its own latch, count and listener list, so one does
// not use up the other.
void TriggerEvents::OnTriggerEnter(Engine::Collider& other) { Relay(other, _enterTriggered, _enterTimes, _onEnter); }

void TriggerEvents::OnTriggerExit(Engine::Collider& other) { Relay(other, _exitTriggered, _exitTimes, _onExit); }

void TriggerEvents::Relay(Engine::Collider& other, bool& latch, int& times, const CallbackList<Engine::Collider&>& event) {
    if (_oncePerRun && latch) return;
    // Tested before the latch and the count, so an object with the wrong tag uses up neither.
    if (!TagMatches(_tag, other.GetGameObject())) return;
    // The latch is set before the count is compared, as the scenes were tuned with.
    if (_oncePerRun) latch = true;
    // With _timesToProc at 3 and no latch, contacts 3, 6 and 9 fire. With the latch, one contact
    // counts per run, so the third run's contact fires.
    if (++times < _timesToProc) return;
    // Reset before the listeners run, so a contact they cause starts a new count.
    times = 0;
    event(other);
}

// ---- collision relay ----------------------------------------------------------------------

void OnCollisionTrigger::OnCollisionEnter(const Engine::Collision& collision) {
    // A contact can come without a game object, and then there is no tag to compare.
    if (!collision.gameObject || !TagMatches(_tag, *collision.gameObject)) return;
    _onTrigger(collision);
}

// ---- high-score flag ----------------------------------------------------------------------

void HighscoreFlagTrigger::OnEnable() {
    // Enabling starts with a clear latch, which covers a restart raised while the component was
    // disabled.
    _triggerred = false;
    _restart = EventBus<RestartEvent>::Register(this, &HighscoreFlagTrigger::OnRestart);
}

void HighscoreFlagTrigger::OnDisable() { _restart.Release(); }

void HighscoreFlagTrigger::OnRestart() { _triggerred = false; }

void HighscoreFlagTrigger::OnTriggerEnter(Engine::Collider& other) {
    // Colliders without a rigid body, such as static scenery, do not use up the run's one touch.
    if (_triggerred || !other.AttachedRigidbody()) return;
    // Set before the event is raised, so a handler that causes another entry cannot raise it
    // twice.
    _triggerred = true;
    EventBus<TouchTheFlagEvent>::Raise();
}

// ---- flag -----------------------------------------------------------------------------------

void FlagAnimation::OnEnable() {
    _sequence.Kill();
    _punch.Kill();
    Engine::Transform& t = GetTransform();
    t.SetRotation(Engine::Math::EulerDegrees({0, 0, _startAngle}));
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens) {
        // Without tweens the flag goes straight to its upright end pose.
        t.SetRotation(Engine::Quaternion(1, 0, 0, 0));
        return;
    }
    Engine::Ref<Engine::Object> object(&GetGameObject());
    Engine::Ref<FlagAnimation> self(this);
    auto pop = tweens->To<Engine::Quaternion>([&t] { return t.Rotation(); },
                                              [&t](const Engine::Quaternion& q) { t.SetRotation(q); },
                                              Engine::Quaternion(1, 0, 0, 0), _duration);
    // OutBack overshoots the target and settles back, which gives the pop its spring.
    pop.SetEase(Engine::Ease::OutBack);
    _sequence = tweens->MakeSequence();
    _sequence.Append(pop).AppendCallback([self] {
        if (auto* flag = self.Get()) flag->_isAnimating = false;
    });
    _sequence.SetTarget(object);
    // Blocks hits from OnTriggerEnter until the callback above clears it, so a swing does not
    // fight the pop-up over the rotation.
    _isAnimating = true;
}

void FlagAnimation::OnDisable() {
    _sequence.Kill();
    _punch.Kill();
    // Cleared by hand, because a tween cut short here cannot be relied on to do it, and a flag
    // left set would ignore hits.
    _isAnimating = false;
}

void FlagAnimation::OnTriggerEnter(Engine::Collider& other) {
    // The check sits here and not in Swing, so a direct call to Swing is not held back by a
    // running animation.
    if (_isAnimating) return;
    if (auto* body = other.AttachedRigidbody()) Swing(body->Velocity());
}

void FlagAnimation::Swing(Engine::Vector3 v) {
    const float speed = glm::length(v);
    // Written as a negated comparison so that a NaN speed is rejected along with slow touches.
    if (!(speed >= 0.1f)) return;
    // The asset is built at the first hit that needs it and then reused; an asset assigned
    // beforehand takes precedence.
    if (!_punchSound && !_punchSoundClip.empty()) _punchSound = MakeSoundAsset(GetRuntime(), _punchSoundClip, 25.0f);
    if (_punchSound) {
        if (soundPlayer) soundPlayer->PlayAt(*_punchSound, GetTransform().Position(), -1);
        else AudioExtension::Play(_punchSound.get(), GetTransform().Position());
    }
    _isAnimating = true;
    // Scales the whole vector, so the direction is kept. At a limit of 40, a velocity of (0, 0,
    // 80) becomes (0, 0, 40), which at strength 2 is a swing of 80 degrees about x.
    if (speed > _punchVelocityClamp) v *= _punchVelocityClamp / speed;
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    if (!tweens) {
        _isAnimating = false;
        return;
    }
    Engine::Transform& t = GetTransform();
    Engine::Ref<FlagAnimation> self(this);
    // Motion along z tilts about x and motion along x tilts about z with the sign turned. Vertical
    // speed adds no tilt of its own, but it does count towards the limit above.
    _punch = tweens->Punch([&t] { return Engine::Math::ToEulerDegrees(t.LocalRotation()); },
                           [&t](const Engine::Vector3& e) { t.SetLocalRotation(Engine::Math::EulerDegrees(e)); },
                           {v.z * _punchStrength, 0, -v.x * _punchStrength}, _punchDuration, _punchFrequency, 1.0f);
    _punch.SetTarget(Engine::Ref<Engine::Object>(&GetGameObject())).OnComplete([self] {
        if (auto* flag = self.Get()) flag->_isAnimating = false;
    });
}

// ---- animated ramp texture ----------------------------------------------------------------

void TextureChanger::OnEnable() {
    if (!_rampRenderer && _useOwnRenderer) _rampRenderer = GetGameObject().GetComponent<Engine::MeshRenderer>();
    auto* renderer = _rampRenderer.Get();
    if (!renderer) {
        Engine::Log::Warning("TextureChanger: Ramp Renderer is not assigned. ({})", GetGameObject().Name());
        SetEnabled(false);
        return;
    }
    // This is the shared material, so other renderers that use it change texture too. A material
    // assigned beforehand is kept.
    if (!_textureMaterial) _textureMaterial = renderer->SharedMaterial();
    Next();
}

void TextureChanger::OnDisable() { _cycle.Kill(); }

void TextureChanger::Next() {
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    // With nothing to show or no tween system the cycle does not start, and the ramp keeps its
    // texture.
    if (!tweens || _textures.empty() || !_textureMaterial) return;
    Engine::Ref<TextureChanger> self(this);
    _cycle = tweens->DelayedCall(_timeBetweenChange, [self] {
        auto* changer = self.Get();
        // Returning without calling Next ends the chain; OnEnable starts it again from the stored
        // index.
        if (!changer || !changer->GetGameObject().ActiveInHierarchy()) return;
        const auto count = static_cast<int>(changer->_textures.size());
        // The index is public, so a value such as 7 with four textures starts over at 0.
        if (changer->_textureIndex < 0 || changer->_textureIndex >= count) changer->_textureIndex = 0;
        changer->_textureMaterial->SetMainTexture(changer->_textures[static_cast<std::size_t>(changer->_textureIndex)]);
        changer->_textureIndex = (changer->_textureIndex + 1) % count;
        // Each call schedules one successor, so _cycle holds the single pending call that
        // OnDisable has to kill.
        changer->Next();
    });
}

} // namespace Frostmere
