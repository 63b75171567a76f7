/*
 * Declares the object that serves the level flow to the game through ILevelsManager and the level
 * numbers to the counters through ILevelsProgressionTracker. Position, loop and queue are plain
 * members that can be read without touching storage, while loading is a chain of engine tasks.
 * Event levels use the same object: TimeLimitedEventLevelsManager enters one with LoadEventScene
 * and comes back with RestoreFromStorage.
 */
#pragma once
// The player's place in the level list: a queue of scene names whose head is the current level,
// an overall counter that grows while the player advances, and a loop counter; all four kept in
// the key-value store. It also runs the load flow of the current level.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/di/Deps.h"
#include "engine/di/EntryPoints.h"
#include "engine/core/Component.h"
#include "game/levels/ILevelDownloadService.h"
#include "game/levels/ILevelProgressService.h"
#include "game/levels/ILevelsManager.h"
#include "game/levels/LevelLoadingScreen.h"
#include "game/levels/LevelsProgressionTracker.h"
#include "game/levels/LevelsQueueUtility.h"
#include "game/shell/storage/CallbackList.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine {
// Declared by name alone, because this header holds the loader and the scheduler by reference and
// never needs their size.
class AssetLoader;
class TaskScheduler;
} // namespace Engine

namespace Frostmere::Runtime::Features::Levels::Downloading {
class LevelDownloadPopup;
}

namespace Frostmere::Runtime::Features::Levels {

// What the load flow needs from the engine, registered by the levels installer.
struct LevelsEnvironment {
    // Both engine objects are borrowed, so they have to outlive the environment and whoever reads
    // it.
    Engine::AssetLoader& assets;
    Engine::TaskScheduler& scheduler;
    std::string applicationVersion;
};

class LevelsManager final : public ILevelsManager,
                            public ILevelsProgressionTracker,
                            public Engine::IInitializable,
                            public Engine::IDisposable {
public:
    // These texts are the names under which progress already lies on players' devices. Changing
    // one leaves the old value unread under its old name, so a rename needs a migration.
    static constexpr const char* LEVEL_VERSION_KEY = "level_version";
    static constexpr const char* LEVEL_KEY = "level_index";
    static constexpr const char* LEVEL_LOOP_KEY = "level_loop";
    // The stored name is "level_name", although the value is the whole queue; keep the text as it
    // is when renaming the constant.
    static constexpr const char* LEVELS_QUEUE_KEY = "level_name";
    static constexpr const char* LEVEL_KEY_DEPRECATED_1_9_3 = "level";
    static constexpr int LegacyLevelsPerLoop = 17;

    using Inject = Engine::Deps<ILevelProgressService&, Downloading::ILevelDownloadService&, LevelLoadingScreen&,
                                LevelsEnvironment&, Downloading::LevelDownloadPopup&>;
    // Takes the five references in the order in which Inject lists their types; a dependency added
    // to one list belongs in the other as well.
    LevelsManager(ILevelProgressService& progress, Downloading::ILevelDownloadService& downloads,
                  LevelLoadingScreen& loadingScreen, LevelsEnvironment& environment, Downloading::LevelDownloadPopup& popup);
    ~LevelsManager() override;

    // ILevelsManager
    LevelController* CurrentLoadedLevelController() const override;
    // Derived from the controller instead of a flag of its own, so the two answers cannot
    // disagree.
    bool IsLevelLoaded() const override { return CurrentLoadedLevelController() != nullptr; }
    int LevelIndex() const override;
    int OverallLevelIndex() const override { return _overallLevelIndex; }
    const LevelInfo& CurrentLevelInfo() const override;
    int LevelsCount() const override;
    std::vector<std::string> GetUpcomingSceneNames(int count) const override;
    void Restart() override;
    void Finish(const Engine::Vector3& position) override;
    void SetNextLevel() override;
    void SetPreviousLevel() override;
    void LoadLevel() override;
    void LoadLevel(std::string_view sceneName) override;
    void LoadEventScene(std::string_view sceneName) override;
    void RestoreFromStorage() override;

    // ILevelsProgressionTracker
    CallbackList<int, int>& OnLevelChanged() override { return _onLevelChanged; }

    void Initialize() override;
    void Dispose() override;

    int LevelLoopIndex() const { return _levelLoopIndex; }
    // Hands out the live queue, not a copy; iterators into it do not survive a change of the
    // queue.
    const LevelsQueue& Queue() const { return _levelsQueue; }

private:
    void LoadCurrentInfo();
    void LoadCurrentInfoLegacy();
    void DeserializeLevelsQueue();
    void SaveCurrentInfo();
    void OnLocalStorageCleared();
    Engine::Task<> Load();
    Engine::Task<> LoadSteps();
    Engine::Task<LevelController*> LoadLevelAsync();

    // The five collaborators are borrowed and have to live longer than the manager.
    ILevelProgressService& _progress;
    Downloading::ILevelDownloadService& _downloads;
    LevelLoadingScreen& _loadingScreen;
    LevelsEnvironment& _environment;
    Downloading::LevelDownloadPopup& _popup;

    int _overallLevelIndex = 0;
    int _levelLoopIndex = 0;
    LevelsQueue _levelsQueue;
    // Empty unless a level info has been put here; test it before reading.
    std::optional<LevelInfo> _debugLevelInfo;
    Engine::Ref<Engine::Component> _loadedController;
    CallbackList<int, int> _onLevelChanged;
    Engine::Connection _clearedSubscription;
    // A running load stops at its next wait once the manager is gone.
    Engine::CancellationSource _lifetime;
    // Shared rather than a plain bool, so a holder of a copy can still look at it after the
    // manager is destroyed.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _loading = false;
    bool _loadPending = false;
};

} // namespace Frostmere::Runtime::Features::Levels
