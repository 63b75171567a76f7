/*
 * Turns parsed daily and weekly task JSON into typed records, all or nothing: the first bad field
 * abandons the whole document and leaves its reason in the caller's string. Both entry points walk
 * their lists row by row through one small helper that checks type and range before storing a
 * value. Absent or null optional fields keep the record's defaults, while required ones fail.
 * Milestone rewards are handed to the pending rewards parser and then checked for amounts here.
 * The caller's string must be empty at the start, because it also serves as the failure flag.
 */
#include "game/tasks/TaskData.h"

#include "game/economy/rewards/PendingRewardsStorage.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <set>

namespace Frostmere::Runtime::Features::Quests {

using Json = nlohmann::json;

namespace {

struct Reader {
    // Refers to the caller's string, so a reason written here outlives the reader.
    std::string& problem;

    // Keeps the first reason, so a later failure cannot hide the original cause. It returns false
    // so that it can end a boolean expression such as `!required || Fail(...)`.
    bool Fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    // An absent or null member is a success when it is not required, and out then keeps its
    // earlier value. A required text must be present, but an empty string still passes.
    bool Text(const Json& object, const char* name, std::string& out, bool required = false) {
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) return !required || Fail(std::string(name) + " is missing");
        if (!it->is_string()) return Fail(std::string(name) + " is not a text");
        out = it->get<std::string>();
        return true;
    }
    // Reads a whole number within low to high, both inclusive. A real such as 5.0 is refused even
    // though it has no fraction. The bounds must themselves fit 32 bits, since they are what makes
    // the narrowing cast at the end lossless.
    bool Int(const Json& object, const char* name, std::int32_t& out, std::int64_t low, std::int64_t high,
             bool required = false) {
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) return !required || Fail(std::string(name) + " is missing");
        if (!it->is_number_integer()) return Fail(std::string(name) + " is not a whole number");
        // An unsigned value above the signed 64-bit range would wrap when converted:
        // 18446744073709551615 would become -1 and could pass a range that admits negatives. It is
        // pinned to the largest signed value instead, which is above the limits used here.
        const bool tooBig = it->is_number_unsigned() &&
                            it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        const std::int64_t value = tooBig ? std::numeric_limits<std::int64_t>::max() : it->get<std::int64_t>();
        if (value < low || value > high)
            return Fail(std::string(name) + " " + std::to_string(value) + " is outside " + std::to_string(low) + " to " +
                        std::to_string(high));
        out = static_cast<std::int32_t>(value);
        return true;
    }
    // The count may be written as a number too; a literal count must be a sane amount.
    bool Counts(const Json& row, DailyTaskDefinitionData& task) {
        // A JSON number is range checked and stored as its decimal text, so 50 and "50" give the
        // same RewardCount.
        if (auto it = row.find("RewardCount"); it != row.end() && it->is_number_integer()) {
            std::int32_t count = 0;
            if (!Int(row, "RewardCount", count, 0, MaxTaskReward)) return false;
            task.RewardCount = std::to_string(count);
        } else if (!Text(row, "RewardCount", task.RewardCount)) {
            return false;
        } else {
            // Only text that is wholly an integer is judged here. "-5" fails, while "10 * 2" stops
            // the scan early and is kept as text. Absent or empty text passes too.
            std::int64_t literal = 0;
            const auto& t = task.RewardCount;
            const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), literal);
            // An integer too large for 64 bits still moves ptr to the end of its digits, with ec
            // set. It therefore counts as an integer and is refused below, not mistaken for an
            // expression.
            const bool isInteger = !t.empty() && ptr == t.data() + t.size();
            if (isInteger && (ec != std::errc() || literal < 0 || literal > MaxTaskReward))
                return Fail("task '" + task.Id + "' pays a RewardCount of " + t);
        }
        return Text(row, "Condition", task.Condition);
    }
    // Null means either absent or of the wrong type, and only the second sets problem. Callers
    // must look at problem before they treat null as an empty list.
    const Json* Array(const Json& object, const char* name) {
        auto it = object.find(name);
        if (it == object.end() || it->is_null()) return nullptr;
        if (!it->is_array()) {
            Fail(std::string(name) + " is not a list");
            return nullptr;
        }
        return &*it;
    }
};

} // namespace

std::optional<DailyTasksRemoteData> DailyTasksRemoteData::FromJson(const Json& document, std::string& problem) {
    Reader r{problem};
    if (!document.is_object()) return r.Fail("the document is not an object"), std::nullopt;
    DailyTasksRemoteData data;
    const Json* tasks = r.Array(document, "Tasks");
    const Json* rounds = r.Array(document, "Rounds");
    // One check covers both lists, since either Array call may have recorded a reason.
    if (!problem.empty()) return std::nullopt;
    // An absent list is read as an empty one. The temporary array made by this expression lives
    // until the loop ends.
    for (const Json& row : tasks ? *tasks : Json::array()) {
        DailyTaskDefinitionData task;
        if (!row.is_object()) return r.Fail("a task that is not an object"), std::nullopt;
        if (!r.Text(row, "Id", task.Id, true) || !r.Text(row, "Description", task.Description) ||
            !r.Text(row, "TaskType", task.TaskType, true) || !r.Int(row, "SatisfyValue", task.SatisfyValue, 0, MaxTaskTarget) ||
            !r.Text(row, "RewardId", task.RewardId) || !r.Counts(row, task))
            return std::nullopt;
        data.Tasks.push_back(std::move(task));
    }
    for (const Json& row : rounds ? *rounds : Json::array()) {
        DailyTaskRoundData round;
        if (!row.is_object()) return r.Fail("a round that is not an object"), std::nullopt;
        if (!r.Int(row, "Day", round.Day, 1, 10000, true) || !r.Text(row, "RoundRewardId", round.RoundRewardId) ||
            !r.Int(row, "RoundRewardCount", round.RoundRewardCount, std::numeric_limits<std::int32_t>::min(), MaxTaskReward))
            return std::nullopt;
        if (const Json* ids = r.Array(row, "TaskIds")) {
            for (const Json& id : *ids) {
                if (!id.is_string()) return r.Fail("a round task id that is not a text"), std::nullopt;
                round.TaskIds.push_back(id.get<std::string>());
            }
        }
        // Catches a TaskIds member that is not a list, which the block above would otherwise skip
        // as if it were absent.
        if (!problem.empty()) return std::nullopt;
        data.Rounds.push_back(std::move(round));
    }
    return data;
}

std::optional<WeeklyTasksRemoteData> WeeklyTasksRemoteData::FromJson(const Json& document, std::string& problem) {
    Reader r{problem};
    if (!document.is_object()) return r.Fail("the document is not an object"), std::nullopt;
    WeeklyTasksRemoteData data;
    if (auto it = document.find("Enabled"); it != document.end() && !it->is_null()) {
        if (!it->is_boolean()) return r.Fail("Enabled is not true or false"), std::nullopt;
        data.Enabled = it->get<bool>();
    }
    if (!r.Int(document, "MinLevelToUnlock", data.MinLevelToUnlock, std::numeric_limits<std::int32_t>::min(),
               std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    const Json* milestones = r.Array(document, "Milestones");
    const Json* days = r.Array(document, "Days");
    if (!problem.empty()) return std::nullopt;
    if (milestones) {
        // Created as soon as the list is present, so an empty list stays distinct from an absent
        // one. Days and each day's Tasks follow the same pattern.
        data.Milestones.emplace();
        for (const Json& row : *milestones) {
            if (!row.is_object()) return r.Fail("a milestone that is not an object"), std::nullopt;
            WeeklyMilestoneReward milestone;
            if (!r.Int(row, "Threshold", milestone.Threshold, 0, std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            auto reward = row.find("Reward");
            if (reward == row.end() || !reward->is_object()) return r.Fail("a milestone without a Reward"), std::nullopt;
            // The storage parser takes a whole document as text, so the single reward is wrapped
            // in a one-element "Rewards" list and serialised first.
            const auto parsed = Rewards::PendingRewardsStorage::Parse(Json{{"Rewards", Json::array({*reward})}}.dump());
            // Exactly one reward must come back with nothing dropped; a partly read reward would
            // otherwise be accepted with entries lost.
            if (!parsed.state || parsed.dropped != 0 || parsed.state->Rewards.size() != 1)
                return r.Fail("a milestone reward that does not read"), std::nullopt;
            milestone.Reward = parsed.state->Rewards[0];
            // The parse result is not relied on for ranges: each entry needs an amount from 0 to
            // MaxTaskReward and a percentage from 0 to 100.
            for (const auto& entry : milestone.Reward.Rewards)
                if (entry.Amount < 0 || entry.Amount > MaxTaskReward || entry.Percentage < 0 || entry.Percentage > 100)
                    return r.Fail("a milestone reward that is negative or absurd"), std::nullopt;
            data.Milestones->push_back(std::move(milestone));
        }
    }
    if (days) {
        data.Days.emplace();
        for (const Json& row : *days) {
            if (!row.is_object()) return r.Fail("a day that is not an object"), std::nullopt;
            WeeklyTaskDayDefinition day;
            if (!r.Int(row, "DayIndex", day.DayIndex, 0, 6, true)) return std::nullopt;
            const Json* tasks = r.Array(row, "Tasks");
            if (!problem.empty()) return std::nullopt;
            if (tasks) {
                day.Tasks.emplace();
                // Made anew for each day, so an id may recur on another day but not within one.
                std::set<std::string> ids;
                for (const Json& entryJson : *tasks) {
                    WeeklyTaskEntryData entry;
                    if (!entryJson.is_object()) return r.Fail("a weekly task that is not an object"), std::nullopt;
                    if (!r.Text(entryJson, "Id", entry.Id, true) || !r.Text(entryJson, "Type", entry.Type, true) ||
                        !r.Text(entryJson, "Description", entry.Description) ||
                        !r.Int(entryJson, "SatisfyValue", entry.SatisfyValue, 0, MaxTaskTarget) ||
                        !r.Int(entryJson, "CurrencyReward", entry.CurrencyReward, 0, MaxTaskReward) ||
                        !r.Text(entryJson, "Condition", entry.Condition))
                        return std::nullopt;
                    // The set takes a copy of the id, which leaves the entry intact for the
                    // message and for the move below.
                    if (!ids.insert(entry.Id).second)
                        return r.Fail("two weekly tasks with the id '" + entry.Id + "'"), std::nullopt;
                    day.Tasks->push_back(std::move(entry));
                }
            }
            data.Days->push_back(std::move(day));
        }
    }
    return data;
}

} // namespace Frostmere::Runtime::Features::Quests
