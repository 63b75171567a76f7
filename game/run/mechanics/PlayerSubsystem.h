#pragma once
// Base of the rider's mechanics driven by the scope's entry points: active only while switched
// on and while the game is in Play.
#include "engine/di/EntryPoints.h"
#include "game/run/IGameStateTracker.h"
#include "game/shell/storage/CallbackList.h"

namespace Frostmere::Runtime::Features::Player {

class PlayerSubsystem : public Engine::IInitializable, public Engine::IDisposable {
public:
    using GameStateTransition = Core::Services::GameStateTransition;

    explicit PlayerSubsystem(Core::Services::IGameStateTracker& gameStateTracker) : _gameStateTracker(&gameStateTracker) {}
    ~PlayerSubsystem() override = default;
    PlayerSubsystem(const PlayerSubsystem&) = delete;
    PlayerSubsystem& operator=(const PlayerSubsystem&) = delete;

    CallbackList<bool> OnStateChanged;

    bool IsActive() const { return _isActive; }
    void SetActive(bool isActive);

    void Initialize() override;
    void Dispose() override;

protected:
    virtual void OnInitialize() {}
    virtual void OnDispose() {}
    virtual void OnGameStateChange(const GameStateTransition&) {}
    virtual void UpdateActiveState();
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    // Inactive without a callback or a hook (a mechanic without its configuration).
    void ForceInactive() { _isActive = false; }

    bool _isManualEnabled = false;
    bool _isGameInPlayMode = false;

private:
    Core::Services::IGameStateTracker* _gameStateTracker;
    Engine::Connection _stateConnection;
    bool _isActive = false;
};

} // namespace Frostmere::Runtime::Features::Player
