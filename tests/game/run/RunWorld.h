/*
 * Assembles a run in a fixed order: physics and headless input, the fakes built on that input, the
 * container, then a scene object that is injected and activated. Tests move time on with `Frames`
 * or `FramesUntil` and steer or inspect the run through `run`, `input` and `defaults`. The store
 * is set globally through `LocalStorage`, so a second world alive at the same time replaces the
 * first one's store, and whichever dies first clears it.
 */
#pragma once
// A headless game of the run for tests and benchmarks: a runtime with physics and scripted
// input, a key-value store in a temporary folder, the counting stand-ins in a scope and the
// run's scene injected from it.
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "game/run/AutoplayDriver.h"
#include "game/run/RunScene.h"
#include "RunFakes.h"
#include "game/shell/storage/LocalStorage.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace RunTesting {

class StoreFolder {
public:
    StoreFolder() {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() / ("brindlehop-run-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(_path);
        Frostmere::LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(_path / "prefs.sqlite"));
    }
    ~StoreFolder() {
        // Drops the global reference before the folder that holds the store's file is removed.
        Frostmere::LocalStorage::SetStore(nullptr);
        std::error_code ec;
        // The error code overload reports a failed removal instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

struct RunWorld {
    // Declared first, so it is set before anything else is built and outlives the runtime, the
    // container and the fakes.
    StoreFolder store;
    std::unique_ptr<RunFakes> defaults;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::InputSystem* input = nullptr;
    Engine::Scene* scene = nullptr;
    Frostmere::RunScene run;
    Frostmere::RunLevelHost* host = nullptr;
    std::unique_ptr<Engine::Container> container;

    explicit RunWorld(std::uint64_t seed = 1, bool loadLevel = true) {
        Engine::RuntimeSettings settings;
        settings.seed = seed;
        runtime = std::make_unique<Engine::Runtime>(settings);
        Engine::InstallPhysics(*runtime);
        Engine::InputSettings inputSettings;
        inputSettings.headless = true;
        input = &Engine::InstallInput(*runtime, inputSettings);
        defaults = std::make_unique<RunFakes>(input);
        Engine::ContainerBuilder builder;
        defaults->Register(builder);
        container = builder.Build();
        scene = &runtime->Scenes().CreateScene("Game");
        Engine::GameObject& root = scene->CreateObject("Run");
        // Inactive while it is built, so that injection comes before the components are activated.
        root.SetActive(false);
        host = &root.AddComponent<Frostmere::RunLevelHost>();
        run = Frostmere::RunSceneBuilder::Build(root);
        container->Inject(root);
        root.SetActive(true);
        if (loadLevel) host->LoadNow(0);
    }
    ~RunWorld() {
        // The scene goes before the services it uses.
        runtime.reset();
        // The container goes before the fakes, which are registered in it as instances.
        container.reset();
        defaults.reset();
    }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) runtime->Frame(dt);
    }
    // Asks before each frame and once more after the last, so a condition that already holds costs
    // no frame.
    template <typename F>
    bool FramesUntil(F&& done, int maxFrames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            runtime->Frame(dt);
        }
        return done();
    }
    Frostmere::AutoplayDriver& AddDriver(int runs, std::uint64_t seed, std::function<void(const std::string&)> print = {}) {
        Engine::GameObject& o = scene->CreateObject("Autoplay");
        auto& driver = o.AddComponent<Frostmere::AutoplayDriver>();
        Frostmere::AutoplayDriver::Options options;
        options.runs = runs;
        options.seed = seed;
        options.print = std::move(print);
        options.quitWhenDone = false;
        driver.Configure(*run.gameManager, *input, defaults->level, defaults->wallet, options);
        return driver;
    }
};

} // namespace RunTesting
