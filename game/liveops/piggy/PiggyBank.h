/*
 * Describes a bank whose saved state is a small value record, kept apart from the level
 * configuration it indexes. The service combines the two with a clock and a storage interface, and
 * announces changes through callback lists. Controllers work against the interfaces, so storage
 * and screens can be replaced without touching the rules. The run gate has its own storage keys,
 * so clearing the bank record does not close it again.
 */
#pragma once
// The piggy bank's model: levels that fill with the tickets the player spends, each with its
// product, its unlock threshold and its lifetime; the saved bank and its storage; the run gate
// that opens the bank to a new player; and the interfaces of its screens.
#include "game/config/OverrideInfo.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/storage/CallbackList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere {
// A forward declaration is enough here, since the header only returns a reference to the codec.
template <typename T>
class RecordCodec;
}

namespace Frostmere {
class ITimeProvider;
}

namespace Frostmere::Runtime::Features::ScheduledOffers {
class IOfferProduct;
}

namespace Frostmere::Runtime::Features::Piggybank {

using ScheduledOffers::IOfferProduct;
using Utils::Database::OverrideInfoBool;
using Utils::Database::OverrideInfoInt;

// One level of the configuration. The product pointer is not owned and may be null, in which case
// the controller never offers the level for sale.
struct PiggyBankLevelData {
    IOfferProduct* IapProduct = nullptr;
    // Upper limit for the tickets a bank can hold; AddTickets drops the surplus.
    std::int32_t MaxTicketAmount = 0;
    // Must not exceed the maximum: with a maximum of 100 and a threshold of 150 the level could
    // never be bought.
    std::int32_t UnlockThreshold = 0;
    // Counted from the activation of the level, not from the start of the schedule's window. It
    // has to be positive, because a level with no lifetime is expired at its first check.
    float DurationSeconds = 0;
    // Handed to the reward screen as the next level's name when this level becomes the current one
    // through a purchase.
    std::string UnlockMessage;
    // The atlas sprite of the level's picture (the product's icon).
    std::string Icon = "piggy";
};

// The controller keeps the bank off when it is disabled here or when the list of levels is empty.
struct PiggyBankConfig {
    OverrideInfoBool _isEnabled{false, true, {}};
    std::vector<PiggyBankLevelData> _levels;
    OverrideInfoInt _minRunsToUnlock{false, 3, {}};

    bool IsEnabled() const { return _isEnabled.Get(); }
    const std::vector<PiggyBankLevelData>& Levels() const { return _levels; }
    int MinRunsToUnlock() const { return _minRunsToUnlock.Get(); }
};

// Everything about the bank that lasts between sessions. A new field also has to be added to the
// codec, or it is lost on saving.
struct PiggyBankState {
    std::int32_t CurrentLevelIndex = 0;
    std::int32_t TicketsFilled = 0;
    // UTC ticks of the moment the current level began; the remaining lifetime is derived from it.
    std::int64_t BankActivationTimestamp = 0;
    // The level an expired bank returns to. It is one past the last index once the last level has
    // been bought.
    std::int32_t HighestUnlockedLevelIndex = 0;
    // While set, tickets, purchases and expiry are refused, until ResetForNewEvent replaces the
    // record.
    bool IsEventCompleted = false;
    // Start of the schedule window this bank belongs to, in ticks. A mismatch with the current
    // window tells the controller to begin a new bank.
    std::int64_t EventStartTimestamp = 0;
    bool HasSeenInfoScreen = false;
    bool operator==(const PiggyBankState&) const = default;
};

// A snapshot from just before the reset, because by the time listeners run the service already
// shows the restarted bank.
struct PiggyBankExpiredEventArgs {
    std::int32_t LevelIndex = 0;
    float FillPercent = 0;
    std::int32_t TicketsFilled = 0, UnlockThreshold = 0, MaxTicketAmount = 0;
};

struct PiggyBankDisplayData {
    std::int32_t TicketsFilled = 0, MaxTicketAmount = 0, UnlockThreshold = 0;
    DateTime EventEndUtc;
    // Stricter than the service's answer of the same name: the controller also requires a product
    // that can be purchased now.
    bool IsPurchaseAvailable = false;
    std::int32_t CurrentLevelIndex = 0;
    std::string LocalizedPrice;
    std::string ProductIcon;
};

class IPiggyBankStorage {
public:
    virtual ~IPiggyBankStorage() = default;
    // No value covers both an absent and an unreadable record.
    virtual std::optional<PiggyBankState> Load() = 0;
    virtual void Save(const PiggyBankState& state) = 0;
    virtual void Clear() = 0;
};

// The seven fields as one JSON object under "PiggyBank_State".
class PiggyBankLocalStorage final : public IPiggyBankStorage {
public:
    static constexpr const char* STATE_KEY = "PiggyBank_State";
    std::optional<PiggyBankState> Load() override;
    void Save(const PiggyBankState& state) override;
    void Clear() override;
    static const RecordCodec<PiggyBankState>& Codec();
    static std::string ToJson(const PiggyBankState& state);
    // None for text that is not such a record (said in `error`).
    static std::optional<PiggyBankState> Parse(std::string_view text, std::string* error = nullptr);
};

// After Reset the bank needs Initialize or ResetForNewEvent before it reacts to tickets or
// purchases again.
class IPiggyBankService {
public:
    virtual ~IPiggyBankService() = default;
    virtual CallbackList<>& OnStateChanged() = 0;
    virtual CallbackList<>& OnPurchaseCompleted() = 0;
    virtual CallbackList<>& OnTicketsAdded() = 0;
    // Raised after OnStateChanged, when the restart is already saved. The argument is passed by
    // reference to a local of the raising call, so a listener that needs it later must copy it.
    virtual CallbackList<const PiggyBankExpiredEventArgs&>& OnLevelExpired() = 0;
    virtual const PiggyBankLevelData& CurrentLevel() const = 0;
    virtual std::int32_t CurrentLevelIndex() const = 0;
    virtual std::int32_t TicketsFilled() const = 0;
    virtual float FillPercent() const = 0;
    virtual bool IsPurchaseAvailable() const = 0;
    virtual double TimeRemainingSeconds() const = 0;
    virtual bool IsEventCompleted() const = 0;
    virtual std::int64_t EventStartTimestamp() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Reset() = 0;
    virtual void ResetForNewEvent(std::int64_t eventStartTicks) = 0;
    virtual void AddTickets(std::int32_t count) = 0;
    virtual bool TryPurchase() = 0;
    // More than a query: it restarts an expired bank, saves it and notifies before it returns
    // true.
    virtual bool CheckExpiry() = 0;
};

// Owns its copy of the levels but only refers to the clock and the storage, which must outlive it.
class PiggyBankService final : public IPiggyBankService {
public:
    // levels must not be empty (the controller keeps the bank off without levels).
    PiggyBankService(std::vector<PiggyBankLevelData> levels, const ITimeProvider& time, IPiggyBankStorage& storage)
        : _levels(std::move(levels)), _time(time), _storage(storage) {}

    CallbackList<>& OnStateChanged() override { return _onStateChanged; }
    CallbackList<>& OnPurchaseCompleted() override { return _onPurchaseCompleted; }
    CallbackList<>& OnTicketsAdded() override { return _onTicketsAdded; }
    CallbackList<const PiggyBankExpiredEventArgs&>& OnLevelExpired() override { return _onLevelExpired; }
    const PiggyBankLevelData& CurrentLevel() const override;
    // Without a record this reads as level 0. Use IsInitialized to tell that from a bank that
    // really is on its first level.
    std::int32_t CurrentLevelIndex() const override { return _state ? _state->CurrentLevelIndex : 0; }
    std::int32_t TicketsFilled() const override { return _state ? _state->TicketsFilled : 0; }
    // 0 for a level without a maximum.
    float FillPercent() const override;
    bool IsPurchaseAvailable() const override;
    double TimeRemainingSeconds() const override;
    bool IsEventCompleted() const override { return _state && _state->IsEventCompleted; }
    std::int64_t EventStartTimestamp() const override { return _state ? _state->EventStartTimestamp : 0; }
    bool IsInitialized() const override { return _state.has_value(); }
    // A stored level index outside this configuration's levels is brought back inside them.
    void Initialize() override;
    void Reset() override;
    void ResetForNewEvent(std::int64_t eventStartTicks) override;
    void AddTickets(std::int32_t count) override;
    bool TryPurchase() override;
    bool CheckExpiry() override;

    // Answers from the live record, unlike PeekHasSeenInfoScreen, which loads the stored one.
    bool HasSeenInfoScreen() const { return _state && _state->HasSeenInfoScreen; }
    bool PeekHasSeenInfoScreen() const;
    void MarkInfoScreenSeen();
    void SetLevel(int levelIndex);
    const std::vector<PiggyBankLevelData>& Levels() const { return _levels; }
    const std::optional<PiggyBankState>& State() const { return _state; }

private:
    PiggyBankState Fresh() const;
    // Dereferences the record unchecked, so callers must have made sure that it exists.
    void Save() { _storage.Save(*_state); }

    std::vector<PiggyBankLevelData> _levels;
    const ITimeProvider& _time;
    IPiggyBankStorage& _storage;
    // Empty before Initialize and after Reset, which is how the service knows whether it is
    // running.
    std::optional<PiggyBankState> _state;
    CallbackList<> _onStateChanged, _onPurchaseCompleted, _onTicketsAdded;
    CallbackList<const PiggyBankExpiredEventArgs&> _onLevelExpired;
};

class IPiggyBankRunGateStorage {
public:
    virtual ~IPiggyBankRunGateStorage() = default;
    virtual int LoadRuns() = 0;
    virtual void SaveRuns(int runs) = 0;
    virtual bool LoadPopupEverSeen() = 0;
    virtual void SavePopupEverSeen(bool seen) = 0;
};

// "PiggyBank_RunsSinceUnlock" and "PiggyBank_PopupEverSeen".
class PiggyBankRunGateLocalStorage final : public IPiggyBankRunGateStorage {
public:
    static constexpr const char* RUNS_KEY = "PiggyBank_RunsSinceUnlock";
    static constexpr const char* POPUP_KEY = "PiggyBank_PopupEverSeen";
    // A negative count (a damaged store) reads as none.
    int LoadRuns() override;
    void SaveRuns(int runs) override;
    bool LoadPopupEverSeen() override;
    void SavePopupEverSeen(bool seen) override;
};

// Opens for either of two reasons: enough runs counted, or a popup already seen. The second
// outlasts a later rise in the required number of runs.
class PiggyBankRunGate {
public:
    PiggyBankRunGate(int requiredRuns, IPiggyBankRunGateStorage& storage);
    int Runs() const { return _runs; }
    int RequiredRuns() const { return _requiredRuns; }
    bool PopupEverSeen() const { return _popupEverSeen; }
    // A requirement of zero leaves the gate open from the start.
    bool IsOpen() const { return _popupEverSeen || _runs >= _requiredRuns; }
    bool RegisterRun();
    void MarkPopupSeen();
    void CheatClearPopupSeen();
    void CheatAddRuns(int delta);

private:
    int _requiredRuns;
    IPiggyBankRunGateStorage& _storage;
    int _runs = 0;
    // Loaded in the constructor and written through on each change, as the run count is.
    bool _popupEverSeen = false;
};

namespace UI {

class IPiggyBankPopup {
public:
    virtual ~IPiggyBankPopup() = default;
    virtual CallbackList<>& OnBuyClicked() = 0;
    virtual void Refresh(const PiggyBankDisplayData& data) = 0;
    // The controller passes true for the first opening since the bank's record was made, so a new
    // window brings it back.
    virtual void Show(bool isFirstTime) = 0;
    // Waits its turn in the popup queue, behind the ones already waiting.
    virtual void Enqueue() = 0;
    virtual void Close() = 0;
};

class IPiggyBankMenuButton {
public:
    virtual ~IPiggyBankMenuButton() = default;
    virtual CallbackList<>& OnClick() = 0;
    virtual void SetEventEndTime(DateTime endUtc) = 0;
    virtual void ClearEventEndTime() = 0;
    virtual void SetIcon(const std::string& sprite) = 0;
    virtual void SetFillState(int current, int max, int threshold) = 0;
    virtual bool IsShown() const = 0;
    virtual void SetRequestShow(bool value) = 0;
    virtual void SetRequestHide(bool value) = 0;
};

// The reward sequence's popup, step by step; each step calls `done` once it has ended.
class IPiggyBankRewardScreen {
public:
    virtual ~IPiggyBankRewardScreen() = default;
    // Starts the sequence. Enqueue only asks for a turn, and the screen may come up much later.
    virtual CallbackList<>& Shown() = 0;
    // Waits its turn in the popup queue, behind the ones already waiting.
    virtual void Enqueue() = 0;
    virtual void EnterCollectState(const std::string& penguinIcon) = 0;
    virtual void WaitForTap(std::function<void()> done) = 0;
    virtual void EnterRewardState(std::int32_t reward, std::function<void()> done) = 0;
    virtual void EnterNextLevelState(const std::string& icon, const std::string& levelName, std::function<void()> done) = 0;
    virtual void WaitForConfirm(std::function<void()> done) = 0;
    // The last step: its `done` leads to the dismissal that lets the controller refresh the
    // screens again.
    virtual void CloseAndWait(std::function<void()> done) = 0;
};

} // namespace UI

// The views the bank drives, built with the interface.
struct PiggyBankViews {
    static constexpr const char* PopupId = "PiggyBank";
    static constexpr const char* RewardPopupId = "PiggyBankReward";
    // The views are references, so they have to outlive the controllers that receive this struct.
    UI::IPiggyBankPopup& popup;
    UI::IPiggyBankMenuButton& menuButton;
    UI::IPiggyBankRewardScreen& rewardScreen;
};

} // namespace Frostmere::Runtime::Features::Piggybank
