/*
 * Keeps a queue of scene names whose front is the current level, stores it with the overall and
 * loop counters, and loads the scene it names. Stepping to the next or previous level only changes
 * and saves this state; LoadLevel then announces the level and starts a coroutine that unloads the
 * old scene, downloads if needed, and loads and prepares the new one. One such flow runs at a
 * time, and requests made meanwhile become a single follow-up load. A debug or event level, while
 * set, takes precedence over the queue. The lifetime token and the alive flag tell a suspended
 * flow that the manager is gone.
 */
#include "game/levels/LevelsManager.h"

#include "engine/assets/AssetLoader.h"
#include "engine/async/TaskScheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "game/levels/ILevelDownloadService.h"
#include "game/levels/ILevelProgressService.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelDownloadPopup.h"
#include "game/levels/LevelLifetimeScope.h"
#include "game/levels/LevelLoadingScreen.h"
#include "game/levels/LevelsConfig.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <stdexcept>

namespace Frostmere::Runtime::Features::Levels {
namespace {

// Static because CurrentLevelInfo returns a reference, which has to outlive the call.
const LevelInfo& EmptyLevel() {
    static const LevelInfo empty(LevelInfo::EVENT_LEVEL_INDEX, LevelInfo::EVENT_LEVEL_INDEX, "", "0.0.0.0");
    return empty;
}

LevelInfo OneOff(std::string_view sceneName) {
    return LevelInfo(LevelInfo::EVENT_LEVEL_INDEX, LevelInfo::EVENT_LEVEL_INDEX, std::string(sceneName), "0.0.0.0");
}

// Works with the handle and not the scene's address, because the scene object may be gone while
// its unload is awaited.
bool IsSceneLoaded(Engine::SceneManager& scenes, int handle) {
    for (std::size_t i = 0; i < scenes.SceneCount(); ++i)
        if (scenes.SceneAt(i).Handle() == handle) return true;
    return false;
}

} // namespace

LevelsManager::LevelsManager(ILevelProgressService& progress, Downloading::ILevelDownloadService& downloads,
                             LevelLoadingScreen& loadingScreen, LevelsEnvironment& environment,
                             Downloading::LevelDownloadPopup& popup)
    : _progress(progress), _downloads(downloads), _loadingScreen(loadingScreen), _environment(environment), _popup(popup) {
    // Reading the state here lets the manager answer questions about the current level before
    // Initialize starts the first load. The environment must be set by then, as the update step
    // reads the running version from it.
    LoadCurrentInfo();
}

LevelsManager::~LevelsManager() {
    // Cancels the waits that hold the token, then clears the flag that Load checks through its own
    // copy of the pointer before it touches a member again.
    _lifetime.Cancel();
    *_alive = false;
}

// Null until a level is prepared, and again from the unload of the old level until the next one is
// ready. The cast holds because only a LevelController is ever stored in the handle.
LevelController* LevelsManager::CurrentLoadedLevelController() const {
    return static_cast<LevelController*>(_loadedController.Get());
}

int LevelsManager::LevelsCount() const { return static_cast<int>(LevelsConfig::Levels().size()); }

// Gives -1 for an empty queue and also for a front name that is not in the list, such as a debug
// scene.
int LevelsManager::LevelIndex() const {
    if (_levelsQueue.empty()) return -1;
    return LevelsConfig::GetLevelIndexBySceneName(_levelsQueue.front());
}

// The result refers to the debug entry, the level list or the static empty level, so it should not
// be kept across a change of level or a reset of the list.
const LevelInfo& LevelsManager::CurrentLevelInfo() const {
    if (_debugLevelInfo) return *_debugLevelInfo;
    const int index = LevelIndex();
    if (index < 0) return EmptyLevel();
    return LevelsConfig::Levels()[static_cast<std::size_t>(index)];
}

// Starts at 1 because the front is the level in play. When the queue runs short, names follow from
// the start of the list and wrap around: with the list A, B, C, the queue B, C and a count of 3,
// the result is C, A, B. An empty list can give fewer names than asked for.
std::vector<std::string> LevelsManager::GetUpcomingSceneNames(int count) const {
    std::vector<std::string> names;
    if (count <= 0) return names;
    for (std::size_t i = 1; i < _levelsQueue.size() && static_cast<int>(names.size()) < count; ++i)
        names.push_back(_levelsQueue[i]);
    const auto& levels = LevelsConfig::Levels();
    for (std::size_t n = 0; !levels.empty() && static_cast<int>(names.size()) < count; ++n)
        names.push_back(levels[n % levels.size()].SceneName);
    return names;
}

// The legacy step must come first: it writes the current keys, which the reads after it pick up.
void LevelsManager::LoadCurrentInfo() {
    LoadCurrentInfoLegacy();
    _overallLevelIndex = LocalStorage::GetInt(LEVEL_KEY, 0);
    _levelLoopIndex = LocalStorage::GetInt(LEVEL_LOOP_KEY, 0);
    DeserializeLevelsQueue();
}

// Turns an old numbered save into a queue and counters. It works once, because the old key is
// deleted at the end and later calls return at the first check.
void LevelsManager::LoadCurrentInfoLegacy() {
    if (!LocalStorage::HasKey(LEVEL_KEY_DEPRECATED_1_9_3)) return;
    const auto& levels = LevelsConfig::Levels();
    const int n = std::max(LocalStorage::GetInt(LEVEL_KEY_DEPRECATED_1_9_3, 0), 0);
    _overallLevelIndex = n;
    // The quotient is the loop and the remainder the place in it. If a loop had 20 levels, a saved
    // 45 would give loop 2 and place 5.
    _levelLoopIndex = n / LegacyLevelsPerLoop;
    const std::size_t i = static_cast<std::size_t>(n % LegacyLevelsPerLoop);
    _levelsQueue.clear();
    auto queued = [this](const std::string& name) {
        return std::find(_levelsQueue.begin(), _levelsQueue.end(), name) != _levelsQueue.end();
    };
    // In the first loop, or when the list is no longer than one old loop, the queue is simply the
    // rest of the list from the saved place.
    if (n < LegacyLevelsPerLoop || levels.size() <= static_cast<std::size_t>(LegacyLevelsPerLoop)) {
        for (std::size_t k = i; k < levels.size(); ++k) _levelsQueue.push_back(levels[k].SceneName);
    } else {
        // In range, because the place is below the old loop length and the list is longer than
        // that in this branch.
        _levelsQueue.push_back(levels[i].SceneName);
        // Levels added since the numbered save come next, as an update would have placed them.
        for (const auto& level : levels)
            if (level.AddedInVersion > Version(0, 0, 0)) _levelsQueue.push_back(level.SceneName);
        // The rest of the list follows in order, leaving out the added levels that the loop above
        // has already queued.
        for (std::size_t k = i + 1; k < levels.size(); ++k)
            if (!queued(levels[k].SceneName)) _levelsQueue.push_back(levels[k].SceneName);
    }
    LocalStorage::DeleteKey(LEVEL_KEY_DEPRECATED_1_9_3);
    SaveCurrentInfo();
}

// Reads the saved queue and adds new levels only when the running version is newer than the saved
// one. The result is not saved here: until the next SaveCurrentInfo, each read starts from the
// same stored queue and version and repeats the step.
void LevelsManager::DeserializeLevelsQueue() {
    const auto& levels = LevelsConfig::Levels();
    const std::string text = LocalStorage::HasKey(LEVELS_QUEUE_KEY) ? LocalStorage::GetString(LEVELS_QUEUE_KEY) : "";
    _levelsQueue = LevelsQueueUtility::ParseSavedQueue(text, levels);
    if (_levelsQueue.empty()) {
        Engine::Log::Warning("[LevelsManager] Queue is empty! Rebuilding default queue.");
        _levelsQueue = LevelsQueueUtility::BuildDefaultQueue(levels);
    }
    const std::string savedText = LocalStorage::GetString(LEVEL_VERSION_KEY, "");
    if (savedText.empty()) return;
    const auto saved = Version::TryParse(savedText);
    const auto running = Version::TryParse(_environment.applicationVersion);
    if (!saved || !running) {
        // Without two readable versions there is no telling what is new: keep the queue.
        Engine::Log::WarningOnce("levels.version", "[LevelsManager] Skipped the update step: version '{}' or '{}' does not read",
                                 savedText, _environment.applicationVersion);
        return;
    }
    // The same version or an older one leaves the queue as it was read.
    if (!(*running > *saved)) return;
    if (_levelLoopIndex != 0) LevelsQueueUtility::InjectNewLevels(_levelsQueue, *saved, *running, levels);
    else LevelsQueueUtility::PushBack(_levelsQueue, *saved, *running, levels);
}

// The version goes in together with the queue, since the update step compares it with the running
// one to find the levels this queue has not yet taken in.
void LevelsManager::SaveCurrentInfo() {
    LocalStorage::SetString(LEVEL_VERSION_KEY, _environment.applicationVersion);
    LocalStorage::SetInt(LEVEL_KEY, _overallLevelIndex);
    LocalStorage::SetInt(LEVEL_LOOP_KEY, _levelLoopIndex);
    LocalStorage::SetString(LEVELS_QUEUE_KEY, LevelsQueueUtility::Serialize(_levelsQueue));
}

// Changes and saves the state but loads nothing; LoadLevel is a separate call. With one level
// left, overall 4 and loop 0, the result is overall 5, loop 1 and a fresh default queue.
void LevelsManager::SetNextLevel() {
    _overallLevelIndex += 1;
    if (!_levelsQueue.empty()) _levelsQueue.pop_front();
    if (_levelsQueue.empty()) {
        _levelLoopIndex += 1;
        _levelsQueue = LevelsQueueUtility::BuildDefaultQueue(LevelsConfig::Levels());
    }
    SaveCurrentInfo();
}

void LevelsManager::SetPreviousLevel() {
    const auto& levels = LevelsConfig::Levels();
    // A one-off level has no place in the list to step back from.
    if (levels.empty() || CurrentLevelInfo().Index < 0) {
        Engine::Log::Warning("[LevelsManager] No previous level: the current level is not in the list.");
        return;
    }
    _overallLevelIndex -= 1;
    // Stepping back from 0 wraps to the end of the list: with 10 levels it becomes 9.
    if (_overallLevelIndex < 0) _overallLevelIndex = LevelsCount() - 1;
    // Must be read before the queue is cleared, because the current level is found through the
    // queue's front.
    const int i = CurrentLevelInfo().Index;
    _levelsQueue.clear();
    // From index 3 the queue is rebuilt from index 2 to the end of the list. From index 0 it holds
    // just the last level, and the loop counter goes back by one but not below 0.
    if (i != 0) {
        for (std::size_t k = static_cast<std::size_t>(i - 1); k < levels.size(); ++k) _levelsQueue.push_back(levels[k].SceneName);
    } else {
        _levelLoopIndex = std::max(_levelLoopIndex - 1, 0);
        _levelsQueue.push_back(levels.back().SceneName);
    }
    SaveCurrentInfo();
}

// A listed scene moves the player's progress to its place and saves it. An unlisted one becomes
// the debug level and replaces the queue in memory only, without writing to the store.
void LevelsManager::LoadLevel(std::string_view sceneName) {
    _levelsQueue.clear();
    const int i = LevelsConfig::FindLevelIndex([sceneName](const LevelInfo& l) { return l.SceneName == sceneName; });
    if (i < 0) {
        Engine::Log::Warning("[LevelsManager] Couldn't find '{}' in LevelsConfig \u2014 probably a debug level. Loading it "
                             "manually.",
                             sceneName);
        _debugLevelInfo = OneOff(sceneName);
        _levelsQueue.emplace_back(sceneName);
    } else {
        const auto& levels = LevelsConfig::Levels();
        _debugLevelInfo.reset();
        _overallLevelIndex = levels[static_cast<std::size_t>(i)].Index;
        _levelLoopIndex = 0;
        for (std::size_t k = static_cast<std::size_t>(i); k < levels.size(); ++k) _levelsQueue.push_back(levels[k].SceneName);
        SaveCurrentInfo();
    }
    LoadLevel();
}

// Nothing is saved here, so the stored progress stays as it was and RestoreFromStorage can bring
// the player's own queue back after the event.
void LevelsManager::LoadEventScene(std::string_view sceneName) {
    _debugLevelInfo = OneOff(sceneName);
    _levelsQueue.clear();
    _levelsQueue.emplace_back(sceneName);
    LoadLevel();
}

void LevelsManager::RestoreFromStorage() {
    // Has to go before the load, since CurrentLevelInfo prefers the debug entry to the restored
    // queue.
    _debugLevelInfo.reset();
    LoadCurrentInfo();
    LoadLevel();
}

void LevelsManager::OnLocalStorageCleared() {
    LoadCurrentInfo();
    LoadLevel();
}

void LevelsManager::Initialize() {
    LoadLevel();
    // The callback holds this manager, so Dispose must release the subscription before the manager
    // is destroyed.
    _clearedSubscription = LocalStorage::AddOnCleared([this] { OnLocalStorageCleared(); });
}

void LevelsManager::Dispose() { _clearedSubscription.Release(); }

// Ignored while no level is ready, for example during a load; Finish behaves the same way.
void LevelsManager::Restart() {
    if (auto* controller = CurrentLoadedLevelController()) controller->Restart();
}

void LevelsManager::Finish(const Engine::Vector3& position) {
    if (auto* controller = CurrentLoadedLevelController()) controller->Finish(position);
}

// The change event is raised at once, before any loading, and also when the load itself has to
// wait for a running one.
void LevelsManager::LoadLevel() {
    EventBus<LevelChangedEvent>::Raise(LevelChangedEvent(_overallLevelIndex, CurrentLevelInfo()));
    if (CurrentLevelInfo().SceneName.empty()) {
        Engine::Log::Error("[LevelsManager] There is no level to load: the level list is empty.");
        EventBus<NoLevelToLoadEvent>::Raise();
        return;
    }
    // A load asked for while one runs follows it, for whatever level is current by then.
    if (_loading) {
        // A flag and not a count: three requests during one load lead to one more load.
        _loadPending = true;
        return;
    }
    // Not awaited: a failure of the flow is reported by the task library.
    Load().Forget();
}

Engine::Task<> LevelsManager::Load() {
    // This copy of the pointer lives in the coroutine's frame, so the flag can still be read after
    // the manager is gone.
    const auto alive = _alive;
    _loading = true;
    std::exception_ptr failure;
    try {
        co_await LoadSteps();
    } catch (...) {
        // The failure is held back so that the loading flag is cleared and a pending load started
        // first; otherwise one failed load would block the later ones. It is rethrown at the end,
        // but dropped when the manager no longer exists.
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    _loading = false;
    if (_loadPending) {
        _loadPending = false;
        Load().Forget();
    }
    if (failure) std::rethrow_exception(failure);
}

// The scheduler's waits take the token themselves. The download, scene load and prepare calls do
// not, so the token is checked after each of them before any member is used.
Engine::Task<> LevelsManager::LoadSteps() {
    const Engine::CancellationToken token = _lifetime.Token();
    Engine::SceneManager& scenes = _environment.assets.Scenes();
    // Stays true only when there is no previous level to unload, and is handed to the loading
    // screen's Hide at the end.
    bool instant = true;
    if (auto* previous = CurrentLoadedLevelController()) {
        instant = false;
        Engine::Scene& scene = previous->GetGameObject().GetScene();
        const int handle = scene.Handle();
        // Cleared before the unload, so that no caller gets the controller of a scene that is
        // going away.
        _loadedController = nullptr;
        scenes.UnloadScene(scene);
        co_await _environment.scheduler.Until([&scenes, handle] { return !IsSceneLoaded(scenes, handle); }, token);
    } else {
        // The first load is started while the game scene's scope is still being built; the
        // level's scope is its child, so the scene loads once that build is done.
        co_await _environment.scheduler.NextFrame(token);
    }

    const std::int64_t size = co_await _downloads.GetDownloadSizeAsync(CurrentLevelInfo().SceneName);
    token.ThrowIfCancellationRequested();
    // With nothing to download the popup is not shown at all.
    if (size > 0) {
        _loadingScreen.Show(true);
        _popup.Show(_downloads);
        co_await _downloads.DownloadAsync(CurrentLevelInfo().SceneName);
        token.ThrowIfCancellationRequested();
        _popup.Hide();
    }

    LevelController* controller = co_await LoadLevelAsync();
    token.ThrowIfCancellationRequested();
    if (!controller) throw std::runtime_error("");

    co_await controller->PrepareAsync();
    token.ThrowIfCancellationRequested();
    // Set only after the prepare step is done, so the run does not see a half-prepared level.
    _loadedController = controller;
    co_await _environment.scheduler.NextFrame(token);
    _loadingScreen.Hide(instant);
    _onLevelChanged(_overallLevelIndex, LevelIndex());
    // The level-changed listeners run before this and the loading-end event comes after it, so
    // handlers of that event find the progress already set up for the new level.
    _progress.Setup(controller->SlingshotPosition().z, controller->FinishPosition(), _overallLevelIndex);
    EventBus<LevelLoadingEndEvent>::Raise(LevelLoadingEndEvent(_overallLevelIndex, CurrentLevelInfo()));
    // Asked for last, so that the prefetch does not compete with the current level's own download.
    _downloads.RequestPrefetch(GetUpcomingSceneNames(_downloads.LookaheadCount()));
}

Engine::Task<LevelController*> LevelsManager::LoadLevelAsync() {
    // Needed here too, because LoadSteps shows the screen only when there is something to
    // download.
    _loadingScreen.Show(true);
    EventBus<LevelLoadingStartEvent>::Raise(LevelLoadingStartEvent(_overallLevelIndex, CurrentLevelInfo()));
    Engine::Scene* scene = _environment.assets.LoadScene(CurrentLevelInfo().SceneName);
    if (!scene) throw std::runtime_error("The level scene '" + CurrentLevelInfo().SceneName + "' did not load");
    _environment.assets.Scenes().SetActiveScene(*scene);
    // Only root objects are searched, and the first scope found decides, even if it has no
    // container. A null result makes LoadSteps throw.
    for (const auto& root : scene->RootObjects())
        if (auto* scope = root->GetComponent<LevelLifetimeScope>()) {
            auto* container = scope->GetContainer();
            // Optional: a level scene without a controller is reported as not loaded.
            co_return container ? container->TryResolve<LevelController>() : nullptr;
        }
    co_return nullptr;
}

} // namespace Frostmere::Runtime::Features::Levels
