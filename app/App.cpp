#include "app/App.h"

#include "app/GameFeatures.h"
#include "app/PhysicsPoseSource.h"
#include "app/ScriptedTaps.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraComponents.h"
#include "engine/input/InputInstall.h"
#include "engine/jobs/JobSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/spline/SplineRegistration.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/render/FramePacer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/TestScene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/ProceduralSprites.h"
#include "engine/ui/UiInstall.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/types/GameState.h"

#include <algorithm>
#include <chrono>
#include <vector>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <thread>

namespace App {
namespace {

long PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

volatile std::sig_atomic_t g_stopSignal = 0;
void OnSignal(int) { g_stopSignal = 1; }

constexpr double HeadlessFrameSeconds = 1.0 / 60.0;
constexpr int HeadlessWorkers = 2;

} // namespace

Application::Application(LaunchOptions options) : _options(std::move(options)) {}

Application::~Application() = default;

bool Application::Initialise() {
    _paths = Engine::ApplicationPaths::Resolve(_options.dataDir);
    const bool foldersOk = _paths.CreateFolders();
    Engine::Log::Initialise(foldersOk ? (_paths.logs / "brindlehop.log").string() : std::string());
    Engine::Log::Info("[App] Brindlehop starting ({}), data in {}", _options.headless ? "headless" : "window",
                      _paths.data.string());

    Engine::RuntimeSettings settings;
    settings.seed = _options.seed;
    _runtime = std::make_unique<Engine::Runtime>(settings);
    _runtime->Scenes().AddSceneFolder(_paths.content / "scenes");
    InstallEngine();
    if (_options.testScene == "render") {
        Engine::BuildRenderTestScene(_runtime->Scenes().CreateScene("RenderTest"));
        _startupComplete = true;
    } else {
        LaunchGame();
    }
    return true;
}

void Application::InstallEngine() {
    // The icons paint on other threads while the window and its GL driver start; a headless run
    // without a screenshot shows nobody a frame and only needs their places.
    Engine::ProceduralSprites::PaintAhead(!_options.headless || _options.screenshot.has_value());
    InstallRenderer(); // brings the SDL event pump the input reads
    Engine::InputSettings input;
    input.headless = _options.headless;
    input.screenSize = {static_cast<float>(_options.width), static_cast<float>(_options.height)};
    Engine::InstallInput(*_runtime, input);
    Engine::InstallUi(*_runtime, _paths.content);
    Engine::AudioSettings audio;
    audio.output = _options.headless ? Engine::AudioOutput::Null : Engine::AudioOutput::Device;
    Engine::InstallAudio(*_runtime, audio);
    Engine::PhysicsSettings physics;
    physics.edgeCacheFolder = _paths.cache / "physics";
    auto& world = Engine::InstallPhysics(*_runtime, physics);
    static PhysicsPoseSource poses;
    poses.SetWorld(&world);
    if (_renderer) _renderer->SetPoseSource(&poses);
    Engine::RegisterTerrainComponents(_runtime->Components());
    Engine::RegisterSplineComponents(_runtime->Components());
    _runtime->AddSystem<Engine::TaskScheduler>(*_runtime);
    _runtime->AddSystem<Engine::TweenManager>(*_runtime);
    _runtime->AddSystem<Engine::HttpClient>();
    // Worker threads start on the first job (grass and detail levels when frames are drawn).
    // Headless, the jobs are a few small batches a frame: more workers would only spin.
    _runtime->AddSystem<Engine::JobSystem>(_options.headless ? HeadlessWorkers : 0);
}

void Application::LaunchGame() {
    _launch = std::make_unique<Frostmere::LaunchContext>();
    _launch->paths = _paths;
    _launch->services = Frostmere::ServiceSettings::Load(_paths.config);
    _launch->headless = _options.headless;
    _launch->windowSizeAsked = _options.sizeAsked;
    _subscriptions.push_back(Frostmere::EventBus<Frostmere::PreloadingCompleteEvent>::Register(this, [this] {
        _startupComplete = true;
        _startupEnd = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(_startupEnd - _processStart).count();
        Engine::Log::Info("[App] Start-up complete in {:.0f} ms ({} frames), peak memory {} MB", ms,
                          _runtime->GetTime().FrameCount(), PeakResidentMegabytes());
    }));
    // One line per state change: the log then tells the story of a session.
    _subscriptions.push_back(
        Frostmere::EventBus<Frostmere::GameStateChangedEvent>::Register(this, [](const Frostmere::GameStateChangedEvent& e) {
            Engine::Log::Info("[App] Game state: {}", Frostmere::ToString(e.state));
        }));
    FeatureOptions features;
    features.autoplayRuns = _options.autoplayRuns;
    features.autoplayDayEvery = _options.autoplayDayEvery;
    features.seed = _options.seed;
    features.devPanelPage = _options.devPanelPage;
    features.devClock = _options.devClock;
    AddGameFeatures(*_launch, features);
    Frostmere::GameLauncher::Start(*_runtime, *_launch);
}

void Application::InstallRenderer() {
    Engine::WindowSettings window;
    window.headless = _options.headless;
    window.context = !_options.headless || _options.screenshot.has_value();
    window.fullscreen = !_options.windowed && !_options.headless;
    window.width = _options.width;
    window.height = _options.height;
    _renderer = &_runtime->AddSystem<Engine::Renderer>(*_runtime, window);
    // Headless, nobody looks at the frames unless a screenshot is asked for.
    _renderer->SetDrawing(!_options.headless || _options.screenshot.has_value());
    // The screenshot is read after the last frame, so the window's frames are kept off screen.
    if (_options.screenshot) _renderer->SetKeepFrames(true);
    _runtime->AddSystem<Engine::CameraSystem>(*_runtime);
    Engine::RegisterRenderComponents(_runtime->Components());
    Engine::RegisterCameraComponents(_runtime->Components());
}

void Application::SaveScreenshot() {
    if (_options.screenshot && _renderer) _renderer->SaveScreenshot(*_options.screenshot);
}

void Application::MainLoop() {
    using Clock = std::chrono::steady_clock;
    auto previous = Clock::now();
    // --frames counts from the end of start-up.
    std::int64_t frame = 0;
    // The engine's own CPU time of each drawn frame, the GL driver's share taken out.
    std::vector<double> frameCpuMs;
    const bool drawing = _renderer && !_options.headless;
    if (drawing) frameCpuMs.reserve(1 << 14);
    Engine::FramePacer pacer;
    std::optional<ScriptedTaps> gesture;
    if (_options.devGesture) gesture.emplace(ScriptedTaps::UnlockGesture(_options.width, _options.height));
    while (!_runtime->IsQuitRequested() && !g_stopSignal) {
        if (_options.frames && _startupComplete && frame >= *_options.frames) break;
        double delta = HeadlessFrameSeconds;
        if (!_options.headless) {
            // Vsync paces the loop where it really waits; otherwise the loop keeps to the rate itself.
            const int rate = _renderer ? _renderer->GetWindow().TargetFrameRate() : 60;
            const bool vsync = _renderer && _renderer->GetWindow().Vsync();
            std::this_thread::sleep_until(
                pacer.Next(Clock::now(), std::chrono::microseconds(1000000 / std::max(rate, 1)), vsync));
            const auto now = Clock::now();
            delta = std::chrono::duration<double>(now - previous).count();
            previous = now;
        }
        const bool counting = _startupComplete;
        if (gesture && counting)
            if (auto* input = _runtime->GetSystem<Engine::InputSystem>(); input && !gesture->Step(*input)) gesture.reset();
        _runtime->Frame(delta);
        if (counting) ++frame;
        if (drawing && counting && frameCpuMs.size() < frameCpuMs.capacity())
            frameCpuMs.push_back((_runtime->LastFrameProfile().total - _renderer->Stats().submitSeconds) * 1000.0);
    }
    if (!frameCpuMs.empty()) {
        std::sort(frameCpuMs.begin(), frameCpuMs.end());
        Engine::Log::Info("[App] Frame CPU outside the GL driver: median {:.3f} ms, 95th percentile {:.3f} ms over {} frames",
                          frameCpuMs[frameCpuMs.size() / 2], frameCpuMs[frameCpuMs.size() * 95 / 100], frameCpuMs.size());
    }
    const double loopMs = _startupComplete ? std::chrono::duration<double, std::milli>(Clock::now() - _startupEnd).count() : 0.0;
    Engine::Log::Info("[App] Stopping after {} frames in {:.0f} ms, peak memory {} MB", frame, loopMs, PeakResidentMegabytes());
}

int Application::Run() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!Initialise()) return 1;
    MainLoop();
    SaveScreenshot();
    _runtime->NotifyQuit();
    // Waiting flows unwind while the objects and systems they use still exist.
    if (auto* scheduler = _runtime->GetSystem<Engine::TaskScheduler>()) _runtime->RemoveSystem(*scheduler);
    // Scenes first, then what the features keep for them (it points into both), then the engine.
    _runtime->DestroyScenes();
    _subscriptions.clear();
    _launch.reset();
    const int exitCode = _runtime->ExitCode();
    _runtime.reset();
    Engine::Log::Shutdown();
    return exitCode;
}

} // namespace App
