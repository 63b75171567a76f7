/*
 * Setup fixes the start, length and storage key of a level, and until it has run Tick does
 * nothing. Tick then measures the distance during Play, and GameOver or Finish compares the last
 * measurement with the best and stores the outcome. Returning to the menu clears the progress for
 * the next run.
 */
#include "game/levels/LevelProgressService.h"

#include "game/levels/BestScoreKeys.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::Levels {

LevelProgressService::LevelProgressService(RiderZ riderZ, const ITimeLimitedEventLevelsManager& events)
    : _riderZ(std::move(riderZ)), _events(events) {}

std::int32_t LevelProgressService::ProgressPercentage() const {
    // Rounding down keeps 100 for a completed level: 0.999 gives 99.
    return static_cast<std::int32_t>(std::floor(_progressNormalized * 100.0f));
}

std::int32_t LevelProgressService::BestPercentage() const {
    // A level without length has nothing to be a percentage of.
    if (_totalDistance <= 0) return 0;
    return static_cast<std::int32_t>(std::floor(_bestDistance / _totalDistance * 100.0f));
}

void LevelProgressService::Setup(float start, float end, std::int32_t overallLevelIndex) {
    _startValue = start;
    // The absolute value allows levels that run towards lower z: from 10 to -190 the length is
    // 200.
    _totalDistance = std::abs(end - start);
    // Read once per level, so an event that ends midway does not change the key under which this
    // run is saved.
    _isEventScope = _events.IsEventActive();
    _bestProgressKey = BestScoreKeys::Scoped(BestScoreKeys::Distance, _isEventScope);
    _isFinished = false;
    if (_isEventScope) {
        _bestDistance = LocalStorage::GetFloat(_bestProgressKey, 0.0f);
    } else if (LocalStorage::GetInt(BestScoreKeys::DistanceLevel, 0) == overallLevelIndex) {
        _bestDistance = LocalStorage::GetFloat(BestScoreKeys::Distance, 0.0f);
    } else {
        // The stored distance belongs to another level, so it is reset and tagged with this
        // level's index.
        _bestDistance = 0;
        LocalStorage::SetFloat(BestScoreKeys::Distance, 0.0f);
        LocalStorage::SetInt(BestScoreKeys::DistanceLevel, overallLevelIndex);
    }
    _progressDistance = 0;
    _progressNormalized = 0;
}

void LevelProgressService::Tick() {
    if (!_isActive || _totalDistance <= 0 || !_riderZ) return;
    const auto z = _riderZ();
    // Without a rider the last measurement stays, ready for GameOver or Finish.
    if (!z) return;
    // Capped at the level's length: with start 0 and length 200, a rider at z 230 counts as 200
    // and the normalized value is exactly 1.
    const float d = std::min(std::abs(*z - _startValue), _totalDistance);
    _progressDistance = d;
    _progressNormalized = d / _totalDistance;
}

void LevelProgressService::Initialize() {
    _subscriptions.push_back(EventBus<GameStateChangedEvent>::Register(this, &LevelProgressService::OnGameStateChanged));
}

void LevelProgressService::Dispose() { _subscriptions.clear(); }

void LevelProgressService::OnGameStateChanged(const GameStateChangedEvent& event) {
    _isActive = event.state == GameState::Play;
    if (event.state != GameState::Menu) return;
    _progressDistance = 0;
    _progressNormalized = 0;
    // Finish leaves the finished level's best in memory while storage may already hold 0, so the
    // reload waits for the menu.
    if (_isFinished) _bestDistance = LocalStorage::GetFloat(_bestProgressKey, 0.0f);
}

void LevelProgressService::GameOver() {
    // Equalling the best neither writes storage nor raises the event.
    if (_progressDistance <= _bestDistance) return;
    _bestDistance = _progressDistance;
    LocalStorage::SetFloat(_bestProgressKey, _bestDistance);
    EventBus<BestDistanceUpdatedEvent>::Raise(BestDistanceUpdatedEvent(_bestDistance));
}

void LevelProgressService::Finish() {
    if (_progressDistance > _bestDistance) {
        _bestDistance = _progressDistance;
        EventBus<BestDistanceUpdatedEvent>::Raise(BestDistanceUpdatedEvent(_bestDistance));
    }
    // The next level of the normal game starts without a best.
    LocalStorage::SetFloat(_bestProgressKey, _isEventScope ? _bestDistance : 0.0f);
    _isFinished = true;
}

} // namespace Frostmere::Runtime::Features::Levels
