#pragma once
// The daily and weekly task documents as the data sets ship them, read strictly: a member of
// the wrong type, a negative or absurd amount or a duplicate id makes the document unreadable,
// and the caller keeps the shipped one.
#include "game/economy/rewards/RewardModel.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Features::Quests {

// The largest amount a task, round or reward count may pay.
constexpr std::int32_t MaxTaskReward = 100000;
// Remote rewards may reach this many times the largest shipped one of their kind (at least this many).
constexpr std::int32_t RemoteRewardFactor = 10;
constexpr std::int32_t RemoteRewardBound(std::int32_t largestShipped) {
    return RemoteRewardFactor * (largestShipped > 1 ? largestShipped : 1);
}
constexpr std::int32_t MaxTaskTarget = 100000000;

struct DailyTaskDefinitionData {
    std::string Id, Description, TaskType;
    std::int32_t SatisfyValue = 0;
    std::string RewardId, RewardCount, Condition;
};

struct DailyTaskRoundData {
    std::int32_t Day = 0;
    std::vector<std::string> TaskIds;
    std::string RoundRewardId;
    std::int32_t RoundRewardCount = 0;
};

struct DailyTasksRemoteData {
    static constexpr const char* TypeName = "DailyTasksRemoteData";
    std::vector<DailyTaskDefinitionData> Tasks;
    std::vector<DailyTaskRoundData> Rounds;

    static std::optional<DailyTasksRemoteData> FromJson(const nlohmann::json& document, std::string& problem);
};

struct WeeklyTaskEntryData {
    std::string Id, Type, Description;
    std::int32_t SatisfyValue = 0;
    std::int32_t CurrencyReward = 0;
    std::string Condition;
};

struct WeeklyTaskDayDefinition {
    std::int32_t DayIndex = 0;
    std::optional<std::vector<WeeklyTaskEntryData>> Tasks;
};

struct WeeklyMilestoneReward {
    std::int32_t Threshold = 0;
    Rewards::LiveOpsReward Reward;
};

struct WeeklyTasksRemoteData {
    static constexpr const char* TypeName = "WeeklyTasksRemoteData";
    bool Enabled = false;
    std::int32_t MinLevelToUnlock = 0;
    std::optional<std::vector<WeeklyMilestoneReward>> Milestones;
    std::optional<std::vector<WeeklyTaskDayDefinition>> Days;

    static std::optional<WeeklyTasksRemoteData> FromJson(const nlohmann::json& document, std::string& problem);
};

} // namespace Frostmere::Runtime::Features::Quests
