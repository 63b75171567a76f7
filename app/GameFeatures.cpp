#include "app/GameFeatures.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/PlayerInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/DeviceInfo.h"
#include "engine/services/HapticDevice.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/DesktopNotificationService.h"
#include "engine/services/DesktopNotifier.h"
#include "game/analytics/AnalyticsApplicationEvents.h"
#include "game/analytics/AnalyticsInstaller.h"
#include "game/analytics/AppLoadingAnalytics.h"
#include "game/analytics/AssetCatalogAnalytics.h"
#include "game/analytics/SdkAnalyticsProvider.h"
#include "game/levels/LevelsFeature.h"
#include "game/world/WorldFeature.h"
#include "game/world/CamerasManager.h"
#include "game/run/RunDefaults.h"
#include "game/run/RunServices.h"
#include "game/run/player/PlayerController.h"
#include "game/world/FogController.h"
#include "game/run/player/modules/PlayerFrictionModule.h"
#include "game/world/PlayerParticlesController.h"
#include "game/world/SledSpray.h"
#include "engine/di/Container.h"
#include "engine/di/IInjectable.h"
#include "game/notifications/DailyNotificationsScheduler.h"
#include "game/notifications/GiftsNotificationScheduler.h"
#include "game/notifications/NotificationsManager.h"
#include "game/notifications/TicketsNotificationsScheduler.h"
#include "game/shell/composition/CurrencyAssets.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/audio/AudioCullingSystem.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/audio/MusicManager.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/input/InputManager.h"
#include "game/shell/overlays/CanvasGroupOverlay.h"
#include "game/shell/overlays/LoadingScreenManager.h"
#include "game/shell/overlays/TransitionManager.h"
#include "game/shell/overlays/WipeQuadGraphic.h"
#include "game/shell/settings/ShellComponents.h"
#include "game/shell/settings/ShellServicesSetup.h"
#include "game/shell/settings/StartupHooks.h"
#include "game/shell/settings/WindowFrameRateTarget.h"
#include "game/shell/startup/PreloadModules.h"
#include "game/shell/vfx/VFXService.h"

namespace App {

using namespace Frostmere;

namespace {

// The run brings a camera of its own for tests and tools; in the game the world's camera rig
// frames the ride, the rider steers relative to that camera, and the world's spray follows the sled.
// The run's haptics and fog, in the game: the shell's haptics and the world's fog controller.
class GameRunFeedback final : public IRunFeedback {
public:
    FogController* fog = nullptr;
    void HapticLight() override { HapticFeedback::Light(); }
    void HapticHeavy() override { HapticFeedback::Heavy(); }
    void PlaySound(const std::string&) override {}
    void ShowRatingPrompt() override {}
    void UpdateFogDensity(float distance) override {
        if (fog) fog->UpdateDensity(distance);
    }
};

class RunCameraLink final : public Engine::Component, public Engine::IInjectable {
public:
    void OnDestroy() override {
        if (_silent && _silent->forward == &_feedback) _silent->forward = nullptr;
    }
    void Inject(Engine::Container& container) override {
        if (auto* services = container.TryResolve<RunServices>())
            if ((_silent = dynamic_cast<SilentRunFeedback*>(services->feedback))) {
                _feedback.fog = container.TryResolve<FogController>();
                _silent->forward = &_feedback;
            }
        auto* cameras = container.TryResolve<CamerasManager>();
        auto* player = container.TryResolve<PlayerController>();
        if (!cameras || !player || !cameras->Main) return;
        for (auto& root : GetScene().RootObjects())
            if (root->Name() == "Run")
                if (Engine::GameObject* standIn = root->FindChild("MainCamera")) standIn->SetActive(false);
        player->SetCamera(&cameras->Main->GetTransform());
        // Snow spray under the sled, driven by the friction module's reading of the ground.
        if (auto* friction = player->GetGameObject().GetComponentInChildren<Player::Modules::PlayerFrictionModule>(true))
            friction->SetSurfaceEffects(&AddSledSpray(friction->GetGameObject()));
    }

private:
    GameRunFeedback _feedback;
    SilentRunFeedback* _silent = nullptr;
};

} // namespace

void GameFeatures::AfterRunAdded(LaunchContext& context) {
    context.gameScene.push_back([](GameSceneBuilder& b) { b.CreateRoot("RunCameraLink").AddComponent<RunCameraLink>(); });
}

GameFeatures::GameFeatures(Engine::Runtime& runtime, LaunchContext& context, bool headless) {
    // Settings and counters read the saved values, so storage opens before any feature.
    GameLauncher::OpenStorage(runtime, context);
    AddAnalytics(runtime, context);
    AddShellServices(runtime, context, headless);
    Runtime::Features::Levels::AddToGame(context);
    AddWorldToGame(context);
}

GameFeatures::~GameFeatures() { AudioManager::Shutdown(); }

void GameFeatures::BeforeLaunch() {
    StartupHooks::Run(StartupHookGroup::SubsystemRegistration);
    StartupHooks::Run(StartupHookGroup::BeforeSceneLoad);
}

void GameFeatures::AfterLaunch() { StartupHooks::Run(StartupHookGroup::AfterSceneLoad); }

void GameFeatures::AddShellServices(Engine::Runtime& runtime, LaunchContext& context, bool headless) {
    _haptics = Engine::CreateHapticDevice(headless);
    _device = std::make_unique<Engine::DeviceInfo>();
    auto* renderer = runtime.GetSystem<Engine::Renderer>();
    if (renderer) _frameRate = std::make_unique<WindowFrameRateTarget>(renderer->GetWindow(), *_device);
    // Headless runs keep the size they were asked for.
    if (renderer && !headless) _display = std::make_unique<WindowDisplayTarget>(renderer->GetWindow());
    RegisterShellComponents(runtime.Components());
    ShellServicesSetup setup;
    setup.runtime = &runtime;
    setup.audio = runtime.GetSystem<Engine::AudioSystem>();
    setup.tweens = runtime.GetSystem<Engine::TweenManager>();
    setup.haptics = _haptics.get();
    setup.frameRate = _frameRate.get();
    setup.display = _display.get();
    setup.content = context.paths.content;
    setup.deviceRegion = [device = _device.get()] { return device->Region(); };
    ConfigureShellServices(setup);

    context.startup.push_back([](Engine::GameObject& startup) {
        auto& haptics = startup.CreateChild("Haptics").AddComponent<HapticsPreloadModule>();
        haptics.LoadType = LoadType::Preload;
        haptics.Order = 20;
        haptics.Init = [] { HapticFeedback::Init(); };
    });

    context.gameScene.push_back([&runtime](GameSceneBuilder& b) {
        using Engine::Lifetime;
        b.CoreServices().SetRow(CoreServiceRow::AudioCullingSystem, [&runtime](Engine::ContainerBuilder& c) {
            c.Register<Runtime::Core::Audio::AudioCullingSystem>(
                 Lifetime::Single,
                 [&runtime](Engine::Container&) {
                     auto* render = runtime.GetSystem<Engine::Renderer>();
                     auto* camera = render ? render->MainCamera() : nullptr;
                     return std::make_unique<Runtime::Core::Audio::AudioCullingSystem>(
                         camera ? &camera->GetTransform() : nullptr, runtime.GetRandom());
                 })
                .AsSelf()
                .As<Engine::IInitializable, Engine::ITickable, Engine::IDisposable>();
        });
        Engine::Scene& scene = b.Scene();
        b.CoreServices().SetRow(CoreServiceRow::VFXService, [&scene](Engine::ContainerBuilder& c) {
            c.Register<Runtime::Core::VFXService>(Lifetime::Single,
                                                  [&scene](Engine::Container&) {
                                                      return std::make_unique<Runtime::Core::VFXService>(scene);
                                                  })
                .AsSelf()
                .As<Engine::ITickable>();
        });

        auto& inputObject = b.CreateRoot("Input");
        inputObject.AddComponent<Engine::PlayerInput>();
        auto& input = inputObject.AddComponent<InputManager>();

        auto& musicObject = b.CreateRoot("Music");
        auto& musicSource = musicObject.AddComponent<Engine::AudioSource>();
        musicSource.SetOutputName("Music");
        auto& music = musicObject.AddComponent<Audio::MusicManager>();
        if (auto* audio = runtime.GetSystem<Engine::AudioSystem>()) music.SetDefaultTrack(audio->Clips().Find("music_menu"));

        auto& wipeObject = b.CreateRoot("Wipe");
        auto& wipe = wipeObject.AddComponent<WipeQuadGraphic>();
        wipeObject.SetActive(false);
        auto& transitions = b.CreateRoot("Transitions").AddComponent<TransitionManager>();
        transitions.target = &wipe;

        // The loading overlay: a plain full-screen panel above everything else.
        LoadingScreenManager* loading = nullptr;
        if (auto* ui = runtime.GetSystem<Engine::UiSystem>()) {
            Engine::UiBuilder ub(ui->DefaultFont(), ui->Icons());
            auto& canvas = ub.CreateCanvas(scene, "LoadingOverlay", {1080, 1920}, 0.5f, 1000, 10);
            auto& group = canvas.AddComponent<Engine::CanvasGroup>();
            auto& panel = ub.CreateImage(canvas, "Panel", "", {0.09f, 0.15f, 0.27f, 1.0f});
            panel.GetGameObject().GetComponent<Engine::RectTransform>()->Stretch();
            auto& loadingObject = b.CreateRoot("LoadingScreen");
            loading = &loadingObject.AddComponent<LoadingScreenManager>();
            static std::vector<std::unique_ptr<CanvasGroupOverlay>> overlays; // one per game scene
            overlays.clear();
            overlays.push_back(std::make_unique<CanvasGroupOverlay>(group));
            loading->canvasGroup = overlays.back().get();
            group.SetAlpha(0);
            canvas.SetActive(false);
        }

        b.Scope().AddSceneComponent([&input, &music, &transitions, loading](Engine::ContainerBuilder& c) {
            c.RegisterInstance(input).AsSelf();
            c.RegisterInstance(music).AsSelf().As<Audio::IMusicManager>();
            c.RegisterInstance(transitions).AsSelf();
            if (loading) c.RegisterInstance(*loading).AsSelf();
        });
    });
}

void GameFeatures::AddAnalytics(Engine::Runtime& runtime, LaunchContext& context) {
    _analyticsSink = std::make_unique<Engine::AnalyticsSink>(context.paths.logs, context.paths.data / "analytics_installation_id");
    _analyticsSink->SetKeepRecords(false);
    _startupProvider = std::make_unique<Analytics::SdkAnalyticsProvider>(*_analyticsSink);
    _appLoading = std::make_unique<Analytics::AppLoadingAnalytics>(
        *_startupProvider, [&runtime] { return static_cast<float>(runtime.GetTime().RealSeconds()); });
    _catalog = std::make_unique<Analytics::AssetCatalogAnalytics>(*_startupProvider);
    context.appLoadingAnalytics = _appLoading.get();
    context.catalogAnalytics = _catalog.get();

    auto& notifications = runtime.AddSystem<Engine::DesktopNotificationService>(
        context.paths.data, std::make_shared<Engine::DesktopNotifier>());

    Engine::IAnalyticsSink* sink = _analyticsSink.get();
    context.gameScene.push_back([sink, &notifications, &context](GameSceneBuilder& b) {
        auto& scope = b.Scope();
        Analytics::SdkAnalyticsProvider::Options options;
        options.batchMode = context.headless;
        scope.SetInstaller(FeatureInstaller::Analytics, std::make_unique<Analytics::AnalyticsInstaller>(*sink, options));
        scope.AddSharedInstance([&notifications](Engine::ContainerBuilder& c) {
            c.RegisterInstance(notifications).As<Engine::INotificationService>();
        });
        auto& o = b.CreateRoot("Notifications");
        auto& manager = o.AddComponent<Notifications::NotificationsManager>();
        auto& daily = o.AddComponent<Notifications::DailyNotificationsScheduler>();
        auto& gift = o.AddComponent<Notifications::GiftsNotificationScheduler>();
        auto& tickets = o.AddComponent<Notifications::TicketsNotificationsScheduler>();
        if (context.currencies)
            tickets._tickets = dynamic_cast<RestorableCurrency*>(&context.currencies->Lookup().Tickets());
        o.AddComponent<Analytics::AnalyticsApplicationEvents>();
        // This order is the scheduling order of 1001, 1002 and 1003.
        scope.AddSceneComponent([&manager, &daily, &gift, &tickets](Engine::ContainerBuilder& c) {
            c.RegisterInstance(manager).AsSelf();
            c.RegisterInstance(daily).AsSelf();
            c.RegisterInstance(gift).AsSelf();
            c.RegisterInstance(tickets).AsSelf();
        });
    });
}

} // namespace App
