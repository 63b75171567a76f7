/*
 * Runs the ticket bank by a recurring calendar and plays the reward screen after a sale.
 * Initialize loads the schedule, and a timed re-evaluation then opens, closes or restarts the
 * bank. While it is active, spent tickets go from the event bus to the service, whose state
 * changes refresh the popup and the menu button. A buy press leaves a stored note and hands over
 * to the product; OnProductPurchased later empties the bank, pays the tickets and queues the
 * reward screen, whose dismissal turns refreshing back on. Start does nothing unless Initialize
 * has enabled the bank first.
 */
#include "game/liveops/piggy/PiggyBankController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/liveops/offers/OfferProduct.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>

namespace Frostmere::Runtime::Features::Piggybank {

using Analytics::PiggyBankEventType;

namespace {

void Report(Analytics::IGameAnalytics& analytics, PiggyBankEventType type, std::int32_t level, float fill, std::int32_t filled,
            std::int32_t threshold, std::int32_t max) {
    // Without the meta analytics the event is dropped, so callers need no check of their own.
    if (auto* meta = analytics.MetaOrNull()) meta->PiggyBank(type, level, fill, filled, threshold, max);
}

} // namespace

// ---- Reward sequence ----

void PiggyBankRewardScreenController::Start() {
    _rewardScreen = &_views.rewardScreen;
    // The sequence hangs on the screen being shown and not on Show, because the popup may wait in
    // the queue in between.
    _connections.push_back(_rewardScreen->Shown().Add([this] { RunSequence(); }));
}

void PiggyBankRewardScreenController::Dispose() {
    _connections.clear();
    // Clearing the connections prevents new sequences; raising the number also silences the
    // callbacks that the screen still holds from a running one.
    ++*_sequence;
}

void PiggyBankRewardScreenController::Show(std::int32_t reward, std::string penguinIcon, bool showNextLevel,
                                           std::string nextLevelIcon, std::string nextLevelName) {
    // The values wait in members until the popup's turn comes, and the steps read them as they
    // run.
    _pendingReward = reward;
    _pendingPenguinIcon = std::move(penguinIcon);
    _pendingShowNextLevel = showNextLevel;
    _pendingNextLevelIcon = std::move(nextLevelIcon);
    _pendingNextLevelName = std::move(nextLevelName);
    _views.rewardScreen.Enqueue();
}

void PiggyBankRewardScreenController::RunSequence() {
    if (!_rewardScreen) return;
    // If sequence 4 is running and the screen is shown again, the number becomes 5. A late
    // callback of sequence 4 then compares 4 with 5 and does nothing.
    const int generation = ++*_sequence;
    // Each step goes on only while this sequence is the running one.
    auto step = [generation, alive = std::weak_ptr<int>(_sequence)](auto next) {
        // The weak pointer does not keep the counter alive. A callback that arrives after this
        // object is gone finds it expired and never reaches the captured `this`.
        return [generation, alive, next] {
            if (auto s = alive.lock(); s && *s == generation) next();
        };
    };
    auto screen = _rewardScreen;
    // The steps are built from last to first because each one captures its successor. They play as
    // collect, tap, reward, next level, confirm, close and dismissed.
    auto dismissed = step([this] { _onDismissed(); });
    auto close = step([screen, dismissed] { screen->CloseAndWait(dismissed); });
    auto confirm = step([screen, close] { screen->WaitForConfirm(close); });
    auto nextLevel = step([this, screen, confirm, close] {
        // Without a next level the confirmation is skipped as well, and the reward leads straight
        // to closing.
        if (_pendingShowNextLevel) screen->EnterNextLevelState(_pendingNextLevelIcon, _pendingNextLevelName, confirm);
        else close();
    });
    auto reward = step([this, screen, nextLevel] { screen->EnterRewardState(_pendingReward, nextLevel); });
    screen->EnterCollectState(_pendingPenguinIcon);
    screen->WaitForTap(reward);
}

// ---- Controller ----

PiggyBankController::PiggyBankController(const PiggyBankConfig& config, PiggyBankService& service, const ITimeProvider& time,
                                         PiggyBankViews views, const Currencies& currencies,
                                         PiggyBankRewardScreenController& rewardScreen,
                                         const ILevelsProgressionTracker& levelsTracker, IPiggyBankRunGateStorage& runGateStorage,
                                         const Engine::Time* gameTime, Analytics::IGameAnalytics& analytics)
    : _config(config), _service(service), _time(time), _views(views), _currencies(currencies), _rewardScreen(rewardScreen),
      _levelsTracker(levelsTracker), _runGateStorage(runGateStorage), _gameTime(gameTime), _analytics(analytics) {
    // Connected in the constructor because the bank's loading inside Initialize can already find
    // an expired level, and that has to be reported too.
    _expiry = _service.OnLevelExpired().Add([this](const PiggyBankExpiredEventArgs& e) { OnLevelExpired(e); });
}

PiggyBankController::~PiggyBankController() {
    // The rules capture `this` and the products live elsewhere, so none may stay behind. After
    // Dispose the list is empty and this does nothing.
    for (auto* product : _products) product->SetSaleRule({});
}

DateTime PiggyBankController::Now() const { return _time.UtcNow(); }

void PiggyBankController::Initialize() {
    _isPiggyBankEnabled = _config.IsEnabled();
    if (!_isPiggyBankEnabled) return;
    if (_config.Levels().empty()) {
        Engine::Log::Warning("[PiggyBankController] The piggy bank has no levels: it stays off");
        _isPiggyBankEnabled = false;
        return;
    }
    _runGate = std::make_unique<PiggyBankRunGate>(_config.MinRunsToUnlock(), _runGateStorage);
    // Has to come before the service can be reset below, since that deletes the record being read.
    // The gate then keeps the fact under its own key.
    if (_service.PeekHasSeenInfoScreen()) _runGate->MarkPopupSeen();
    _hasSchedule = RecurringSchedules::RecurringSchedule::TryLoadFromDatabase("PiggyBank", _schedule);
    if (!_hasSchedule) Engine::Log::Warning("[PiggyBankController] No valid schedule in \"PiggyBank\": the bank never opens");
    for (const auto& level : _config.Levels()) {
        IOfferProduct* product = level.IapProduct;
        // Several levels may share a product. It is connected once, or a single payment would be
        // handled once per level.
        if (!product || std::find(_products.begin(), _products.end(), product) != _products.end()) continue;
        _products.push_back(product);
        _connections.push_back(product->OnPurchased().Add([this, product] { OnProductPurchased(*product); }));
        // The rule is evaluated when the product asks, so the answer reflects the bank at that
        // moment and not at the time of connecting.
        product->SetSaleRule([this, product] { return MaySell(*product); });
    }
    // A record left from a window that closed while the game was not running is cleared here.
    if (_hasSchedule && _schedule.IsActiveAt(Now())) Activate();
    else _service.Reset();
}

void PiggyBankController::Start() {
    if (!_isPiggyBankEnabled) return;
    _isStarted = true;
    _connections.push_back(EventBus<SlingshotLaunchedEvent>::Register(this, &PiggyBankController::OnSlingshotLaunched));
    _popup = &_views.popup;
    _connections.push_back(_popup->OnBuyClicked().Add([this] { OnBuyClicked(); }));
    _connections.push_back(_rewardScreen.OnDismissed().Add([this] { OnDismissed(); }));
    _menuButton = &_views.menuButton;
    _connections.push_back(_menuButton->OnClick().Add([this] { OnMenuButtonClick(); }));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &PiggyBankController::OnGameStateChanged));
    if (!_menuButton) return;
    // An activation during Initialize could not touch the button because the controller had not
    // started, so its first appearance is made up for here.
    if (_isActive && AreTicketsUnlocked()) {
        _menuButton->SetEventEndTime(_schedule.WindowEndAt(Now()));
        _menuButton->SetIcon(_service.CurrentLevel().Icon);
        _menuButton->SetRequestShow(true);
        RefreshScreens();
    } else {
        _menuButton->SetRequestHide(true);
    }
}

void PiggyBankController::Tick() {
    if (_gameTime) Advance(_gameTime->DeltaTime());
}

void PiggyBankController::Advance(float seconds) {
    if (!_isStarted) return;
    _sinceEvaluation += seconds;
    if (_sinceEvaluation < REEVALUATE_INTERVAL_SECONDS) return;
    // The surplus is dropped and not carried over, so one very long frame causes a single
    // evaluation.
    _sinceEvaluation = 0;
    ReEvaluateSchedule();
}

void PiggyBankController::Dispose() {
    // Released ahead of the enabled test because the constructor connects it even for a bank that
    // is off.
    _expiry.Release();
    if (!_isPiggyBankEnabled) return;
    // Must precede the lines below: Deactivate hides the button only while the controller is
    // started and still has its pointer. The saved bank is kept for the next session.
    if (_isActive) Deactivate();
    _isStarted = false;
    _connections.clear();
    for (auto* product : _products) product->SetSaleRule({});
    _products.clear();
    _popup = nullptr;
    _menuButton = nullptr;
}

bool PiggyBankController::AreTicketsUnlocked() const {
    // Both conditions must hold: overall level 2 or higher, and an open run gate. Before the gate
    // exists the level alone decides.
    return _levelsTracker.OverallLevelNumber() >= 2 && (!_runGate || _runGate->IsOpen());
}

// The window start doubles as the window's identity. A fresh bank stores 0 and therefore counts as
// belonging to another window.
bool PiggyBankController::IsNewWindow() const { return _service.EventStartTimestamp() != _schedule.WindowStartAt(Now()).Ticks(); }

// Brings the bank in line with the calendar: active but closed shuts it, inactive but open starts
// it, and active within an open window looks for a change of window or an expired level. Sales
// call it too, so they do not depend on the last timed pass.
void PiggyBankController::ReEvaluateSchedule() {
    if (!_isPiggyBankEnabled || !_hasSchedule) return;
    const bool open = _schedule.IsActiveAt(Now());
    if (_isActive && !open) {
        // Reported first, because the reset below empties the values it reads.
        Report(_analytics, PiggyBankEventType::expired_calendar, _service.CurrentLevelIndex(), _service.FillPercent(),
               _service.TicketsFilled(), _service.CurrentLevel().UnlockThreshold, _service.CurrentLevel().MaxTicketAmount);
        Deactivate();
        _service.Reset();
    } else if (!_isActive && open) {
        Activate();
    } else if (_isActive && open) {
        // Two windows can follow each other without a closed moment being observed between them,
        // so an open calendar does not prove that the bank is still the same one.
        if (IsNewWindow()) {
            _service.ResetForNewEvent(_schedule.WindowStartAt(Now()).Ticks());
            if (_isStarted && _menuButton && AreTicketsUnlocked()) _menuButton->SetEventEndTime(_schedule.WindowEndAt(Now()));
        } else {
            _service.CheckExpiry();
        }
    }
}

void PiggyBankController::Activate() {
    _isActive = true;
    // The stored bank is loaded before the window test, since that test reads its event start. A
    // bank from an earlier window is then replaced.
    _service.Initialize();
    if (IsNewWindow()) _service.ResetForNewEvent(_schedule.WindowStartAt(Now()).Ticks());
    // A completed bank stays inactive for the rest of its window. Later evaluations come through
    // here again and leave the same way, until a new window start replaces the record.
    if (_service.IsEventCompleted()) {
        _isActive = false;
        return;
    }
    SubscribeRefresh();
    _purchaseCompleted = _service.OnPurchaseCompleted().Add([this] { OnPurchaseCompleted(); });
    _transactions = EventBus<CurrencyTransactionEvent>::Register(this, &PiggyBankController::OnCurrencyTransaction);
    if (_isStarted && _menuButton && AreTicketsUnlocked()) {
        _menuButton->SetEventEndTime(_schedule.WindowEndAt(Now()));
        _menuButton->SetRequestShow(true);
        RefreshScreens();
    }
}

// Stops listening and hides the button but leaves the service's record alone. Closing the window
// resets it separately, while a completed bank must keep it so that it is not started again in the
// same window.
void PiggyBankController::Deactivate() {
    _isActive = false;
    _transactions.Release();
    _refresh.Release();
    _purchaseCompleted.Release();
    if (_isStarted && _menuButton) {
        _menuButton->ClearEventEndTime();
        _menuButton->SetRequestHide(true);
    }
}

void PiggyBankController::SubscribeRefresh() {
    // Kept apart from Activate because a purchase pauses this connection and the dismissal of the
    // reward screen restores it.
    _refresh = _service.OnStateChanged().Add([this] { RefreshScreens(); });
}

PiggyBankDisplayData PiggyBankController::BuildDisplayData() const {
    PiggyBankDisplayData data;
    if (!_service.IsInitialized()) return data;
    const PiggyBankLevelData& level = _service.CurrentLevel();
    data.TicketsFilled = _service.TicketsFilled();
    data.MaxTicketAmount = level.MaxTicketAmount;
    data.UnlockThreshold = level.UnlockThreshold;
    if (_hasSchedule) data.EventEndUtc = _schedule.WindowEndAt(Now());
    // A full enough bank is not sufficient: its product must exist and be purchasable as well.
    data.IsPurchaseAvailable = _service.IsPurchaseAvailable() && level.IapProduct && level.IapProduct->CanBePurchased();
    data.CurrentLevelIndex = _service.CurrentLevelIndex();
    data.LocalizedPrice = level.IapProduct ? level.IapProduct->Price() : std::string();
    data.ProductIcon = level.Icon;
    return data;
}

void PiggyBankController::RefreshScreens() {
    // After a reset there is no bank to draw, so the screens keep their last content.
    if (!_service.IsInitialized()) return;
    if (_popup) _popup->Refresh(BuildDisplayData());
    if (_menuButton) {
        const PiggyBankLevelData& level = _service.CurrentLevel();
        _menuButton->SetIcon(level.Icon);
        _menuButton->SetFillState(_service.TicketsFilled(), level.MaxTicketAmount, level.UnlockThreshold);
    }
}

void PiggyBankController::OnGameStateChanged(const GameStateChangedEvent& e) {
    if (e.state != GameState::Menu || !_isActive || !AreTicketsUnlocked() || !_menuButton) return;
    // Runs and level progress can open the gate while the player is away from the menu. Returning
    // to the menu is when the button then appears, without any other trigger.
    if (!_menuButton->IsShown()) {
        _menuButton->SetIcon(_service.CurrentLevel().Icon);
        _menuButton->SetEventEndTime(_schedule.WindowEndAt(Now()));
        _menuButton->SetRequestShow(true);
    }
    RefreshScreens();
}

void PiggyBankController::OnSlingshotLaunched(const SlingshotLaunchedEvent& e) {
    // Only successful launches past the first overall level count towards opening the gate. The
    // result is not needed, as the menu handler asks the gate itself.
    if (e.isSuccess && _levelsTracker.OverallLevelNumber() > 1 && _runGate) _runGate->RegisterRun();
}

void PiggyBankController::OnCurrencyTransaction(const CurrencyTransactionEvent& e) {
    // Currencies are compared by address, so only this exact ticket object counts. The tickets
    // paid out by the bank are raised as earned and therefore do not flow back into it.
    if (!AreTicketsUnlocked() || e.currency != &_currencies.Tickets() || e.transactionType != TransactionType::spend) return;
    _service.AddTickets(e.transactionAmount);
}

void PiggyBankController::OnMenuButtonClick() {
    if (!_runGate || !_service.IsInitialized()) return;
    _runGate->MarkPopupSeen();
    // Read before the mark is set, otherwise the popup would never be shown as the first time.
    const bool firstTime = !_service.HasSeenInfoScreen();
    if (firstTime) _service.MarkInfoScreenSeen();
    RefreshScreens();
    EventBus<PopupShownEvent>::Raise(PopupShownEvent("piggy_bank", "main_screen_button"));
    if (_popup) _popup->Show(firstTime);
}

bool PiggyBankController::MaySell(const IOfferProduct& product) {
    // Updates the bank first, so a window or level that ended since the last pass cannot be sold.
    ReEvaluateSchedule();
    // The product must belong to the current level; the product of another level is refused even
    // when the bank is full enough.
    return _isActive && _service.IsInitialized() && !_service.IsEventCompleted() && _service.IsPurchaseAvailable() &&
           _service.CurrentLevel().IapProduct == &product;
}

void PiggyBankController::OnBuyClicked() {
    if (!_isPiggyBankEnabled) return;
    ReEvaluateSchedule();
    IOfferProduct* product = _service.IsInitialized() ? _service.CurrentLevel().IapProduct : nullptr;
    // A popup left open past its window finds no bank: the press is refused, nothing is sold.
    if (!_isActive || !product || !MaySell(*product)) {
        Engine::Log::Info("[PiggyBankController] Buy pressed while the bank cannot be taken: ignored");
        return;
    }
    // Written before the purchase starts, so the amount is still known if the bank is gone when
    // payment is confirmed. A product `bankA` with 40 tickets is stored as `bankA 40`.
    LocalStorage::SetString(TAKE_UNDER_WAY_KEY, product->ID() + " " + std::to_string(_service.TicketsFilled()));
    product->Purchase(nullptr, SHOP_ID, SHOP_NAME, GAME_LOCATION, [](bool taken) {
        // Only a refused take removes the note here; a successful one is cleared in
        // OnProductPurchased. The callback captures nothing and so does not depend on the
        // controller's lifetime.
        if (!taken) LocalStorage::DeleteKey(TAKE_UNDER_WAY_KEY);
    });
}

std::int32_t PiggyBankController::TakeUnderWay(const IOfferProduct& product) const {
    const std::string text = LocalStorage::GetString(TAKE_UNDER_WAY_KEY, "");
    // Splitting at the last blank lets a product id contain blanks itself. A note about another
    // product is not used.
    const auto blank = text.rfind(' ');
    if (blank != std::string::npos && text.substr(0, blank) == product.ID()) {
        try {
            const long long amount = std::stoll(text.substr(blank + 1));
            // A negative amount or one beyond 32 bits is treated like an unreadable note and falls
            // through to the estimate.
            if (amount >= 0 && amount <= std::numeric_limits<std::int32_t>::max()) return static_cast<std::int32_t>(amount);
        } catch (const std::exception&) {
        }
    }
    // No record of the take: the least a bank of that product had to hold to be sold.
    std::int32_t least = 0;
    // If two levels sell this product with thresholds of 50 and 30, the result is 30. A product
    // that no level uses gives 0.
    for (const auto& level : _config.Levels())
        if (level.IapProduct == &product && (least == 0 || level.UnlockThreshold < least)) least = level.UnlockThreshold;
    return least;
}

void PiggyBankController::OnProductPurchased(IOfferProduct& product) {
    Currency& tickets = _currencies.Tickets();
    // The payment has already happened here, so a bank that no longer matches cannot lead to a
    // refusal; the player is paid from the stored note instead.
    if (!_isActive || !_service.IsInitialized() || _service.CurrentLevel().IapProduct != &product) {
        // Paid for, but the bank it bought is gone (its window closed, or a crash came between the
        // payment and the grant): the tickets it held when it was bought are given back.
        const std::int32_t amount = TakeUnderWay(product);
        // Removed once read, so that the same note cannot serve a later payment.
        LocalStorage::DeleteKey(TAKE_UNDER_WAY_KEY);
        Engine::Log::Warning("[PiggyBankController] {} was paid for while its bank is not open: {} tickets given back",
                             product.ID(), amount);
        if (amount <= 0) return;
        tickets.AddValue(amount, false);
        EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(
            &tickets, TransactionType::earn, amount, "piggy_bank_purchase", BUTTON_NAME, SHOP_NAME, GAME_LOCATION, false));
        return;
    }
    // Level, fill and tickets are all captured before TryPurchase, which empties the bank and
    // usually moves it to the next level. The report and the reward screen need the old values.
    const PiggyBankLevelData before = _service.CurrentLevel();
    const std::int32_t level = _service.CurrentLevelIndex();
    const float fill = _service.FillPercent();
    const std::int32_t amount = _service.TicketsFilled();
    _refresh.Release(); // the popup keeps the bought level's content while it closes
    {
        // Emptying the bank and the tickets it gives back are one committed step. A take the bank
        // refuses (its level ran out as it was bought) still gives back what it held.
        LocalStorage::Transaction step;
        if (!_service.TryPurchase())
            Engine::Log::Warning("[PiggyBankController] The bank's level ran out as it was bought: its {} tickets are given back",
                                 amount);
        // Pays the amount captured above, since the service's own count is zero by now.
        tickets.AddValue(amount, true);
        LocalStorage::DeleteKey(TAKE_UNDER_WAY_KEY);
        if (!step.Commit()) Engine::Log::Warning("[PiggyBankController] The bank's purchase waits for the disk");
    }
    Report(_analytics, PiggyBankEventType::purchased, level, fill, amount, before.UnlockThreshold, before.MaxTicketAmount);
    EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(
        &tickets, TransactionType::earn, amount, "piggy_bank_purchase", BUTTON_NAME, SHOP_NAME, GAME_LOCATION, false));
    // Asked after the purchase: for a completed event there is no next level to show, and
    // otherwise CurrentLevel already is the one being unlocked.
    const bool completed = _service.IsEventCompleted();
    if (_popup) _popup->Close();
    _rewardScreen.Show(amount, before.Icon, !completed, completed ? std::string() : _service.CurrentLevel().Icon,
                       completed ? std::string() : _service.CurrentLevel().UnlockMessage);
}

// Runs inside TryPurchase, before the service announces its state change.
void PiggyBankController::OnPurchaseCompleted() {
    if (_service.IsEventCompleted()) {
        Deactivate();
        return;
    }
    if (!_menuButton) return;
    const PiggyBankLevelData& level = _service.CurrentLevel();
    // The refresh connection is paused during a purchase, so the button is moved to the new, empty
    // level by hand while the popup keeps the old content.
    _menuButton->SetIcon(level.Icon);
    _menuButton->SetFillState(0, level.MaxTicketAmount, level.UnlockThreshold);
}

void PiggyBankController::OnDismissed() {
    // After the last level or a closed window there is nothing to return to, so the popup is not
    // queued again.
    if (!_isActive) return;
    SubscribeRefresh();
    // Catches up on the changes that went by while the connection was released, before the popup
    // comes back.
    RefreshScreens();
    EventBus<PopupShownEvent>::Raise(PopupShownEvent("piggy_bank", "next_level_unlock"));
    _views.popup.Enqueue();
}

void PiggyBankController::OnLevelExpired(const PiggyBankExpiredEventArgs& e) {
    // Uses the values carried by the event, because the service already holds the restarted bank.
    Report(_analytics, PiggyBankEventType::expired, e.LevelIndex, e.FillPercent, e.TicketsFilled, e.UnlockThreshold,
           e.MaxTicketAmount);
}

} // namespace Frostmere::Runtime::Features::Piggybank
