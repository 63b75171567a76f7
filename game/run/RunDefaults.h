#pragma once
// The run's stand-ins, registered before every feature so that a feature's own registration
// replaces them: the built-in hills as the level, best distances in the key-value store,
// upgrades held in memory, no tickets feature, logged analytics, no sounds or offers. The stick
// read straight from the "Player" action map is the run's own input.
#include "engine/di/Deps.h"
#include "game/run/RunInterfaces.h"

#include "engine/core/Connection.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class ContainerBuilder;
class InputSystem;
} // namespace Engine

namespace Frostmere {

struct GameStateChangedEvent;

// The built-in hill in play, described by numbers; the run's hill host loads it.
class DefaultRunLevel : public IRunLevel {
public:
    struct Description {
        Engine::Vector3 slingshotPosition{0, 0, 0};
        float finishPosition = 1000.0f;
        std::vector<float> checkpoints; // world z of each, ascending
    };
    int OverallLevelIndex() const override { return _overallIndex; }
    int LevelIndex() const override { return _levelCount > 0 ? _overallIndex % _levelCount : 0; }
    LevelInfo CurrentLevelInfo() const override;
    bool HasLoadedLevel() const override { return _loaded; }
    Engine::Vector3 SlingshotPosition() const override { return _description.slingshotPosition; }
    float FinishPosition() const override { return _description.finishPosition; }
    int GetMinimissionIndex(float distance) const override;
    void Restart() override {}
    void Finish(const Engine::Vector3&) override {}
    void SetNextLevel() override { ++_overallIndex; }
    void SetPreviousLevel() override { _overallIndex = _overallIndex > 0 ? _overallIndex - 1 : 0; }
    void LoadLevel() override;
    bool IsEventActive() const override { return false; }

    // The level that LoadLevel makes; `loader` builds it and raises the load's end.
    void SetLoader(std::function<void(int overallIndex)> loader) { _loader = std::move(loader); }
    void SetLoaded(const Description& description) {
        _description = description;
        _loaded = true;
    }
    void SetOverallIndex(int index) { _overallIndex = index; }
    void SetLevelCount(int count) { _levelCount = count; }

private:
    Description _description;
    std::function<void(int)> _loader;
    int _overallIndex = 0;
    int _levelCount = 3;
    bool _loaded = false;
};

// The best distance of each level, kept in the key-value store.
class StoredRunProgress final : public IRunProgress {
public:
    using Inject = Engine::Deps<IRunLevel&>;
    explicit StoredRunProgress(const IRunLevel& level) : _level(level) {}
    float BestDistance() const override;
    void GameOver(float distance) override;
    void Finish(float distance) override;

private:
    std::string Key() const;
    const IRunLevel& _level;
};

class MemoryRunUpgrades final : public IRunUpgrades {
public:
    int Level(UpgradeType type) const override { return _levels[static_cast<int>(type)]; }
    int CycleSize(UpgradeType) const override { return 5; }
    CallbackList<UpgradeType, int, bool>& OnUpgradeUpdated() override { return _updated; }
    int SledCount() const override { return 3; }
    void SelectSled(int id) override { _selectedSled = id; }
    void SetLevel(UpgradeType type, int level, bool immediately = false);
    int SelectedSled() const { return _selectedSled; }

private:
    int _levels[4] = {1, 1, 1, 1};
    int _selectedSled = 0;
    CallbackList<UpgradeType, int, bool> _updated;
};

class FixedTicketMultiplier final : public ITicketMultiplier {
public:
    int CurrentMultiplier() const override { return current; }
    void BeginRun() override { _run = current; }
    int RunMultiplier() const override { return _run; }
    void ResetRun() override { _run = 1; }
    bool IsEndScreenEnabled() const override { return endScreenEnabled; }

    int current = 1;
    bool endScreenEnabled = false;

private:
    int _run = 1;
};

class FixedTicketsFeature final : public ITicketsFeature {
public:
    bool IsTicketsFeatureEnabled() const override { return enabled; }
    int TicketsFeatureActivationLevel() const override { return activationLevel; }
    bool enabled = false;
    int activationLevel = 1;
};

// "o_try": one more on every change of the game state to Play.
class StoredRunAttempts final : public IRunAttempts {
public:
    StoredRunAttempts();
    ~StoredRunAttempts() override;
    StoredRunAttempts(const StoredRunAttempts&) = delete;
    StoredRunAttempts& operator=(const StoredRunAttempts&) = delete;
    int TotalAttempts() const override;

private:
    void OnGameStateChanged(const GameStateChangedEvent& e);
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

class LoggedRunAnalytics : public IRunAnalytics {
public:
    void LevelStart(const RunInfo& info) override;
    void LevelCompleted(const RunInfo& info) override;
    void LevelFail(const RunInfo& info) override;
};

class QuietRunFeedback final : public IRunFeedback {
public:
    void PlaySound(const std::string&) override {}
    void ShowRatingPrompt() override {}
};

class NoRunOffers : public IRunOffers {
public:
    void TryProposeOffer(std::function<void()> done) override {
        if (done) done();
    }
    void ShowInterstitial(const std::string&) override {}
};

// The steering stick from "Player/Move", and a pointer drag from "Player/PointerPress" and
// "Player/PointerPosition" read as a stick around the point where the press began.
class ActionMapStickInput final : public IRunStickInput {
public:
    explicit ActionMapStickInput(Engine::InputSystem* input, float dragRadiusPixels = 180.0f);
    ~ActionMapStickInput() override;
    ActionMapStickInput(const ActionMapStickInput&) = delete;
    ActionMapStickInput& operator=(const ActionMapStickInput&) = delete;
    CallbackList<bool>& OnStickPressed() override { return _pressed; }
    CallbackList<Engine::Vector2>& OnStickMoved() override { return _moved; }

    // A press that begins over a screen control belongs to that control, not to the ride.
    void SetPointerBlocker(std::function<bool(Engine::Vector2 windowPoint)> blocked) { _blocked = std::move(blocked); }

    // For code that drives the stick directly (the developer panel, tests).
    void StickPress() { SetValue(_value, true); }
    void StickMove(const Engine::Vector2& v) { SetValue(v, false); }

private:
    void SetValue(const Engine::Vector2& v, bool forcePress);
    void OnPointer();

    Engine::InputSystem* _input;
    std::weak_ptr<const void> _inputLifetime;
    float _dragRadius;
    CallbackList<bool> _pressed;
    CallbackList<Engine::Vector2> _moved;
    Engine::Vector2 _value{0, 0};
    Engine::Vector2 _pointerStart{0, 0};
    bool _pointerDown = false;
    bool _pressIgnored = false;
    std::function<bool(Engine::Vector2)> _blocked;
    std::vector<Engine::Connection> _callbacks;
};

// Every stand-in, each made only when something resolves it (a replaced one never is): the
// level also as DefaultRunLevel for the hill host, and the world's links of RunWorldLinks.
void RegisterRunDefaults(Engine::ContainerBuilder& builder);

} // namespace Frostmere
