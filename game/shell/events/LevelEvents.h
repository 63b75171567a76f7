#pragma once
// Events of the level list and the level in play.
#include "game/shell/events/IEvent.h"
#include "game/shell/types/LevelInfo.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Frostmere {

// A level has been chosen, just before its loading starts.
struct LevelChangedEvent : IEvent {
    std::int32_t overallIndex = 0;
    LevelInfo levelInfo;

    LevelChangedEvent() = default;
    LevelChangedEvent(std::int32_t index, LevelInfo info) : overallIndex(index), levelInfo(std::move(info)) {}
};

// The loading of that level's scene begins.
struct LevelLoadingStartEvent : IEvent {
    std::int32_t overallIndex = 0;
    LevelInfo levelInfo;

    LevelLoadingStartEvent() = default;
    LevelLoadingStartEvent(std::int32_t index, LevelInfo info) : overallIndex(index), levelInfo(std::move(info)) {}
};

// That level's scene has finished loading.
struct LevelLoadingEndEvent : IEvent {
    std::int32_t overallIndex = 0;
    LevelInfo levelInfo;

    LevelLoadingEndEvent() = default;
    LevelLoadingEndEvent(std::int32_t index, LevelInfo info) : overallIndex(index), levelInfo(std::move(info)) {}
};

// A level was asked for but the level list is empty: nothing will load.
struct NoLevelToLoadEvent : IEvent {};

// An event level has been started under the key of its event run.
struct TimeLimitedEventLevelStartedEvent : IEvent {
    std::string eventRunKey;

    TimeLimitedEventLevelStartedEvent() = default;
    explicit TimeLimitedEventLevelStartedEvent(std::string key) : eventRunKey(std::move(key)) {}
};

struct BestDistanceUpdatedEvent : IEvent {
    float distance = 0.0f;

    BestDistanceUpdatedEvent() = default;
    explicit BestDistanceUpdatedEvent(float best) : distance(best) {}
};

struct RampJumpedEvent : IEvent {};

struct TouchTheFlagEvent : IEvent {};

} // namespace Frostmere
