#pragma once
// The meta events: shop, skins, tasks, notifications, chest, piggy bank, daily login reward,
// event pass end and offers.
#include "game/analytics/AnalyticsContext.h"
#include "game/analytics/LocalNotificationStatus.h"
#include "game/shell/events/RunEvents.h"

#include "engine/core/Connection.h"

#include <optional>
#include <string>
#include <vector>

namespace Frostmere::Analytics {

enum class ChestEventType : std::int32_t { chest_ready = 0, chest_entered = 1, reward_collected = 2 };
enum class PiggyBankEventType : std::int32_t { purchased = 0, expired = 1, expired_calendar = 2 };
enum class ChainOfferEventType : std::int32_t { enabled = 0, step_claimed = 1, gate_purchased = 2, chain_completed = 3 };

const char* ToString(ChestEventType type);
const char* ToString(PiggyBankEventType type);
const char* ToString(ChainOfferEventType type);

class MetaAnalytics {
public:
    static constexpr const char* PREV_RUN_INFO_KEY = "prev_run_info";

    explicit MetaAnalytics(AnalyticsContext context);
    ~MetaAnalytics();
    MetaAnalytics(const MetaAnalytics&) = delete;
    MetaAnalytics& operator=(const MetaAnalytics&) = delete;

    void TrackShopOpen(const std::string& source, const std::string& id, const std::string& name);
    void TrackShopClose();
    void TrackSkinEquipped(std::int32_t oldSkin, std::int32_t newSkin);
    void TrackPushNotificationStatus(bool notificationClicked, const std::string& notificationID,
                                     double timeSinceLastNotification, std::int32_t missionID);
    void TrackLocalNotificationsStatus(LocalNotificationStatus status);
    void Chest(ChestEventType type, const std::string& limited);
    void PiggyBank(PiggyBankEventType type, std::int32_t levelIndex, float fillPercent, std::int32_t reachedValue,
                   std::int32_t milestoneValue, std::int32_t maxValue);
    void DailyLoginReward(std::int32_t dayNumber, std::int32_t weekNumber, const std::string& rewardType);
    void FarmFestEnded(const std::string& result, std::int32_t eventScBalance, std::int32_t eventProgressCurrencyBalance,
                       bool premiumTrackOwned, std::int32_t milestonesCompleted, std::int32_t eventCycleNumber);
    void OfferReward(std::int32_t number, const std::string& offerName, const std::string& paymentType);
    void ChainOffer(ChainOfferEventType type, const std::string& stepId);
    void Dispose();

    const std::optional<RunInfo>& PrevRunInfo() const { return _prevRunInfo; }

    // The stored form of a run descriptor, and reading it back (none when it does not read).
    static std::string RunInfoToJson(const RunInfo& info);
    static std::optional<RunInfo> RunInfoFromJson(std::string_view text);

private:
    void OnRunEnded(const RunEndedEvent& e);
    void OnTaskCompleted(const TaskCompletedEvent& e);
    void OnTaskResults(const TaskResultsEvent& e);
    void OnTaskClaimed(const TaskClaimedEvent& e);
    // The block of the last ended run, or of the current run when none has ended yet.
    void AddPrevMissionInfo(AnalyticsParams& map) const;
    void AddCommonBlocks(AnalyticsParams& map) const;

    AnalyticsContext _context;
    std::optional<RunInfo> _prevRunInfo;
    bool _registered = false;
    std::vector<Engine::Connection> _subscriptions; // last: released first
};

// The parameter block of the task events.
class TasksAnalyticsDataMappings {
public:
    static AnalyticsParams ToAnalyticsParams(const TaskSetAnalyticsData& setData, const TaskDefinitionData& taskDefinitionData,
                                             const RewardData& reward);
};

} // namespace Frostmere::Analytics
