/*
 * Builds the surroundings a LevelsManager needs, so that tests can run the real load flow one
 * frame at a time. A test writes scenes as JSON into the fixture's folder, makes a manager and
 * pumps frames until a condition holds. The fakes append to a log that the test supplies, which
 * lets service calls and other events be compared as one sequence. The fixture installs its store
 * in the static LocalStorage and takes it out again at the end, so two fixtures must not be alive
 * at once.
 */
#pragma once
// A runtime with the level component types, a fresh key-value store, an asset loader over a
// temporary scene folder, and fakes of the progress and download services that log their calls.
#include "engine/assets/AssetLoader.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/levels/ILevelDownloadService.h"
#include "game/levels/ILevelProgressService.h"
#include "game/levels/LevelDownloadPopup.h"
#include "game/levels/LevelLoadingScreen.h"
#include "game/levels/LevelsConfig.h"
#include "game/levels/LevelsManager.h"
#include "game/levels/LevelsRegistration.h"
#include "game/shell/storage/LocalStorage.h"

#include "TestSupport.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace LevelsTest {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Levels;

inline LevelsList NumberedLevels(int count, const char* version = "1.0.0") {
    LevelsList list;
    // The first value counts from 0, the second value and the name from 1: the first entry is 0,
    // 1, "level_1".
    for (int i = 0; i < count; ++i) list.emplace_back(i, i + 1, "level_" + std::to_string(i + 1), version);
    return list;
}

// The getters return a constant zero, so a test learns only what Setup was handed. The -1 defaults
// show that Setup has not run yet.
struct FakeProgress final : ILevelProgressService {
    std::vector<std::string>* log = nullptr;
    float start = -1, end = -1;
    int overall = -1;
    float ProgressDistance() const override { return 0; }
    float ProgressNormalized() const override { return 0; }
    std::int32_t ProgressPercentage() const override { return 0; }
    float BestDistance() const override { return 0; }
    std::int32_t BestPercentage() const override { return 0; }
    void Setup(float s, float e, std::int32_t o) override {
        start = s, end = e, overall = o;
        if (log) log->push_back("setup");
    }
};

struct FakeDownloads final : Downloading::ILevelDownloadService {
    // Not owned, and null turns logging off. Pointing it at the vector that the event listeners
    // also fill gives one common order.
    std::vector<std::string>* log = nullptr;
    Engine::TaskScheduler* scheduler = nullptr;
    // What is left to download, by level name. A name without an entry reports 0, meaning nothing
    // to fetch.
    std::map<std::string, std::int64_t> sizes;
    std::vector<std::string> prefetched;
    int LookaheadCount() const override { return 2; }
    Downloading::LevelDownloadState State() const override { return {}; }
    Engine::Task<std::int64_t> GetDownloadSizeAsync(std::string name) override {
        if (log) log->push_back("size");
        // Asking contains first keeps a mere query from adding an entry, which indexing the map
        // would do.
        co_return sizes.contains(name) ? sizes[name] : 0;
    }
    bool TryGetCachedDownloadSize(std::string_view, std::int64_t&) const override { return false; }
    Engine::Task<> DownloadAsync(std::string name) override {
        if (log) log->push_back("download");
        // Suspends until the next frame, so the load flow really has to wait for a download. The
        // scheduler pointer is used unchecked and must be set before the first download.
        co_await scheduler->NextFrame();
        // From here on the level reports nothing left to fetch, so loading it again needs no
        // download.
        sizes[name] = 0;
    }
    void RequestPrefetch(const std::vector<std::string>& names) override {
        if (log) log->push_back("prefetch");
        prefetched = names;
    }
    void RequestDownload(std::string) override {}
    void RequestRetry() override {}
};

// A level scene as the generator writes them, cut down to what the load flow reads.
inline nlohmann::json HandMadeLevel(float slingshotZ, float finishZ,
                                    const std::string& guid = "0f8fad5b-d9cb-469f-a165-70867728950e") {
    using nlohmann::json;
    json missions = json::array();
    const float zs[] = {10, 20, 30, 40};
    // The marker at z 30 is the inactive one. The controller takes only what follows the last
    // inactive marker, which leaves the checkpoint at 40.
    const bool active[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i)
        missions.push_back({{"name", "Checkpoint" + std::to_string(i)}, {"active", active[i]}, {"position", {0, 0, zs[i]}}});
    // Components point at other objects by path, such as Level/Slingshot, so renaming an object
    // means changing its paths too. The order of the top-level objects also counts: the event
    // level test edits Pickups as objects[2].
    return json{
        {"objects", json::array({
                        {{"name", "LevelScope"},
                         {"components", json::array({{{"type", "LevelLifetimeScope"}, {"levelController", "Level"}}})}},
                        {{"name", "Level"},
                         {"components", json::array({{{"type", "LevelController"},
                                                      {"slingshotPosition", "Level/Slingshot"},
                                                      {"miniMissions", "Level/MiniMissions"},
                                                      {"levelFinishFX", "Level/Finish"},
                                                      {"id", guid}}})},
                         {"children", json::array({{{"name", "Slingshot"}, {"position", {0, 5, slingshotZ}}},
                                                   {{"name", "MiniMissions"}, {"children", missions}},
                                                   {{"name", "Finish"},
                                                    {"position", {0, 0, finishZ}},
                                                    {"components", json::array({{{"type", "LevelFinish"}}})}}})}},
                        {{"name", "Pickups"},
                         {"components", json::array({{{"type", "LevelCollectablesService"},
                                                      {"scope", "Level"},
                                                      {"collectables", json::array({"Pickups/Coin", "Pickups/Gift"})}}})},
                         {"children", json::array({{{"name", "Coin"},
                                                    {"components", json::array({{{"type", "Collectable"},
                                                                                 {"id", "11111111-2222-3333-4444-555555555555"},
                                                                                 {"kind", "coin"}}})}},
                                                   {{"name", "Gift"},
                                                    {"components", json::array({{{"type", "Collectable"},
                                                                                 {"id", "66666666-7777-8888-9999-000000000000"},
                                                                                 {"kind", "gift"}}})}}})}},
                    })}};
}

class LevelsFixture {
public:
    // Members are destroyed in reverse order. The folder comes first so that it outlives the
    // runtime reading from it, and the runtime stands above the scheduler reference and the
    // environment, which depend on it.
    TestSupport::TempDir dir;
    Engine::Runtime runtime;
    Engine::TaskScheduler& scheduler = runtime.AddSystem<Engine::TaskScheduler>(runtime);
    Engine::AssetLoader* assets = nullptr;
    std::unique_ptr<LevelsEnvironment> environment;
    FakeProgress progress;
    FakeDownloads downloads;
    LevelLoadingScreen* screen = nullptr;

    explicit LevelsFixture(std::string version = "1.0.0") {
        LocalStorage::SetStore(std::make_shared<Engine::KeyValueStore>(dir.Path() / "prefs.db"));
        // The component types have to be registered before a scene file that names them is loaded.
        RegisterLevelComponents(runtime.Components());
        std::filesystem::create_directories(dir.Path() / "scenes");
        runtime.Scenes().AddSceneFolder(dir.Path() / "scenes");
        Engine::AssetLoaderSettings settings;
        settings.cacheFolder = dir.Path() / "cache";
        assets = &runtime.AddSystem<Engine::AssetLoader>(runtime, nullptr, settings);
        environment = std::make_unique<LevelsEnvironment>(LevelsEnvironment{*assets, scheduler, std::move(version)});
        downloads.scheduler = &scheduler;
        auto& game = runtime.Scenes().CreateScene("Game");
        screen = &game.CreateObject("LevelLoadingScreen").AddComponent<LevelLoadingScreen>();
    }
    // This body runs before the members go, so LocalStorage drops its pointer to the store while
    // the folder with prefs.db still exists.
    ~LevelsFixture() { LocalStorage::SetStore(nullptr); }

    void WriteScene(const std::string& name, const nlohmann::json& document) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a load can start.
        std::ofstream(dir.Path() / "scenes" / (name + ".scene.json")) << document.dump();
    }
    std::unique_ptr<LevelsManager> MakeManager() {
        // The manager works with the fixture's own fakes and screen, so the fixture has to outlive
        // it.
        return std::make_unique<LevelsManager>(progress, downloads, *screen, *environment,
                                               Downloading::LevelDownloadPopup::EnsureInstance(runtime, nullptr));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Frame(1.0 / 60.0);
    }
    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame. A load that never finishes gives false after 200 frames, about
    // 3.3 simulated seconds, instead of hanging. The condition is called many times, so one that
    // keeps state must allow for that.
    template <typename F>
    bool RunUntil(F done, int maxFrames = 200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            runtime.Frame(1.0 / 60.0);
        }
        return done();
    }
};

} // namespace LevelsTest
