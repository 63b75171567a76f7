/*
 * Builds a small chest world in memory that a test drives by hand, frame by frame. A test calls
 * the service on Stage; the service moves FakeFlow to a new state, asks FixedStrategy what to pay
 * and credits the stage's currency, and the test then reads the state, the balance and the
 * fountain's count. Coin flights finish inside the call that starts them, but the chest's own
 * waiting still needs Frames. LocalStorage must have its store before a Stage is built. Stages
 * built one after another over the same store see each other's balance and pending chest, which is
 * how a restart of the game is played.
 */
#pragma once
// A chest stage over a fresh store: a runtime with tasks and tweens, a fake game manager, the
// opening service with one chest whose strategy pays a fixed amount of coins, and currencies
// whose world fountain settles at once.
#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/tween/TweenManager.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/IGameFlow.h"

#include <vector>

namespace ChestTest {

using namespace Frostmere::Runtime::Features::Chests;

// SetState records the change and does nothing more: it never fires stopped or thrown, so code
// waiting for those callbacks hears nothing unless a test invokes them.
struct FakeFlow final : Frostmere::UI::IGameFlow {
    Frostmere::GameState state = Frostmere::GameState::Menu;
    std::vector<Frostmere::GameState> changes;
    Frostmere::CallbackList<bool, Engine::Vector3, Engine::Vector3> stopped;
    Frostmere::CallbackList<std::shared_ptr<Frostmere::UI::GameOverRewards>> thrown;
    Frostmere::GameState CurrentState() const override { return state; }
    void SetState(Frostmere::GameState s, bool) override {
        state = s;
        changes.push_back(s);
    }
    void Restart(bool, bool) override {}
    void Boost() override {}
    Frostmere::CallbackList<bool, Engine::Vector3, Engine::Vector3>& OnStopped() override { return stopped; }
    Frostmere::CallbackList<std::shared_ptr<Frostmere::UI::GameOverRewards>>& OnCoinsThrown() override { return thrown; }
};

// The currency pointer is borrowed and starts null, so it must be set before GetRewardItems is
// used; Stage points it at its own coins.
struct FixedStrategy final : RewardProviderStrategy {
    Frostmere::Currency* currency = nullptr;
    int amount = 375;
    std::vector<RewardItem> GetRewardItems() const override { return {RewardItem(currency, amount)}; }
};

// Settles every emission at once and counts the pieces asked for.
struct InstantFountain final : Frostmere::ICurrencyPresenter {
    int emitted = 0;
    float collectSeconds = 0.7f;
    bool HasFountain(const Frostmere::Currency&) const override { return true; }
    void EmitWorld(Frostmere::Currency&, int pieces, const Engine::Vector3&, const Engine::Vector3&,
                   std::function<void()> onDone) override {
        emitted += pieces;
        // The callback runs before EmitWorld returns, so a caller's follow-up work happens inside
        // its own call. This is why GrantRewarded can be complete without a single frame.
        if (onDone) onDone();
    }
    float CollectWorld(Frostmere::Currency&) override { return collectSeconds; }
    void SpawnScreenBatch(Frostmere::Currency&, int, int) override {}
    void AttachSpendAnimation(Frostmere::Currency&) override {}
};

// Members are built in the order written: the runtime comes first because tasks, tweens and scene
// are references obtained from it. The service pointer is borrowed from the root object and stays
// null until the constructor has added the component.
struct Stage {
    Engine::Runtime runtime;
    Engine::TaskScheduler& tasks = runtime.AddSystem<Engine::TaskScheduler>(runtime);
    Engine::TweenManager& tweens = runtime.AddSystem<Engine::TweenManager>(runtime);
    Engine::Scene& scene = runtime.Scenes().CreateScene("Game");
    FakeFlow flow;
    std::shared_ptr<InstantFountain> fountain = std::make_shared<InstantFountain>();
    Frostmere::Currency coins{"_coins", "Coins"};
    std::shared_ptr<FixedStrategy> strategy = std::make_shared<FixedStrategy>();
    ChestConfig chest;
    std::unique_ptr<Engine::Container> container;
    ChestOpeningService* service = nullptr;

    Stage() {
        coins.SetPresenter(fountain);
        strategy->currency = &coins;
        chest.ID = "regular_chest";
        chest.RewardStrategy = strategy;
        // Builds the smallest chest that can be opened: a body with a lid below it. The animations
        // and both their parts are set before Chest is added, so Chest finds them on its object.
        // The lambda captures nothing, so it does not depend on the lifetime of this Stage.
        chest.ChestTemplate = [](Engine::Transform& holder) -> Chest& {
            Engine::GameObject& o = holder.GetGameObject().CreateChild("Chest");
            auto& animations = o.AddComponent<ChestAnimations>();
            Engine::GameObject& body = o.CreateChild("Body");
            animations._main = &body.GetTransform();
            animations._top = &body.CreateChild("Lid").GetTransform();
            return o.AddComponent<Chest>();
        };
        Engine::ContainerBuilder builder;
        builder.RegisterInstance<Frostmere::UI::IGameFlow>(flow);
        container = builder.Build();
        Engine::GameObject& root = scene.CreateObject("Chests");
        // The root is switched on last, when the service has its game flow from the container and
        // an environment for the chest. Activating it earlier would start a service that has
        // neither.
        root.SetActive(false);
        service = &root.AddComponent<ChestOpeningService>();
        container->Inject(root);
        Engine::GameObject& world = root.CreateChild("RegularChestWorld");
        service->AddEnvironment(chest, world, world.CreateChild("ChestHolder").GetTransform());
        root.SetActive(true);
    }
    // With the default step, Frames(12) runs 1.2 s of game time and Frames(10) just 1 s.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
};

} // namespace ChestTest
