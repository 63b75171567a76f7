/*
 * Declares the layers of an event pass: tier data supplied from outside, a config that exposes it,
 * the saved state, a storage interface and the service that applies the rules. The service reads
 * tiers from the config and progress from its own state, and writes through the storage interface,
 * so either side can be replaced without touching the rules. IEventPassService offers queries and
 * subscriptions, while the calls that change progress sit on the concrete EventPassService. Tier
 * indexes count from 0 along the list of milestones, and -1 stands for no tier.
 */
#pragma once
// One event pass instance: a time-limited track of tiers, each with a points threshold, a free
// reward and a premium reward. Points come from earning the pass's event currency; premium
// rewards need the premium lane (bought for the whole pass, or tier by tier by videos).
#include "game/economy/rewards/RewardModel.h"
#include "game/economy/customization/CataloguesFwd.h"
#include "game/shell/storage/CallbackList.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
// Pointers to these types are all that this header holds, so declarations are enough and their
// headers stay out of it.
class Currency;
class UpgradePrefsInt;
namespace Store {
class EventPassPremiumProductData;
}
} // namespace Frostmere

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

using Rewards::LiveOpsReward;

// A tier has no id of its own: its position in the list is what claims and video counts refer to,
// so reordering tiers during a window changes their meaning.
struct MilestoneReward {
    // Total points needed from the start of the window, not the step from the tier before.
    std::int32_t Threshold = 0;
    LiveOpsReward FreeRewards;
    LiveOpsReward PremiumRewards;
    // Videos needed to open the premium reward of this tier alone; 0 means that videos cannot open
    // it.
    std::int32_t PremiumRvTarget = 0;
    bool operator==(const MilestoneReward&) const = default;
};

struct EventPassRemoteData {
    std::string DisplayName;
    std::string EventSceneName;
    std::string PopupId;
    std::string LeavingPopupId;
    std::vector<MilestoneReward> Milestones;

    // Reads what it can: a tier that is not an object or breaks the ascending thresholds, and
    // reward entries of unknown kinds, are left out and named in `problem`.
    static EventPassRemoteData FromJson(const nlohmann::json& json, std::string& problem);
    static const EventPassRemoteData& Empty();
};

// Ties one pass to its currency, upgrades, product and remote data. The raw pointers are borrowed,
// so what they point to must outlive the config.
class EventPassConfig {
public:
    // Forms the storage keys and identifies the pass among those running, so changing it cuts the
    // pass off from its saved progress.
    std::string _instanceId;
    // May be null: resetting the economy and reporting the end both check for it.
    Currency* _eventCurrency = nullptr;
    Store::EventPassPremiumProductData* _premiumUnlockProduct = nullptr;
    std::vector<UpgradePrefsInt*> _eventUpgrades;
    std::string _eventMusic;
    std::string _dataSetId;
    // Where the remote part comes from; the game reads the data set, tests hand one in.
    std::function<const EventPassRemoteData*()> _remoteSource;
    // When null, a premium tier with a skin entry is treated as granting a skin the player does
    // not own.
    const ::Frostmere::Customization::SkinsDatabase* _skins = nullptr;

    const std::string& EventId() const { return _instanceId; }
    Currency* EventCurrency() const { return _eventCurrency; }
    Store::EventPassPremiumProductData* PremiumUnlockProduct() const { return _premiumUnlockProduct; }
    const std::vector<UpgradePrefsInt*>& EventUpgrades() const { return _eventUpgrades; }
    const std::string& EventMusic() const { return _eventMusic; }
    // The getters below return references into whatever this returns at that moment. Do not hold
    // them across a change of remote data.
    const EventPassRemoteData& RemoteData() const;
    const std::string& DisplayName() const { return RemoteData().DisplayName; }
    const std::string& EventSceneName() const { return RemoteData().EventSceneName; }
    const std::vector<MilestoneReward>& Milestones() const { return RemoteData().Milestones; }
    const std::string& PopupId() const { return RemoteData().PopupId; }
    const std::string& LeavingPopupId() const { return RemoteData().LeavingPopupId; }

    bool PremiumGrantsUnownedSkin(int tierIndex) const;
    std::string GetIntroPopupId() const;
};

namespace Core {

// Everything remembered about one window of a pass. The current tier and the lock of each premium
// tier are left out because they follow from these fields and the tier data.
struct EventPassState {
    std::string InstanceId;
    // Raised by AddPoints and capped there at the last threshold, so points earned past the end of
    // the track are not banked.
    std::int32_t Points = 0;
    bool PremiumUnlocked = false;
    // Tier indexes in the order they were claimed, which need not be ascending. Claiming checks
    // the list first, so an index is not added twice.
    std::vector<std::int32_t> ClaimedFreeTierIndices;
    std::vector<std::int32_t> ClaimedPremiumTierIndices;
    // Unlike the index lists around it, this one is positional: the value at position i is the
    // number of videos watched for tier i.
    std::vector<std::int32_t> PremiumRvWatched;
    // Premium tiers whose claim gave a skin that was not yet owned at the time; an index is added
    // here together with its claim.
    std::vector<std::int32_t> SkinGrantedPremiumTierIndices;
    // In UTC ticks. Zero means that no window has been opened, and the start also serves as the
    // window's identity when the schedule announces it again.
    std::int64_t EventStartTimestamp = 0;
    // In UTC ticks. Zero is treated as no end, so such a window does not run out by the clock.
    std::int64_t EventEndTimestamp = 0;
    // Goes up by one with each new window and is carried over when the rest of the record is
    // reset.
    std::int32_t EventCycleNumber = 0;
    // Closes the window for good: a schedule that announces the same start again does not reopen
    // it.
    bool FinishAcknowledged = false;
    bool HasSeenIntroPopup = false;
    bool HasShownCompletionPopup = false;
    // Counts from zero in each window, unlike the cycle number.
    std::int32_t RunsStarted = 0;
    // Set once the end has been reported, which prevents a second report and tells the
    // controller's tick to leave the pass alone.
    bool EndedEventSent = false;
    bool operator==(const EventPassState&) const = default;
};

// Keeps the service independent of where records live. An empty result from Load covers both a
// missing and an unusable record.
class IEventPassStorage {
public:
    virtual ~IEventPassStorage() = default;
    virtual std::optional<EventPassState> Load(const std::string& instanceId) = 0;
    virtual void Save(const std::string& instanceId, const EventPassState& state) = 0;
    virtual void Clear(const std::string& instanceId) = 0;
    // A premium lane paid for while its pass was not running, kept for the pass's next window.
    virtual bool HasPremiumCredit(const std::string& instanceId) = 0;
    // The credit is a flag and not a count, and passing false removes it.
    virtual void SetPremiumCredit(const std::string& instanceId, bool credit) = 0;
};

// Keeps no copy of the records: each call goes to local storage, so separate services see one
// another's saved changes when they load.
class EventPassLocalStorage final : public IEventPassStorage {
public:
    // Joined around the instance id to form the keys, so "farm" is stored under
    // "EventPass_farm_State". Changing any of these strings would leave existing progress under
    // the old key.
    static constexpr const char* STATE_KEY_PREFIX = "EventPass_";
    static constexpr const char* STATE_KEY_SUFFIX = "_State";
    static constexpr const char* PREMIUM_CREDIT_SUFFIX = "_PremiumCredit";
    // Tiers a stored list may name; anything past it is not a tier of any pass we ship.
    static constexpr std::int32_t MaxTiers = 1000;
    // Bounds the target in remote data as well as the stored count, so the two cannot drift apart.
    static constexpr std::int32_t MaxVideosPerTier = 100000;

    static std::string Key(const std::string& instanceId) { return STATE_KEY_PREFIX + instanceId + STATE_KEY_SUFFIX; }
    // None when the text is not an object; fields out of range are clamped, bad list items dropped.
    static std::optional<EventPassState> Parse(std::string_view text);
    static std::string ToJson(const EventPassState& state);

    std::optional<EventPassState> Load(const std::string& instanceId) override;
    void Save(const std::string& instanceId, const EventPassState& state) override;
    void Clear(const std::string& instanceId) override;
    bool HasPremiumCredit(const std::string& instanceId) override;
    void SetPremiumCredit(const std::string& instanceId, bool credit) override;

private:
    // Limits the warning about an unreadable record to one per storage object.
    bool _reportedBadRecord = false;
};

namespace PremiumRvPath {
// These rules take plain values and touch no state, so they can be checked without a service or
// storage.
std::int32_t Watched(const std::vector<std::int32_t>& watched, int tierIndex);
bool IsUnlocked(bool premiumOwned, std::int32_t target, std::int32_t watched);
// Gives the one tier that videos may count towards now, or -1 when there is none.
int NextTier(bool premiumOwned, const std::vector<std::int32_t>& targets, const std::vector<std::int32_t>& watched,
             const std::vector<std::int32_t>& claimed, int currentTierIndex);
} // namespace PremiumRvPath

// The view of a pass that the controller hands out. Claims and purchases are not here, because
// they must go through the controller, which pairs a claim with its reward.
class IEventPassService {
public:
    virtual ~IEventPassService() = default;
    // Hooks the UI listens to; each gives back the subscription.
    virtual CallbackList<>& OnStateChanged() = 0;
    // Raised ahead of OnStateChanged for the same unlock, after the record is saved.
    virtual CallbackList<>& OnPremiumUnlocked() = 0;
    // Raised once per tier in ascending order, after OnStateChanged for the same gain of points.
    virtual CallbackList<int>& OnTierReached() = 0;

    virtual const std::string& InstanceId() const = 0;
    virtual std::int32_t Points() const = 0;
    // -1 until the first threshold is met.
    virtual int CurrentTierIndex() const = 0;
    virtual float ProgressFraction() const = 0;
    virtual bool PremiumUnlocked() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual std::int64_t EventStartTimestamp() const = 0;
    virtual std::int64_t EventEndTimestamp() const = 0;
    virtual bool FinishAcknowledged() const = 0;
    virtual bool HasSeenIntroPopup() const = 0;
    virtual bool HasShownCompletionPopup() const = 0;
    virtual std::int32_t EventCycleNumber() const = 0;
    // The number of tiers reached, since the index starts at -1: 0 for none, 1 once the first is
    // reached.
    int CurrentTierIndexPlusOne() const { return CurrentTierIndex() + 1; }
    virtual std::int32_t RunsStarted() const = 0;
    virtual bool EndedEventSent() const = 0;
    virtual const EventPassState& GetState() const = 0;
    virtual const std::vector<MilestoneReward>& Milestones() const = 0;

    virtual float CalculateProgressFraction(std::int32_t points) const = 0;
    virtual int CalculateTierIndex(std::int32_t points) const = 0;
    virtual bool IsPremiumClaimable(int tierIndex) const = 0;
    virtual bool IsFreeClaimed(int tierIndex) const = 0;
    virtual bool IsPremiumClaimed(int tierIndex) const = 0;
    virtual bool IsPremiumSkinGranted(int tierIndex) const = 0;
    virtual std::int32_t GetPremiumRvTarget(int tierIndex) const = 0;
    virtual std::int32_t GetPremiumRvWatched(int tierIndex) const = 0;
    virtual bool IsPremiumTierUnlocked(int tierIndex) const = 0;
    virtual int NextRvPremiumTier() const = 0;
    // The lower bound is needed because the next tier is -1 when there is none, and a request for
    // -1 would then match.
    bool CanWatchPremiumRv(int tierIndex) const { return tierIndex >= 0 && tierIndex == NextRvPremiumTier(); }
    // Looks at points and not at claims, so rewards may still be waiting. Without the empty check,
    // a pass with no tiers would compare -1 with -1 and count as complete.
    bool IsFullyCompleted() const {
        return !Milestones().empty() && CurrentTierIndex() >= static_cast<int>(Milestones().size()) - 1;
    }
};

class EventPassService final : public IEventPassService {
public:
    // Loads nothing: call Initialize before using the service. Config and storage are kept by
    // reference and must outlive it.
    EventPassService(const EventPassConfig& config, IEventPassStorage& storage) : _config(config), _storage(storage) {}

    CallbackList<>& OnStateChanged() override { return _onStateChanged; }
    CallbackList<>& OnPremiumUnlocked() override { return _onPremiumUnlocked; }
    CallbackList<int>& OnTierReached() override { return _onTierReached; }

    const std::string& InstanceId() const override { return _config.EventId(); }
    std::int32_t Points() const override { return _state.Points; }
    int CurrentTierIndex() const override { return CalculateTierIndex(_state.Points); }
    float ProgressFraction() const override { return CalculateProgressFraction(_state.Points); }
    bool PremiumUnlocked() const override { return _state.PremiumUnlocked; }
    bool IsInitialized() const override { return _initialized; }
    std::int64_t EventStartTimestamp() const override { return _state.EventStartTimestamp; }
    std::int64_t EventEndTimestamp() const override { return _state.EventEndTimestamp; }
    bool FinishAcknowledged() const override { return _state.FinishAcknowledged; }
    bool HasSeenIntroPopup() const override { return _state.HasSeenIntroPopup; }
    bool HasShownCompletionPopup() const override { return _state.HasShownCompletionPopup; }
    std::int32_t EventCycleNumber() const override { return _state.EventCycleNumber; }
    std::int32_t RunsStarted() const override { return _state.RunsStarted; }
    bool EndedEventSent() const override { return _state.EndedEventSent; }
    const EventPassState& GetState() const override { return _state; }
    const std::vector<MilestoneReward>& Milestones() const override { return _config.Milestones(); }

    void Initialize();
    void Reset();
    void ResetForNewEvent(std::int64_t eventStartTicks, std::int64_t eventEndTicks);
    void SetEndTimestamp(std::int64_t endTicks);
    void AddPoints(std::int32_t amount);
    float CalculateProgressFraction(std::int32_t points) const override;
    int CalculateTierIndex(std::int32_t points) const override;
    void UnlockPremium();
    bool TryClaimFree(int tierIndex);
    bool TryClaimPremium(int tierIndex, bool grantsSkin);
    bool IsPremiumClaimable(int tierIndex) const override;
    bool IsFreeClaimed(int tierIndex) const override;
    bool IsPremiumClaimed(int tierIndex) const override;
    bool IsPremiumSkinGranted(int tierIndex) const override;
    std::int32_t GetPremiumRvTarget(int tierIndex) const override;
    std::int32_t GetPremiumRvWatched(int tierIndex) const override;
    bool IsPremiumTierUnlocked(int tierIndex) const override;
    int NextRvPremiumTier() const override;
    bool AddPremiumRv(int tierIndex);
    bool CheckExpiry() const { return false; }
    void AcknowledgeFinish();
    void MarkIntroPopupSeen();
    void MarkCompletionPopupShown();
    void MarkEndedEventSent();
    void RegisterRunStarted();

private:
    // Tested against the tiers as they are now, so an index from an old record can be out of range
    // once the track gets shorter.
    bool IsValidTier(int tierIndex) const { return tierIndex >= 0 && tierIndex < static_cast<int>(Milestones().size()); }
    bool IsClaimableIn(const std::vector<std::int32_t>& list, int tierIndex) const;
    EventPassState Fresh() const;
    void Save();
    void SetFlag(bool EventPassState::* flag);

    const EventPassConfig& _config;
    IEventPassStorage& _storage;
    EventPassState _state;
    bool _initialized = false;
    // Raised synchronously from within the changing call, after the record has been saved.
    CallbackList<> _onStateChanged, _onPremiumUnlocked;
    CallbackList<int> _onTierReached;
};

} // namespace Core
} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
