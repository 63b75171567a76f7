/*
 * Stands in for the pointer, the game state and the level queue, so the developer tools can be
 * driven without a running game. Tests write the public fields to set up a situation, run the
 * tool, and then read the counters and fields that its calls changed. The fakes share no state
 * with each other.
 */
#pragma once
// Fakes for the developer tools' tests: the panel's input, the game state and the level queue.
#include "game/devtools/PanelInput.h"
#include "game/levels/ILevelsManager.h"
#include "game/run/IGameStateTracker.h"

namespace DevToolsTest {

class FakePanelInput final : public Frostmere::Runtime::Cheats::IPanelInput {
public:
    Frostmere::Runtime::Cheats::PointerState pointer;
    Engine::Vector2 screen{980, 1800};
    bool blocked = false;
    // The counts reveal repeated calls, which the flag alone would hide.
    int blocks = 0, unblocks = 0;
    Frostmere::Runtime::Cheats::PointerState Pointer() const override { return pointer; }
    Engine::Vector2 ScreenSize() const override { return screen; }
    Engine::Rect SafeArea() const override { return {}; }
    void BlockGame() override {
        blocked = true;
        ++blocks;
    }
    void UnblockGame() override {
        blocked = false;
        ++unblocks;
    }
    bool IsGameBlocked() const override { return blocked; }
    // Pointer at panel units (the panel's scale is screen width / 490).
    void At(float x, float y, bool down) {
        // With the default width of 980 the scale is 2, so At(10, 20) puts the pointer at (20,
        // 40). The width scales both axes.
        const float s = screen.x / 490.0f;
        pointer.position = {x * s, y * s};
        pointer.down = down;
    }
};

class FakeGameState final : public Frostmere::Runtime::Core::Services::IGameStateTracker {
public:
    Frostmere::GameState state = Frostmere::GameState::Menu;
    Frostmere::GameState GetGameState() const override { return state; }
    // Assigning to state raises nothing. A test that needs listeners to hear of a change must
    // raise this list itself.
    Frostmere::CallbackList<const Frostmere::Runtime::Core::Services::GameStateTransition&>& OnGameStateChanged() override {
        return _changed;
    }

private:
    Frostmere::CallbackList<const Frostmere::Runtime::Core::Services::GameStateTransition&> _changed;
};

// A level queue of `count` levels that steps like the real one, but cannot step below 0.
class FakeLevels final : public Frostmere::Runtime::Features::Levels::ILevelsManager {
public:
    // This index counts from 0 and keeps growing past count. With 5 levels, 12 gives a level index
    // of 12 % 5 = 2.
    int overall = 0;
    int count = 5;
    int loads = 0;
    bool loaded = true;
    std::string loadedScene;
    Frostmere::LevelInfo info;
    Frostmere::Runtime::Features::Levels::LevelController* CurrentLoadedLevelController() const override { return nullptr; }
    bool IsLevelLoaded() const override { return loaded; }
    // An empty queue gives 0, as a remainder by zero would be undefined.
    int LevelIndex() const override { return count > 0 ? overall % count : 0; }
    int OverallLevelIndex() const override { return overall; }
    const Frostmere::LevelInfo& CurrentLevelInfo() const override { return info; }
    int LevelsCount() const override { return count; }
    std::vector<std::string> GetUpcomingSceneNames(int) const override { return {}; }
    void Restart() override {}
    void Finish(const Engine::Vector3&) override {}
    void SetNextLevel() override { ++overall; }
    void SetPreviousLevel() override {
        if (overall > 0) --overall;
    }
    // This overload leaves loadedScene alone, so a test can tell a plain load from one that names
    // a scene.
    void LoadLevel() override { ++loads; }
    void LoadLevel(std::string_view scene) override {
        ++loads;
        loadedScene = scene;
    }
    void LoadEventScene(std::string_view) override {}
    void RestoreFromStorage() override {}
};

} // namespace DevToolsTest
