/*
 * Builds the events around runs (shop, skins, notifications, chests, offers, tasks) and sends them
 * through the provider. The Track-style methods are called directly and fill a parameter map,
 * often with shared currency, upgrade, score or mission blocks. Task events arrive over the event
 * bus instead and start from one common task mapping. The last ended run is kept in memory and in
 * local storage, so task results and claims can name its mission even after a restart of the game.
 */
#include "game/analytics/MetaAnalytics.h"

#include "engine/core/Log.h"
#include "game/analytics/AnalyticsUtils.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace Frostmere::Analytics {

const char* ToString(ChestEventType type) {
    switch (type) {
    case ChestEventType::chest_ready: return "chest_ready";
    case ChestEventType::chest_entered: return "chest_entered";
    case ChestEventType::reward_collected: return "reward_collected";
    }
    // Reached only by a number outside the enumerators, for instance from a cast; the first name
    // then stands in, so the function never ends without a value. The two converters below do the
    // same.
    return "chest_ready";
}

const char* ToString(PiggyBankEventType type) {
    switch (type) {
    case PiggyBankEventType::purchased: return "purchased";
    case PiggyBankEventType::expired: return "expired";
    case PiggyBankEventType::expired_calendar: return "expired_calendar";
    }
    return "purchased";
}

const char* ToString(ChainOfferEventType type) {
    switch (type) {
    case ChainOfferEventType::enabled: return "enabled";
    case ChainOfferEventType::step_claimed: return "step_claimed";
    case ChainOfferEventType::gate_purchased: return "gate_purchased";
    case ChainOfferEventType::chain_completed: return "chain_completed";
    }
    return "enabled";
}

// Writes the keys that RunInfoFromJson reads; a key renamed here must be renamed there too, or
// stored runs lose that value or stop reading.
std::string MetaAnalytics::RunInfoToJson(const RunInfo& info) {
    const nlohmann::json j = {{"OverallLevelIndex", info.OverallLevelIndex},
                              {"LevelInfo",
                               {{"Index", info.LevelInfo.Index},
                                {"ID", info.LevelInfo.ID},
                                {"SceneName", info.LevelInfo.SceneName},
                                {"AddedInVersion", info.LevelInfo.AddedInVersion.ToString()}}},
                              {"StartedType", static_cast<std::int32_t>(info.StartedType)},
                              {"Progress", info.Progress},
                              {"MiniLevelID", info.MiniLevelID}};
    // The replace handler swaps invalid UTF-8, for instance in a scene name, for the replacement
    // character; the default handler would throw in the middle of a run end.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads a stored run without throwing. It gives nothing for text that is not a JSON object or
// lacks either required number; other missing or unfit values keep their defaults, so a partly
// readable run is still used.
std::optional<RunInfo> MetaAnalytics::RunInfoFromJson(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    // Copies a whole number into out only if it fits 32 bits, and leaves out untouched otherwise.
    // 3000000000 is refused by the range check, and 3.0 because it is stored as a float.
    const auto integer = [](const nlohmann::json& o, const char* name, std::int32_t& out) {
        // The key is tested first because operator[] on a const json object requires it to exist.
        if (!o.contains(name) || !o[name].is_number_integer()) return false;
        const auto v = o[name].get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    };
    // Any other kind where text belongs reads as empty text, never as an error.
    const auto textOf = [](const nlohmann::json& o, const char* name) {
        const auto it = o.find(name);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    RunInfo info;
    // The task events need at least these two.
    if (!integer(j, "OverallLevelIndex", info.OverallLevelIndex) || !integer(j, "MiniLevelID", info.MiniLevelID))
        return std::nullopt;
    if (j.contains("LevelInfo") && j["LevelInfo"].is_object()) {
        const auto& l = j["LevelInfo"];
        std::int32_t index = 0, id = 0;
        // The results are ignored on purpose of leniency: a missing index or ID simply stays 0.
        integer(l, "Index", index);
        integer(l, "ID", id);
        info.LevelInfo = LevelInfo(index, id, textOf(l, "SceneName"), textOf(l, "AddedInVersion"));
    }
    std::int32_t started = 0;
    // The range is checked before the cast, so a stored 7 keeps the default start type instead of
    // becoming a value outside the three accepted here.
    if (integer(j, "StartedType", started) && started >= 0 && started <= 2)
        info.StartedType = static_cast<LevelStartType>(started);
    if (j.contains("Progress") && j["Progress"].is_number()) {
        const double progress = j["Progress"].get<double>();
        // The limit also keeps the narrowing to float in range; a stored 1e300 is skipped and the
        // default progress stays.
        if (std::isfinite(progress) && std::abs(progress) <= 1e6) info.Progress = static_cast<float>(progress);
    }
    return info;
}

MetaAnalytics::MetaAnalytics(AnalyticsContext context) : _context(context) {
    if (LocalStorage::HasStore()) {
        // The previous run is restored before the subscriptions below, so a task event finds it in
        // place. Text that does not read stays in the store until the next run end overwrites it.
        const std::string stored = LocalStorage::GetString(PREV_RUN_INFO_KEY, "");
        if (!stored.empty()) {
            _prevRunInfo = RunInfoFromJson(stored);
            if (!_prevRunInfo)
                Engine::Log::WarningOnce("prev-run-info", "[MetaAnalytics] The stored \"{}\" does not read; it is ignored",
                                         PREV_RUN_INFO_KEY);
        }
    }
    _subscriptions.push_back(EventBus<RunEndedEvent>::Register(this, &MetaAnalytics::OnRunEnded));
    _subscriptions.push_back(EventBus<TaskCompletedEvent>::Register(this, &MetaAnalytics::OnTaskCompleted));
    _subscriptions.push_back(EventBus<TaskResultsEvent>::Register(this, &MetaAnalytics::OnTaskResults));
    _subscriptions.push_back(EventBus<TaskClaimedEvent>::Register(this, &MetaAnalytics::OnTaskClaimed));
    _registered = true;
}

MetaAnalytics::~MetaAnalytics() { Dispose(); }

void MetaAnalytics::Dispose() {
    if (!_registered) return;
    _subscriptions.clear();
    _registered = false;
}

// The block shared by shop and chest events. Mission parameters are added only when the provider
// has a run descriptor; without one the event still goes out, just without them.
void MetaAnalytics::AddCommonBlocks(AnalyticsParams& map) const {
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    AnalyticsUtils::AddUpgradesInfo(_context, map);
    AnalyticsUtils::AddBestScoreInfo(map, _context.BestPercentage());
    if (const auto& run = _context.provider.ActualRunInfo()) AnalyticsUtils::AddMissionInfo(_context, *run, map);
}

void MetaAnalytics::AddPrevMissionInfo(AnalyticsParams& map) const {
    // The ended run comes first because the facade refreshes the provider's descriptor on that
    // same run end, so the descriptor may no longer describe the run the task belongs to. It
    // serves as the fallback when no run end was seen or restored.
    if (_prevRunInfo) AnalyticsUtils::AddMissionInfo(_context, *_prevRunInfo, map);
    else if (const auto& run = _context.provider.ActualRunInfo()) AnalyticsUtils::AddMissionInfo(_context, *run, map);
}

void MetaAnalytics::TrackShopOpen(const std::string& source, const std::string& id, const std::string& name) {
    AnalyticsParams map{{"shopSource", source}, {"shopId", id}, {"shopName", name}};
    AddCommonBlocks(map);
    _context.provider.LogEvent("shopEntered", map);
}

// Goes to the log only, unlike the opening of the shop, which is a real event.
void MetaAnalytics::TrackShopClose() { _context.provider.LogDebug("shopExit"); }

void MetaAnalytics::TrackSkinEquipped(std::int32_t oldSkin, std::int32_t newSkin) {
    // Skin numbers are sent as text, as LevelAnalytics does for its "skin" parameter, so both
    // report the same kind of value.
    AnalyticsParams map{{"oldSkin", fmt::format("{}", oldSkin)}, {"newSkin", fmt::format("{}", newSkin)}};
    if (const auto& run = _context.provider.ActualRunInfo()) AnalyticsUtils::AddMissionInfo(_context, *run, map);
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    AnalyticsUtils::AddBestScoreInfo(map, _context.BestPercentage());
    _context.provider.LogEvent("skinEquipped", map);
}

void MetaAnalytics::TrackPushNotificationStatus(bool notificationClicked, const std::string& notificationID,
                                                double timeSinceLastNotification, std::int32_t missionID) {
    // The time loses its fraction toward zero, so 12.9 is sent as 12. The mission goes out as text
    // here, whereas LevelAnalytics sends "missionID" as a number.
    AnalyticsParams map{{"notificationClicked", notificationClicked},
                        {"notificationID", notificationID},
                        {"timeSinceLastNotification", static_cast<std::int32_t>(std::trunc(timeSinceLastNotification))},
                        {"missionID", fmt::format("{}", missionID)}};
    _context.provider.LogEvent("pushNotificationStatus", map);
}

void MetaAnalytics::TrackLocalNotificationsStatus(LocalNotificationStatus status) {
    _context.provider.LogEvent("local_notifications_status",
                               AnalyticsParams{{"notification_status", static_cast<std::int32_t>(status)}});
}

void MetaAnalytics::Chest(ChestEventType type, const std::string& limited) {
    AnalyticsParams map{{"chestEventType", std::string(ToString(type))}, {"timeLimited", limited}};
    AddCommonBlocks(map);
    _context.provider.LogEvent("chest", map);
}

void MetaAnalytics::PiggyBank(PiggyBankEventType type, std::int32_t levelIndex, float fillPercent, std::int32_t reachedValue,
                              std::int32_t milestoneValue, std::int32_t maxValue) {
    // The level index counts from 0 and is reported from 1, so index 0 becomes level 1. The fill
    // is a fraction turned into a whole percent: 0.456 gives 46. Under the default rounding mode
    // ties go to the even number, so 0.125 gives 12.
    AnalyticsParams map{{"result", std::string(ToString(type))},
                        {"bank_level", levelIndex + 1},
                        {"fillPercent", static_cast<std::int32_t>(std::nearbyint(fillPercent * 100.0f))},
                        {"reached_value", reachedValue},
                        {"milestone_value", milestoneValue},
                        {"max_value", maxValue}};
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    _context.provider.LogEvent("piggy_bank", map);
}

void MetaAnalytics::DailyLoginReward(std::int32_t dayNumber, std::int32_t weekNumber, const std::string& rewardType) {
    // Only the currency block is added, with no mission or score, so this event does not depend on
    // a run descriptor.
    AnalyticsParams map{{"login_day_number", dayNumber}, {"login_week_number", weekNumber}, {"reward_type", rewardType}};
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    _context.provider.LogEvent("daily_login_reward", map);
}

void MetaAnalytics::FarmFestEnded(const std::string& result, std::int32_t eventScBalance,
                                  std::int32_t eventProgressCurrencyBalance, bool premiumTrackOwned,
                                  std::int32_t milestonesCompleted, std::int32_t eventCycleNumber) {
    // Carries just the caller's values, with no shared blocks. The premium flag is sent as the
    // number 1 or 0, not as a boolean like "task_unlocked".
    _context.provider.LogEvent("farmFest_ended",
                               AnalyticsParams{{"result", result},
                                               {"event_sc_balance", eventScBalance},
                                               {"event_progress_currency_balance", eventProgressCurrencyBalance},
                                               {"premium_track_owned", premiumTrackOwned ? 1 : 0},
                                               {"milestones_completed", milestonesCompleted},
                                               {"event_cycle_number", eventCycleNumber}});
}

void MetaAnalytics::OfferReward(std::int32_t number, const std::string& offerName, const std::string& paymentType) {
    _context.provider.LogEvent("offer_reward",
                               AnalyticsParams{{"number", number}, {"offer_name", offerName}, {"payment_type", paymentType}});
}

void MetaAnalytics::ChainOffer(ChainOfferEventType type, const std::string& stepId) {
    AnalyticsParams map{{"result", std::string(ToString(type))}, {"step_id", stepId}};
    AnalyticsUtils::AddCurrenciesInfo(_context, map);
    _context.provider.LogEvent("chain_offer", map);
}

void MetaAnalytics::OnRunEnded(const RunEndedEvent& e) {
    // The copy in memory is set first and does not need a store; the stored text is what the
    // constructor reads in the next session.
    _prevRunInfo = e.runInfo;
    if (LocalStorage::HasStore()) LocalStorage::SetString(PREV_RUN_INFO_KEY, RunInfoToJson(e.runInfo));
}

// Adds the best score but no mission block, unlike the results and claimed handlers below, which
// report the mission of the previous run.
void MetaAnalytics::OnTaskCompleted(const TaskCompletedEvent& e) {
    AnalyticsParams map = TasksAnalyticsDataMappings::ToAnalyticsParams(e.SetData, e.TaskDefinitionData, e.Reward);
    map.Add("task_unlocked", e.TaskUnlocked);
    AnalyticsUtils::AddBestScoreInfo(map, _context.BestPercentage());
    _context.provider.LogEvent("tasks", map);
}

void MetaAnalytics::OnTaskResults(const TaskResultsEvent& e) {
    AnalyticsParams map = TasksAnalyticsDataMappings::ToAnalyticsParams(e.SetData, e.TaskDefinitionData, e.TaskRewardData);
    // The value reached is sent beside "satisfy_value" from the common mapping, so progress can be
    // compared with the target within one event.
    map.Add("achieved_value", e.TaskProgressData.CurrentValue);
    AddPrevMissionInfo(map);
    _context.provider.LogEvent("tasks_results", map);
}

void MetaAnalytics::OnTaskClaimed(const TaskClaimedEvent& e) {
    AnalyticsParams map = TasksAnalyticsDataMappings::ToAnalyticsParams(e.SetData, e.TaskDefinitionData, e.TaskRewardData);
    // Fixed to true, since the claimed event is not asked for the flag; the completed event passes
    // its own value on.
    map.Add("task_unlocked", true);
    map.Add("achieved_value", e.TaskProgressData.CurrentValue);
    AddPrevMissionInfo(map);
    _context.provider.LogEvent("tasks_claimed", map);
}

// The common base of the three task events. The handlers add their own keys on top, so a key added
// here appears in all three and should not clash with "task_unlocked" or "achieved_value".
AnalyticsParams TasksAnalyticsDataMappings::ToAnalyticsParams(const TaskSetAnalyticsData& setData,
                                                              const TaskDefinitionData& taskDefinitionData,
                                                              const RewardData& reward) {
    return AnalyticsParams{{"task_id", taskDefinitionData.ID},
                           {"task_description", taskDefinitionData.Description},
                           {"task_type", setData.TaskType},
                           {"set_id", setData.DayID},
                           {"round_id", setData.RoundID},
                           {"quests_total", setData.TasksCount},
                           {"quests_finished", setData.TasksCompleted},
                           {"satisfy_value", taskDefinitionData.SatisfyValue},
                           {"reward_id", reward.ID},
                           {"reward_value", reward.Value}};
}

} // namespace Frostmere::Analytics
