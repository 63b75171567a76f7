/*
 * Rolls snowballs along splines, bursts them into pieces, and lets a group pick one per run. The
 * group resets and hides its snowballs in Awake, chooses one on enable and at each restart, and
 * its Follow sets that one going. A snowball rolls while its follower is enabled; a relayed
 * contact or trigger touch from a burst layer leads to Destroy, which swaps the ball for its
 * fractured object. Restart rewinds the follower, trails, sound and pieces. Init must run before
 * the pieces first move, because it records where they belong.
 */
#include "game/world/snowballs/Snowballs.h"

#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/world/TrailCleaner.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineFollower.h"

namespace Frostmere::Runtime::Features::LevelsDesign::Snowballs {

// --- one snowball ---

void SnowballController::Awake() {
    if (!_splineFollower) _splineFollower = GetGameObject().GetComponent<Engine::SplineFollower>();
    if (!_snowballCollider) _snowballCollider = GetGameObject().GetComponent<Engine::Collider>();
    // Restart rewinds to this mark, so it is read before the follower is set going.
    if (auto* f = _splineFollower.Get()) _startPercent = f->Percent();
    if (!soundPlayer) soundPlayer = std::make_shared<AudioFrontEndSoundPlayer>();
    if (!_destructionSound && !_destructionSoundClip.empty())
        _destructionSound = MakeSoundAsset(GetRuntime(), _destructionSoundClip, 150);
    Init();
}

// Runs its body once: a second pass would append the positions again and, after a burst, would
// record scattered pieces as their places. The flag is raised just when a fractured object exists,
// so a later call can still pick one up.
void SnowballController::Init() {
    if (_isInitialized) return;
    auto* broken = _fracturedSnowballGo.Get();
    if (!broken) return;
    _isInitialized = true;
    for (const auto& child : broken->Children())
        _fracturedSnowballData.Positions.push_back(child->GetTransform().LocalPosition());
    std::vector<Engine::Rigidbody*> bodies;
    broken->GetComponentsInChildren(bodies, true);
    _fractures = bodies;
}

bool SnowballController::IsRolling() const {
    auto* f = _splineFollower.Get();
    return f && f->Enabled() && GetGameObject().ActiveSelf();
}

void SnowballController::Follow() {
    GetGameObject().SetActive(true);
    if (auto* f = _splineFollower.Get()) f->SetEnabled(true);
    for (auto& t : _trailCleaners)
        if (auto* trail = t.Get()) {
            trail->GetGameObject().SetActive(true);
            trail->SetEmission(true);
        }
}

// Eases the volume towards the speed's share of the maximum. At speed 20 of 40 the target is 0.5;
// from silence, a frame of 0.02 moves it by 0.04 of the gap, to 0.02. The floor under the maximum
// avoids a division by zero, and clamping the factor stops a long frame from overshooting.
void SnowballController::Update() {
    auto* f = _splineFollower.Get();
    auto* rolling = _rollingSound.Get();
    if (!f || !f->Enabled() || !rolling) return;
    const float target = Engine::Math::Clamp01(f->FollowSpeed() / std::max(_rollingSoundMaxSpeed, 0.001f));
    const float v = rolling->Volume();
    rolling->SetVolume(v + (target - v) * Engine::Math::Clamp01(2 * GetTime().DeltaTime()));
}

void SnowballController::Stop() {
    if (auto* f = _splineFollower.Get()) f->SetEnabled(false);
    GetGameObject().SetActive(false);
}

void SnowballController::Restart(bool show) {
    // Emission stops before the follower jumps back, and the trails are cleared after it, so the
    // jump leaves no streak across the level.
    for (auto& t : _trailCleaners)
        if (auto* trail = t.Get()) trail->SetEmission(false);
    if (auto* f = _splineFollower.Get()) {
        f->SetEnabled(false);
        f->SetPercent(_startPercent);
    }
    for (auto& t : _trailCleaners)
        if (auto* trail = t.Get()) {
            trail->Clear();
            trail->GetGameObject().SetActive(false);
        }
    GetGameObject().SetActive(show);
    if (auto* rolling = _rollingSound.Get()) rolling->SetVolume(0);
    if (auto* broken = _fracturedSnowballGo.Get()) broken->SetActive(false);
    ResetFractured();
}

void SnowballController::ResetFractured() {
    // A restart can come before this snowball's own Awake, since the group's Awake restarts its
    // members, so the positions may not be recorded yet.
    Init();
    auto* broken = _fracturedSnowballGo.Get();
    if (!broken) return;
    const auto& positions = _fracturedSnowballData.Positions;
    // Bounded by both lists: a child added after Init has no recorded place and is left where it
    // is.
    for (std::size_t i = 0; i < broken->Children().size() && i < positions.size(); ++i)
        broken->Children()[i]->GetTransform().SetLocalPosition(positions[i]);
}

void SnowballController::Destroy(const Engine::Collision* collision) {
    // An inactive snowball has already burst or is waiting, so a second contact in the same step
    // does nothing.
    if (!GetGameObject().ActiveSelf()) return;
    const Engine::Vector3 at = _splineFollower ? _splineFollower->GetTransform().Position() : GetTransform().Position();
    if (soundPlayer && _destructionSound) soundPlayer->PlayAt(*_destructionSound, at, 10.0f);
    auto* broken = _fracturedSnowballGo.Get();
    if (broken) {
        // Detached before Stop switches this object off; pieces parented under it would vanish
        // along with it.
        if (broken->Parent()) broken->SetParent(nullptr, true);
        broken->SetActive(true);
    }
    Stop();
    // A burst without a collision still shows the pieces but gives them no push.
    if (!collision || !broken) return;
    auto* own = _snowballCollider.Get();
    Engine::Vector3 point = collision->ContactCount() > 0 ? collision->GetContact(0).point : at;
    // When the other body is known, the blast starts on the ball's surface nearest to it, in place
    // of the first contact or the ball's position.
    if (collision->rigidbody && own) point = own->ClosestPoint(collision->rigidbody->Position());
    const float force = glm::length(collision->impulse);
    // Twice the half diagonal of the bounds: extents of 1 on each axis give about 3.46. Without a
    // collider the radius is a fixed 2.
    const float radius = own ? 2.0f * glm::length(own->GetBounds().Extents()) : 2.0f;
    for (auto* piece : _fractures)
        if (piece) piece->AddExplosionForce(force, point, radius, 0);
}

// The mask holds one bit per layer: layer 2 tests against 1u << 2, which is 4. A contact without
// an object cannot be matched and is ignored.
void SnowballController::OnRelayedCollision(const Engine::Collision& collision) {
    if (collision.gameObject && (_burstLayers & (1u << collision.gameObject->Layer()))) Destroy(&collision);
}

void SnowballController::OnTriggerEnter(Engine::Collider& other) {
    if ((_burstLayers & (1u << other.GetGameObject().Layer())) == 0) return;
    // A touch through the trigger: the push is the rider's momentum.
    Engine::Collision c;
    c.collider = &other;
    c.gameObject = &other.GetGameObject();
    c.rigidbody = other.AttachedRigidbody();
    // A body of mass 80 moving at 10 gives an impulse of length 800, which Destroy uses as the
    // explosion force.
    if (c.rigidbody) c.impulse = c.rigidbody->Velocity() * c.rigidbody->Mass();
    Destroy(&c);
}

// --- the group ---

void SnowballsController::Awake() {
    std::vector<SnowballController*> all;
    GetGameObject().GetComponentsInChildren(all, true);
    for (auto* s : all) _controllers.emplace_back(s);
    if (_controllers.empty()) return;
    for (auto& s : _controllers) s->Restart(false);
    PrepareRandomSnowball();
}

void SnowballsController::OnEnable() {
    _onRestart = EventBus<RestartEvent>::Register(this, &SnowballsController::Restart);
    PrepareRandomSnowball();
}

void SnowballsController::OnDisable() { _onRestart.Release(); }

void SnowballsController::Restart() { PrepareRandomSnowball(); }

void SnowballsController::PrepareRandomSnowball() {
    // The previous choice is put back first, whether it is still rolling or already burst, so no
    // leftover ball or pieces stay in the level when another is picked.
    if (auto* armed = _activeController.Get()) armed->Restart(false);
    if (_controllers.empty()) return;
    // The index is used directly, so the upper bound has to be exclusive: three snowballs give 0,
    // 1 or 2. The same one may come up twice in a row.
    const int index = GetRuntime().GetRandom().Range(0, static_cast<int>(_controllers.size()));
    _activeController = _controllers[static_cast<std::size_t>(index)];
    // Armed still means hidden; Follow is what makes it visible.
    if (auto* armed = _activeController.Get()) armed->Restart(false);
}

void SnowballsController::Follow() {
    if (auto* armed = _activeController.Get()) armed->Follow();
}

} // namespace Frostmere::Runtime::Features::LevelsDesign::Snowballs
