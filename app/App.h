#pragma once
// Owns the engine runtime for one run of the program and drives its main loop.
#include "app/LaunchOptions.h"
#include "engine/core/ApplicationPaths.h"
#include "engine/core/Connection.h"

#include <chrono>
#include <memory>
#include <vector>

namespace Engine {
class Runtime;
class Renderer;
} // namespace Engine

namespace Frostmere {
struct LaunchContext;
}

namespace App {

class Application {
public:
    explicit Application(LaunchOptions options);
    ~Application();

    int Run();

private:
    bool Initialise();
    void InstallEngine();
    void InstallRenderer();
    void LaunchGame();
    void MainLoop();
    void SaveScreenshot();

    LaunchOptions _options;
    Engine::ApplicationPaths _paths;
    std::unique_ptr<Frostmere::LaunchContext> _launch; // with the features; outlives the runtime
    std::unique_ptr<Engine::Runtime> _runtime;
    Engine::Renderer* _renderer = nullptr; // owned by the runtime
    bool _startupComplete = false;
    std::chrono::steady_clock::time_point _processStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point _startupEnd;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace App
