/*
 * Defines the configuration, the saved record and the service that applies the rules to them. The
 * service owns the loaded record, while configuration, clock and storage are held by reference and
 * must outlive it. Clock and storage sit behind interfaces, so the rules do not depend on where
 * the time comes from or how the record is kept. An empty state means that Initialize has not yet
 * succeeded, and the inline getters then give 0 or null.
 */
#pragma once
// The daily login reward's rules: one day reward a day along a seven-day track, and a milestone
// track that fills by one on every day the popup was shown. Days turn at midnight UTC of the
// feature's clock.
#include "game/config/OverrideInfo.h"
#include "game/economy/rewards/RewardModel.h"
#include "game/shell/clocks/IServerTimeProvider.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
template <typename T>
class RecordCodec;
}

namespace Frostmere::Runtime::Features::DailyLoginReward {

using Rewards::LiveOpsReward;
using Utils::Database::OverrideInfoBool;

struct DailyLoginRewardEntry {
    std::int32_t _dayThreshold = 0; // milestones only: the progress that unlocks it
    LiveOpsReward _reward;
    std::int32_t DayThreshold() const { return _dayThreshold; }
    const LiveOpsReward& Reward() const { return _reward; }
};

struct DailyLoginRewardList {
    std::vector<DailyLoginRewardEntry> _entries;
    const std::vector<DailyLoginRewardEntry>& Entries() const { return _entries; }
};

// Order matters in both lists: the current day index picks a daily reward by position, and the
// collected flags pair with the milestones by position.
struct DailyLoginRewardConfig {
    OverrideInfoBool _isEnabled{false, true, {}};
    // While false, a missed day sends the track back to its first day. The controller applies
    // this; the service only counts the missed days.
    OverrideInfoBool _noResetOnMissedDays{false, false, {}};
    // Takes the time from the device instead of the server. Days still turn on UTC dates.
    OverrideInfoBool _localTimeEnabled{false, false, {}};
    DailyLoginRewardList _dailyRewards;
    DailyLoginRewardList _milestones;
    const OverrideInfoBool& IsEnabled() const { return _isEnabled; }
    const OverrideInfoBool& NoResetOnMissedDays() const { return _noResetOnMissedDays; }
    const OverrideInfoBool& LocalTimeEnabled() const { return _localTimeEnabled; }
    const std::vector<DailyLoginRewardEntry>& DailyRewards() const { return _dailyRewards.Entries(); }
    const std::vector<DailyLoginRewardEntry>& Milestones() const { return _milestones.Entries(); }
};

// The record as it is saved. Times are text in the service's own formats, and empty text means
// that the event has not happened.
struct DailyLoginRewardState {
    // Zero-based, 0 to 6: the day to claim next, not the one claimed last.
    std::int32_t CurrentDayIndex = 0;
    std::string LastClaimTimestamp;
    std::string FirstSessionTimestamp;
    std::string LastPopupShownDate;
    // Raised by MarkPopupShown, not by claims, and set back to 0 once all milestones are
    // collected.
    std::int32_t MilestoneProgress = 0;
    // None when the stored record had no usable flags; Initialize then supplies one false flag for
    // each milestone.
    std::optional<std::vector<bool>> MilestonesCollected;
    bool operator==(const DailyLoginRewardState&) const = default;
};

// Check IsAvailable before relying on UtcNow. The service does so in Initialize, but its day
// queries and claims read the time without asking again.
class IDailyLoginRewardClock {
public:
    virtual ~IDailyLoginRewardClock() = default;
    virtual bool IsAvailable() const = 0;
    virtual bool IsLocalTime() const = 0;
    virtual DateTime UtcNow() const = 0;
};

// Asks the setting on every call instead of keeping a choice. Device time counts as available
// straight away, server time only once it is valid. The configuration and both providers must
// outlive this object.
class DailyLoginRewardClock final : public IDailyLoginRewardClock {
public:
    DailyLoginRewardClock(const DailyLoginRewardConfig& config, const IServerTimeProvider& server, const ITimeProvider& device)
        : _config(config), _server(server), _device(device) {}
    bool IsAvailable() const override { return IsLocalTime() || _server.IsServerTimeValid(); }
    bool IsLocalTime() const override { return _config.LocalTimeEnabled().Get(); }
    DateTime UtcNow() const override { return IsLocalTime() ? _device.UtcNow() : _server.UtcNow(); }

private:
    const DailyLoginRewardConfig& _config;
    const IServerTimeProvider& _server;
    const ITimeProvider& _device;
};

class IDailyLoginRewardStorage {
public:
    virtual ~IDailyLoginRewardStorage() = default;
    // None stands both for no record and for one that cannot be read; the service starts a fresh
    // state in either case.
    virtual std::optional<DailyLoginRewardState> Load() = 0;
    virtual void Save(const DailyLoginRewardState& state) = 0;
    virtual void Clear() = 0;
};

class DailyLoginRewardLocalStorage final : public IDailyLoginRewardStorage {
public:
    // Changing this key leaves existing records behind under the old one, and players would start
    // again as on their first day.
    static constexpr const char* STATE_KEY = "DLR_State";
    // A stored record read back with every field checked: moments that do not parse are dropped,
    // numbers clamped. None when the text is not such a record at all.
    static std::optional<DailyLoginRewardState> Parse(std::string_view text);
    static std::string ToJson(const DailyLoginRewardState& state);
    static const RecordCodec<DailyLoginRewardState>& Codec();

    std::optional<DailyLoginRewardState> Load() override;
    void Save(const DailyLoginRewardState& state) override;
    void Clear() override;

private:
    // Set with the first warning about an unreadable record, so repeated loads by this object do
    // not fill the log.
    bool _reportedBadRecord = false;
};

class IDailyLoginRewardService {
public:
    virtual ~IDailyLoginRewardService() = default;
    virtual CallbackList<>& OnStateChanged() = 0;
    virtual CallbackList<>& OnDailyRewardClaimed() = 0;
    // Carries the milestone's zero-based index. It is raised after the save, when a completed
    // track has already been reset.
    virtual CallbackList<int>& OnMilestoneRewardClaimed() = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsTimeAvailable() const = 0;
    virtual int CurrentDayIndex() const = 0;
    virtual int MilestoneProgress() const = 0;
    // Null until a state is loaded. The pointer leads into the service's own state, so do not keep
    // it across Initialize, which can replace the list.
    virtual const std::vector<bool>* MilestonesCollected() const = 0;
    virtual void Initialize() = 0;
    virtual bool IsD0() const = 0;
    virtual bool HasClaimedToday() const = 0;
    virtual bool HasShownPopupToday() const = 0;
    virtual void MarkPopupShown() = 0;
    virtual int GetMissedDayCount() const = 0;
    // Null when the configured list is shorter than the index reached, such as index 5 with four
    // entries. The entry belongs to the configuration.
    virtual const DailyLoginRewardEntry* GetCurrentDayReward() const = 0;
    virtual bool ClaimDailyReward() = 0;
    virtual void ResetDailyStreak() = 0;
    virtual bool ClaimMilestoneReward(int index) = 0;
};

class DailyLoginRewardService final : public IDailyLoginRewardService {
public:
    // The index wraps at this number whatever the length of the configured list, and the codec
    // uses it to bound the stored index.
    static constexpr int CycleLengthDays = 7;
    static constexpr const char* DateTimeFormat = "yyyy-MM-ddTHH:mm:ssZ";
    static constexpr const char* DateFormat = "yyyy-MM-dd";
    static std::string FormatMoment(DateTime utc);
    static std::string FormatDate(DateTime utc);
    static std::optional<DateTime> ParseMoment(std::string_view text);
    static std::optional<DateTime> ParseDate(std::string_view text);

    DailyLoginRewardService(const DailyLoginRewardConfig& config, const IDailyLoginRewardClock& clock,
                            IDailyLoginRewardStorage& storage)
        : _config(config), _clock(clock), _storage(storage) {}

    CallbackList<>& OnStateChanged() override { return _onStateChanged; }
    CallbackList<>& OnDailyRewardClaimed() override { return _onDailyRewardClaimed; }
    CallbackList<int>& OnMilestoneRewardClaimed() override { return _onMilestoneRewardClaimed; }
    bool IsInitialized() const override { return _state.has_value(); }
    bool IsTimeAvailable() const override { return _clock.IsAvailable(); }
    int CurrentDayIndex() const override { return _state ? _state->CurrentDayIndex : 0; }
    int MilestoneProgress() const override { return _state ? _state->MilestoneProgress : 0; }
    const std::vector<bool>* MilestonesCollected() const override {
        return _state && _state->MilestonesCollected ? &*_state->MilestonesCollected : nullptr;
    }
    void Initialize() override;
    bool IsD0() const override;
    // Also true while the clock reads earlier than the last claim: a clock moved back does not
    // open a day again.
    bool HasClaimedToday() const override;
    bool HasShownPopupToday() const override;
    void MarkPopupShown() override;
    int GetMissedDayCount() const override;
    const DailyLoginRewardEntry* GetCurrentDayReward() const override;
    // False, changing nothing, when no day may be claimed now.
    bool ClaimDailyReward() override;
    void ResetDailyStreak() override;
    bool ClaimMilestoneReward(int index) override;

    const std::optional<DailyLoginRewardState>& State() const { return _state; }
    DateTime Now() const { return _clock.UtcNow(); }

private:
    // The midnight UTC that began the current day.
    DateTime Today() const { return _clock.UtcNow().Date(); }
    // Reads the state unchecked, so callers must test it or fill it first.
    void Save() { _storage.Save(*_state); }

    const DailyLoginRewardConfig& _config;
    const IDailyLoginRewardClock& _clock;
    IDailyLoginRewardStorage& _storage;
    std::optional<DailyLoginRewardState> _state;
    CallbackList<> _onStateChanged, _onDailyRewardClaimed;
    CallbackList<int> _onMilestoneRewardClaimed;
};

} // namespace Frostmere::Runtime::Features::DailyLoginReward
