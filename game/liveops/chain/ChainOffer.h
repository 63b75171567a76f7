#pragma once
// The chain offer's model: a weekly run of steps taken strictly in order, free ones claimed with a
// button and paid ones ("gates") unlocked by their product. Its configuration, the saved progress
// and its storage, the window evaluation, and the interfaces of its screens.
#include "game/config/OverrideInfo.h"
#include "game/economy/rewards/RewardModel.h"
#include "game/liveops/schedules/Schedules.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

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

namespace Engine {
class RectTransform;
}

namespace Frostmere::Runtime::Features::ScheduledOffers {
class IOfferProduct;
}

namespace Frostmere::Runtime::Features::ChainOffer {

using Rewards::LiveOpsReward;
using ScheduledOffers::IOfferProduct;
using Utils::Database::OverrideInfoBool;
using Utils::Database::OverrideInfoInt;

enum class ChainOfferStepType : std::int32_t { Free = 0, Paid = 1 };
enum class ChainOfferStepColor : std::int32_t { None = 0, Yellow = 1, Purple = 2, Blue = 3 };
enum class ChainOfferStepState : std::int32_t { Locked = 0, Available = 1, Claimed = 2 };

struct OfferEntry {
    std::string _id;
    ChainOfferStepColor _color = ChainOfferStepColor::None;
    std::vector<LiveOpsReward> _rewards;
    IOfferProduct* _iapProduct = nullptr;

    const std::string& Id() const { return _id; }
    ChainOfferStepColor Color() const { return _color; }
    const std::vector<LiveOpsReward>& Rewards() const { return _rewards; }
    IOfferProduct* IapProduct() const { return _iapProduct; }
    ChainOfferStepType StepType() const { return _iapProduct ? ChainOfferStepType::Paid : ChainOfferStepType::Free; }
};

struct ChainOfferConfig {
    OverrideInfoBool _isEnabled{false, true, {}};
    OverrideInfoInt _minFeatureLevel{false, 2, {}};
    OverrideInfoBool _useLesserDiamondsRewards{false, false, {}};
    std::vector<OfferEntry> _entries;
    std::vector<OfferEntry> _lesserDiamondsEntries;

    bool IsEnabled() const { return _isEnabled.Get(); }
    int MinFeatureLevel() const { return _minFeatureLevel.Get(); }
    bool UseLesserDiamondsRewards() const { return _useLesserDiamondsRewards.Get(); }
    const std::vector<OfferEntry>& Entries() const { return _entries; }
    const std::vector<OfferEntry>& LesserDiamondsEntries() const { return _lesserDiamondsEntries; }
};

struct ChainOfferState {
    std::int32_t CurrentStepIndex = 0;
    bool PopupShown = false;
    bool operator==(const ChainOfferState&) const = default;
};

class IChainOfferStorage {
public:
    virtual ~IChainOfferStorage() = default;
    virtual std::optional<ChainOfferState> Load() = 0;
    virtual void Save(const ChainOfferState& state) = 0;
    virtual void Clear() = 0;
};

// {"CurrentStepIndex", "PopupShown"} under "ChainOffer_State".
class ChainOfferLocalStorage final : public IChainOfferStorage {
public:
    static constexpr const char* STATE_KEY = "ChainOffer_State";
    std::optional<ChainOfferState> Load() override;
    void Save(const ChainOfferState& state) override;
    void Clear() override;
    static const RecordCodec<ChainOfferState>& Codec();
    static std::string ToJson(const ChainOfferState& state);
    // None for text that is not such a record (said in `error`).
    static std::optional<ChainOfferState> Parse(std::string_view text, std::string* error = nullptr);
};

class IChainOfferService {
public:
    virtual ~IChainOfferService() = default;
    virtual std::int32_t CurrentStepIndex() const = 0;
    virtual bool IsChainComplete() const = 0;
    virtual bool PopupShown() const = 0;
    virtual CallbackList<>& OnStateChanged() = 0;
    virtual CallbackList<int>& OnStepCompleted() = 0;
    virtual void Initialize() = 0;
    virtual ChainOfferStepState GetStepState(int index) const = 0;
    virtual bool CanAdvance(int index) const = 0;
    virtual void AdvanceStep(int index) = 0;
    virtual void MarkPopupShown() = 0;
};

class ChainOfferService final : public IChainOfferService {
public:
    ChainOfferService(int stepCount, IChainOfferStorage& storage) : _stepCount(stepCount), _storage(storage) {}
    std::int32_t CurrentStepIndex() const override { return _state.CurrentStepIndex; }
    bool IsChainComplete() const override { return _state.CurrentStepIndex >= _stepCount; }
    bool PopupShown() const override { return _state.PopupShown; }
    CallbackList<>& OnStateChanged() override { return _onStateChanged; }
    CallbackList<int>& OnStepCompleted() override { return _onStepCompleted; }
    // A stored index beyond the chain (a shorter chain shipped since) reads as complete.
    void Initialize() override;
    ChainOfferStepState GetStepState(int index) const override;
    bool CanAdvance(int index) const override { return index == _state.CurrentStepIndex && index < _stepCount; }
    void AdvanceStep(int index) override;
    void MarkPopupShown() override;
    void ResetProgress();
    int StepCount() const { return _stepCount; }

private:
    int _stepCount;
    IChainOfferStorage& _storage;
    ChainOfferState _state;
    CallbackList<> _onStateChanged;
    CallbackList<int> _onStepCompleted;
};

struct ChainOfferScheduleEvaluation {
    bool IsActive = false;
    bool ShouldResetProgress = false;
    std::optional<DateTime> NewWindowStart;
};

struct ChainOfferScheduleEvaluator {
    static ChainOfferScheduleEvaluation Evaluate(bool hasSchedule, const RecurringSchedules::ISchedule& schedule,
                                                 bool isServerTimeValid, DateTime utcNow,
                                                 std::optional<DateTime> lastWindowStart);
};

// The start of the window the progress belongs to, as round-trip UTC text: the device's language
// and calendar never change what is read back.
struct ChainOfferWindowStartStore {
    static constexpr const char* LAST_WINDOW_START_KEY = "ChainOffer_LastWindowStart";
    static std::optional<DateTime> Load();
    static void Save(DateTime start);
    // None for text that is not one instant of the calendar in round-trip form.
    static std::optional<DateTime> Parse(std::string_view text);
};

struct ChainOfferDisplayData {
    std::int32_t CurrentStepIndex = 0;
    TimeSpan TimeRemaining;
};

namespace UI {

class IChainOfferPopup {
public:
    virtual ~IChainOfferPopup() = default;
    virtual CallbackList<int, Engine::RectTransform*>& OnStepButtonClicked() = 0;
    virtual void Setup(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                       int currentStepIndex) = 0;
    virtual void Refresh(const ChainOfferDisplayData& data) = 0;
    // The cards move on by one step; `done` once they have.
    virtual void PlayClaimSequence(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                                   int newCurrentStepIndex, std::function<void()> done) = 0;
    virtual void PlayClaimAnimation(std::function<void()> done) = 0;
    virtual void SetInteractable(bool interactable) = 0;
    virtual Engine::RectTransform* CurrentClaimedRect() = 0;
    // Most icons flying up per granted group.
    virtual int MaxFlightIcons() const { return 30; }
    virtual void Show(const std::string& reason) = 0;
    virtual void Close() = 0;
    // The controller's own close, which a running claim does not hold back (the last step's
    // chest needs the popup gone before the reward screen can show).
    virtual void Dismiss() = 0;
    virtual bool IsShownInScene() const = 0;
};

class IChainOfferMenuButton {
public:
    virtual ~IChainOfferMenuButton() = default;
    virtual CallbackList<>& OnClick() = 0;
    virtual bool IsVisible() const = 0;
    virtual void MarkVisible() = 0;
    virtual void TransitionIn(float delay, bool instant) = 0;
    virtual void Hide() = 0;
    virtual void SetRemainingTime(TimeSpan timeRemaining) = 0;
};

} // namespace UI

// The views the offer drives, built with the interface.
struct ChainOfferViews {
    static constexpr const char* PopupId = "ChainOffer";
    UI::IChainOfferPopup& popup;
    UI::IChainOfferMenuButton& menuButton;
};

} // namespace Frostmere::Runtime::Features::ChainOffer
