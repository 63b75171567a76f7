#pragma once
// Assembles the run in a scene: the game manager, the run processor with its flags, the
// slingshot, the rider (a sled and a rider made of primitives, with its modules), a follow
// camera, and the host that loads the hills while no levels feature is in the scene. The scope
// injects what they need.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"
#include "engine/core/Math.h"
#include "game/run/IUpgradeShowcase.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/types/GameState.h"

#include <memory>

namespace Engine {
class ContainerBuilder;
class GameObject;
class Scene;
class Transform;
} // namespace Engine

namespace Frostmere {

class CamerasManager;
class DefaultRunLevel;
class GameManager;
class GameOverProcessor;
class GroundChecker;
class PlayerController;
class SlingshotController;

// Layers of the run's objects.
namespace RunLayers {
inline constexpr int Ground = 0;
inline constexpr int Rider = 2; // ignored by the default raycasts, so probes never see the rider
inline constexpr int Ramps = 7;
inline constexpr int Props = 9;
inline constexpr int Pickups = 10;
inline constexpr int Special = 11;
inline constexpr int Debris = 12; // thrown-off parts: they land on the hill and touch nothing else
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

// The looks the showcase films: the slingshot's poles and the rider's sled, with the world's cameras.
class RunUpgradeStage final : public IUpgradeStage {
public:
    RunUpgradeStage(RunScene scene, CamerasManager* cameras) : _scene(scene), _cameras(cameras) {}
    UpgradeInfo* LevelOf(UpgradeType type, int visualLevel) override;
    Engine::VirtualCamera* MenuCamera() override;
    Engine::CameraBrain* Brain() override;

private:
    RunScene _scene;
    CamerasManager* _cameras;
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
// the load's end is announced on the next frame, as a level scene's load would be. It stays off
// when a feature brings the level in play.
class RunLevelHost final : public Engine::Component, public Engine::IInjectable {
public:
    void Inject(Engine::Container& container) override;
    void Construct(DefaultRunLevel& level, const IRunLevel& inPlay);
    void RequestLoad(int overallIndex) {
        _pending = overallIndex;
        _hasPending = true;
    }
    // Loads at once (tests and start-up).
    void LoadNow(int overallIndex);
    // In the game the hill in play loads on the first frame.
    void SetLoadOnStart(bool load) { _loadOnStart = load; }
    void Start() override;
    void Update() override;

private:
    DefaultRunLevel* _level = nullptr;
    Engine::GameObject* _hill = nullptr;
    int _pending = 0;
    bool _hasPending = false;
    bool _loadOnStart = false;
};

// Until the main menu and the end screens are in the scene: opens the slingshot once a level is
// ready and restarts a while after the run has ended, as their buttons would.
class RunFlowStandIn final : public Engine::Component {
public:
    void SetGameManager(GameManager* manager) { _manager = manager; }
    void Update() override;

private:
    GameManager* _manager = nullptr;
    double _since = 0;
    GameState _seen = GameState::None;
};

// Points the run at the world around it when the scope injects it: the camera that frames the
// ride (the run's own stays on when nobody brings one) and the effects under the sled.
class RunWorldLinks final : public Engine::Component, public Engine::IInjectable {
public:
    void Set(const RunScene& scene) { _scene = scene; }
    void Inject(Engine::Container& container) override;

private:
    RunScene _scene;
};

// The run's quiet stand-ins for the world's links: its own camera, no effects, no fog, no haptics.
void AddRunWorldDefaults(Engine::ContainerBuilder& builder, Engine::Transform& ownCamera);

class RunSceneBuilder {
public:
    // Builds everything under `root` (which should still be inactive); a scope injects it.
    static RunScene Build(Engine::GameObject& root);
    // The rider under `parent`; returns its controller.
    static PlayerController& BuildRider(Engine::GameObject& parent, GroundChecker*& checker);
};

} // namespace Frostmere
