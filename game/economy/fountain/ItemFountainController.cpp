/*
 * Runs one fountain as a state machine: emitted pieces are simulated, come to rest, fly to an icon
 * and are cleared, which brings it back to idle. Update starts the frame's job chain and
 * LateUpdate waits for it before drawing, so the workers run in between. Streams, jobs and drawing
 * share the buffers of _memory, so CompleteChain has to come before the main thread touches them.
 * Coroutines spread the emission over frames and end the flight, and cancellation sources stop
 * them when something newer takes over. While _memory is null, emission, updates and collection do
 * nothing.
 */
#include "game/economy/fountain/ItemFountainController.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/shell/currencies/Currency.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace Frostmere::Runtime::Features::ItemFountain {

namespace {
constexpr float MaxFrameTime = 0.1f;

Quaternion RotationFromUpTo(const Vector3& d) {
    if (glm::dot(d, d) < 1e-10f) return Quaternion(1, 0, 0, 0);
    return glm::rotation(Vector3(0, 1, 0), glm::normalize(d));
}
} // namespace

void ItemFountainController::Awake() {
    Engine::Runtime& runtime = GetRuntime();
    auto* jobs = runtime.GetSystem<Engine::JobSystem>();
    auto* physics = runtime.GetSystem<Engine::PhysicsWorld>();
    if (!jobs || !physics) {
        Engine::Log::Warning("[Fountain] No worker threads or physics in this runtime; the fountain stays off");
        return;
    }
    // The buffers are created before the two controllers that work on them, and the currency
    // learns of the fountain last, once it can emit.
    _memory = std::make_unique<ItemFountainMemoryContext>(_maxItems);
    _physicsController = std::make_unique<ItemFountainPhysicsController>(*_memory, *jobs, *physics);
    _collectionController = std::make_unique<ItemFountainCollectionController>(*_memory, *jobs);
    _drawn.reserve(static_cast<std::size_t>(_memory->Capacity()));
    if (auto* renderer = runtime.GetSystem<Engine::Renderer>(); renderer && !_mainCamera) _mainCamera = renderer->MainCamera();
    if (_currency) _currency->SetWorldFountain(this);
}

void ItemFountainController::CompleteChain() {
    auto handle = std::exchange(_currentJobHandle, {});
    handle.Complete();
}

// Origin and direction are copies because the coroutine outlives the call that started it. Pieces
// that EmitItem drops at the capacity limit still count as spawned, so the stream also ends on a
// full fountain.
Engine::Task<> ItemFountainController::EmitStreamAsync(int totalItems, Vector3 origin, Vector3 direction,
                                                       Engine::CancellationToken token) {
    if (totalItems < 1 || !_memory) co_return;
    const float maxDuration = std::max(0.1f, _maxStreamDuration ? _maxStreamDuration() : 2.0f);
    // A long stream is squeezed into maxDuration: 100 pieces at 0.05 s would take 5 s, so with a
    // limit of 2 s the interval becomes 0.02 s and the rate 50 a second.
    const float interval = _delayBetweenItems * static_cast<float>(totalItems) > maxDuration
                               ? maxDuration / static_cast<float>(totalItems)
                               : _delayBetweenItems;
    const float rate = 1.0f / interval;
    float accumulator = 0;
    int spawned = 0;
    if (_streamCts) _streamCts->Cancel(); // one stream at a time
    _streamCts = Engine::CancellationSource::CreateLinked({token});
    // The stream cancelled above may finish after this one has begun. It compares its own id at
    // the end, so it leaves the newer source in place.
    const std::uint64_t id = ++_streamId;
    const Engine::CancellationToken stream = _streamCts->Token();
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    std::uniform_real_distribution<float> variance(-_velocityVariance, _velocityVariance);
    try {
        while (spawned < totalItems && !stream.IsCancellationRequested()) {
            // Fractions of a piece carry over: at 20 a second and 0.016 s a frame, 0.32 is added
            // each time, so the fourth frame reaches 1.28, throws one and keeps 0.28. What
            // _maxSpawnsPerFrame holds back also stays in the accumulator for later frames.
            accumulator += std::min(GetRuntime().GetTime().DeltaTime(), MaxFrameTime) * rate;
            const int count = std::min({static_cast<int>(std::floor(accumulator)), _maxSpawnsPerFrame, totalItems - spawned});
            for (int i = 0; i < count; ++i) EmitItem(origin, direction, _baseVelocity + variance(_random), _spreadRadius);
            spawned += count;
            accumulator -= static_cast<float>(count);
            if (!scheduler) break;
            co_await scheduler->NextFrame(stream);
        }
    } catch (const Engine::OperationCancelledException&) {
        // A cancelled stream leaves its pieces falling.
    }
    if (_streamId == id) _streamCts.reset(); // unless a newer stream took over
}

void ItemFountainController::EmitItem(const Vector3& startPos, const Vector3& direction, float speed, float spreadRadius) {
    if (!_memory) return;
    // The jobs hold spans over these buffers, so they must finish before a slot is written or the
    // count changes.
    CompleteChain();
    if (_memory->ActiveItemCount >= _maxItems) return;
    const float length = glm::length(direction);
    const Vector3 d = length <= 0.00001f ? Vector3(0, 0, 0) : direction / length;
    Vector3 velocity = d * speed;
    std::uniform_real_distribution<float> unit(-1, 1), zeroOne(0, 1), spin(360, 1080);
    if (spreadRadius > 0) {
        Vector3 p;
        // Redraws until the point falls in the unit ball. Dropping y flattens it to a disc, which
        // is turned to lie across the launch direction, so the spread adds at most spreadRadius of
        // sideways speed.
        do p = {unit(_random), unit(_random), unit(_random)};
        while (glm::dot(p, p) > 1);
        velocity += RotationFromUpTo(d) * Vector3(p.x * spreadRadius, 0, p.z * spreadRadius);
    }
    // A uniformly random rotation (Shoemake).
    const float u1 = zeroOne(_random), u2 = zeroOne(_random) * 2 * Engine::Math::Pi, u3 = zeroOne(_random) * 2 * Engine::Math::Pi;
    const Quaternion rotation(std::sqrt(u1) * std::cos(u3), std::sqrt(1 - u1) * std::sin(u2), std::sqrt(1 - u1) * std::cos(u2),
                              std::sqrt(u1) * std::sin(u3));
    const float r1 = zeroOne(_random), r2 = zeroOne(_random), r3 = zeroOne(_random);
    Vector3 axis(r1, r2, r3);
    axis = glm::dot(axis, axis) > 1e-12f ? glm::normalize(axis) : Vector3(0, 1, 0);
    const auto slot = static_cast<std::size_t>(_memory->ActiveItemCount);
    _memory->Transforms[slot] = {startPos, velocity, glm::normalize(rotation), axis, spin(_random)};
    // Clearing the memory resets counts but leaves old pieces in the buffers, so without these two
    // resets a reused slot could start out resting or collected.
    _memory->Settles[slot] = {};
    _memory->Collections[slot] = {};
    _state = FountainState::PhysicsSimulation;
    ++_memory->ActiveItemCount;
    OnItemEmited();
}

// Projects the icon's viewport point onto a plane 15 units in front of the camera. Without an icon
// point or a camera it returns false, and the flight stands still for that frame.
bool ItemFountainController::TargetOfIcon(Vector3& position, Quaternion& rotation) const {
    const auto point = _iconPoint ? _iconPoint() : std::nullopt;
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    Engine::Camera* camera = _mainCamera.Get();
    if (!camera && renderer) camera = renderer->MainCamera();
    if (!point || !camera) return false;
    const Engine::Transform& t = camera->GetGameObject().GetTransform();
    const float width = renderer ? static_cast<float>(renderer->GetWindow().Width()) : 16;
    const float height = renderer ? static_cast<float>(renderer->GetWindow().Height()) : 9;
    const float aspect = height > 0 ? width / height : 16.0f / 9.0f;
    constexpr float depth = 15;
    // Half the view's height at that depth. A 60 degree field of view gives 15 * tan(30) = 8.66;
    // an icon at x = 0.9 has ndc.x = 0.8, so at 16:9 it lies 0.8 * 8.66 * 1.78 = 12.3 units to the
    // right.
    const float halfHeight = camera->orthographic ? camera->orthographicSize
                                                  : depth * std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const Engine::Vector2 ndc = *point * 2.0f - Engine::Vector2(1, 1);
    position = t.Position() + t.Forward() * depth + t.Right() * (ndc.x * halfHeight * aspect) + t.Up() * (ndc.y * halfHeight);
    const Vector3 right = t.Right() * 90.0f;
    rotation = glm::quat(glm::radians(right));
    return true;
}

void ItemFountainController::Update() {
    if (!_memory || _state == FountainState::Idle || _state == FountainState::Resting) return;
    const Engine::Time& time = GetRuntime().GetTime();
    CompleteChain();
    if (_state == FountainState::PhysicsSimulation) {
        const float dt = std::min(time.DeltaTime(), MaxFrameTime);
        // The flag was written by the chain just completed, so it is read before the next chain
        // can overwrite it. An open stream holds off Resting because more pieces may come.
        if (!_streamCts && _physicsController->AreAllItemsResting()) _state = FountainState::Resting;
        _currentJobHandle = _physicsController->SchedulePhysics(dt, _config);
        return;
    }
    // The flight runs on real time, like every other reward flight.
    const float dt = std::min(time.UnscaledDeltaTime(), MaxFrameTime);
    Vector3 target;
    Quaternion targetRotation;
    if (!TargetOfIcon(target, targetRotation)) return;
    _collectionController
        ->ScheduleCollection(dt, target, targetRotation, EulerRotation(_config.MeshRotationOffset), _collectionDuration,
                             _config.ItemScale, _arcHeight)
        .Complete();
    // The counter is a running total, so listeners get the difference: 7 after an earlier 4
    // reports 3.
    const std::int32_t total = _memory->TotalCollectedCount.load();
    if (total > _lastTotalCollected) {
        const int arrived = total - _lastTotalCollected;
        _lastTotalCollected = total;
        OnItemsCollected(arrived);
    }
}

void ItemFountainController::LateUpdate() {
    if (!_memory || _state == FountainState::Idle) return;
    CompleteChain();
    Render();
}

void ItemFountainController::Render() {
    auto* renderer = GetRuntime().GetSystem<Engine::Renderer>();
    if (!renderer || !renderer->HasContext() || !_itemMesh || !_itemMaterial || _memory->ActiveItemCount == 0) return;
    const auto n = static_cast<std::size_t>(_memory->ActiveItemCount);
    _drawn.assign(_memory->Matrices.begin(), _memory->Matrices.begin() + static_cast<std::ptrdiff_t>(n));
    _instances->Set(_drawn);
    // The box has to hold all the pieces. During the flight it also takes in the translation
    // column of each drawn matrix, and the pad allows for a piece's size and the arc.
    Engine::Bounds bounds{_memory->Transforms[0].Position, _memory->Transforms[0].Position};
    for (std::size_t i = 0; i < n; ++i) {
        bounds.Encapsulate(_memory->Transforms[i].Position);
        if (_state == FountainState::CollectingToUI) bounds.Encapsulate(Vector3(_drawn[i][3]));
    }
    const Vector3 pad(_config.ItemDiameter * _config.ItemScale + _arcHeight);
    bounds.min -= pad;
    bounds.max += pad;
    renderer->DrawMeshInstanced(_itemMesh, _itemMaterial, _instances, bounds, GetGameObject().Layer());
}

// Returns the flight's length in seconds, 0.5 + 0.2 = 0.7 by default, or 0 when there are no
// pieces or a flight is already running.
float ItemFountainController::Collect() {
    if (!_memory || _state == FountainState::CollectingToUI || _memory->ActiveItemCount == 0) return 0;
    _lastTotalCollected = 0;
    if (_streamCts) _streamCts->Cancel();
    _streamCts.reset();
    CompleteChain();
    _collectionController->PrepareForCollection(_maxStartDelay, std::uniform_int_distribution<std::uint32_t>(1, 99999)(_random));
    _state = FountainState::CollectingToUI;
    // Stops a timer left from an earlier flight, which would otherwise clear this one too soon.
    _collectionCts.Cancel();
    _collectionCts = Engine::CancellationSource::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject()));
    EndOfCollection(_collectionCts.Token()).Forget();
    return _collectionDuration + _maxStartDelay;
}

// Clears the fountain 0.1 s after the returned flight time, 0.8 s with the defaults. When
// cancelled it leaves the pieces and the state alone.
Engine::Task<> ItemFountainController::EndOfCollection(Engine::CancellationToken token) {
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    try {
        if (scheduler) co_await scheduler->RealSeconds(_collectionDuration + _maxStartDelay + 0.1f, token);
    } catch (const Engine::OperationCancelledException&) {
        co_return; // cleared or destroyed first
    }
    CompleteChain();
    if (_memory) _memory->Clear();
    _state = FountainState::Idle;
}

// Drops the pieces at once, without a collected notice. The flight's timer is cancelled too, or it
// would later wipe pieces emitted after this call.
void ItemFountainController::Clear() {
    if (_streamCts) _streamCts->Cancel();
    _streamCts.reset();
    _collectionCts.Cancel();
    CompleteChain();
    if (_memory) _memory->Clear();
    _state = FountainState::Idle;
}

void ItemFountainController::Debug_EmitStream(int amount) {
    const Engine::Transform& t = GetGameObject().GetTransform();
    EmitStreamAsync(amount, t.Position(), t.Up(),
                    Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject())))
        .Forget();
}

void ItemFountainController::Emit(int pieces, const Vector3& position, const Vector3& up, std::function<void()> onDone) {
    EmitThenReport(pieces, position, up, std::move(onDone)).Forget();
}

// onDone runs when the stream ends, also if it was cancelled or had nothing to throw. The
// arguments are copies because this coroutine outlives Emit.
Engine::Task<> ItemFountainController::EmitThenReport(int pieces, Vector3 position, Vector3 up, std::function<void()> onDone) {
    const auto token = Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(&GetGameObject()));
    try {
        co_await EmitStreamAsync(pieces, position, up, token);
    } catch (const Engine::OperationCancelledException&) {
    }
    if (onDone) onDone();
}

// The chain has to finish before the two Dispose calls, since its jobs write to the buffers and
// the resting flag that those calls free.
void ItemFountainController::OnDestroy() {
    if (_currency) _currency->SetWorldFountain(nullptr);
    if (_streamCts) _streamCts->Cancel();
    _collectionCts.Cancel();
    CompleteChain();
    if (_physicsController) _physicsController->Dispose();
    if (_memory) _memory->Dispose();
}

// The handlers capture this, so their connections are kept in a member and dropped in OnDisable.
// One collected notice gives one haptic, however many pieces arrived.
void ItemFountainFeedback::OnEnable() {
    if (!_controller) return;
    _connections.push_back(_controller->OnItemEmited.Add([this] {
        if (_emitSound) _emitSound();
        if (_emitHaptic) _emitHaptic();
    }));
    _connections.push_back(_controller->OnItemsCollected.Add([this](int) {
        if (_collectHaptic) _collectHaptic();
    }));
}

void ItemFountainFeedback::OnDisable() { _connections.clear(); }

} // namespace Frostmere::Runtime::Features::ItemFountain
