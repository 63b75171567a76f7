#pragma once
// The fun of a run in the game scene: air time, tricks and the booster on the rider, the pickup
// collector and coin magnet in the rider's own scope, the pickup registry and combo sound, and
// pickups along the built-in hills. Also the per-run tally the autoplay reports.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class GameObject;
class LifetimeScope;
} // namespace Engine

namespace Frostmere {

class Currencies;
class GameManager;
class GameSceneBuilder;
struct LaunchContext;
struct LevelLoadingEndEvent;
struct RunScene;
struct AirTimeEndedEvent;
struct BoosterStateChangedEvent;
struct CurrencyCollectableCollectedEvent;

namespace Runtime::Features::Collectables {
class ICollectablesService;
}

// The air-time, tricks and booster modules under the rider's modules object, and the rockets.
void AddFunModules(Engine::GameObject& rider, Engine::GameObject& modules);
// The registry and the combo sound in the core services, the rider's own scope with its collector
// and magnet, and the hills' pickups.
void AddFunToGame(GameSceneBuilder& builder, const RunScene& scene, LaunchContext& context);
// Under the rider: its magnet glow and its own scope (collector and magnet with their facades and
// the magnet's look), a child of `parent`; the magnet's screen vignette goes under `vignetteRoot`.
void AddRiderScope(Engine::GameObject& riderObject, Engine::LifetimeScope& parent, Engine::GameObject& vignetteRoot);

// Pickups along a built-in hill: coin lines between the kickers, a magnet, a booster and a gift,
// remembered per hill like a level's.
class RunHillPickups final : public Engine::Component, public Engine::IInjectable {
public:
    void Inject(Engine::Container& container) override;
    void Construct(Runtime::Features::Collectables::ICollectablesService* collectables, Currencies* currencies = nullptr) {
        _collectables = collectables;
        _currencies = currencies;
    }
    void Build(int overallIndex);
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "RunHillPickups"; }

private:
    void OnLevelLoaded(const LevelLoadingEndEvent& e);
    void Clear();

    Runtime::Features::Collectables::ICollectablesService* _collectables = nullptr;
    Currencies* _currencies = nullptr;
    Engine::Ref<Engine::GameObject> _root;
    int _overallIndex = -1;
    std::vector<Engine::Connection> _collected; // the built pickups' saves
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// What a run gathered: coins picked up, seconds in the air, the air-time reward and boosts.
class RunFunStats {
public:
    RunFunStats();
    ~RunFunStats();
    RunFunStats(const RunFunStats&) = delete;
    RunFunStats& operator=(const RunFunStats&) = delete;

    void Reset();
    int coinsPicked = 0;
    float airSeconds = 0;
    int airReward = 0;
    int boosts = 0;
    int tricks = 0;

private:
    void OnCollected(const CurrencyCollectableCollectedEvent& e);
    void OnAirTimeEnded(const AirTimeEndedEvent& e);
    void OnBooster(const BoosterStateChangedEvent& e);
    void OnTrick();
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
