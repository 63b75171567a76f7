#pragma once
// The previous session's date by server time: captured once server time is valid, then the
// current server time is stored at every session and run start.
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/counters/ILastSessionDateStorage.h"

#include <vector>
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"

namespace Frostmere {

struct GameStateChangedEvent;

class LastSessionDateService : public ILastSessionDateProvider, public Engine::IStartable, public Engine::IDisposable {
public:
    LastSessionDateService(IServerTimeProvider& serverTime, ILastSessionDateStorage& storage, bool verboseLogs = false);
    ~LastSessionDateService() override;
    LastSessionDateService(const LastSessionDateService&) = delete;
    LastSessionDateService& operator=(const LastSessionDateService&) = delete;

    void Start() override;
    void Dispose() override;
    // A run starts when the game state changes to Play.
    void OnGameStateChanged(const GameStateChangedEvent& event);
    void OnRunStarted();
    std::optional<DateTime> PreviousSessionDate() override;
    bool IsCaptured() const { return _captured; }

private:
    bool TryCapture();
    void StopWaiting();
    IServerTimeProvider& _serverTime;
    ILastSessionDateStorage& _storage;
    bool _verbose;
    bool _captured = false;
    std::optional<DateTime> _previous;
    Engine::Connection _validSubscription;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere
