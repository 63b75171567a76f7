/*
 * Sets up the shell in three stages and owns what must outlast a game scene. Prepare makes the
 * device information and window targets and passes them to the shell services; a start-up step
 * creates the haptic device; AddToGameScene fills rows of the core services, builds the input,
 * music, wipe and loading objects and registers them with the scene's scope. The order matters:
 * the scene's haptics take the device pointer as it stands at that moment, so they stay silent if
 * the start-up step has not run. Services and scene hold bare pointers to members of this object,
 * which has to outlive their use.
 */
#include "game/shell/feature/ShellFeature.h"
#include "game/shell/settings/Settings.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/ContainerBuilder.h"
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
#include "game/shell/audio/AudioCullingSystem.h"
#include "game/shell/audio/AudioManager.h"
#include "game/shell/audio/MusicManager.h"
#include "game/shell/composition/CoreServicesInstaller.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/counters/AppLifecycleService.h"
#include "game/shell/haptics/HapticFeedback.h"
#include "game/shell/input/InputManager.h"
#include "game/shell/overlays/CanvasGroupOverlay.h"
#include "game/shell/overlays/LoadingScreenManager.h"
#include "game/shell/overlays/TransitionManager.h"
#include "game/shell/overlays/WipeQuadGraphic.h"
#include "game/shell/settings/ShellComponents.h"
#include "game/shell/settings/ShellServicesSetup.h"
#include "game/shell/settings/WindowFrameRateTarget.h"
#include "game/shell/startup/PreloadModules.h"
#include "game/shell/haptics/IContinuousHaptic.h"
#include "game/shell/types/IRideLinks.h"
#include "game/shell/vfx/VFXService.h"

namespace Frostmere {

ShellFeature::ShellFeature() = default;
// The destructor body runs before the members are destroyed, so the device information, window
// targets and haptic device still exist while the audio shuts down.
ShellFeature::~ShellFeature() { AudioManager::Shutdown(); }

// Without a renderer both window targets stay null, and the setup carries null for them. The setup
// is a local, but the targets and device behind its pointers are members, so they remain after
// this call.
void ShellFeature::Prepare(Engine::Runtime& runtime, LaunchContext& context) {
    _device = std::make_unique<Engine::DeviceInfo>();
    auto* renderer = runtime.GetSystem<Engine::Renderer>();
    if (renderer) _frameRate = std::make_unique<WindowFrameRateTarget>(renderer->GetWindow(), *_device);
    // Headless runs keep the size they were asked for.
    if (renderer && !context.headless)
        _display = std::make_unique<WindowDisplayTarget>(renderer->GetWindow(), context.windowSizeAsked);
    RegisterShellComponents(runtime.Components());
    ShellServicesSetup setup;
    setup.runtime = &runtime;
    setup.audio = runtime.GetSystem<Engine::AudioSystem>();
    setup.tweens = runtime.GetSystem<Engine::TweenManager>();
    setup.frameRate = _frameRate.get();
    setup.display = _display.get();
    setup.content = context.paths.content;
    // The region is asked for at each call, not now. The bare pointer is good only while _device
    // is neither replaced nor destroyed.
    setup.deviceRegion = [device = _device.get()] { return device->Region(); };
    ConfigureShellServices(setup);
}

void ShellFeature::AddStartupSteps(Engine::GameObject& startup, LaunchContext& context) {
    // The device comes up at start-up; the game scene's haptics play on it.
    auto& haptics = startup.CreateChild("Haptics").AddComponent<HapticsPreloadModule>();
    haptics.LoadType = LoadType::Preload;
    haptics.Order = 20;
    // This may run after the method has returned, so headless is copied out of the context. A
    // device that already exists is kept, so running the step again does not replace the one in
    // use.
    haptics.Init = [this, headless = context.headless] {
        if (!_haptics) _haptics = Engine::CreateHapticDevice(headless);
    };
}

void ShellFeature::AddToGameScene(GameSceneBuilder& b, LaunchContext&) {
    using Engine::Lifetime;
    Engine::Runtime& runtime = b.Scene().GetRuntime();
    // The culture is read once, here, and copied into the factory. If Prepare has made no _device,
    // a temporary DeviceInfo supplies it.
    b.CoreServices().SetRow(CoreServiceRow::AppLifecycleService,
                            [culture = (_device ? *_device : Engine::DeviceInfo()).Culture()](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<AppLifecycleService>(Lifetime::Single,
                                        [culture](Engine::Container&) { return std::make_unique<AppLifecycleService>(culture); })
            .As<IAppLifecycleProvider, Engine::IStartable>();
        // clang-format on
                            });
    // The system receives a function instead of a listener, so each call sees whichever listener
    // is active then. It gives null while there is no audio system or no active listener, and its
    // caller has to expect that.
    b.CoreServices().SetRow(CoreServiceRow::AudioCullingSystem, [&runtime](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<Runtime::Core::Audio::AudioCullingSystem>(
             Lifetime::Single,
             [&runtime](Engine::Container&) {
                 // The listener in use (the main camera's), which wakes after the system is made.
                 auto listener = [&runtime]() -> const Engine::Transform* {
                     auto* audio = runtime.GetSystem<Engine::AudioSystem>();
                     auto* in = audio ? audio->ActiveListener() : nullptr;
                     return in ? &in->GetTransform() : nullptr;
                 };
                 return std::make_unique<Runtime::Core::Audio::AudioCullingSystem>(listener, runtime.GetRandom());
             })
            .AsSelf()
            .As<Engine::IInitializable, Engine::ITickable, Engine::IDisposable>();
        // clang-format on
    });
    Engine::Scene& scene = b.Scene();
    // Capturing the reference reaches the Scene object itself, not the local name, so the factory
    // can run after this method has returned.
    b.CoreServices().SetRow(CoreServiceRow::VFXService, [&scene](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<Runtime::Core::VFXService>(Lifetime::Single,
                                              [&scene](Engine::Container&) {
                                                  return std::make_unique<Runtime::Core::VFXService>(scene);
                                              })
            .AsSelf()
            .As<Engine::ITickable>();
        // clang-format on
    });

    auto& inputObject = b.CreateRoot("Input");
    // InputManager binds to a PlayerInput it finds in the loaded scenes and binds nothing if there
    // is none, so the scene gets one here, ahead of the manager.
    inputObject.AddComponent<Engine::PlayerInput>();
    auto& input = inputObject.AddComponent<InputManager>();

    auto& musicObject = b.CreateRoot("Music");
    auto& musicSource = musicObject.AddComponent<Engine::AudioSource>();
    musicSource.SetOutputName("Music");
    auto& music = musicObject.AddComponent<Audio::MusicManager>();
    if (auto* audio = runtime.GetSystem<Engine::AudioSystem>()) music.SetDefaultTrack(audio->Clips().Find("music_menu"));

    auto& wipeObject = b.CreateRoot("Wipe");
    auto& wipe = wipeObject.AddComponent<WipeQuadGraphic>();
    // The wipe starts inactive; TransitionManager is handed it directly as its target.
    wipeObject.SetActive(false);
    auto& transitions = b.CreateRoot("Transitions").AddComponent<TransitionManager>();
    transitions.target = &wipe;

    // The loading overlay: a plain full-screen panel above everything else.
    LoadingScreenManager* loading = nullptr;
    // The overlay kept from an earlier game scene wraps that scene's CanvasGroup, so it is dropped
    // first, even when there is no UiSystem to build a new one. In that case loading stays null.
    _loadingOverlay.reset();
    if (auto* ui = runtime.GetSystem<Engine::UiSystem>()) {
        Engine::UiBuilder ub(ui->DefaultFont(), ui->Icons());
        auto& canvas = ub.CreateCanvas(scene, "LoadingOverlay", {1080, 1920}, 0.5f, 1000, 10);
        auto& group = canvas.AddComponent<Engine::CanvasGroup>();
        auto& panel = ub.CreateImage(canvas, "Panel", "", {0.09f, 0.15f, 0.27f, 1.0f});
        panel.GetGameObject().GetComponent<Engine::RectTransform>()->Stretch();
        auto& loadingObject = b.CreateRoot("LoadingScreen");
        loading = &loadingObject.AddComponent<LoadingScreenManager>();
        // This object owns the overlay and the manager only points to it, so it must not be reset
        // while the scene's manager can still use it.
        _loadingOverlay = std::make_unique<CanvasGroupOverlay>(group);
        loading->canvasGroup = _loadingOverlay.get();
        // The panel's own colour is fully opaque; zero group alpha and an inactive canvas keep it
        // from covering the scene at the start.
        group.SetAlpha(0);
        canvas.SetActive(false);
    }

    // The game's own haptics over this launch's device: nothing of one game reaches the next.
    HapticFeedback::Environment haptics{_haptics.get(), runtime.GetSystem<Engine::TweenManager>(),
                                        [&runtime] { return runtime.GetTime().UnscaledSeconds(); }};
    // The components are captured by reference and remain with their game objects, while loading
    // and the haptics environment are copied because they are locals of this method.
    b.Scope().AddSceneComponent([&input, &music, &transitions, loading, haptics](Engine::ContainerBuilder& c) {
        // HapticFeedback is made when this lambda runs, and the unique_ptr passes its ownership to
        // the container.
        c.RegisterInstance(std::make_unique<HapticFeedback>(haptics)).AsSelf().As<IHaptics>();
        c.RegisterInstance(input).AsSelf();
        c.RegisterInstance(music).AsSelf().As<Audio::IMusicManager>();
        c.RegisterInstance(transitions).AsSelf();
        // Without a UiSystem nothing is registered here, so users of the loading screen have to
        // cope with its absence.
        if (loading) c.RegisterInstance(*loading).AsSelf();
    });
}

} // namespace Frostmere
