#pragma once
// The welcome-back gift: a player who comes back after enough whole UTC days away gets a track of
// seven rewards, one per server day, in order; missing days never breaks the cycle. Dates come
// from the server-corrected clock only, and nothing happens while it is not valid.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/economy/rewards/RewardModel.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
class IServerTimeProvider;
class ILastSessionDateProvider;
struct GameStateChangedEvent;
struct PreloadingCompleteEvent;
template <typename T>
class RecordCodec;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
}

namespace Frostmere::Runtime::Features::WelcomeBackGift {

using Rewards::LiveOpsReward;
using Rewards::RewardEntry;

namespace RemoteData {
struct WelcomeBackGiftRemoteData {
    bool IsEnabled = false;
    std::int32_t InactivityThresholdDays = 0;
    // None when the document is not an object; fields of the wrong kind keep their defaults.
    static std::optional<WelcomeBackGiftRemoteData> FromJson(const nlohmann::json& document);
};
} // namespace RemoteData

using RemoteData::WelcomeBackGiftRemoteData;

class WelcomeBackGiftDayReward {
public:
    WelcomeBackGiftDayReward() = default;
    WelcomeBackGiftDayReward(std::int32_t day, std::vector<LiveOpsReward> rewards) : _day(day), _rewards(std::move(rewards)) {}
    std::int32_t Day() const { return _day; }
    const std::vector<LiveOpsReward>& Rewards() const { return _rewards; }

private:
    std::int32_t _day = 1;
    std::vector<LiveOpsReward> _rewards;
};

struct WelcomeBackGiftRewardTrack {
    std::vector<WelcomeBackGiftDayReward> _rewards;
    const std::vector<WelcomeBackGiftDayReward>& Rewards() const { return _rewards; }
};

class WelcomeBackGiftConfig {
public:
    std::string _remoteDataId = "WelcomeBackGift";
    WelcomeBackGiftRewardTrack _rewardTrack;
    // Where the record's document comes from: the data registry, unless a test hands its own.
    std::function<const nlohmann::json*(const std::string& id)> _documentSource;

    // A threshold of 0 or less is a configuration error: the feature stays off, said once.
    bool IsEnabled() const;
    std::int32_t InactivityThresholdDays() const;
    const WelcomeBackGiftRewardTrack& RewardTrack() const { return _rewardTrack; }

private:
    WelcomeBackGiftRemoteData Record() const;
};

struct WelcomeBackGiftState {
    bool IsCycleActive = false;
    std::int32_t CurrentDayIndex = 0;
    std::string CycleStartDate;
    std::string LastClaimDate;
    std::string LastCompletedDate;
    std::optional<std::vector<bool>> ClaimedDays;
    bool operator==(const WelcomeBackGiftState&) const = default;
};

class IWelcomeBackGiftStorage {
public:
    virtual ~IWelcomeBackGiftStorage() = default;
    virtual std::optional<WelcomeBackGiftState> Load() = 0;
    virtual void Save(const WelcomeBackGiftState& state) = 0;
    virtual void Clear() = 0;
};

class WelcomeBackGiftLocalStorage final : public IWelcomeBackGiftStorage {
public:
    static constexpr const char* WbgStateKey = "WBG_State";
    static constexpr const char* BackupKey = "WBG_State_backup";
    // Moments that do not read back in the stored form are dropped and numbers clamped; none when
    // the text is not such a record at all.
    static std::optional<WelcomeBackGiftState> Parse(std::string_view text);
    static std::string ToJson(const WelcomeBackGiftState& state);
    static const RecordCodec<WelcomeBackGiftState>& Codec();

    std::optional<WelcomeBackGiftState> Load() override;
    void Save(const WelcomeBackGiftState& state) override;
    void Clear() override;
};

class IWelcomeBackGiftService {
public:
    virtual ~IWelcomeBackGiftService() = default;
    virtual bool IsInitialized() const = 0;
    virtual bool IsCycleActive() const = 0;
    virtual int CurrentDayIndex() const = 0;
    virtual std::vector<bool> ClaimedDays() const = 0;
    virtual CallbackList<>& OnStateChanged() = 0;
    virtual CallbackList<int>& OnRewardClaimed() = 0;
    virtual CallbackList<>& OnCycleCompleted() = 0;
    virtual void Initialize() = 0;
    virtual bool CheckAndTryTriggerCycle(std::optional<DateTime> previousSessionDate) = 0;
    virtual bool IsRewardClaimableToday() = 0;
    virtual TimeSpan GetTimeUntilNextDayUnlock() const = 0;
    virtual const WelcomeBackGiftDayReward& GetRewardForDay(int dayIndex) const = 0;
    virtual const WelcomeBackGiftDayReward& GetCurrentDayReward() const = 0;
    virtual void ClaimCurrentDayReward() = 0;
    virtual void ResetState() = 0;
};

class WelcomeBackGiftService final : public IWelcomeBackGiftService {
public:
    static constexpr int CycleDaysCount = 7;
    static constexpr const char* DateTimeFormat = "yyyy-MM-ddTHH:mm:ssZ";
    static constexpr const char* DateFormat = "yyyy-MM-dd";
    static std::string FormatMoment(DateTime utc);
    // Exactly the stored form, as UTC; none otherwise.
    static std::optional<DateTime> ParseMoment(std::string_view text);

    WelcomeBackGiftService(const WelcomeBackGiftConfig& config, const IServerTimeProvider& time, IWelcomeBackGiftStorage& storage)
        : _config(config), _time(time), _storage(storage) {}

    bool IsInitialized() const override { return _state.has_value(); }
    bool IsCycleActive() const override { return _state && _state->IsCycleActive; }
    int CurrentDayIndex() const override { return _state ? _state->CurrentDayIndex : 0; }
    std::vector<bool> ClaimedDays() const override {
        return _state && _state->ClaimedDays ? *_state->ClaimedDays : std::vector<bool>{};
    }
    CallbackList<>& OnStateChanged() override { return _onStateChanged; }
    CallbackList<int>& OnRewardClaimed() override { return _onRewardClaimed; }
    CallbackList<>& OnCycleCompleted() override { return _onCycleCompleted; }
    void Initialize() override;
    bool CheckAndTryTriggerCycle(std::optional<DateTime> previousSessionDate) override;
    // Also false while the clock reads earlier than the last claim: a clock moved back does not
    // open a day again.
    bool IsRewardClaimableToday() override;
    TimeSpan GetTimeUntilNextDayUnlock() const override;
    const WelcomeBackGiftDayReward& GetRewardForDay(int dayIndex) const override;
    const WelcomeBackGiftDayReward& GetCurrentDayReward() const override { return GetRewardForDay(CurrentDayIndex()); }
    void ClaimCurrentDayReward() override;
    void ResetState() override;

    const std::optional<WelcomeBackGiftState>& State() const { return _state; }

private:
    bool IsTimeValid() const;
    DateTime Now() const;
    void StartNewCycle();
    void TryAdvanceToNextDayIfUnlocked();
    void Save() { _storage.Save(*_state); }

    const WelcomeBackGiftConfig& _config;
    const IServerTimeProvider& _time;
    IWelcomeBackGiftStorage& _storage;
    std::optional<WelcomeBackGiftState> _state;
    CallbackList<> _onStateChanged, _onCycleCompleted;
    CallbackList<int> _onRewardClaimed;
};

struct WelcomeBackGiftClaimRewards {
    static std::vector<LiveOpsReward> ToPendingQueue(const std::vector<LiveOpsReward>& dayRewards);
};

using Done = std::function<void()>;

// What the controller asks of the popup "WelcomeBackGift".
class IWelcomeBackGiftPopup {
public:
    virtual ~IWelcomeBackGiftPopup() = default;
    virtual CallbackList<>& OnClaimPressed() = 0;
    virtual void Setup(IWelcomeBackGiftService& service) = 0;
    virtual void SetInteractable(bool value) = 0;
    virtual void PlayAfterTapAnimation(int dayIndex, Done done) = 0;
    virtual void PlayAfterRewardScreenAnimation(int dayIndex, Done done) = 0;
    virtual void CloseAfterDelay() = 0;
    virtual bool IsShowing() const = 0;
    // Waits its turn in the popup queue.
    virtual void Show(const std::string& reason) = 0;
};

// The popup the welcome-back gift drives, built with the interface.
struct WelcomeBackGiftViews {
    static constexpr const char* PopupId = "WelcomeBackGift";
    IWelcomeBackGiftPopup& popup;
};

class WelcomeBackGiftController final : public Engine::IInitializable, public Engine::IStartable, public Engine::IDisposable {
public:
    WelcomeBackGiftController(const WelcomeBackGiftConfig& config, IWelcomeBackGiftService& service,
                              IServerTimeProvider& serverTimeProvider, ILastSessionDateProvider& lastSessionDateProvider,
                              WelcomeBackGiftViews views, Rewards::RewardGranterController& rewardGranterController);
    ~WelcomeBackGiftController() override;
    WelcomeBackGiftController(const WelcomeBackGiftController&) = delete;
    WelcomeBackGiftController& operator=(const WelcomeBackGiftController&) = delete;

    void Initialize() override;
    void Start() override;
    void Dispose() override;

    void EvaluateCycleAndShowPopup();
    void HandleClaimPressed();
    bool IsClaiming() const { return _isClaiming; }

private:
    void ShowPopup(const std::string& reason);
    void HandleServerTimeValidChanged(bool isValid);
    void HandleServiceStateChanged();
    void OnPreloadingComplete(const PreloadingCompleteEvent&);
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void FinishClaim();
    Done Guard(Done done);

    const WelcomeBackGiftConfig& _config;
    IWelcomeBackGiftService& _service;
    IServerTimeProvider& _serverTimeProvider;
    ILastSessionDateProvider& _lastSessionDateProvider;
    WelcomeBackGiftViews _views;
    Rewards::RewardGranterController& _rewardGranterController;
    IWelcomeBackGiftPopup* _popup = nullptr;
    bool _isEnabled = false, _popupShownThisSession = false, _isClaiming = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Engine::Connection _serverTimeValid;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::WelcomeBackGift
