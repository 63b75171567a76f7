/*
 * Runs a railway crossing: a train moves along its forward axis while signal posts blink, ring and
 * swing their barriers. LaunchTrain hands the train the average position of the posts and starts
 * them; once the train finds it has passed that point, OnPassed stops them. FixedUpdate does the
 * moving, while Update measures the wagons against the rider for the rumble, the second whistle
 * and the passing test, and ends the run 500 from the start. Those tests rest on the start
 * position kept by Restart, which Launch therefore calls first.
 */
#include "game/world/trains/Train.h"

#include "game/shell/counters/PlayerProvider.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/di/Container.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"

#include <cmath>

namespace Frostmere::Runtime::Features::LevelsDesign::Train {
namespace {

using Engine::Vector3;

// Points that nearly coincide give a zero vector, not a division by zero; a dot product with it is
// 0, which HasPassed reads as not passed.
Vector3 Direction(const Vector3& from, const Vector3& to) {
    const Vector3 d = to - from;
    const float len = glm::length(d);
    return len > 0.00001f ? d / len : Vector3(0);
}

} // namespace

// --- wagons ---

Engine::Bounds WagonController::GetBounds() const {
    // Falls back in steps: the assigned renderer, the first one found among the children, a
    // collider, and last a box of no size at the wagon's position, which still works as a point in
    // ClosestPoint.
    auto* renderer = _meshRenderer.Get();
    if (!renderer) renderer = GetGameObject().GetComponentInChildren<Engine::MeshRenderer>(true);
    if (renderer && renderer->GetMesh())
        return renderer->GetMesh()->GetBounds().Transformed(renderer->GetTransform().LocalToWorld());
    if (auto* collider = GetGameObject().GetComponentInChildren<Engine::Collider>(true)) return collider->GetBounds();
    const Vector3 p = GetTransform().Position();
    return Engine::Bounds::FromMinMax(p, p);
}

// Measured in the mesh's own space, so the wagon's scale is not included, unlike in GetBounds.
// Zero without a mesh.
Vector3 WagonController::Size() const {
    auto* renderer = _meshRenderer.Get();
    if (!renderer) renderer = GetGameObject().GetComponentInChildren<Engine::MeshRenderer>(true);
    return renderer && renderer->GetMesh() ? renderer->GetMesh()->GetBounds().Size() : Vector3(0);
}

// --- train ---

void TrainController::Inject(Engine::Container& container) { Construct(container.Resolve<IPlayerProvider>()); }

void TrainController::Awake() {
    if (!_rigidbody) _rigidbody = GetGameObject().GetComponent<Engine::Rigidbody>();
    if (!soundPlayer) soundPlayer = std::make_shared<AudioFrontEndSoundPlayer>();
    if (!_whistleSound && !_whistleSoundClip.empty()) _whistleSound = MakeSoundAsset(GetRuntime(), _whistleSoundClip, 600);
    if (!_whistleSoundDistant && !_whistleSoundDistantClip.empty())
        _whistleSoundDistant = MakeSoundAsset(GetRuntime(), _whistleSoundDistantClip, 1200);
}

// Clamping the target into a box gives the nearest point of that box: with x from 0 to 10 and a
// target at 13, the point is 10 and the distance 3. A target inside gives 0. On a tie the earlier
// box wins. The index counts the boxes passed in, which differ from the wagon list when Update
// skips a missing wagon.
ClosestWagonPoint TrainController::ClosestPoint(const std::vector<Engine::Bounds>& wagons, const Vector3& target) {
    ClosestWagonPoint best;
    for (std::size_t i = 0; i < wagons.size(); ++i) {
        const Vector3 p = glm::clamp(target, wagons[i].Min(), wagons[i].Max());
        const float d = glm::length(p - target);
        if (d < best.distance) best = {p, d, static_cast<int>(i)};
    }
    return best;
}

// Compares the way to the signal from the start with the way from the nearest wagon point. With
// the start at 0 and the signal at 100, a point at 90 gives 1 and one at 110 gives -1, which
// counts as passed. The limit of -0.75 means an angle of about 139 degrees or more, so a point off
// to the side does not count.
bool TrainController::HasPassed(const Vector3& start, const Vector3& signal, const Vector3& closest) {
    return glm::dot(Direction(start, signal), Direction(closest, signal)) <= -0.75f;
}

void TrainController::Restart() {
    auto& t = GetTransform();
    // A length near zero stands for a start not yet recorded: the first call stores the current
    // place and later calls return to it.
    if (glm::length(_startPosition) <= 0.1f) _startPosition = t.Position();
    else t.SetPosition(_startPosition);
    _isRunning = _isPassed = _isCloseSignaled = _launchedThisRun = false;
    if (auto* rumble = _audioSource.Get()) rumble->Stop();
    // Interpolation is off for the jump back, so the train is not drawn gliding from its old
    // place; Launch turns it on again.
    if (auto* body = _rigidbody.Get()) body->SetInterpolation(Engine::RigidbodyInterpolation::None);
    t.SetPosition(_startPosition);
    if (auto* body = _rigidbody.Get()) body->MovePosition(_startPosition);
}

void TrainController::Launch(const Vector3& signalPosition) {
    // Has to come first, since it clears the flags and stops the rumble that are set and started
    // below.
    Restart();
    _signalPosition = signalPosition;
    _isRunning = _launchedThisRun = true;
    if (auto* body = _rigidbody.Get()) body->SetInterpolation(Engine::RigidbodyInterpolation::Interpolate);
    if (auto* rumble = _audioSource.Get()) rumble->Play();
    PlayWhistle();
}

// Without a player the train's own position stands in, so PlayWhistle sees a distance of 0 and
// picks the near clip.
Vector3 TrainController::RiderPosition() const {
    if (!_playerProvider) return GetTransform().Position();
    auto player = _playerProvider->Player();
    return player ? player->GetTransform().Position() : GetTransform().Position();
}

void TrainController::PlayWhistle() {
    // Counts whistles asked for, even when there is no clip or sound player.
    ++_whistles;
    const bool far = glm::length(GetTransform().Position() - RiderPosition()) > 100.0f;
    const SoundAsset& clip = far ? _whistleSoundDistant : _whistleSound;
    if (soundPlayer && clip) soundPlayer->PlayAt(*clip, GetTransform().Position(), 20.0f);
}

void TrainController::FixedUpdate() {
    if (!_isRunning) return;
    const float step = GetTime().FixedDeltaTime();
    // A speed of 30 and a step of 0.02 advance the train by 0.6.
    const Vector3 next = GetTransform().Position() + GetTransform().Forward() * _speed * step;
    if (auto* body = _rigidbody.Get()) body->MovePosition(next);
    else GetTransform().SetPosition(next);
}

void TrainController::Update() {
    if (!_isRunning) return;
    std::vector<Engine::Bounds> boxes;
    boxes.reserve(_wagons.size());
    for (auto& w : _wagons)
        if (auto* wagon = w.Get()) boxes.push_back(wagon->GetBounds());
    const ClosestWagonPoint closest = ClosestPoint(boxes, RiderPosition());
    // The rumble sits at the wagon point nearest the rider, so a long train is heard from
    // alongside and not from its root.
    if (auto* rumble = _audioSource.Get()) rumble->GetTransform().SetPosition(closest.point);
    const Vector3 root = GetTransform().Position();
    // The flag keeps this to one whistle per run, though the distance test stays true over many
    // frames.
    if (!_isCloseSignaled && glm::length(root - _signalPosition) <= _closeSignalDistance) {
        _isCloseSignaled = true;
        PlayWhistle();
    }
    if (!_isPassed && HasPassed(_startPosition, _signalPosition, closest.point)) {
        // Raised before the event, so a listener already sees the train as passed and the event
        // fires once per run.
        _isPassed = true;
        OnPassed();
    }
    // The train stays where it stopped until the next Restart brings it back.
    if (glm::length(root - _startPosition) >= 500.0f) {
        _isRunning = false;
        if (auto* rumble = _audioSource.Get()) rumble->Stop();
    }
}

// --- signal post ---

void RailCrossSignalController::Play() {
    // Clears what an earlier Play left, so the lamps and bell start afresh. The swing it begins is
    // replaced by the one below.
    Stop(false);
    _blinking = true;
    // With the timer at zero, LightNext adds one full interval and the first lamp keeps its whole
    // time.
    _untilNextMs = 0;
    LightNext();
    if (auto* bell = _audioSource.Get()) bell->Play();
    SwingBarrier({0, 0, 0}, false);
}

void RailCrossSignalController::Stop(bool immediate) {
    _blinking = false;
    for (auto& lamp : _signals)
        if (auto* o = lamp.Get()) o->SetActive(false);
    if (auto* bell = _audioSource.Get()) bell->Stop();
    SwingBarrier({0, -90, 0}, immediate);
}

// Immediate, so the barrier is not left halfway through a swing once the post is disabled.
void RailCrossSignalController::OnDisable() { Stop(true); }

void RailCrossSignalController::SwingBarrier(const Engine::Vector3& euler, bool immediate) {
    // Two swings must not drive the barrier at once. The new one reads the current rotation as its
    // start, so a barrier caught halfway turns back from there.
    _barrierTween.Kill();
    auto* barrier = _barrierTransform.Get();
    if (!barrier) return;
    const Engine::Quaternion target = Engine::Math::EulerDegrees(euler);
    auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>();
    // With no time or no manager to run a tween, the barrier is put straight at its target.
    if (immediate || !tweens || _barrierDuration <= 0) {
        barrier->GetTransform().SetLocalRotation(target);
        return;
    }
    Engine::Ref<Engine::GameObject> ref(barrier);
    _barrierTween = tweens
                        ->To<Engine::Quaternion>(
                            [ref] { return ref ? ref->GetTransform().LocalRotation() : Engine::Quaternion(1, 0, 0, 0); },
                            [ref](const Engine::Quaternion& q) {
                                if (ref) ref->GetTransform().SetLocalRotation(q);
                            },
                            target, _barrierDuration)
                        .SetTarget(Engine::Ref<Engine::Object>(barrier));
}

// Lights one lamp and darkens the others, then steps on: three lamps go 0, 1, 2, 0. The interval
// is added to the timer, not assigned, so lateness carries over: at -10 with a duration of 0.5,
// the next wait is 490.
void RailCrossSignalController::LightNext() {
    if (_signals.empty()) return;
    if (_signalIndex < 0 || _signalIndex >= static_cast<int>(_signals.size())) _signalIndex = 0;
    for (std::size_t i = 0; i < _signals.size(); ++i)
        if (auto* o = _signals[i].Get()) o->SetActive(static_cast<int>(i) == _signalIndex);
    _signalIndex = (_signalIndex + 1) % static_cast<int>(_signals.size());
    // Whole milliseconds, halves to even.
    _untilNextMs += std::nearbyint(static_cast<double>(_signalDuration) * 1000.0);
}

void RailCrossSignalController::Update() {
    if (!_blinking) return;
    _untilNextMs -= static_cast<double>(GetTime().DeltaTime()) * 1000.0;
    // A zero step would spin: at most one lamp a frame.
    if (_untilNextMs <= 0) {
        LightNext();
        // After a frame longer than the interval the timer is still negative; from 0, a frame of
        // 1200 against 500 leaves -700. Dropping that debt stops the lamps from racing to catch up
        // over the next frames.
        if (_untilNextMs <= 0) _untilNextMs = 0;
    }
}

// --- crossing ---

void RailCrossController::Awake() {
    // Held until OnDestroy and not tied to enabling, so a disabled crossing still hears restarts.
    _connections.push_back(EventBus<RestartEvent>::Register(this, &RailCrossController::HandleRestart));
    if (auto* train = _trainController.Get()) _connections.push_back(train->OnPassed.Add([this] { StopSignals(); }));
}

void RailCrossController::OnDestroy() { _connections.clear(); }

void RailCrossController::HandleRestart() {
    // Stopped immediately, so barriers are at rest when the new run begins; StopSignals lets them
    // swing.
    for (auto& s : _signalControllers)
        if (auto* signal = s.Get()) signal->Stop(true);
    if (auto* train = _trainController.Get()) train->Restart();
}

void RailCrossController::StopSignals() {
    for (auto& s : _signalControllers)
        if (auto* signal = s.Get()) signal->Stop(false);
}

// Missing posts are left out of the average: posts at 0 and 10 give 5. With no posts the division
// is skipped and the signal point is the world origin.
void RailCrossController::LaunchTrain() {
    Engine::Vector3 centre(0);
    int count = 0;
    for (auto& s : _signalControllers)
        if (auto* signal = s.Get()) {
            centre += signal->GetTransform().Position();
            ++count;
        }
    if (count > 0) centre /= static_cast<float>(count);
    if (auto* train = _trainController.Get()) train->Launch(centre);
    for (auto& s : _signalControllers)
        if (auto* signal = s.Get()) signal->Play();
}

} // namespace Frostmere::Runtime::Features::LevelsDesign::Train
