// Any document as the daily or weekly task data: the readers refuse it with a reason or give
// records whose amounts are all inside their caps.
#include "game/tasks/TaskData.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Frostmere::Runtime::Features::Quests;

// One JSON document is offered first to the daily reader and then to the weekly one. Each must
// either return a record, whose days and rewards are then checked against their limits, or refuse
// and leave a reason in problem; a refusal without a reason aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last argument turns a syntax error into a discarded value instead of an exception.
    const auto document = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (document.is_discarded()) return 0;
    std::string problem;
    if (auto daily = DailyTasksRemoteData::FromJson(document, problem)) {
        for (const auto& round : daily->Rounds)
            if (round.Day < 1 || round.RoundRewardCount > MaxTaskReward) std::abort();
    } else if (problem.empty()) {
        std::abort();
    }
    // A message left by the daily reader would otherwise hide a weekly refusal that gives no
    // reason.
    problem.clear();
    if (auto weekly = WeeklyTasksRemoteData::FromJson(document, problem)) {
        // Days is optional: an absent list is walked as an empty one and passes.
        for (const auto& day : weekly->Days.value_or(std::vector<WeeklyTaskDayDefinition>{})) {
            if (day.DayIndex < 0 || day.DayIndex > 6) std::abort();
            for (const auto& entry : day.Tasks.value_or(std::vector<WeeklyTaskEntryData>{}))
                if (entry.CurrencyReward < 0 || entry.CurrencyReward > MaxTaskReward) std::abort();
        }
        for (const auto& milestone : weekly->Milestones.value_or(std::vector<WeeklyMilestoneReward>{}))
            for (const auto& entry : milestone.Reward.Rewards)
                if (entry.Amount < 0 || entry.Amount > MaxTaskReward) std::abort();
    } else if (problem.empty()) {
        std::abort();
    }
    return 0;
}
