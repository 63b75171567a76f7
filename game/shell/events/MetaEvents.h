/*
 * Each record type selects its own EventBus, so a listener subscribes to exactly one kind of
 * happening. Records with data own their strings and can outlive the raiser's variables; the empty
 * ones say everything through their type.
 */
#pragma once
// Events of the features between runs (tasks, live events, offers, perks) whose records are
// plain values. Records that carry a feature's own types live with that feature.
#include "game/shell/events/IEvent.h"

#include <string>
#include <utility>

namespace Frostmere {

struct BoosterActivatedEvent : IEvent {
    std::string BoosterType;
    std::string PurchaseType;

    // Declared because the constructor below suppresses the implicit one, and EventBus's
    // argument-free Raise builds T{}.
    BoosterActivatedEvent() = default;
    BoosterActivatedEvent(std::string booster, std::string purchase)
        : BoosterType(std::move(booster)), PurchaseType(std::move(purchase)) {}
};

struct EventPassStartedEvent : IEvent {
    std::string instanceId;

    EventPassStartedEvent() = default;
    // Explicit, so a bare string never turns into an event by accident.
    explicit EventPassStartedEvent(std::string id) : instanceId(std::move(id)) {}
};

struct EventPassEndedEvent : IEvent {
    std::string instanceId;

    EventPassEndedEvent() = default;
    explicit EventPassEndedEvent(std::string id) : instanceId(std::move(id)) {}
};

struct EventPassTierUnlockedEvent : IEvent {
    std::string instanceId;
    // Also 0 in a default record, where instanceId is empty.
    int tierIndex = 0;

    EventPassTierUnlockedEvent() = default;
    EventPassTierUnlockedEvent(std::string id, int tier) : instanceId(std::move(id)), tierIndex(tier) {}
};

struct PerkChangedEvent : IEvent {
    std::string PerkId;

    PerkChangedEvent() = default;
    explicit PerkChangedEvent(std::string id) : PerkId(std::move(id)) {}
};

// No payload: a listener can bind a method without parameters.
struct FreeChestOfferRewardEvent : IEvent {};

struct HillHelperOfferTriggerActivation : IEvent {};

struct TasksReviewedEvent : IEvent {};

struct TripleItCollectedEvent : IEvent {};

struct WeeklyTasksUnlockedEvent : IEvent {};

struct WeeklyTasksWeekResetEvent : IEvent {};

} // namespace Frostmere
