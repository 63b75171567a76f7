#pragma once
// The winter gift calendar's rules: 24 doors, one a local day from the start date, a gift on day
// 25 once every door is open, a few extra days and then the close. Days are local days of the
// server-corrected clock; the device's own clock never sets the date.
#include "game/economy/rewards/RewardModel.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/clocks/IServerTimeProvider.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
template <typename T>
class RecordCodec;
}

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterService;
}

namespace Frostmere::Runtime::Features::WinterGiftTrail {

using Rewards::LiveOpsReward;
using Rewards::RewardEntry;

enum class WinterGiftTrailDayState : std::int32_t { Future = 0, Missed = 1, Ready = 2, Claimed = 3 };
enum class WinterGiftTrailCloseReason : std::int32_t { None = 0, Completed = 1, Expired = 2 };

namespace RemoteData {

struct WinterGiftTrailRemoteData {
    bool IsEnabled = false;
    std::int32_t MinLevel = 2;
    std::optional<std::string> StartDate;
    std::int32_t ExtraDays = 6;
    std::int32_t MissedDayPrice = 1;
    std::vector<LiveOpsReward> DayRewards = std::vector<LiveOpsReward>(24);
    std::vector<std::int32_t> SpecialDays{4, 10, 17};
    LiveOpsReward Day25Reward;
    LiveOpsReward Day25RewardSkin;

    const LiveOpsReward& GetDayReward(int day) const { return DayRewards[static_cast<std::size_t>(day - 1)]; }
    bool IsSpecialDay(int day) const;

    // A record the calendar can run on; none, with the reason, when a field would break it
    // (not 24 day groups, an empty group, a price or day count out of range).
    static std::optional<WinterGiftTrailRemoteData> FromJson(const nlohmann::json& document, std::string& problem);
};

} // namespace RemoteData

using RemoteData::WinterGiftTrailRemoteData;

class WinterGiftTrailConfig {
public:
    std::string _remoteDataId = "WinterGiftTrail";
    std::string _featureId = "winter_gift_trail";
    std::string _rewardedVideoLocation = "RV_WinterGiftTrail";
    // Where the record's document comes from: the data registry, unless a test hands its own.
    std::function<const nlohmann::json*(const std::string& id)> _documentSource;

    // Read anew on every access; none (the feature stays off, said once) when it is missing or
    // does not hold a runnable calendar.
    std::optional<WinterGiftTrailRemoteData> RemoteData() const;
    bool IsEnabled() const;
    const std::string& FeatureId() const { return _featureId; }
    const std::string& RewardedVideoLocation() const { return _rewardedVideoLocation; }
};

struct WinterGiftTrailCalendar {
    static constexpr int DoorCount = 24;
    static constexpr int GiftDay = 25;
    static bool TryGetStartDate(const WinterGiftTrailRemoteData& data, DateTime& startDate);
    static int DayIndexAt(DateTime startDate, DateTime localNow);
    static int CloseDay(const WinterGiftTrailRemoteData& data) { return data.ExtraDays + 26; }
    static TimeSpan TimeUntilClose(DateTime startDate, const WinterGiftTrailRemoteData& data, DateTime localNow);
    static TimeSpan TimeUntilNextDay(DateTime localNow);
    static std::int32_t GetMissedDaysPrice(int missedCount, const WinterGiftTrailRemoteData& data);
};

struct WinterGiftTrailState {
    std::string StartDate;
    std::vector<WinterGiftTrailDayState> Days;
    std::int32_t LastDayIndex = 0;
    std::int32_t LastAutoOpenedDay = 0;
    bool IntroSeen = false;
    bool Day25Claimed = false;
    WinterGiftTrailCloseReason CloseReason = WinterGiftTrailCloseReason::None;
    // The most westerly time zone the season has been played in, in minutes east of UTC: days
    // begin at its midnight, so moving the device east never opens a door early.
    std::optional<std::int32_t> ZoneOffsetMinutes;
    bool operator==(const WinterGiftTrailState&) const = default;

    static WinterGiftTrailState Fresh(std::string startDate);
};

class IWinterGiftTrailStorage {
public:
    virtual ~IWinterGiftTrailStorage() = default;
    virtual std::optional<WinterGiftTrailState> Load() = 0;
    virtual void Save(const WinterGiftTrailState& state) = 0;
    virtual void Clear() = 0;
};

class WinterGiftTrailLocalStorage final : public IWinterGiftTrailStorage {
public:
    static constexpr const char* STATE_KEY = "WinterGiftTrail_State";
    // Text that does not parse is kept here rather than lost.
    static constexpr const char* BACKUP_KEY = "WinterGiftTrail_State_backup";
    // Every field checked: day states and the close reason out of range, and numbers beyond any
    // season, are clamped. None when the text is not such a record at all.
    static std::optional<WinterGiftTrailState> Parse(std::string_view text);
    static std::string ToJson(const WinterGiftTrailState& state);
    static const RecordCodec<WinterGiftTrailState>& Codec();

    std::optional<WinterGiftTrailState> Load() override;
    void Save(const WinterGiftTrailState& state) override;
    void Clear() override;
};

class IWinterGiftTrailClock {
public:
    virtual ~IWinterGiftTrailClock() = default;
    virtual bool IsAvailable() const = 0;
    virtual DateTime UtcNow() const = 0;
    // The device's time-zone offset at that instant.
    virtual TimeSpan ZoneOffset(DateTime utc) const = 0;
};

class WinterGiftTrailClock final : public IWinterGiftTrailClock {
public:
    explicit WinterGiftTrailClock(const IServerTimeProvider& server) : _server(server) {}
    bool IsAvailable() const override { return _server.IsServerTimeValid(); }
    DateTime UtcNow() const override { return _server.UtcNow(); }
    TimeSpan ZoneOffset(DateTime utc) const override;
    DateTime LocalNow() const;

private:
    const IServerTimeProvider& _server;
};

class WinterGiftTrailService {
public:
    explicit WinterGiftTrailService(IWinterGiftTrailStorage& storage) : _storage(storage) {}

    bool IsInitialized() const { return _state.has_value(); }
    bool IntroSeen() const { return _state->IntroSeen; }
    bool Day25Claimed() const { return _state->Day25Claimed; }
    bool IsClosed() const { return _state->CloseReason != WinterGiftTrailCloseReason::None; }
    WinterGiftTrailCloseReason CloseReason() const { return _state->CloseReason; }
    int LastAutoOpenedDay() const { return _state->LastAutoOpenedDay; }
    int OpenedCount() const { return Count(WinterGiftTrailDayState::Ready) + Count(WinterGiftTrailDayState::Claimed); }
    int MissedCount() const { return Count(WinterGiftTrailDayState::Missed); }
    bool HasReadyDoor() const { return Count(WinterGiftTrailDayState::Ready) > 0; }
    bool AllDoorsOpened() const { return OpenedCount() == WinterGiftTrailCalendar::DoorCount; }

    void Initialize(const std::string& startDate);
    WinterGiftTrailDayState GetDayState(int day) const;
    void SetDayState(int day, WinterGiftTrailDayState state);
    std::vector<int> GetDays(WinterGiftTrailDayState state) const;
    int Count(WinterGiftTrailDayState state) const { return static_cast<int>(GetDays(state).size()); }
    bool AdvanceTo(int today);
    void MarkIntroSeen();
    void MarkAutoOpened(int day);
    void OpenMissed(int day);
    std::vector<int> OpenAllMissed();
    void Claim(int day);
    std::vector<int> ClaimAllReady();
    std::vector<int> ClaimDay25();
    std::vector<int> Expire();
    void Reset();
    // The offset days are counted in: the smaller of the given one and the season's, which it
    // becomes (and is saved) when smaller.
    TimeSpan EffectiveZoneOffset(TimeSpan deviceOffset);

    const std::optional<WinterGiftTrailState>& State() const { return _state; }

private:
    void Save() { _storage.Save(*_state); }
    IWinterGiftTrailStorage& _storage;
    std::optional<WinterGiftTrailState> _state;
};

struct WinterGiftTrailDayDisplayData {
    int Day = 0;
    WinterGiftTrailDayState State = WinterGiftTrailDayState::Future;
    bool IsSpecialDay = false;
    LiveOpsReward Reward;
};

struct WinterGiftTrailDisplayData {
    std::vector<WinterGiftTrailDayDisplayData> Days;
    TimeSpan TimeUntilClose;
    int OpenedCount = 0;
    bool IsDay25Reached = false;
    bool CanClaimDay25 = false;
    bool Day25Claimed = false;
};

struct WinterGiftTrailMissedDaysDisplayData {
    int MissedCount = 0;
    int OpenedCount = 0;
    std::int32_t Price = 0;
    std::vector<RewardEntry> MissedRewards;
};

struct WinterGiftTrailRewardSummary {
    static std::vector<RewardEntry> Build(const std::vector<LiveOpsReward>& rewards,
                                          const Rewards::RewardGranterService& rewardGranterService);
    static std::vector<RewardEntry> Merge(const std::vector<RewardEntry>& entries);
    static void Add(std::vector<RewardEntry>& merged, const RewardEntry& entry);
};

} // namespace Frostmere::Runtime::Features::WinterGiftTrail
