#pragma once
// Stand-ins for the run's services until the features behind them are in the scene: a level
// described by numbers, stored balances without fountains, upgrades held in memory, no tickets
// feature, logged analytics, and the stick read straight from the "Player" action map.
#include "game/run/RunServices.h"

#include "engine/core/Connection.h"

#include <memory>
#include <vector>

namespace Engine {
class InputSystem;
}

namespace Frostmere {

struct GameStateChangedEvent;

class DefaultRunLevel final : public IRunLevel {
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
    void Restart() override { ++restartCount; }
    void Finish(const Engine::Vector3&) override { ++finishCount; }
    void SetNextLevel() override { ++_overallIndex; }
    void SetPreviousLevel() override { _overallIndex = _overallIndex > 0 ? _overallIndex - 1 : 0; }
    void LoadLevel() override;
    bool IsEventActive() const override { return eventActive; }

    // The level that LoadLevel makes; `loader` builds it and raises the load's end.
    void SetLoader(std::function<void(int overallIndex)> loader) { _loader = std::move(loader); }
    void SetLoaded(const Description& description) {
        _description = description;
        _loaded = true;
    }
    void SetOverallIndex(int index) { _overallIndex = index; }
    void SetLevelCount(int count) { _levelCount = count; }

    bool eventActive = false;
    int restartCount = 0;
    int finishCount = 0;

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
    void SelectSled(int id) override { selectedSled = id; }
    void SetLevel(UpgradeType type, int level, bool immediately = false);

    int selectedSled = 0;

private:
    int _levels[4] = {1, 1, 1, 1};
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
    // Off while the attempt tracker of the counters counts the same key.
    void SetCounting(bool counting) { _counting = counting; }

private:
    void OnGameStateChanged(const GameStateChangedEvent& e);
    bool _counting = true;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// A balance under its identifier in the key-value store, optionally with a fountain that
// emits at once.
class StoredRunCurrency final : public IRunCurrency {
public:
    StoredRunCurrency(std::string id, int defaultValue, bool hasFountain = false)
        : _id(std::move(id)), _default(defaultValue), _hasFountain(hasFountain) {}
    const std::string& ID() const override { return _id; }
    int Value() const override;
    void AddValue(int amount, bool silent) override;
    void SubValue(int amount) override;
    bool HasFountain() const override { return _hasFountain; }
    void EmitAsync(const Engine::Vector3&, int amount, const Engine::Vector3&, std::function<void()> done) override;
    void SetFountain(bool hasFountain) { _hasFountain = hasFountain; }

    int emitted = 0;

private:
    std::string _id;
    int _default;
    bool _hasFountain;
};

class StoredRunWallet final : public IRunWallet {
public:
    StoredRunWallet();
    IRunCurrency& Coins() override { return coins; }
    IRunCurrency& Gems() override { return gems; }
    IRunCurrency& Tickets() override { return tickets; }
    IRunCurrency* IncomeCurrency() override { return nullptr; }
    void ReportSpend(IRunCurrency& currency, int amount, const RunTransaction& transaction) override;

    StoredRunCurrency coins;
    StoredRunCurrency gems;
    StoredRunCurrency tickets;
    std::vector<RunTransaction> spends;
};

class LoggedRunAnalytics final : public IRunAnalytics {
public:
    void LevelStart(const RunInfo& info) override;
    void LevelCompleted(const RunInfo& info) override;
    void LevelFail(const RunInfo& info) override;
    int starts = 0, completions = 0, fails = 0;
};

// Records what the run asks for; in the game it also passes everything on to the real feedback.
class SilentRunFeedback final : public IRunFeedback {
public:
    void HapticLight() override {
        ++lightHaptics;
        if (forward) forward->HapticLight();
    }
    void HapticHeavy() override {
        ++heavyHaptics;
        if (forward) forward->HapticHeavy();
    }
    void PlaySound(const std::string& id) override {
        sounds.push_back(id);
        if (forward) forward->PlaySound(id);
    }
    void ShowRatingPrompt() override {
        ++ratingPrompts;
        if (forward) forward->ShowRatingPrompt();
    }
    void UpdateFogDensity(float distance) override {
        fogDistance = distance;
        if (forward) forward->UpdateFogDensity(distance);
    }
    int lightHaptics = 0, heavyHaptics = 0, ratingPrompts = 0;
    float fogDistance = 0;
    std::vector<std::string> sounds;
    IRunFeedback* forward = nullptr;
};

class NoRunOffers final : public IRunOffers {
public:
    void TryProposeOffer(std::function<void()> done) override {
        if (done) done();
    }
    void ShowInterstitial(const std::string&) override { ++interstitials; }
    int interstitials = 0;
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
    std::vector<std::pair<void*, int>> _callbacks; // (action, callback id)
};

// One of each stand-in, wired to each other.
struct RunDefaults {
    explicit RunDefaults(Engine::InputSystem* input = nullptr);
    RunServices Services();

    DefaultRunLevel level;
    StoredRunProgress progress{level};
    MemoryRunUpgrades upgrades;
    FixedTicketMultiplier ticketMultiplier;
    FixedTicketsFeature ticketsFeature;
    StoredRunAttempts attempts;
    StoredRunWallet wallet;
    LoggedRunAnalytics analytics;
    SilentRunFeedback feedback;
    NoRunOffers offers;
    ActionMapStickInput input;
};

} // namespace Frostmere
