#pragma once
// Follows the rider along the current level while the game is in Play and keeps the best
// distance on this device, apart for the normal game and for event levels.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/levels/ILevelProgressService.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/types/GameState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
struct GameStateChangedEvent;
}

namespace Frostmere::Runtime::Features::Levels {

class LevelProgressService final : public ILevelProgressService,
                                   public Engine::IInitializable,
                                   public Engine::ITickable,
                                   public Engine::IDisposable {
public:
    // The rider's world z, none while there is no rider.
    using RiderZ = std::function<std::optional<float>()>;
    LevelProgressService(RiderZ riderZ, const ITimeLimitedEventLevelsManager& events);

    float ProgressDistance() const override { return _progressDistance; }
    float ProgressNormalized() const override { return _progressNormalized; }
    std::int32_t ProgressPercentage() const override;
    float BestDistance() const override { return _bestDistance; }
    std::int32_t BestPercentage() const override;
    void Setup(float start, float end, std::int32_t overallLevelIndex) override;

    void GameOver();
    void Finish();
    bool IsEventScope() const { return _isEventScope; }
    const std::string& BestProgressKey() const { return _bestProgressKey; }

    void Initialize() override;
    void Tick() override;
    void Dispose() override;
    void OnGameStateChanged(const GameStateChangedEvent& event);

private:
    RiderZ _riderZ;
    const ITimeLimitedEventLevelsManager& _events;
    float _startValue = 0;
    float _totalDistance = 0;
    bool _isActive = false;
    bool _isFinished = false;
    std::string _bestProgressKey = "best_score";
    bool _isEventScope = false;
    float _progressDistance = 0;
    float _progressNormalized = 0;
    float _bestDistance = 0;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

} // namespace Frostmere::Runtime::Features::Levels
