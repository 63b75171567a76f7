#pragma once
// Runs started outside time-limited event levels ("core_runs"); every run is announced.
#include "game/shell/storage/CallbackList.h"

#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

#include <functional>
#include <vector>

namespace Frostmere {

class ICoreRunCounterStorage {
public:
    virtual ~ICoreRunCounterStorage() = default;
    virtual int Load() = 0;
    virtual void Save(int totalCoreRuns) = 0;
};

class ICoreRunCounter {
public:
    virtual ~ICoreRunCounter() = default;
    virtual int TotalCoreRuns() const = 0;
    virtual CallbackList<int>& CoreRunCounted() = 0;
    virtual CallbackList<>& RunRegistered() = 0;
};

class CoreRunCounterLocalStorage : public ICoreRunCounterStorage {
public:
    static constexpr const char* Key = "core_runs";
    int Load() override;
    void Save(int totalCoreRuns) override;
};

struct GameStateChangedEvent;

class CoreRunCounter : public ICoreRunCounter, public Engine::IStartable, public Engine::IDisposable {
public:
    // isEventActive: whether a time-limited event level is being played.
    CoreRunCounter(ICoreRunCounterStorage& storage, std::function<bool()> isEventActive);
    ~CoreRunCounter() override { Dispose(); }
    void Start() override;
    void Dispose() override;
    // A run starts when the game state changes to Play.
    void OnGameStateChanged(const GameStateChangedEvent& event);
    void OnRunStarted();
    int TotalCoreRuns() const override { return _total; }
    CallbackList<int>& CoreRunCounted() override { return _counted; }
    CallbackList<>& RunRegistered() override { return _registered; }

private:
    ICoreRunCounterStorage& _storage;
    std::function<bool()> _isEventActive;
    int _total = 0;
    CallbackList<int> _counted;
    CallbackList<> _registered;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
