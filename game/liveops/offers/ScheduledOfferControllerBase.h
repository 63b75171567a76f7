/*
 * Joins an offer clock, stored offer state, a schedule and the views, and leaves what differs
 * between offers to protected virtual hooks. The public side serves three callers: the engine's
 * lifecycle calls, the shop that reads availability and asks for purchases, and the developer
 * panel that reads the raw flags. Schedule, availability and block state sit in separate flags,
 * and the combined answer is cached for callers. By default the hooks rest on the purchase and
 * popup marks kept by the service, so a derived class with other rules replaces the reading and
 * the writing hook together.
 */
#pragma once
// The rules every scheduled offer shares: on sale while its schedule's window is open by the
// offer clock, the player's level has reached the offer's and it is not blocked; one automatic
// popup per window at the start of a session; a purchase queues its rewards and shows them.
// Re-evaluated once a second of game time. Concrete offers change it through the hooks.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/liveops/offers/OfferClock.h"
#include "game/liveops/offers/ScheduledOffer.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Time;
}

namespace Frostmere {
class ILevelsProgressionTracker;
struct GameStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Analytics {
class IGameAnalytics;
}

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
}

namespace Frostmere::Runtime::Features::ScheduledOffers {

class ScheduledOfferControllerBase : public IScheduledOffer,
                                     public Engine::IInitializable,
                                     public Engine::IStartable,
                                     public Engine::ITickable,
                                     public Engine::IDisposable {
public:
    static constexpr float REEVALUATE_INTERVAL_SECONDS = 1.0f;

    // time: the game clock whose scaled seconds pace the re-evaluation (none: only Advance does).
    ScheduledOfferControllerBase(const ScheduledOfferConfig& config, const IOfferClock& clock, ScheduledOfferViews views,
                                 Rewards::RewardGranterController& rewardGranterController,
                                 const ILevelsProgressionTracker& levelsTracker, const Engine::Time* time,
                                 Analytics::IGameAnalytics& analytics);
    ~ScheduledOfferControllerBase() override;
    // Copying is ruled out because the object holds live connections and references to its
    // collaborators.
    ScheduledOfferControllerBase(const ScheduledOfferControllerBase&) = delete;
    ScheduledOfferControllerBase& operator=(const ScheduledOfferControllerBase&) = delete;

    // Returns the answer of the last evaluation without computing anything, so it can trail the
    // clock until the next evaluation runs.
    bool IsAvailable() const override { return _isAvailable; }
    CallbackList<>& AvailabilityChanged() override { return _availabilityChanged; }
    ScheduledOfferDisplayData GetDisplayData() override;
    void RequestPurchase(Engine::RectTransform* source, const std::string& location) override;

    // Narrower than IsAvailable: an offer can be on show and still be blocked. The block is asked
    // afresh through the hook, while availability comes from the cached flag.
    bool CanPurchase() const { return IsAvailable() && !IsPurchaseBlocked(); }
    void OpenPopupFromShop();

    void Initialize() override;
    void Start() override;
    void Tick() override;
    void Dispose() override;
    // Game seconds passed; evaluates once per interval.
    void Advance(float seconds);

    // What the developer panel shows and does.
    const ScheduledOfferConfig& Config() const { return _config; }
    bool HasSchedule() const { return _schedule != nullptr; }
    // The controller keeps ownership, and the pointer is null when HasSchedule is false.
    const RecurringSchedules::ISchedule* Schedule() const { return _schedule.get(); }
    bool IsEnabledAtStart() const { return _isEnabled; }
    bool IsScheduleActive() const { return _isScheduleActive; }
    bool IsLevelGateMet() const;
    // Gives the developer panel the answer of the protected hook, including whatever a derived
    // class made of it.
    bool PurchaseBlocked() const { return IsPurchaseBlocked(); }
    bool PopupPending() const { return _popupPending; }
    TimeSpan TimeRemaining() const;
    TimeSpan MenuTimerRemaining() const;
    void ResetForCheats();
    void EvaluateNow() { EvaluateSchedule(); }
    const ScheduledOfferService& Service() const { return _service; }

protected:
    // Pure virtual, so neither this class's constructor nor its destructor may call it: the
    // derived part does not exist at those moments.
    virtual std::string OfferPopupId() const = 0;
    // This hook and UtcNow describe the same clock. An offer that takes its time from elsewhere
    // has to override both, or the validity answer would belong to another clock than the time.
    virtual bool IsTimeValid() const { return _clock.IsTimeValid(); }
    virtual DateTime UtcNow() const { return _clock.UtcNow(); }
    // Reads the mark that OnPurchaseCompleted sets. An override that counts purchases in another
    // way needs its own OnPurchaseCompleted as well, otherwise the block never follows a sale.
    virtual bool IsPurchaseBlocked() const { return _service.Purchased(); }
    virtual bool StaysVisibleWhenBlocked() const { return false; }
    virtual TimeSpan TimeUntilPurchasable() const { return {}; }
    virtual void OnPurchaseCompleted() { _service.MarkPurchased(); }
    // Forms a pair with MarkPopupShown: what one records, the other must read back.
    virtual bool HasShownPopup() const { return _service.PopupShown(); }
    virtual void MarkPopupShown() { _service.MarkPopupShown(); }
    virtual bool CanAutoShowPopup() const { return true; }
    virtual bool PresentRewardsOnTopOfPopup() const { return false; }
    virtual std::optional<std::string> OriginalPrice() const { return std::nullopt; }
    virtual void OnInitialize() {}
    virtual void ResetExtraStateForCheats() {}
    virtual bool TryLoadSchedule(std::unique_ptr<RecurringSchedules::ISchedule>& schedule);

    UI::IScheduledOfferPopup* Popup() const { return _popup; }
    // Held by reference, so the configuration has to outlive the controller.
    const ScheduledOfferConfig& _config;

private:
    void EvaluateSchedule();
    bool ComputeAvailability() const;
    void UpdateAvailability(bool forceRefresh);
    void RefreshWhenPurchaseBlockChanges();
    void RefreshWhenPriceBecomesReady();
    void TryShowPopup();
    void ShowPopup(const std::string& reason);
    void OnMenuButtonClick();
    void OnPopupPurchaseClicked(Engine::RectTransform* source);
    void OnPurchased();
    bool MaySell();
    void ClosePopupIfShown();
    void OnPreloadingComplete();
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnTimeOffsetChanged();
    void RefreshMenuTimer();

    const IOfferClock& _clock;
    ScheduledOfferViews _views;
    Rewards::RewardGranterController& _rewardGranterController;
    const ILevelsProgressionTracker& _levelsTracker;
    const Engine::Time* _time;
    Analytics::IGameAnalytics& _analytics;
    // Declared ahead of the service, so it is constructed before it and destroyed after it.
    ScheduledOfferLocalStorage _storage;
    ScheduledOfferService _service;
    // Null stands for an offer without a schedule, which is what HasSchedule tests.
    std::unique_ptr<RecurringSchedules::ISchedule> _schedule;
    bool _isEnabled = false;
    bool _isScheduleActive = false;
    bool _isAvailable = false;
    bool _isInMenu = false;
    bool _sessionStartEvaluated = false;
    bool _popupPending = false;
    bool _priceWasReady = false;
    bool _priceRefreshDone = false;
    bool _started = false;
    bool _wasPurchaseBlocked = false;
    bool _purchasing = false; // inside our own RequestPurchase
    int _takesUnderWay = 0;   // our purchases the store has not answered yet
    DateTime _windowStart, _windowEnd;
    float _sinceEvaluation = 0;
    // Neither view pointer owns its view, and both are null until they are assigned.
    UI::IScheduledOfferPopup* _popup = nullptr;
    UI::IScheduledOfferMenuButton* _menuButton = nullptr;
    std::vector<LiveOpsReward> _rewards;
    CallbackList<> _availabilityChanged;
    // A weak_ptr taken from this expires with the controller as long as nobody else holds a shared
    // copy.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // Members are destroyed in reverse order of declaration. A member added below this one would
    // be gone while the callbacks are still connected.
    std::vector<Engine::Connection> _connections; // last: released first
};

} // namespace Frostmere::Runtime::Features::ScheduledOffers
