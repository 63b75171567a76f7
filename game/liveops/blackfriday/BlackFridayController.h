/*
 * Declares the controller that joins the offer's config, clock, views and reward granter behind
 * the IBlackFridayOffer interface. The engine's entry points drive it, and the shop and the views
 * reach it through the interface or through callbacks. Its state falls into the window last
 * evaluated, the session flags that hold back the popup, and the attachments to products and
 * events that must be undone at the end.
 */
#pragma once
// Runs the Black Friday offer: its calendar window by the offer clock, the shared cap of takes,
// one automatic popup per window, the menu button, and the grants of the cards and the buy-all.
// A take is recorded against the cap and its rewards queued in one committed step, and only a
// take the cap allowed queues anything.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/offers/OfferClock.h"

#include <memory>
#include <vector>

namespace Engine {
class Time;
}

namespace Frostmere {
class IAttemptTracker;
class ILevelsProgressionTracker;
struct GameStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
}

namespace Frostmere::Runtime::Features::BlackFriday {

class BlackFridayController final : public IBlackFridayOffer,
                                    public Engine::IInitializable,
                                    public Engine::IStartable,
                                    public Engine::ITickable,
                                    public Engine::IDisposable {
public:
    // Seconds of ticking between two evaluations; events and purchase requests evaluate without
    // waiting for it.
    static constexpr float REEVALUATE_INTERVAL_SECONDS = 1.0f;
    static constexpr const char* SHOP_LOCATION = "black_friday_popup";

    BlackFridayController(const BlackFridayConfig& config, const ScheduledOffers::IOfferClock& clock, BlackFridayViews views,
                          Rewards::RewardGranterController& rewardGranterController,
                          const ILevelsProgressionTracker& levelsTracker, const IAttemptTracker& attemptTracker,
                          const Engine::Time* time);
    ~BlackFridayController() override;
    // Listeners and sale rules hold this object's address, so a copy would leave them pointing at
    // the original. Declaring these also rules out moves.
    BlackFridayController(const BlackFridayController&) = delete;
    BlackFridayController& operator=(const BlackFridayController&) = delete;

    // The answer of the last evaluation, not a fresh check; a purchase must go through MaySell.
    bool IsAvailable() const override { return _isAvailable; }
    CallbackList<>& AvailabilityChanged() override { return _availabilityChanged; }
    BlackFridayDisplayData GetDisplayData() const override;
    void OpenPopupFromShop() override;
    void RequestOfferPurchase(int offerIndex, Engine::RectTransform* source) override;
    void RequestBuyAllPurchase(Engine::RectTransform* source) override;

    void Initialize() override;
    void Start() override;
    void Tick() override;
    void Dispose() override;
    // Tick's body with the time step passed in, so time can be driven without an Engine::Time,
    // which may be null.
    void Advance(float seconds);
    void OnMenuButtonClick();

    bool IsEnabled() const { return _isEnabled; }
    bool PopupPending() const { return _popupPending; }
    const BlackFridayService& Service() const { return _service; }
    void EvaluateNow() { EvaluateSchedule(); }
    // Whole percent the buy-all saves against the original; 0 without both prices.
    static int GetDiscountPercent(const IOfferProduct* buyAll, const IOfferProduct* original);

private:
    TimeSpan TimeRemaining() const;
    bool IsTimeValid() const { return _clock.IsTimeValid(); }
    // Both flags are needed: _isInMenu starts out true, so until preloading completes it says
    // nothing about the screen.
    bool IsInMenu() const { return _isPreloadingComplete && _isInMenu; }
    bool IsFirstRunFinished() const;
    bool IsLevelGateMet() const;
    bool CanRequestPurchase() const { return _isAvailable && _service.RemainingPurchases() > 0; }
    bool ComputeAvailability() const;
    void UpdateAvailability(bool forceRefresh);
    void EvaluateSchedule();
    void TryShowPopup();
    void OpenPopup(const std::string& reason);
    void ShowPopup(const std::string& reason);
    void StartPurchase(IOfferProduct& product, Engine::RectTransform* source);
    // Not a plain query: it runs an evaluation, which may change availability, notify listeners
    // and open the popup.
    bool MaySell();
    void OnOfferPurchased(int index);
    void OnBuyAllPurchased();
    void OnPurchaseRecorded();
    void OnPreloadingComplete();
    void OnGameStateChanged(const GameStateChangedEvent& e);

    // The references are kept, not owned, and must outlive the controller.
    const BlackFridayConfig& _config;
    const ScheduledOffers::IOfferClock& _clock;
    BlackFridayViews _views;
    Rewards::RewardGranterController& _rewardGranterController;
    const ILevelsProgressionTracker& _levelsTracker;
    const IAttemptTracker& _attemptTracker;
    const Engine::Time* _time;
    // Must stay declared above _service, whose construction uses it; members are built in
    // declaration order.
    BlackFridayLocalStorage _storage;
    BlackFridayService _service;
    // In force until remote data brings its own level.
    std::int32_t _minLevel = 2;
    bool _isEnabled = false, _isWindowActive = false, _isAvailable = false, _sessionStartEvaluated = false;
    bool _popupPending = false, _isPreloadingComplete = false, _isInMenu = true, _started = false;
    // True only during the controller's own Purchase call; the sale rules read it.
    bool _purchasing = false;
    // Meaningful only while _isWindowActive is true; a closed window leaves its old times here.
    DateTime _windowStart, _windowEnd;
    float _sinceEvaluation = 0;
    UI::IBlackFridayPopup* _popup = nullptr;
    UI::IBlackFridayMenuButton* _menuButton = nullptr;
    // Not owned: the products that carry a rule capturing this, kept so that each rule can be
    // taken off again.
    std::vector<IOfferProduct*> _saleRules;
    CallbackList<> _availabilityChanged;
    std::vector<Engine::Connection> _connections; // last: released first
};

} // namespace Frostmere::Runtime::Features::BlackFriday
