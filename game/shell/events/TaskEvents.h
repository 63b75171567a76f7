#pragma once
// The task events and the snapshots they carry: a task reached its target, a set of tasks ended,
// a task's reward was claimed. Analytics turns them into its "tasks" events.
#include "game/shell/clocks/DateTime.h"
#include "game/shell/events/IEvent.h"

#include <cstdint>
#include <string>

namespace Frostmere {

struct TaskSetAnalyticsData {
    std::int32_t DayID = 0;
    std::int32_t RoundID = 0;
    std::int32_t TasksCount = 0;
    std::int32_t TasksCompleted = 0;
    std::string TaskType; // "daily" or "weekly"
};

struct TaskDefinitionData {
    std::string ID; // the kind id
    std::string Description;
    std::int32_t SatisfyValue = 0;
};

struct TaskProgressData {
    std::int32_t CurrentValue = 0;
    DateTime LastProgressTime;
};

struct TaskRewardData {
    std::string ID;
    float Value = 0;
};

struct TaskCompletedEvent : IEvent {
    TaskSetAnalyticsData SetData;
    ::Frostmere::TaskDefinitionData TaskDefinitionData;
    TaskRewardData Reward;
    bool TaskUnlocked = false;
};

struct TaskResultsEvent : IEvent {
    TaskSetAnalyticsData SetData;
    ::Frostmere::TaskDefinitionData TaskDefinitionData;
    ::Frostmere::TaskProgressData TaskProgressData;
    ::Frostmere::TaskRewardData TaskRewardData;
};

struct TaskClaimedEvent : IEvent {
    TaskSetAnalyticsData SetData;
    ::Frostmere::TaskDefinitionData TaskDefinitionData;
    ::Frostmere::TaskProgressData TaskProgressData;
    ::Frostmere::TaskRewardData TaskRewardData;
};

} // namespace Frostmere
