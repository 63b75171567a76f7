/*
 * Opens, runs and closes the windows of the configured passes. A window begins in StartWindow when
 * the schedule announces it, or in CheckEvents when a saved one is picked up again; both put a
 * loaded service into the map of running passes, which the event handlers, claims and queries all
 * go through. While it runs, earned currency becomes points. In the menu, Tick looks for passes
 * that are over and sends them to the ended popup or closes them, and AcknowledgeFinish takes a
 * pass out of the map. Changes that touch several stored values are grouped in a transaction.
 */
#include "game/liveops/festival/EventPassController.h"

#include "engine/core/Log.h"
#include "game/analytics/AnalyticsConstants.h"
#include "game/analytics/IGameAnalytics.h"
#include "game/analytics/MetaAnalytics.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradePrefsInt.h"
#include "game/levels/BestScoreKeys.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/MetaEvents.h"
#include "game/shell/events/RunEvents.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/store/Products.h"
#include "game/ui/TripleItProvider.h"

#include <fmt/format.h>

#include <algorithm>

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

using Core::EventPassService;
using Rewards::RewardTransactionInfo;

namespace {
const char* Tag = "[EventPassController]";

// A failed commit is logged and nothing is undone, so the caller carries on with the changed state
// in memory.
void Commit(LocalStorage::Transaction& step, const char* what) {
    if (!step.Commit()) Engine::Log::Warning("{} The {} is held in memory until the disk takes it", Tag, what);
}
} // namespace

// The configs, storage, granter, currencies and analytics are borrowed and must outlive the
// controller. `videos` may be null, in which case video requests are refused. A premium purchase
// that arrives while nothing runs yet is saved as a credit, which AddRunning then applies.
EventPassController::EventPassController(std::vector<EventPassConfig*> configs, Core::IEventPassStorage& storage,
                                         Rewards::RewardGranterController& granter, const Currencies& currencies,
                                         EventPassViews views, Runtime::UI::GameOver::IRewardedVideos* videos,
                                         Analytics::IGameAnalytics& analytics)
    : _eventConfigs(std::move(configs)), _storage(storage), _granter(granter), _currencies(currencies), _views(std::move(views)),
      _videos(videos), _analytics(analytics) {
    // Listened for from the start: purchases left unfinished by the last session are granted when
    // the store starts, which may be before this controller does.
    _connections.push_back(
        EventBus<Store::EventPassPremiumPurchasedEvent>::Register(this, &EventPassController::OnPremiumPurchased));
    _connections.push_back(
        EventBus<Store::FarmFestBundleOfferPurchasedEvent>::Register(this, &EventPassController::OnBundlePurchased));
}

// Subscriptions are dropped before any member is destroyed, so an event cannot reach a
// half-destroyed controller.
EventPassController::~EventPassController() { _connections.clear(); }

// The cycle number ties a run to one window: "farm" in cycle 3 gives "farm_3", which no longer
// matches once cycle 4 has begun.
std::string EventPassController::RunKey(const std::string& instanceId, std::int32_t cycle) {
    return fmt::format("{0}_{1}", instanceId, cycle);
}

// Call once; another call would register the same handlers again. Saved passes are picked up last,
// when the controller is already listening.
void EventPassController::Start() {
    _connections.push_back(EventBus<CurrencyTransactionEvent>::Register(this, &EventPassController::OnCurrencyTransaction));
    _connections.push_back(EventBus<GameStateChangedEvent>::Register(this, &EventPassController::OnGameStateChanged));
    _connections.push_back(
        EventBus<TimeLimitedEventLevelStartedEvent>::Register(this, &EventPassController::OnEventLevelStarted));
    for (auto* config : _eventConfigs) CheckEvents(config);
}

// Also drops the purchase listeners made in the constructor. Nothing needs saving, as the services
// save with each change, but pointers obtained from GetService are dead after this.
void EventPassController::Dispose() {
    _connections.clear();
    _running.clear();
}

// Returns copies, so the caller may open or close passes while going through the list.
std::vector<std::string> EventPassController::ActiveInstanceIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, _] : _running) ids.push_back(id);
    return ids;
}

// Null when the pass is not running. The map owns the service, so the pointer must not be kept
// beyond the closing of the window.
Core::IEventPassService* EventPassController::GetService(const std::string& instanceId) const {
    const auto it = _running.find(instanceId);
    return it == _running.end() ? nullptr : it->second.Service.get();
}

// Searches all configs, so it also finds passes that are not running.
const EventPassConfig* EventPassController::FindConfig(const std::string& instanceId) const {
    for (auto* config : _eventConfigs)
        if (config && config->EventId() == instanceId) return config;
    return nullptr;
}

// The end tick itself counts as ended. An end of 0 means no limit.
bool EventPassController::Ended(const Core::IEventPassService& service) {
    return service.EventEndTimestamp() != 0 && GameTime::UtcNow().Ticks() >= service.EventEndTimestamp();
}

// False also for a pass that is not running, so it does not tell whether a window was closed
// earlier.
bool EventPassController::HasEnded(const std::string& instanceId) const {
    const auto* service = GetService(instanceId);
    return service && Ended(*service);
}

void EventPassController::MarkCompletionPopupShown(const std::string& instanceId) {
    if (auto it = _running.find(instanceId); it != _running.end()) it->second.Service->MarkCompletionPopupShown();
}

// Loads the saved record straight away so that the caller can inspect it. The service is not yet
// running and can be discarded at no cost.
std::unique_ptr<EventPassService> EventPassController::CreateService(EventPassConfig& config) {
    auto service = std::make_unique<EventPassService>(config, _storage);
    service->Initialize();
    return service;
}

void EventPassController::AddRunning(EventPassConfig& config, std::unique_ptr<EventPassService> service) {
    auto& instance = _running[config.EventId()];
    instance.Config = &config;
    instance.Service = std::move(service);
    // Comes last because it needs both the config and the service in place.
    ApplyPremiumCredit(instance);
}

// A lane paid for while no window ran is honoured in the next open window, once.
void EventPassController::ApplyPremiumCredit(RunningInstance& instance) {
    const std::string& id = instance.Config->EventId();
    // A window that is over leaves the credit alone, so the purchase is not used up on a track
    // that can no longer advance.
    if (Ended(*instance.Service) || !_storage.HasPremiumCredit(id)) return;
    if (instance.Service->PremiumUnlocked()) return; // kept for a window that does not have it yet
    // The unlock and the removal of the credit belong in one step. Saved separately, an
    // interruption between them would leave the credit to be used a second time.
    LocalStorage::Transaction step;
    instance.Service->UnlockPremium();
    _storage.SetPremiumCredit(id, false);
    Commit(step, "premium credit");
    Engine::Log::Info("{} '{}' - premium bought earlier unlocked for this window.", Tag, id);
}

// For a running pass this checks the end and nothing else. Otherwise the saved record decides:
// never started or already acknowledged means nothing to do, still open means resume, and run out
// while the player was away means show the ending.
void EventPassController::CheckEvents(EventPassConfig* config) {
    if (!config || config->EventId().empty()) {
        Engine::Log::Info("{} CheckEvents skipped - config is null or has no EventId.", Tag);
        return;
    }
    const std::string& id = config->EventId();
    if (auto* service = GetService(id)) {
        Engine::Log::Info("{} CheckEvents '{}' - running, EventEndTimestamp={}, NowTicks={}, FinishAcknowledged={}, ended={}.",
                          Tag, id, service->EventEndTimestamp(), GameTime::UtcNow().Ticks(), service->FinishAcknowledged(),
                          Ended(*service));
        if (Ended(*service)) {
            Engine::Log::Info("{} CheckEvents '{}' - schedule window ended.", Tag, id);
            EndScheduleWindow(id);
        }
        return;
    }
    auto service = CreateService(*config);
    if (service->EventStartTimestamp() != 0 && !service->FinishAcknowledged() && !Ended(*service)) {
        // Added before the event is raised, so that listeners can already find the service by its
        // id.
        AddRunning(*config, std::move(service));
        Engine::Log::Info("{} CheckEvents '{}' - resumed persisted run still in progress.", Tag, id);
        EventBus<EventPassStartedEvent>::Raise(EventPassStartedEvent(id));
        ShowIntroPopupIfNeeded(*config);
        return;
    }
    if (service->EventStartTimestamp() != 0 && !service->FinishAcknowledged() && Ended(*service)) {
        // An ended pass has to be running as well, because the popup and the claims made from it
        // look it up there. Showing the ending may close the pass at once, so the instance must
        // not be used afterwards.
        AddRunning(*config, std::move(service));
        ShowEndedPopup(_running[id]);
    }
}

// An ended window is not extended by a later end. The comparison avoids a save and a callback when
// the schedule repeats the same end.
void EventPassController::SyncEnd(Core::EventPassService& service, std::int64_t endTicks) {
    if (Ended(service)) return;
    if (service.EventEndTimestamp() != endTicks) service.SetEndTimestamp(endTicks);
}

// The start time identifies a window. If the pass runs with the same start, just its end is
// brought up to date; a different start is ignored until the running window is closed. If it is
// not running, a record with the same start is continued and any other start begins a new window.
void EventPassController::StartWindow(const std::string& instanceId, DateTime startUtc, DateTime endUtc) {
    if (auto it = _running.find(instanceId); it != _running.end()) {
        if (it->second.Service->EventStartTimestamp() == startUtc.Ticks()) SyncEnd(*it->second.Service, endUtc.Ticks());
        return;
    }
    EventPassConfig* config = nullptr;
    for (auto* c : _eventConfigs)
        if (c && c->EventId() == instanceId) {
            config = c;
            break;
        }
    if (!config) {
        Engine::Log::Warning("{} StartWindow '{}' - no matching config in _eventConfigs.", Tag, instanceId);
        return;
    }
    auto service = CreateService(*config);
    if (service->EventStartTimestamp() == startUtc.Ticks()) {
        // A window already closed stays closed: its record is acknowledged and it is not opened again.
        if (service->FinishAcknowledged()) return;
        SyncEnd(*service, endUtc.Ticks());
    } else {
        // Progress, currencies, upgrades and the event's best score are reset as one step, so that
        // a new window is not saved with leftovers of the old one.
        LocalStorage::Transaction step;
        service->ResetForNewEvent(startUtc.Ticks(), endUtc.Ticks());
        ResetEventEconomy(*config);
        Levels::BestScoreKeys::ClearEventRecord();
        Commit(step, "new window");
    }
    // Must follow the reset: adding the pass applies a waiting premium credit, and a reset after
    // that would wipe the lane the player paid for.
    AddRunning(*config, std::move(service));
    Engine::Log::Info("{} StartEventInstance '{}' - raising EventPassStartedEvent.", Tag, instanceId);
    EventBus<EventPassStartedEvent>::Raise(EventPassStartedEvent(instanceId));
    ShowIntroPopupIfNeeded(*config);
}

// Returns the event's upgrades and currencies to their starting values, so one window's wealth
// does not carry into the next.
void EventPassController::ResetEventEconomy(EventPassConfig& config) {
    UpgradePrefsInt* income = nullptr;
    for (auto* upgrade : config.EventUpgrades()) {
        if (!upgrade) continue;
        // Upgrades with the Boosters strategy start from 0 and the rest from 1.
        upgrade->SetValue(upgrade->Strategy() == UpgradeStrategy::Boosters ? 0 : 1, false, false);
        // The first income upgrade supplies the soft currency that is cleared below; further ones
        // are reset but not asked for theirs.
        if (!income && upgrade->Type() == UpgradeType::Income) income = upgrade;
    }
    if (auto* currency = config.EventCurrency()) currency->SetValue(0, false, true);
    if (income && income->SoftCurrency()) income->SoftCurrency()->SetValue(0, false, true);
}

// Does nothing unless the pass is running and its intro is unseen, so it can be called freely on
// each return to the menu.
void EventPassController::ShowIntroPopupIfNeeded(EventPassConfig& config) {
    auto* service = GetService(config.EventId());
    if (!service || service->HasSeenIntroPopup()) return;
    // A window that opens during a run keeps its intro for the menu (asked again on the way back).
    if (!_isInMenu) return;
    // The remote data names the intro; a name that names none of the popups shows nothing.
    for (auto* popup : _views.named)
        if (popup->PopupName() == config.GetIntroPopupId()) {
            popup->Enqueue("auto");
            break;
        }
    // Marked even when no popup matched the name, so an intro that cannot be shown is not looked
    // for again in this window.
    _running[config.EventId()].Service->MarkIntroPopupSeen();
}

// Never negative: 0 after the end and for a pass that is not running. A window without an end also
// gives 0, so use Ended to tell whether it is over.
double EventPassController::GetTimeRemainingSeconds(const std::string& instanceId) const {
    const auto* service = GetService(instanceId);
    if (!service) return 0;
    return std::max(0.0, (DateTime(service->EventEndTimestamp(), DateTimeKind::Utc) - GameTime::UtcNow()).TotalSeconds());
}

// After the end no further tier can be reached, so just the reached ones count. With ten tiers and
// current index 3, the loop runs to 9 while the window is open and to 3 once it has ended. Tiers
// opened by videos or already claimed leave nothing to sell.
bool EventPassController::HasPremiumLeftToBuy(const std::string& instanceId) const {
    const auto* service = GetService(instanceId);
    if (!service || service->PremiumUnlocked()) return false;
    const int last = Ended(*service) ? service->CurrentTierIndex() : static_cast<int>(service->Milestones().size()) - 1;
    for (int i = 0; i <= last; ++i)
        if (!service->IsPremiumTierUnlocked(i) && !service->IsPremiumClaimed(i)) return true;
    return false;
}

bool EventPassController::CanBuyPremium(const std::string& instanceId) const { return HasPremiumLeftToBuy(instanceId); }

// The index is not checked, so call this after a successful claim, which has already done so. The
// reward is saved as pending and shown separately.
void EventPassController::QueueTier(RunningInstance& instance, int tierIndex, bool premium) {
    const auto& tier = instance.Config->Milestones()[static_cast<std::size_t>(tierIndex)];
    const RewardTransactionInfo info(
        Analytics::AnalyticsConstants::FarmFest::MilestoneReason(tierIndex, premium), "farmfest_rewards_lane",
        Analytics::AnalyticsConstants::FarmFest::ClaimMilestoneButtonId(tierIndex), premium ? "paid_chest" : "free_chest");
    _granter.SavePendingRewards(premium ? tier.PremiumRewards : tier.FreeRewards, &info);
}

// Common path for both lanes. The inner block closes the transaction before the reward screen
// opens, so what the screen shows has already gone through the commit.
bool EventPassController::Claim(const std::string& instanceId, int tierIndex, bool premium, bool showImmediately) {
    auto it = _running.find(instanceId);
    if (it == _running.end()) return false;
    auto& instance = it->second;
    {
        // The tier's mark and its queued reward land together or not at all.
        LocalStorage::Transaction step;
        // Whether the tier gives a new skin is asked before its reward is queued, while ownership
        // is still as it was.
        const bool claimed = premium ? instance.Service->TryClaimPremium(tierIndex,
                                                                         instance.Config->PremiumGrantsUnownedSkin(tierIndex))
                                     : instance.Service->TryClaimFree(tierIndex);
        // A refused claim has changed nothing, so leaving without a commit loses nothing.
        if (!claimed) return false;
        QueueTier(instance, tierIndex, premium);
        Commit(step, "claim");
    }
    // Shown over the festival popup, which hides under the reward screen and comes back after it.
    if (showImmediately) _granter.CheckPendingRewards({}, {}, true, false);
    // True means that the tier was marked and its reward queued, whether or not it was shown now.
    return true;
}

bool EventPassController::TryClaimFree(const std::string& instanceId, int tierIndex, bool showImmediately) {
    return Claim(instanceId, tierIndex, false, showImmediately);
}

bool EventPassController::TryClaimPremium(const std::string& instanceId, int tierIndex, bool showImmediately) {
    return Claim(instanceId, tierIndex, true, showImmediately);
}

// Returns false when the tier is not the next one videos can count towards or no video is ready;
// otherwise it passes on what the video player answers. The video is counted later, in the
// callback.
bool EventPassController::RequestPremiumRv(const std::string& instanceId, int tierIndex) {
    auto* service = GetService(instanceId);
    if (!service || !service->CanWatchPremiumRv(tierIndex) || !_videos || !_videos->HasVideo()) return false;
    // The video can outlast the controller. The weak pointer lets the callback find that out
    // before it touches any member.
    std::weak_ptr<bool> alive = _alive;
    return _videos->Show("RV_FARMFEST_PREMIUM", [this, alive, instanceId, tierIndex](bool success) {
        if (alive.expired() || !success) return;
        // The pass is looked up again by id because its window may have closed during the video,
        // and AddPremiumRv checks once more that the tier may still take it.
        if (auto it = _running.find(instanceId); it != _running.end()) it->second.Service->AddPremiumRv(tierIndex);
    });
}

void EventPassController::OnPremiumPurchased(const Store::EventPassPremiumPurchasedEvent& e) {
    // A running pass that already has the premium lane also falls through to the credit below,
    // which then waits for a window that lacks it.
    auto it = _running.find(e.instanceId);
    // An ended window still takes it: its last chance is bought after the end.
    if (it != _running.end() && !it->second.Service->PremiumUnlocked()) {
        it->second.Service->UnlockPremium();
        return;
    }
    // Paid for while no open window could take it (a late store approval, a restore): kept for
    // the next window instead of lost. Written inside the store's grant step, with its ledger entry.
    _storage.SetPremiumCredit(e.instanceId, true);
    Engine::Log::Warning("{} Premium of '{}' bought while its window cannot take it; kept for the next window.", Tag,
                         e.instanceId);
}

// Does not look at the running passes, so the bundle's reward is granted even when the window has
// closed.
void EventPassController::OnBundlePurchased(const Store::FarmFestBundleOfferPurchasedEvent& e) {
    const RewardTransactionInfo info(e.instanceId, "farmfest_bundle_offer", "", "");
    _granter.GrantAndShow(e.reward, &info);
}

// Points rise by the amount earned, one for one, and spending does not lower them. Passes sharing
// a currency all advance. The callbacks raised by AddPoints run inside this loop, so a listener
// must not open or close a pass there.
void EventPassController::OnCurrencyTransaction(const CurrencyTransactionEvent& e) {
    if (e.transactionType != TransactionType::earn || !e.currency) return;
    for (auto& [id, instance] : _running)
        if (instance.Config->EventCurrency() == e.currency && !Ended(*instance.Service))
            instance.Service->AddPoints(e.transactionAmount);
}

void EventPassController::OnGameStateChanged(const GameStateChangedEvent& e) {
    Engine::Log::Info("{} OnGameStateChanged - state={}.", Tag, ToString(e.state));
    // Set before the checks below, because the intro is held back unless the player is in the
    // menu.
    _isInMenu = e.state == GameState::Menu;
    if (!_isInMenu) return;
    for (auto* config : _eventConfigs) {
        CheckEvents(config);
        // Covers a pass whose window opened during a run. The check above may just have closed
        // this pass, so it is looked up again first.
        if (config && _running.count(config->EventId())) ShowIntroPopupIfNeeded(*config);
    }
}

// Finds which running pass the level belongs to by its run key, so that later run counts go to
// that pass and that window.
void EventPassController::OnEventLevelStarted(const TimeLimitedEventLevelStartedEvent& e) {
    // Cleared first, so a run that matches nothing is not counted for the pass played before.
    _activeEventInstanceId.clear();
    for (const auto& [id, instance] : _running)
        if (RunKey(id, instance.Service->EventCycleNumber()) == e.eventRunKey) {
            _activeEventInstanceId = id;
            break;
        }
    if (_activeEventInstanceId.empty())
        Engine::Log::Warning("{} Event level started with run key '{}' but no running instance matches it; analytics "
                             "missionID will not advance.",
                             Tag, e.eventRunKey);
    Publish();
    EventBus<PopupShownEvent>::Raise(PopupShownEvent("farmfest_main", "main_screen_button"));
}

// Copies the active pass's numbers into static fields, where they can be read without a
// controller. With no active pass the last published values stay.
void EventPassController::Publish() {
    if (const auto* service = GetService(_activeEventInstanceId)) {
        s_activeRunNumber = service->RunsStarted();
        s_activeCycleNumber = service->EventCycleNumber();
    }
}

// Needs OnEventLevelStarted to have matched a pass first; otherwise nothing is counted. Publishing
// comes after the increment so that the numbers include this run.
void EventPassController::RegisterEventRunStarted() {
    auto it = _running.find(_activeEventInstanceId);
    if (it == _running.end()) return;
    it->second.Service->RegisterRunStarted();
    Publish();
}

// True for a pass without tiers, so callers that care must rule that out themselves, as
// ReadyToFinishEarly does.
bool EventPassController::AllPremiumClaimed(const Core::IEventPassService& service) {
    for (int i = 0; i < static_cast<int>(service.Milestones().size()); ++i)
        if (!service.IsPremiumClaimed(i)) return false;
    return true;
}

// Holds when the free lane is fully claimed and no premium reward is waiting to be collected.
// Locked premium tiers do not stand in the way: with three free tiers claimed and premium never
// bought the pass is ready, although AllPremiumClaimed is false.
bool EventPassController::ReadyToFinishEarly(const Core::IEventPassService& service) {
    const int n = static_cast<int>(service.Milestones().size());
    if (n == 0) return false;
    for (int i = 0; i < n; ++i)
        if (!service.IsFreeClaimed(i) || service.IsPremiumClaimable(i)) return false;
    return true;
}

void EventPassController::Tick() {
    if (!_isInMenu) return;
    // Ids are collected first and acted on afterwards, because closing a pass erases it from the
    // map being walked.
    std::vector<std::string> ended;
    std::string early;
    for (const auto& [id, instance] : _running) {
        const auto& s = *instance.Service;
        // Once the end has been reported the popup has had its turn, so the pass is skipped here
        // and not shown again on each tick.
        if (s.FinishAcknowledged() || s.EndedEventSent()) continue;
        if (Ended(s)) ended.push_back(id);
        else if (early.empty() && ReadyToFinishEarly(s)) early = id;
    }
    for (const auto& id : ended) EndScheduleWindow(id);
    // An early finish waits until no popup is open, while a window that ran out does not wait. One
    // early finish is handled per tick; others follow on later ticks.
    if (!early.empty() && !_views.main.IsAnyPopupShown())
        if (auto it = _running.find(early); it != _running.end()) FinishEarly(it->second);
}

// With everything claimed there is nothing left to show, so the pass closes quietly. Otherwise the
// ended popup opens, where the premium tiers still locked can be bought.
void EventPassController::FinishEarly(RunningInstance& instance) {
    if (AllPremiumClaimed(*instance.Service)) {
        SendEndAnalytics(instance, "completed");
        // This destroys the instance, so the report has to be sent before it and nothing may use
        // the instance after it.
        AcknowledgeFinish(instance.Config->EventId());
    } else {
        ShowEndedPopup(instance);
    }
}

void EventPassController::EndScheduleWindow(const std::string& instanceId) {
    auto it = _running.find(instanceId);
    if (it == _running.end()) return;
    if (it->second.Service->FinishAcknowledged()) {
        Engine::Log::Info("{} EndScheduleWindow '{}' - already FinishAcknowledged, ending instance without showing the popup.",
                          Tag, instanceId);
        // Already acknowledged, so the entry is just removed, without another ended event.
        _running.erase(it);
        return;
    }
    Engine::Log::Info("{} EndScheduleWindow '{}' - showing ended popup.", Tag, instanceId);
    // The pass stays in the map while the popup is open, so that its rewards can still be claimed;
    // acknowledging the finish removes it.
    ShowEndedPopup(it->second);
}

void EventPassController::ShowEndedPopup(RunningInstance& instance) {
    // Sent before the popup opens, and it sets the flag that stops Tick from coming back here.
    // "completed" means that the last tier was reached, even if rewards are unclaimed.
    SendEndAnalytics(instance, instance.Service->IsFullyCompleted() ? "completed" : "expired");
    if (_views.main.PopupName() == instance.Config->PopupId()) return _views.main.ShowEnded();
    // Without its popup the pass must still be closable: what was reached is queued and the window closes.
    Engine::Log::Warning("{} '{}' has no festival popup under '{}'; closing the window without it.", Tag,
                         instance.Config->EventId(), instance.Config->PopupId());
    FinishWithoutPopup(instance.Config->EventId());
}

// Collects what the player has reached without showing it; the rewards stay pending. Free tiers
// already claimed are refused by the claim itself, and premium tiers still locked are passed over.
void EventPassController::FinishWithoutPopup(const std::string& instanceId) {
    auto it = _running.find(instanceId);
    if (it == _running.end()) return;
    auto& service = *it->second.Service;
    for (int i = 0; i <= service.CurrentTierIndex(); ++i) TryClaimFree(instanceId, i, false);
    for (int i = 0; i <= service.CurrentTierIndex(); ++i)
        if (service.IsPremiumClaimable(i)) TryClaimPremium(instanceId, i, false);
    // Must be last: the service reference above is dead once the pass leaves the map.
    AcknowledgeFinish(instanceId);
}

// Reports a window once. The currencies are read now, while they still hold this window's totals,
// since the next window sets them to zero.
void EventPassController::SendEndAnalytics(RunningInstance& instance, const std::string& result) {
    auto& service = *instance.Service;
    if (service.EndedEventSent()) return;
    if (auto* meta = _analytics.MetaOrNull()) {
        auto* eventCurrency = instance.Config->EventCurrency();
        meta->FarmFestEnded(result, _currencies.EventIncomeCurrency().Value(), eventCurrency ? eventCurrency->Value() : 0,
                            service.PremiumUnlocked(), service.CurrentTierIndexPlusOne(), service.EventCycleNumber());
    }
    // Marked even when the analytics target is absent, because the flag also keeps Tick from
    // ending the pass again. It is saved, so a restart does not repeat the report.
    service.MarkEndedEventSent();
}

// The acknowledgement is saved before the service is destroyed, and the event follows the removal,
// so its listeners no longer find the pass running. The id is read after the erase, so it must not
// be a reference to the map's own key.
void EventPassController::AcknowledgeFinish(const std::string& instanceId) {
    auto it = _running.find(instanceId);
    if (it == _running.end()) return;
    it->second.Service->AcknowledgeFinish();
    _running.erase(it);
    EventBus<EventPassEndedEvent>::Raise(EventPassEndedEvent(instanceId));
}

// Lets a caller handle an early finish itself in place of Tick. The conditions match those Tick
// uses, minus the case where all premium is claimed, which Tick closes without a popup. On true
// the end has been reported, Tick will pass this pass by, and showing the ending is up to the
// caller.
bool EventPassController::TryTakeOverEarlyFinish(const std::string& instanceId) {
    auto it = _running.find(instanceId);
    if (it == _running.end()) return false;
    auto& s = *it->second.Service;
    if (s.FinishAcknowledged() || s.EndedEventSent() || Ended(s) || !ReadyToFinishEarly(s) || AllPremiumClaimed(s)) return false;
    SendEndAnalytics(it->second, s.IsFullyCompleted() ? "completed" : "expired");
    return true;
}

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
