/*
 * Drives the sale from a repeated evaluation: EvaluateSchedule turns the remote window, the clock,
 * the level gate and the remaining takes into one availability flag, and the menu button, the
 * automatic popup and purchase requests are decided from it. Clicks in the views become purchase
 * requests, while the products' own purchase events record the take and queue its rewards.
 * Initialize must come before Start, Start lets Tick take effect, and Dispose undoes what the two
 * attached.
 */
#include "game/liveops/blackfriday/BlackFridayController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/liveops/offers/OfferProduct.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::Features::BlackFriday {

// The service is sized by the number of cards, so the config must already hold its offers here. No
// listener or sale rule is attached before Initialize.
BlackFridayController::BlackFridayController(const BlackFridayConfig& config, const ScheduledOffers::IOfferClock& clock,
                                             BlackFridayViews views, Rewards::RewardGranterController& rewardGranterController,
                                             const ILevelsProgressionTracker& levelsTracker,
                                             const IAttemptTracker& attemptTracker, const Engine::Time* time)
    : _config(config), _clock(clock), _views(views), _rewardGranterController(rewardGranterController),
      _levelsTracker(levelsTracker), _attemptTracker(attemptTracker), _time(time),
      _service(_storage, static_cast<int>(config.Offers().size()), config.MaxPurchases()) {}

// The rules capture this, so one left on a product would call into a destroyed controller. After
// Dispose the list is empty and the loop does nothing.
BlackFridayController::~BlackFridayController() {
    for (auto* product : _saleRules) product->SetSaleRule({});
}

// The enabled flag is read once; when it is off nothing is attached, and Start and Dispose return
// at once. Purchase events are hooked up here rather than in Start, so a purchase reported between
// the two is still granted.
void BlackFridayController::Initialize() {
    _isEnabled = _config.IsEnabled();
    if (!_isEnabled) return;
    _service.Initialize();
    auto sell = [this](IOfferProduct* product) {
        // A product used by several entries gets one rule and one place in the list.
        if (std::find(_saleRules.begin(), _saleRules.end(), product) != _saleRules.end()) return;
        // While StartPurchase runs, the rule answers yes without a second evaluation, because
        // MaySell has just passed. At other times it makes the full check.
        product->SetSaleRule([this] { return _purchasing || MaySell(); });
        _saleRules.push_back(product);
    };
    const auto& offers = _config.Offers();
    for (std::size_t i = 0; i < offers.size(); ++i) {
        IOfferProduct* product = offers[i].Product();
        if (!product) continue;
        _connections.push_back(product->OnPurchased().Add([this, i] { OnOfferPurchased(static_cast<int>(i)); }));
        sell(product);
    }
    if (IOfferProduct* buyAll = _config.BuyAllProduct()) {
        _connections.push_back(buyAll->OnPurchased().Add([this] { OnBuyAllPurchased(); }));
        sell(buyAll);
    }
}

// The view pointers are set before the closing evaluation, so that one can already show the
// button. The automatic popup still waits for the preloading event registered here.
void BlackFridayController::Start() {
    if (!_isEnabled) return;
    _started = true;
    _popup = &_views.popup;
    _connections.push_back(_popup->OfferPurchaseClicked().Add(
        [this](int index, Engine::RectTransform* source) { RequestOfferPurchase(index, source); }));
    _connections.push_back(_popup->BuyAllClicked().Add([this](Engine::RectTransform* source) { RequestBuyAllPurchase(source); }));
    _menuButton = &_views.menuButton;
    _connections.push_back(_menuButton->OnClick().Add([this] { OnMenuButtonClick(); }));
    _connections.push_back(EventBus<PreloadingCompleteEvent>::Register(this, &BlackFridayController::OnPreloadingComplete));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &BlackFridayController::OnGameStateChanged));
    EvaluateSchedule();
}

void BlackFridayController::Tick() {
    if (_time) Advance(_time->DeltaTime());
}

// The counter restarts at zero and drops the excess, so one long frame costs one evaluation. Steps
// of 0.4 s add up to 0.4, 0.8 and 1.2, and the third one evaluates.
void BlackFridayController::Advance(float seconds) {
    if (!_started) return;
    _sinceEvaluation += seconds;
    if (_sinceEvaluation < REEVALUATE_INTERVAL_SECONDS) return;
    _sinceEvaluation = 0;
    EvaluateSchedule();
}

void BlackFridayController::Dispose() {
    if (!_isEnabled) return;
    _started = false;
    _connections.clear();
    for (auto* product : _saleRules) product->SetSaleRule({});
    _saleRules.clear();
    _popup = nullptr;
    _menuButton = nullptr;
}

// Holds back only the automatic popup; the button and purchases do not wait for a first attempt.
bool BlackFridayController::IsFirstRunFinished() const { return _attemptTracker.TotalAttempts() > 0; }
// The gate is inclusive: with a minimum of 2, level 2 passes and level 1 does not.
bool BlackFridayController::IsLevelGateMet() const { return _levelsTracker.OverallLevelNumber() >= _minLevel; }

bool BlackFridayController::ComputeAvailability() const {
    return _isEnabled && _isWindowActive && IsLevelGateMet() && _service.RemainingPurchases() > 0;
}

TimeSpan BlackFridayController::TimeRemaining() const {
    if (!_isWindowActive || !IsTimeValid()) return {};
    return _windowEnd - _clock.UtcNow();
}

// With an invalid clock nothing is touched and the last known window and availability stand.
void BlackFridayController::EvaluateSchedule() {
    if (!_isEnabled || !IsTimeValid()) return;
    const auto remote = _config.RemoteData();
    // Without remote data the last level received, or the starting 2, stays in force.
    if (remote) _minLevel = remote->MinLevel;
    const BlackFridayWindow window = BlackFridayScheduleEvaluator::Evaluate(remote, _clock.UtcNow());
    // A different start while a window is already active also counts as a change, so listeners
    // hear of the new window even if availability stays true throughout.
    const bool windowChanged = window.IsActive && (!_isWindowActive || window.Start != _windowStart);
    if (window.IsActive) {
        // The service must learn the window before it is asked below about remaining takes and the
        // shown popup.
        _service.SyncWindow(window.Start);
        _windowStart = window.Start;
        _windowEnd = window.End;
    }
    _isWindowActive = window.IsActive;
    // Decided once, at the first evaluation with a valid clock. A window that opens or a level
    // reached later in the session brings the button but queues no popup.
    if (!_sessionStartEvaluated) {
        _sessionStartEvaluated = true;
        _popupPending = ComputeAvailability() && !_service.PopupShown();
    }
    UpdateAvailability(windowChanged);
    TryShowPopup();
}

// The new flag is stored before the button and the listeners are told, so a listener that calls
// back in reads the new state.
void BlackFridayController::UpdateAvailability(bool forceRefresh) {
    const bool available = ComputeAvailability();
    if (available == _isAvailable && !forceRefresh) return;
    _isAvailable = available;
    if (_menuButton) {
        if (available) {
            _menuButton->SetRemainingTime(TimeRemaining());
            _menuButton->SetRequestShow(true);
        } else {
            _menuButton->SetRequestHide(true);
        }
    }
    _availabilityChanged();
}

// A pending popup survives a failed condition here and is tried again at the next evaluation, for
// instance on the return to the menu.
void BlackFridayController::TryShowPopup() {
    if (!_popupPending || !IsInMenu() || !_isAvailable || !IsFirstRunFinished()) return;
    // Cleared before showing, so an evaluation nested in the calls below cannot open the popup
    // twice.
    _popupPending = false;
    _service.MarkPopupShown();
    ShowPopup("auto");
}

// Opening by hand uses up the window's automatic popup as well, so the player is not shown it
// again unasked.
void BlackFridayController::OpenPopup(const std::string& reason) {
    _popupPending = false;
    _service.MarkPopupShown();
    ShowPopup(reason);
}

void BlackFridayController::ShowPopup(const std::string& reason) {
    if (!_popup) return;
    _popup->Setup(GetDisplayData());
    _popup->Show(reason);
}

void BlackFridayController::OnMenuButtonClick() { OpenPopup("main_screen_button"); }

void BlackFridayController::OpenPopupFromShop() {
    if (_isAvailable) OpenPopup("shop_panel");
}

// A price of 8 cut to 7 gives 12.5 and so 12, while 8 cut to 5 gives 37.5 and so 38. A buy-all
// dearer than the original comes out negative and is raised to 0.
int BlackFridayController::GetDiscountPercent(const IOfferProduct* buyAll, const IOfferProduct* original) {
    if (!buyAll || !original || !buyAll->HasPrice() || !original->HasPrice()) return 0;
    const double o = original->PriceValue();
    const double p = buyAll->PriceValue();
    if (o <= 0) return 0;
    // Halves go to the even neighbour.
    const float percent = static_cast<float>((o - p) / o * 100.0);
    return std::max(0, static_cast<int>(std::nearbyint(percent)));
}

BlackFridayDisplayData BlackFridayController::GetDisplayData() const {
    BlackFridayDisplayData data;
    // The remaining takes are asked for directly because OnPurchaseRecorded builds this data
    // before it refreshes _isAvailable.
    const bool blocked = !_isAvailable || _service.RemainingPurchases() == 0;
    const auto& offers = _config.Offers();
    for (std::size_t i = 0; i < offers.size(); ++i) {
        // An entry without a product still yields a card, with no price and not purchasable, so
        // positions match the config's indices.
        BlackFridayOfferDisplayData card;
        const IOfferProduct* product = offers[i].Product();
        card.Price = product ? product->Price() : std::string();
        card.CanPurchase = !blocked && product && product->CanBePurchased();
        card.PurchaseCount = _service.GetPurchaseCount(static_cast<int>(i));
        card.Rewards = offers[i].Rewards();
        data.Offers.push_back(std::move(card));
    }
    data.TimeRemaining = TimeRemaining();
    data.RemainingPurchases = _service.RemainingPurchases();
    data.MaxPurchases = _config.MaxPurchases();
    data.IsOutOfStock = data.RemainingPurchases <= 0;
    const IOfferProduct* buyAll = _config.BuyAllProduct();
    const IOfferProduct* original = _config.BuyAllOriginalPriceProduct();
    data.BuyAllPrice = buyAll ? buyAll->Price() : std::string();
    if (original) data.BuyAllOriginalPrice = original->Price();
    data.BuyAllDiscountPercent = GetDiscountPercent(buyAll, original);
    data.CanBuyAll = !blocked && buyAll && buyAll->CanBePurchased();
    return data;
}

// Evaluates first, so a window that ended since the last tick cannot sell. The clock is asked
// again because the evaluation leaves an old availability in place when the time is invalid.
bool BlackFridayController::MaySell() {
    EvaluateSchedule();
    return CanRequestPurchase() && IsTimeValid();
}

void BlackFridayController::RequestOfferPurchase(int offerIndex, Engine::RectTransform* source) {
    const auto& offers = _config.Offers();
    if (offerIndex < 0 || offerIndex >= static_cast<int>(offers.size()) ||
        !offers[static_cast<std::size_t>(offerIndex)].Product())
        return;
    if (!MaySell()) return;
    StartPurchase(*offers[static_cast<std::size_t>(offerIndex)].Product(), source);
}

void BlackFridayController::RequestBuyAllPurchase(Engine::RectTransform* source) {
    if (!_config.BuyAllProduct() || !MaySell()) return;
    StartPurchase(*_config.BuyAllProduct(), source);
}

void BlackFridayController::StartPurchase(IOfferProduct& product, Engine::RectTransform* source) {
    // A product without a price from the store is not offered under a made-up one.
    if (!product.CanBePurchased()) return;
    _purchasing = true;
    product.Purchase(source, _config.OfferId(), _config.OfferName(), SHOP_LOCATION, {});
    _purchasing = false;
}

// Card ids count from 1: index 0 of an offer "bf" is recorded as "bf_1", and the buy-all as
// "bf_all".
void BlackFridayController::OnOfferPurchased(int index) {
    const std::string& id = _config.OfferId();
    const Rewards::RewardTransactionInfo info(id, id, id + "_" + std::to_string(index + 1), _config.OfferName());
    // The cap is judged before the step opens: a step left without its commit would undo the
    // store's whole grant. A purchase that completed past the cap (two under way at once) is
    // paid all the same; it is not counted again.
    const bool counts = _service.RemainingPurchases() > 0;
    if (!counts)
        Engine::Log::Warning("[BlackFridayController] Card {} was paid for past the offer's cap: granted, not counted",
                             index + 1);
    {
        // The take counts against the cap and queues its rewards in one step, or neither.
        LocalStorage::Transaction step;
        if (counts) _service.TryRecordPurchase(index);
        _rewardGranterController.SavePendingRewards(_config.Offers()[static_cast<std::size_t>(index)].Rewards(), &info);
        step.Commit();
    }
    // Called after the step has closed, so the views are rebuilt from the committed counts.
    OnPurchaseRecorded();
}

void BlackFridayController::OnBuyAllPurchased() {
    const std::string& id = _config.OfferId();
    const Rewards::RewardTransactionInfo info(id, id, id + "_all", _config.OfferName());
    const bool counts = _service.RemainingPurchases() > 0;
    if (!counts)
        Engine::Log::Warning("[BlackFridayController] The buy-all was paid for past the offer's cap: granted, not counted");
    {
        LocalStorage::Transaction step;
        if (counts) _service.TryRecordBuyAll();
        _rewardGranterController.SavePendingRewards(_config.GetBuyAllRewards(), &info);
        step.Commit();
    }
    OnPurchaseRecorded();
}

void BlackFridayController::OnPurchaseRecorded() {
    if (_popup) _popup->Setup(GetDisplayData());
    // Forced, because the counts have changed even when the offer stays available.
    UpdateAvailability(true);
    auto* popup = _popup;
    std::function<void()> closed;
    // Only the take that exhausts the cap hands over a closing callback. It holds the popup
    // pointer itself, so it does not depend on _popup, which Dispose sets to null.
    if (_service.RemainingPurchases() == 0 && popup) closed = [popup] { popup->Close(); };
    _rewardGranterController.CheckPendingRewards(closed, {}, true, true);
}

void BlackFridayController::OnPreloadingComplete() {
    _isPreloadingComplete = true;
    EvaluateSchedule();
}

// Returning to the menu evaluates at once instead of waiting for the next interval, which gives a
// pending popup its chance.
void BlackFridayController::OnGameStateChanged(const GameStateChangedEvent& e) {
    _isInMenu = e.state == GameState::Menu;
    if (_isInMenu) EvaluateSchedule();
}

} // namespace Frostmere::Runtime::Features::BlackFriday
