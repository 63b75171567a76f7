#pragma once
// Launch attempts: all of them ("o_try") and those on the current level ("a_try", for the level
// index in "prev_level").
#include "game/shell/counters/ILevelsProgressionTracker.h"

#include "engine/core/Connection.h"

#include <vector>
#include "engine/di/EntryPoints.h"

namespace Frostmere {

class IAttemptTracker {
public:
    virtual ~IAttemptTracker() = default;
    virtual int CurrentLevelAttempts() const = 0;
    virtual int TotalAttempts() const = 0;
};

struct GameStateChangedEvent;

class AttemptTracker : public IAttemptTracker, public Engine::IStartable, public Engine::IDisposable {
public:
    explicit AttemptTracker(const ILevelsProgressionTracker& levels);
    ~AttemptTracker() override { Dispose(); }
    void Start() override;
    void Dispose() override;
    // A launch is the game state changing to Play.
    void OnGameStateChanged(const GameStateChangedEvent& event);
    void OnRunStarted();
    int CurrentLevelAttempts() const override { return _currentLevelAttempts; }
    int TotalAttempts() const override { return _totalAttempts; }

private:
    int PerLevelCount();
    const ILevelsProgressionTracker& _levels;
    int _currentLevelAttempts = 0;
    int _totalAttempts = 0;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
