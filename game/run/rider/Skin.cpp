/*
 * Moves one rider model between its idle and ride poses and plays clips on its animator. Ride and
 * ExitRide set the riding flag, which blocks one-off clips and idle variations, and start a pose
 * change that is either instant or blended in Update. PlayAnimation records the clip it starts,
 * and Update watches the animator until that clip ends and then runs its completion callback. The
 * landing squash is separate: it changes the scale alone and runs beside the pose blend and the
 * clips.
 */
#include "game/run/rider/Skin.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

namespace Frostmere {

using Engine::Quaternion;
using Engine::Vector3;

// Destroys the whole model object, this component included, so the item must not be used
// afterwards.
void ShopItem::Dispose() { Engine::Destroy(GetGameObject()); }

void Skin::Pick() {
    GetTransform().SetLocalPosition(Vector3(0));
    GetTransform().SetLocalRotation(Quaternion(1, 0, 0, 0));
    if (!_setup.animator) return;
    _setup.animator->applyRootMotion = true;
    _setup.animator->SetTrigger("Pick");
}

// Ignored while riding, unlike Pick, which also puts the model back at its local origin.
void Skin::Select() {
    if (_ride || !_setup.animator) return;
    _setup.animator->applyRootMotion = true;
    _setup.animator->SetTrigger("Select");
}

void Skin::Ride(bool instant) {
    _ride = true;
    // A clip still being waited for is forgotten and its callback is never called, so it cannot
    // fade the animator back to idle during the ride.
    _playing.clear();
    _onComplete = {};
    if (_setup.animator) {
        _setup.animator->applyRootMotion = false;
        _setup.animator->SetTrigger("Ride");
    }
    SetRidePosition(true, instant);
    SetTrailEmission(true);
}

void Skin::ClearTrails() {
    for (auto& trail : _setup.trailCleaners)
        if (auto* cleaner = trail.Get()) cleaner->Clear();
}

void Skin::SetTrailEmission(bool on) {
    for (auto& trail : _setup.trailCleaners)
        if (auto* cleaner = trail.Get()) cleaner->SetEmission(on);
}

// Does nothing unless riding. After OnCrash has cleared the flag, a caller that wants the idle
// pose must call SetRidePosition itself.
void Skin::ExitRide(bool instant) {
    if (!_ride) return;
    _ride = false;
    SetTrailEmission(false);
    if (_setup.animator) {
        _setup.animator->applyRootMotion = true;
        CrossFadeToIdle();
    }
    SetRidePosition(false, instant);
}

void Skin::CrossFadeToIdle() {
    if (!_setup.animator) return;
    const float length = _setup.animator->GetCurrentStateInfo().length;
    // The fade grows with the current clip: a length of 2 gives 0.3. A length of zero counts as 1,
    // giving 0.15.
    _setup.animator->CrossFade("Idle", 0.15f * (length > 0 ? length : 1.0f));
}

void Skin::SetRidePosition(bool ride, bool instant) {
    _toPosition = ride ? ridePosition : idlePosition;
    Quaternion target = ride ? rideRotation : idleRotation;
    // An unset rotation (all zero) is the identity.
    if (target.x == 0 && target.y == 0 && target.z == 0 && target.w == 0) target = Quaternion(1, 0, 0, 0);
    _toRotation = target;
    if (instant) {
        // Stops a running blend, which would otherwise overwrite the snapped pose in the next
        // Update.
        _rideElapsed = -1;
        GetTransform().SetLocalPosition(_toPosition);
        GetTransform().SetLocalRotation(_toRotation);
        return;
    }
    // Starts from wherever the model is now, so reversing a half-finished blend does not make it
    // jump.
    _fromPosition = GetTransform().LocalPosition();
    _fromRotation = GetTransform().LocalRotation();
    _rideElapsed = 0;
}

void Skin::OnStandUp() {
    if (!_ride) PlayRandomAfterStandUp();
}

void Skin::PlayRandomAfterStandUp() {
    // With an empty list, size() - 1 would wrap round to a huge index.
    if (_setup.afterStandUpClips.empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, _setup.afterStandUpClips.size() - 1);
    PlayAnimation(_setup.afterStandUpClips[pick(_random)], [this] {
        if (!_ride) CrossFadeToIdle();
    });
}

// A given callback replaces the default fade back to idle, so the caller then decides what
// follows. It is not called if there are no clips or PlayAnimation declines the state.
void Skin::PlayRandomIdle(std::function<void()> callback) {
    if (_setup.idleClips.empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, _setup.idleClips.size() - 1);
    PlayAnimation(_setup.idleClips[pick(_random)],
                  callback ? std::move(callback) : std::function<void()>([this] { CrossFadeToIdle(); }));
}

// Starting a clip while another is awaited replaces the earlier callback without calling it.
void Skin::PlayAnimation(const std::string& state, std::function<void()> onComplete) {
    if (_ride || !_setup.animator || !_setup.animator->HasState(state)) return;
    _setup.animator->CrossFade(state, 0.15f);
    _playing = state;
    _playingStarted = static_cast<float>(GetTime().GameSeconds());
    _onComplete = std::move(onComplete);
}

void Skin::OnGroundEnter(float impactForce, Engine::Collider*, bool silent) {
    if (silent) return;
    _squishElapsed = 0;
    // An impact of 10 gives a strength of 0.125; from 20 upwards it stays at 0.25.
    _squishStrength = Engine::Math::Clamp01(impactForce / 20.0f) * 0.25f;
}

// Pairs renderers by index, up to the shorter list. Each material is copied, so later changes to
// it stay with one skin; where the other has none, the present material stays.
void Skin::ApplySkin(const Skin& other) {
    const std::size_t n = std::min(_setup.renderers.size(), other._setup.renderers.size());
    for (std::size_t i = 0; i < n; ++i) {
        Engine::MeshRenderer* mine = _setup.renderers[i];
        const Engine::MeshRenderer* theirs = other._setup.renderers[i];
        if (!mine || !theirs) continue;
        mine->SetMesh(theirs->GetMesh());
        if (theirs->SharedMaterial()) mine->SetSharedMaterial(theirs->SharedMaterial()->Copy());
        mine->GetGameObject().SetActive(theirs->GetGameObject().ActiveSelf());
    }
}

void Skin::OnEnable() {
    std::uniform_real_distribution<float> wait(2.0f, 5.0f);
    _idleWait = wait(_random);
    _idleOtherSeen = false;
}

void Skin::Update() {
    const float dt = GetTime().DeltaTime();
    if (_rideElapsed >= 0) {
        _rideElapsed += dt;
        const float t = Engine::Math::Clamp01(_rideElapsed / 0.5f);
        GetTransform().SetLocalPosition(glm::mix(_fromPosition, _toPosition, t));
        GetTransform().SetLocalRotation(glm::slerp(_fromRotation, _toRotation, t));
        if (t >= 1) _rideElapsed = -1;
    }
    if (_squishElapsed >= 0) {
        // A damped squash: shorter and wider for a moment after a landing.
        _squishElapsed += dt;
        // At full strength the squash starts at 0.75 height and 1.125 width, then swings past
        // normal and back as it decays. After one second about 0.25% is left, so the reset to 1
        // below is not visible.
        const float k = _squishStrength * std::exp(-6 * _squishElapsed) * std::cos(18 * _squishElapsed);
        GetTransform().SetLocalScale({1 + 0.5f * k, 1 - k, 1 + 0.5f * k});
        if (_squishElapsed > 1) {
            _squishElapsed = -1;
            GetTransform().SetLocalScale(Vector3(1));
        }
    }
    Engine::Animator* animator = _setup.animator;
    if (!animator) return;
    if (!_playing.empty()) {
        const auto info = animator->GetCurrentStateInfo();
        const bool started = info.IsName(_playing) || animator->GetNextStateInfo().IsName(_playing);
        const float since = static_cast<float>(GetTime().GameSeconds()) - _playingStarted;
        // The clip counts as over when it has played through, or when after 0.3 s it is neither
        // the current nor the next state, as when another trigger took over. Without the second
        // case the wait would never end.
        if ((info.IsName(_playing) && info.normalizedTime >= 1) || (!started && since > 0.3f)) {
            _playing.clear();
            // The callback is moved out and the fields cleared before it runs, because it may
            // start another clip, whose state must not be wiped.
            auto done = std::move(_onComplete);
            _onComplete = {};
            if (done) done();
        }
        return;
    }
    // Idle variations: now and then, while the rider stands idle.
    if (_ride) return;
    _idleWait -= dt;
    if (_idleWait > 0) return;
    std::uniform_real_distribution<float> wait(2.0f, 5.0f);
    // While some other state is showing, look again every second and remember that it was seen.
    if (!animator->GetCurrentStateInfo().IsName("Idle")) {
        _idleOtherSeen = true;
        _idleWait = 1;
        return;
    }
    // The first time Idle is found again, a fresh wait of 2 to 5 seconds begins, so a variation
    // does not follow straight after another animation.
    if (_idleOtherSeen) {
        _idleOtherSeen = false;
        _idleWait = wait(_random);
        return;
    }
    PlayRandomIdle();
    _idleWait = wait(_random);
}

} // namespace Frostmere
