#pragma once
// Assembles the run in a scene: the game manager, the run processor with its flags, the
// slingshot, the rider (a sled and a rider made of primitives, with its modules), a follow
// camera, and the host that loads the hills while no levels feature is in the scene.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "engine/core/Math.h"
#include "game/run/RunServices.h"
#include "game/shell/types/GameState.h"

#include <memory>

namespace Engine {
class ContainerBuilder;
class GameObject;
class Scene;
class Transform;
} // namespace Engine

namespace Frostmere {

class DefaultRunLevel;
class GameManager;
class GameOverProcessor;
class GroundChecker;
class PlayerController;
class SilentRunFeedback;
class SlingshotController;
struct LaunchContext;
struct RunDefaults;

// Layers of the run's objects.
namespace RunLayers {
inline constexpr int Ground = 0;
inline constexpr int Rider = 2; // ignored by the default raycasts, so probes never see the rider
inline constexpr int Ramps = 7;
inline constexpr int Props = 9;
inline constexpr int Pickups = 10;
inline constexpr int Special = 11;
inline constexpr std::uint32_t GroundMask = (1u << Ground) | (1u << Ramps) | (1u << Special);
} // namespace RunLayers

struct RunScene {
    GameManager* gameManager = nullptr;
    GameOverProcessor* processor = nullptr;
    SlingshotController* slingshot = nullptr;
    PlayerController* player = nullptr;
    GroundChecker* groundChecker = nullptr;
    Engine::Transform* camera = nullptr;
};

// Moves the main camera behind the rider.
class RunCameraFollow final : public Engine::Component {
public:
    void SetTarget(PlayerController* target) { _target = target; }
    void LateUpdate() override;

private:
    PlayerController* _target = nullptr;
    Engine::Vector3 _smoothed{0, 0, 0};
    bool _placed = false;
};

// Loads the built-in hills for a DefaultRunLevel: the old hill goes, the new one is built and
// the load's end is announced on the next frame, as a level scene's load would be.
class RunLevelHost final : public Engine::Component {
public:
    void SetLevel(DefaultRunLevel* level) { _level = level; }
    void RequestLoad(int overallIndex) {
        _pending = overallIndex;
        _hasPending = true;
    }
    // Loads at once (tests and start-up).
    void LoadNow(int overallIndex);
    void Update() override;

private:
    DefaultRunLevel* _level = nullptr;
    Engine::GameObject* _hill = nullptr;
    int _pending = 0;
    bool _hasPending = false;
};

// Until the main menu and the end screens are in the scene: opens the slingshot once a level is
// ready and restarts a while after the run has ended, as their buttons would.
class RunFlowStandIn final : public Engine::Component {
public:
    void SetGameManager(GameManager* manager) { _manager = manager; }
    void SetLevel(const IRunLevel* level) { _level = level; }
    void Update() override;

private:
    GameManager* _manager = nullptr;
    const IRunLevel* _level = nullptr;
    double _since = 0;
    GameState _seen = GameState::None;
};

// Points the run at the world around it when the scope injects it: the camera that frames the
// ride (the run's own stays on when nobody brings one), the effects under the sled, the fog and
// the haptics.
class RunWorldLinks final : public Engine::Component, public Engine::IInjectable {
public:
    void Set(const RunScene& scene, SilentRunFeedback& feedback);
    void Inject(Engine::Container& container) override;
    void OnDestroy() override;

private:
    class Feedback;
    RunScene _scene;
    SilentRunFeedback* _silent = nullptr;
    std::unique_ptr<Feedback> _feedback;
};

// The run's quiet stand-ins for the world's links: its own camera, no effects, no fog, no haptics.
void AddRunWorldDefaults(Engine::ContainerBuilder& builder, Engine::Transform& ownCamera);

class RunSceneBuilder {
public:
    // Builds everything under `root` (which should still be inactive) and constructs it with
    // the services.
    static RunScene Build(Engine::GameObject& root, const RunServices& services);
    // The rider under `parent`; returns its controller.
    static PlayerController& BuildRider(Engine::GameObject& parent, const RunServices& services, GroundChecker*& checker);
};

} // namespace Frostmere
