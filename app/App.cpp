#include "app/App.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/TestScene.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace App {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
void OnSignal(int) { g_stopSignal = 1; }

constexpr double HeadlessFrameSeconds = 1.0 / 60.0;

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
    auto& game = _runtime->Scenes().CreateScene("Game");
    InstallRenderer();
    Engine::BuildRenderTestScene(game);
    return true;
}

void Application::InstallRenderer() {
    Engine::WindowSettings window;
    window.headless = _options.headless;
    window.fullscreen = !_options.windowed && !_options.headless;
    window.width = _options.width;
    window.height = _options.height;
    _renderer = &_runtime->AddSystem<Engine::Renderer>(*_runtime, window);
}

void Application::SaveScreenshot() {
    if (_options.screenshot && _renderer) _renderer->SaveScreenshot(*_options.screenshot);
}

void Application::MainLoop() {
    using Clock = std::chrono::steady_clock;
    auto previous = Clock::now();
    std::int64_t frame = 0;
    while (!_runtime->IsQuitRequested() && !g_stopSignal) {
        if (_options.frames && frame >= *_options.frames) break;
        double delta = HeadlessFrameSeconds;
        if (!_options.headless) {
            // Vsync paces the loop when it works; otherwise hold it to the target frame rate.
            const int rate = _renderer ? _renderer->GetWindow().TargetFrameRate() : 60;
            if (!_renderer || !_renderer->GetWindow().Vsync())
                std::this_thread::sleep_until(previous + std::chrono::microseconds(1000000 / std::max(rate, 1)));
            const auto now = Clock::now();
            delta = std::chrono::duration<double>(now - previous).count();
            previous = now;
        }
        _runtime->Frame(delta);
        ++frame;
    }
    Engine::Log::Info("[App] Stopping after {} frames", frame);
}

int Application::Run() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!Initialise()) return 1;
    MainLoop();
    SaveScreenshot();
    _runtime->NotifyQuit();
    _runtime.reset();
    Engine::Log::Shutdown();
    return 0;
}

} // namespace App
