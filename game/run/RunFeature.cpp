/*
 * Composes the run's part of the game scene and adapts the game's currencies and manager to the
 * interfaces the run and the analytics use. AddToGameScene opens the saved values, builds the
 * run's objects under one root, then hands registrations to the scope, the core services and the
 * installer slot as callbacks. Those callbacks work on objects that the scene already holds, so
 * the scene has to be built before they are added and has to live as long as the container uses
 * them. PlayerInstaller adds the steering stick and the wallet, whose currencies are thin views of
 * the real balances.
 */
#include "game/run/RunFeature.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInstaller.h"
#include "engine/input/InputSystem.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/UiSystem.h"
#include "game/analytics/AnalyticsSources.h"
#include "game/run/GameManager.h"
#include "game/run/GameOverProcessor.h"
#include "game/run/RunDefaults.h"
#include "game/run/RunFun.h"
#include "game/run/RunRecords.h"
#include "game/run/RunScene.h"
#include "game/run/mechanics/PlayerLifetimeScope.h"
#include "game/world/CamerasManager.h"
#include "game/run/SlingshotController.h"
#include "game/run/player/PlayerController.h"
#include "game/run/player/TutorialManagerLegacy.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/counters/PlayerProvider.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/settings/StartupHooks.h"
#include "game/shell/storage/LocalStorage.h"

#include <exception>

namespace Frostmere {
namespace {

// Holds no balance of its own: every call goes to the one Currency it refers to, so changes made
// elsewhere show at the next Value(). That Currency must outlive the adapter.
class CurrencyRunCurrency final : public IRunCurrency {
public:
    explicit CurrencyRunCurrency(Currency& currency) : _currency(currency) {}
    const std::string& ID() const override { return _currency.ID(); }
    int Value() const override { return _currency.Value(); }
    void AddValue(int amount, bool silent) override { _currency.AddValue(amount, silent); }
    // The run's interface has no silent flag for spending, so the last argument is fixed at false
    // here, while AddValue passes on the caller's choice.
    void SubValue(int amount) override { _currency.SubValue(amount, false); }
    bool HasFountain() const override { return _currency.HasFountain(); }
    void EmitAsync(const Engine::Vector3& position, int amount, const Engine::Vector3& up, std::function<void()> done) override {
        // The callback is moved on, not called here; when it runs is up to the currency.
        _currency.EmitAsync(position, amount, up, std::move(done));
    }

private:
    Currency& _currency;
};

// The run's balances are the game's currencies.
class CurrenciesRunWallet final : public IRunWallet {
public:
    using Inject = Engine::Deps<Currencies&>;
    // The three views are bound once, at construction, and keep pointing at the same currencies
    // for the wallet's life.
    explicit CurrenciesRunWallet(Currencies& currencies)
        : _currencies(currencies), _coins(currencies.Coins()), _gems(currencies.Gems()), _tickets(currencies.Tickets()) {}
    // This and the next two return members, so the references stay valid only as long as the
    // wallet does.
    IRunCurrency& Coins() override { return _coins; }
    IRunCurrency& Gems() override { return _gems; }
    IRunCurrency& Tickets() override { return _tickets; }
    // A null result means that there is no income currency, so callers have to test the pointer.
    IRunCurrency* IncomeCurrency() override { return nullptr; }
    void ReportSpend(IRunCurrency& currency, int amount, const RunTransaction& t) override {
        // Raises the event only; no balance changes here, so the amount has to be taken separately
        // with SubValue. The event carries the game's own Currency, which the run's interface does
        // not expose, hence the lookup by ID.
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(&_currencies.Get(currency.ID()),
                                                                           TransactionType::spend, amount, t.reason, t.buttonId,
                                                                           t.buttonName, t.location, t.batched));
    }

private:
    Currencies& _currencies;
    CurrencyRunCurrency _coins, _gems, _tickets;
};

// The run's descriptor for the analytics facade, from the game manager.
class GameManagerRunAnalyticsSource final : public Analytics::IRunAnalyticsSource {
public:
    using Inject = Engine::Deps<GameManager&, IRunLevel&>;
    // Both references are kept, not copied, so the answers below follow the manager and the level
    // as they are at the time of each call.
    GameManagerRunAnalyticsSource(GameManager& manager, const IRunLevel& level) : _manager(manager), _level(level) {}
    RunInfo GetRunInfo(float distance) override { return _manager.GetRunInfo(distance); }
    bool IsEventRun(const RunInfo&) const override { return RunRecords::IsEventRun(_level); }
    std::int32_t MissionID(const RunInfo& info) const override { return RunRecords::MissionID(info, _level); }
    std::string MissionType(const RunInfo&) const override { return RunRecords::MissionType(_level); }
    std::string MissionName(const RunInfo& info) const override { return RunRecords::MissionName(info, _level); }
    std::string CurrentRunId() const override { return RunRecords::CurrentRunId(); }
    std::int32_t CurrentRunNumber() const override { return RunRecords::CurrentRunNumber(); }
    void SaveMiniLevel(std::int32_t id) override { RunRecords::SaveMiniLevel(id); }

private:
    GameManager& _manager;
    const IRunLevel& _level;
};

// The stick that steers the rider, the run's balances, and the pickup collector and coin magnet.
class PlayerInstaller final : public Engine::IInstaller {
public:
    explicit PlayerInstaller(Engine::Runtime& runtime) : _runtime(runtime) {}
    void Install(Engine::ContainerBuilder& builder) override {
        // A local reference lets the factories capture the runtime rather than the installer, so
        // they do not depend on the installer still existing when the stick is made.
        Engine::Runtime& runtime = _runtime;
        builder
            .Register<ActionMapStickInput>(Engine::Lifetime::Single,
                                           [&runtime](Engine::Container&) {
                                               auto input = std::make_unique<ActionMapStickInput>(
                                                   runtime.GetSystem<Engine::InputSystem>());
                                               // Presses on screen controls (menu, HUD buttons) are not pulls or steering.
                                               input->SetPointerBlocker([&runtime](Engine::Vector2 p) {
                                                   auto* ui = runtime.GetSystem<Engine::UiSystem>();
                                                   // The pointer and the UI measure y from opposite
                                                   // edges, so it is flipped first: on a screen 1080
                                                   // high, a pointer y of 100 becomes 980. Without a UI
                                                   // system nothing is blocked and every press can
                                                   // steer.
                                                   return ui && ui->Raycast({p.x, ui->ScreenSize().y - p.y}) != nullptr;
                                               });
                                               return input;
                                           })
            .As<IRunStickInput>();
        builder.Register<CurrenciesRunWallet>(Engine::Lifetime::Single).As<IRunWallet>();
        // The rider's own scope registers its own pair; these get no configuration and stay idle.
        Runtime::Features::Player::InstallPlayerMechanics(builder);
    }

private:
    Engine::Runtime& _runtime;
};

// Whoever sets a store first wins: a second call, or one after start-up has set its own, changes
// nothing. Only a failure to open the file is caught; an exception from the in-memory store would
// reach the caller.
void OpenSavedValues(const std::filesystem::path& data) {
    if (LocalStorage::HasStore()) return;
    // Until start-up opens the saved values itself.
    try {
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(data / "prefs.sqlite"));
    } catch (const std::exception& e) {
        Engine::Log::Warning("[Run] Saved values could not be opened ({}); keeping them in memory", e.what());
        // SQLite's name for a database held in memory: values can be written and read during this
        // session but are gone when it closes.
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(":memory:"));
    }
}

} // namespace

RunFeature::RunFeature(bool flowStandIn) : _flowStandIn(flowStandIn) {}

void RunFeature::Prepare(Engine::Runtime&, LaunchContext&) {
    StartupHooks::Add(StartupHookGroup::AfterSceneLoad, "TutorialManagerLegacy.Init", [] { TutorialManagerLegacy::Init(); });
}

void RunFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) {
    // Comes before anything is built, so that a component which reads a saved value while it is
    // being made finds a store.
    OpenSavedValues(context.paths.data);
    Engine::GameObject& root = builder.CreateRoot("Run");
    // RunHillPickups looks this host up after each load and builds the hill's pickups only while
    // the host is enabled.
    root.AddComponent<RunLevelHost>().SetLoadOnStart(true);
    RunScene scene = RunSceneBuilder::Build(root);
    root.AddComponent<RunWorldLinks>().Set(scene);
    // The default registrations need the camera alone. It is captured by reference, so the camera
    // object has to be alive when the callback runs.
    Engine::Transform& ownCamera = *scene.camera;
    builder.Scope().AddDefault([&ownCamera](Engine::ContainerBuilder& c) {
        RegisterRunDefaults(c);
        AddRunWorldDefaults(c, ownCamera);
    });
    // Has to follow Build, because it reads the player, the game manager and the slingshot from
    // `scene`.
    AddFunToGame(builder, scene, context);
    if (_flowStandIn) root.AddComponent<RunFlowStandIn>().SetGameManager(scene.gameManager);
    builder.SetInstaller(std::make_unique<PlayerInstaller>(builder.Scene().GetRuntime()));
    // The row's callback keeps this handle by value, since the local variables here are gone once
    // the function returns.
    Engine::Ref<Engine::GameObject> rider(&scene.player->GetGameObject());
    builder.CoreServices().SetRow(CoreServiceRow::PlayerProvider, [rider](Engine::ContainerBuilder& b) {
        b.RegisterInstance(std::make_unique<PlayerProvider>(rider)).As<IPlayerProvider>();
    });
    // `scene` is copied into the callback. It is a local set of pointers, and a capture by
    // reference would dangle as soon as this function ends.
    builder.Scope().AddSceneComponent([scene](Engine::ContainerBuilder& c) {
        c.Register<GameManagerRunAnalyticsSource>(Engine::Lifetime::Single).As<Analytics::IRunAnalyticsSource>();
        // A reference registers an object that the scene keeps owning, unlike the unique_ptr given
        // for the player provider above. AsSelf is needed too: the analytics source registered
        // just before asks for GameManager& itself, not for the tracker interface.
        c.RegisterInstance(*scene.gameManager).As<Runtime::Core::Services::IGameStateTracker>().AsSelf();
        c.RegisterInstance(*scene.player).AsSelf();
        c.RegisterInstance(*scene.slingshot).AsSelf();
        c.RegisterInstance(*scene.processor).AsSelf();
        // clang-format off
        c.Register<RunUpgradeStage>(Engine::Lifetime::Single, [scene](Engine::Container& container) {
             // Scenes composed without the world (tools, tests) have no cameras to move.
             return std::make_unique<RunUpgradeStage>(scene, container.TryResolve<CamerasManager>());
         }).As<IUpgradeStage>();
        // clang-format on
    });
}

} // namespace Frostmere
