/*
 * Mixes the surface and ice slide loops from speed, ice and environment, and plays a thump on
 * landing. Each frame reads the body's state, advances both clip swaps and then sets pitch and
 * volume, or lets the volume decay in the air. An environment change sets the scales and may give
 * a loop another clip, which is exchanged only once the loop has faded out. Landings use a
 * velocity history kept by the physics step, and those close together share a counter that makes
 * them quieter.
 */
#include "game/run/sounds/SleddingSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/run/GroundChecker.h"
#include "game/run/PhysicsUtility.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include <algorithm>
#include <cmath>

namespace Frostmere {

SwappableLoop::SwappableLoop(Engine::AudioSource* source) : _source(source) {
    if (_source) _authoredClip = _source->Clip();
}

void SwappableLoop::SetClip(std::shared_ptr<Engine::AudioClip> clip) {
    // Null asks for the clip the source had at construction. A request during a fade replaces the
    // pending clip, so the latest one wins.
    _pendingClip = clip ? std::move(clip) : _authoredClip;
    if (_source && _pendingClip != _source->Clip()) _swapping = true;
}

void SwappableLoop::Update(float deltaTime, float swapDuration) {
    // Each half of the swap takes half the duration: with 0.4 s and a 0.02 s frame the step is
    // 0.1, so ten frames down and ten up. A zero duration swaps within one update and is back at
    // full level on the next.
    const float step = swapDuration > 0 ? deltaTime / (0.5f * swapDuration) : 1.0f;
    if (_swapping) {
        _swapFade = std::max(0.0f, _swapFade - step);
        if (_swapFade <= 0) {
            if (_source) {
                _source->SetClip(_pendingClip);
                _source->Play();
            }
            _swapping = false;
        }
    } else {
        _swapFade = std::min(1.0f, _swapFade + step);
    }
}

SleddingSounds::LoopLevels SleddingSounds::Levels(float speed, float ice) const {
    LoopLevels l;
    // Pitch rises in a straight line, halfway from base to maximum at speed 50, and stays at the
    // maximum from 100 on.
    const float pitch = std::min(_basePitch + speed * (_maxPitch - _basePitch) / 100.0f, _maxPitch);
    l.surfacePitch = _pitchScale * pitch;
    // A pitch of 1 becomes about 0.65 here. The environment scale is applied after the power, so
    // it acts on both loops in the same proportion.
    l.icePitch = std::pow(pitch * 0.75f, 1.5f) * _pitchScale;
    const float volume = std::min(_maxVolume, speed / 50.0f);
    const float surfaceFade = _surfaceLoop ? _surfaceLoop->SwapFade() : 1.0f;
    const float iceFade = _iceLoop ? _iceLoop->SwapFade() : 1.0f;
    // Ice shifts the level from one loop to the other: at 0.25 the surface keeps three quarters
    // and the ice loop gets one quarter, before their own scales.
    l.surfaceVolume = volume * (1 - ice) * _surfaceVolumeScale * surfaceFade;
    l.iceVolume = volume * ice * _iceVolume * _iceVolumeScale * iceFade;
    return l;
}

void SleddingSounds::Awake() {
    std::vector<Engine::AudioSource*> sources;
    GetGameObject().GetComponents(sources);
    _surfaceLoop = std::make_unique<SwappableLoop>(sources.size() > 0 ? sources[0] : nullptr);
    _iceLoop = std::make_unique<SwappableLoop>(sources.size() > 1 ? sources[1] : nullptr);
    // Must follow the creation of the loops, which receive its clips. It is also needed for the
    // starting environment, because SetEnvironment ignores a value equal to the active one.
    ApplyEnvironment();
    _rigidbody = GetGameObject().GetComponentInParent<Engine::Rigidbody>();
    _playerController = GetGameObject().GetComponentInParent<PlayerController>();
    if (_groundChecker)
        _groundEnter = _groundChecker->OnEntered.Add(
            [this](Engine::Collider* collider, bool silent) { OnGroundEnter(collider, silent); });
}

void SleddingSounds::OnEnable() {
    _environmentChanged = EventBus<EnvironmentChangedEvent>::Register(this, &SleddingSounds::OnEnvironmentChanged);
}

void SleddingSounds::OnDisable() { _environmentChanged.Release(); }

void SleddingSounds::OnEnvironmentChanged(const EnvironmentChangedEvent& e) { SetEnvironment(e.environment); }

void SleddingSounds::SetEnvironment(EnvironmentType environment) {
    // The friction module reports every grounded step; only changes reach the loops.
    if (environment == _activeEnvironment) return;
    _activeEnvironment = environment;
    ApplyEnvironment();
}

void SleddingSounds::ApplyEnvironment() {
    // The first matching entry wins. With no match the scales return to 1 and the loops to their
    // authored clips, so nothing lingers from the previous environment.
    const EnvironmentSlideSound* entry = nullptr;
    for (const auto& e : _environments)
        if (e.type == _activeEnvironment) {
            entry = &e;
            break;
        }
    _surfaceVolumeScale = entry ? entry->surfaceVolumeScale : 1;
    _iceVolumeScale = entry ? entry->iceVolumeScale : 1;
    _pitchScale = entry ? entry->pitchScale : 1;
    if (_surfaceLoop) _surfaceLoop->SetClip(entry ? entry->surfaceClip : nullptr);
    if (_iceLoop) _iceLoop->SetClip(entry ? entry->iceClip : nullptr);
}

void SleddingSounds::FixedUpdate() {
    // Keeps the last two samples. Landing uses the older one, since the newer may already have
    // lost its downward speed to the contact.
    _lastVelocities[0] = _lastVelocities[1];
    if (_rigidbody) _lastVelocities[1] = _rigidbody->Velocity();
}

void SleddingSounds::Update() {
    const bool grounded = _groundChecker && _groundChecker->IsOnGround();
    const float speed = _rigidbody ? glm::length(_rigidbody->Velocity()) : 0.0f;
    const float ice = _playerController ? _playerController->IceFactor() : 0.0f;
    UpdateLoops(grounded, speed, ice, GetTime().DeltaTime());
}

void SleddingSounds::UpdateLoops(bool grounded, float speed, float ice, float deltaTime) {
    // Swaps advance in the air too, and before Levels reads their fades, so the volumes set below
    // match this frame.
    _surfaceLoop->Update(deltaTime, _environmentSwapDuration);
    _iceLoop->Update(deltaTime, _environmentSwapDuration);
    Engine::AudioSource* surface = _surfaceLoop->Source();
    Engine::AudioSource* iceSource = _iceLoop->Source();
    if (grounded) {
        const LoopLevels l = Levels(speed, ice);
        if (surface) {
            surface->SetPitch(l.surfacePitch);
            surface->SetVolume(l.surfaceVolume);
        }
        if (iceSource) {
            iceSource->SetPitch(l.icePitch);
            iceSource->SetVolume(l.iceVolume);
        }
        return;
    }
    // In the air both loops die away.
    const float k = Engine::Math::Clamp01(10.0f * deltaTime);
    // A 0.016 s frame removes 16 percent of the volume, and one of 0.1 s or longer silences the
    // loop. The pitch is left as it was.
    if (surface) surface->SetVolume(surface->Volume() - surface->Volume() * k);
    if (iceSource) iceSource->SetVolume(iceSource->Volume() - iceSource->Volume() * k);
}

void SleddingSounds::OnGroundEnter(Engine::Collider* collider, bool silent) {
    if (silent || !collider) return;
    if (_rigidbody && _rigidbody->IsKinematic()) return;
    Engine::Vector3 hit;
    const Engine::Vector3 normal = PhysicsUtility::GetNormalTo(*collider, GetTransform().Position(), hit);
    Land(normal, _lastVelocities[0]);
}

void SleddingSounds::Land(const Engine::Vector3& normal, const Engine::Vector3& approachVelocity) {
    _lastLandVolume = 0;
    // Equal bounds would divide by zero: no landing sound then.
    if (_minImpact == _maxImpact) return;
    // Only speed into the surface counts: an upward normal and velocity (0, -12, 8) give 6, while
    // moving away gives 0. The normal should have unit length, or the result scales with it.
    const float approach = std::max(-glm::dot(normal, approachVelocity), 0.0f) * 0.5f;
    const float impact = Engine::Math::Clamp01((approach - _minImpact) / (_maxImpact - _minImpact));
    if (impact <= 0) return;
    const double now = GetTime().GameSeconds();
    // The window runs from the first landing in it and isn't extended by later ones. Within it
    // equal impacts play at full, half, then a third of their volume, so a string of bounces
    // doesn't hammer.
    if (now - _landSoundTime > _landSoundFade) {
        _landSoundTime = now;
        _landCount = 1;
    } else {
        ++_landCount;
    }
    _lastLandVolume = impact / static_cast<float>(_landCount);
    AudioExtension::Play(_land, GetTransform().Position(), 25, 5, _lastLandVolume);
}

} // namespace Frostmere
