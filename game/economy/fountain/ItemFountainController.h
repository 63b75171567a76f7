#pragma once
// One fountain of one currency: emits pieces as a timed stream, simulates them on the workers
// once a frame, notices when all rest, flies them to the currency's icon on request and draws
// them with one instanced draw. The flight and its end run on real time, so a paused game
// (time scale 0) still clears its pieces.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/InstanceBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/economy/fountain/ItemFountainCollection.h"
#include "game/shell/currencies/ICurrencyPresenter.h"
#include "game/shell/storage/CallbackList.h"

#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace Engine {
class Camera;
class TaskScheduler;
} // namespace Engine

namespace Frostmere {
class Currency;
}

namespace Frostmere::Runtime::Features::ItemFountain {

enum class FountainState : std::int32_t { Idle = 0, PhysicsSimulation = 1, Resting = 2, CollectingToUI = 3 };

// Where the currency's icon is, as a point of the viewport (0..1, origin bottom-left).
using IconPoint = std::function<std::optional<Engine::Vector2>()>;

class ItemFountainController final : public Engine::Component, public ICurrencyWorldFountain {
public:
    const char* TypeName() const override { return "ItemFountainController"; }

    // Settings, before the object wakes.
    Currency* _currency = nullptr;
    Engine::MeshPtr _itemMesh;
    Engine::MaterialPtr _itemMaterial;
    int _maxItems = 5000;
    ItemFountainConfig _config;
    float _baseVelocity = 10;
    float _velocityVariance = 5;
    float _spreadRadius = 4;
    float _delayBetweenItems = 0.05f;
    std::function<float()> _maxStreamDuration = [] { return 2.0f; };
    int _maxSpawnsPerFrame = 50;
    float _collectionDuration = 0.5f;
    float _maxStartDelay = 0.2f;
    float _arcHeight = 5;
    IconPoint _iconPoint;
    // The camera the icon is seen through: the scene's main camera when not set.
    Engine::Ref<Engine::Camera> _mainCamera;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    Engine::Task<> EmitStreamAsync(int totalItems, Vector3 origin, Vector3 direction, Engine::CancellationToken token);
    void EmitItem(const Vector3& startPos, const Vector3& direction, float speed, float spreadRadius);
    float Collect() override;
    void Clear();
    // The currency's world emission: a stream of pieces, onDone when it has thrown them all.
    void Emit(int pieces, const Vector3& position, const Vector3& up, std::function<void()> onDone) override;
    void Debug_EmitStream(int amount);

    FountainState CurrentState() const { return _state; }
    int ActiveItemCount() const { return _memory ? _memory->ActiveItemCount : 0; }
    bool IsStreaming() const { return _streamCts.has_value(); }
    const ItemFountainMemoryContext* Memory() const { return _memory.get(); }

    CallbackList<> OnItemEmited;
    CallbackList<int> OnItemsCollected;

private:
    void CompleteChain();
    bool TargetOfIcon(Vector3& position, Quaternion& rotation) const;
    Engine::Task<> EndOfCollection(Engine::CancellationToken token);
    Engine::Task<> EmitThenReport(int pieces, Vector3 position, Vector3 up, std::function<void()> onDone);
    void Render();

    std::unique_ptr<ItemFountainMemoryContext> _memory;
    std::unique_ptr<ItemFountainPhysicsController> _physicsController;
    std::unique_ptr<ItemFountainCollectionController> _collectionController;
    Engine::InstanceBufferPtr _instances = std::make_shared<Engine::InstanceBuffer>();
    std::vector<Matrix4> _drawn;
    Engine::JobHandle _currentJobHandle;
    std::int32_t _lastTotalCollected = 0;
    std::optional<Engine::CancellationSource> _streamCts;
    std::uint64_t _streamId = 0;
    Engine::CancellationSource _collectionCts;
    FountainState _state = FountainState::Idle;
    std::mt19937 _random{std::random_device{}()};
};

// Turns a fountain's notices into a sound per emitted piece and haptics.
class ItemFountainFeedback final : public Engine::Component {
public:
    const char* TypeName() const override { return "ItemFountainFeedback"; }
    ItemFountainController* _controller = nullptr;
    std::function<void()> _emitSound;
    std::function<void()> _emitHaptic, _collectHaptic;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::ItemFountain
