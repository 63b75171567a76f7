/*
 * Takes a stopped run's reward from the counted coins and gems to the player's balance, with the
 * ledger entry deciding what is still owed. Show stores the amount that is certain, then Play
 * hands the input to the presenter and waits for its end or a cancel. A watched video raises the
 * stored amount, and Grant pays it when the presenter calls back. Cancelling or destroying the
 * window pays only what the ledger still holds. SetView must come before Inject or Construct, and
 * those before Show. Debug plays set _dryRun and leave the ledger alone.
 */
#include "game/ui/tally/VictoryTallyWindow.h"

#include <stdexcept>

#include "engine/ui/Image.h"
#include "game/shell/types/IRideLinks.h"
#include "game/ui/tally/VictoryTallyView.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "game/analytics/GameplayVirtualCurrencyAnalyticsBatcher.h"
#include "game/ui/IGameFlow.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/ui/UIManager.h"
#include "game/ui/tally/RunRewardLedger.h"

#include <cctype>
#include <cmath>

namespace Frostmere::Runtime::UI::GameOver {

// Throws before the presenter exists if the view or the scheduler is missing. The optional parts
// come as pointers and may be null; the triple provider and the currencies are kept by address, so
// they must outlive the window.
void VictoryTallyWindow::Construct(Analytics::GameplayVirtualCurrencyAnalyticsBatcher* analyticsBatcher,
                                   ITripleItProvider& tripleItProvider, Currencies& currencies,
                                   Frostmere::UI::IIncomeCurrencySource* incomeSource, VictoryTallyDebugHub* debugHub,
                                   IVictoryTallyFlights* flights) {
    _analyticsBatcher = analyticsBatcher;
    _tripleItProvider = &tripleItProvider;
    _currencies = &currencies;
    _incomeSource = incomeSource;
    _debugHub = debugHub;
    _flights = flights;
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    if (!scheduler) throw std::logic_error("VictoryTallyWindow: the runtime has no task scheduler");
    if (!_view) throw std::logic_error("VictoryTallyWindow: set the view before the scope is built");
    Engine::Runtime* runtime = &GetRuntime();
    // The haptic callback reads _haptics at each call, so a window set up through Construct
    // without Inject still plays, only without haptics.
    _presenter = std::make_unique<VictoryTallyPresenter>(
        *_view, _timings, _catalog, _flights, *scheduler, [runtime] { return runtime->GetTime().RealSeconds(); },
        [this](VictoryHaptic haptic) {
            if (!_haptics) return;
            if (haptic == VictoryHaptic::Light) _haptics->Light();
            else if (haptic == VictoryHaptic::Medium) _haptics->Medium();
            else _haptics->Heavy();
        });
    // Chip landings tap lightly; a total reaching the bar bursts at the bar's icon.
    if (auto* view = _view) {
        view->SetHaptic([this] {
            if (_haptics) _haptics->Light();
        });
        // Looked up at each call, since the income source may name another currency later.
        view->SetHudTargets([this](bool isGem) -> Engine::RectTransform* {
            Currency* currency = isGem ? GemCurrency() : IncomeCurrency();
            auto* label = currency ? currency->IconRectTransform() : nullptr;
            auto* icon = label ? label->Icon() : nullptr;
            return icon ? icon->GetRectTransform() : nullptr;
        });
    }
    // The handler holds this window, so the connection is kept for OnDestroy to release.
    if (_debugHub) _debugConnection = _debugHub->PlayRequested.Add([this](const VictoryTallyDebugRequest& r) { PlayDebug(r); });
    // A tally cut short by a closed game pays at the next start.
    if (auto paid = RunRewardLedger::GrantLeftover(currencies)) {
        // Coins is the default before the lookup, so the earn is still reported when Get throws
        // for an unknown ID. All this runs during setup, ahead of Show, whose Store would
        // otherwise replace the leftover entry.
        Currency* coins = &currencies.Coins();
        try {
            coins = &currencies.Get(paid->CoinsCurrencyId);
        } catch (const std::logic_error&) {
            // Paid as coins; the ledger logged it.
        }
        RaisePaidEarn(paid, coins);
    }
}

void VictoryTallyWindow::Inject(Engine::Container& container) {
    _haptics = &container.Resolve<IHaptics>(); // the shell's; it does nothing without a device
    // Optional: the bar flights come with the reward screens. The income currency is the economy's
    // or the interface's default; the debug hub and the offer's report are the interface's own.
    Construct(&container.Resolve<Analytics::GameplayVirtualCurrencyAnalyticsBatcher>(), container.Resolve<ITripleItProvider>(),
              container.Resolve<Currencies>(), &container.Resolve<Frostmere::UI::IIncomeCurrencySource>(),
              &container.Resolve<VictoryTallyDebugHub>(), container.TryResolve<IVictoryTallyFlights>());
    // Construct does not use this, so it may come last; RaiseRewardedOffer skips the report while
    // it is null.
    _offerAnalytics = &container.Resolve<IRewardedOfferAnalytics>();
}

// Reports against Coins(), not the income currency. A currency named Gold gives the type
// rvTripleGOLD and the variant gold.
void VictoryTallyWindow::RaiseRewardedOffer() {
    Currency* coins = _currencies ? &_currencies->Coins() : nullptr;
    if (!_offerAnalytics || !coins) return;
    std::string upper = coins->Name(), lower = coins->Name();
    // The cast to unsigned char is needed: toupper and tolower are undefined for the negative
    // values a plain char can hold.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    _offerAnalytics->RewardedOffer("level", "rvTriple" + upper, lower);
}

// The flag falls first, so a resumed Play or a late video callback, both holding a copy of it,
// returns before touching a member.
void VictoryTallyWindow::OnDestroy() {
    *_alive = false;
    _debugConnection.Release();
    // The presenter is stopped before the ledger is paid below, so the tally is no longer running
    // when its reward goes out.
    if (_presenter) _presenter->Cancel();
    // Whatever the tally had not granted yet is the player's.
    if (_currencies && !_dryRun && IncomeCurrency())
        RaisePaidEarn(RunRewardLedger::Grant(*IncomeCurrency(), *GemCurrency()), IncomeCurrency());
    TweenWindow::OnDestroy();
}

// Prefers the source's currency and falls back to Coins. The result can be null only while
// _currencies is unset, which is why code running after Construct dereferences it unchecked.
Currency* VictoryTallyWindow::IncomeCurrency() const {
    if (_incomeSource)
        if (Currency* soft = _incomeSource->IncomeSoftCurrency()) return soft;
    return _currencies ? &_currencies->Coins() : nullptr;
}

Currency* VictoryTallyWindow::GemCurrency() const { return _currencies ? &_currencies->Gems() : nullptr; }

// A multiplier of 3 with an additional 2 gives 6. Zero stands for no triple, the same value Show
// passes when none is available.
float VictoryTallyWindow::TripleMultiplier() const {
    return _tripleItProvider
               ? static_cast<float>(_tripleItProvider->Multiplier() * _tripleItProvider->AdditionalEndLevelMultiplier())
               : 0.0f;
}

// Needs Construct to have run, as the provider and the currency are used unchecked. It is no
// coroutine itself, so the setup and the ledger write are done at the call, even if the returned
// task is not awaited.
Engine::Task<VictoryTallyOutcome> VictoryTallyWindow::Show(const Frostmere::UI::GameOverRewards& info,
                                                           Engine::CancellationToken token) {
    _dryRun = false;
    VictoryMotion::ReducedMotion = _reducedMotion;
    SetActive(true);
    const auto availability = _tripleItProvider->GetAvailability();
    const float triple = availability != TripleCoinsAvailability::None ? TripleMultiplier() : 0.0f;
    // A run multiplier of 1 changes nothing and is passed as 0; 2 is passed as 2.
    const float energy = info.RunMultiplier > MinRunMultiplier ? static_cast<float>(info.RunMultiplier) : 0.0f;
    // In the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    const auto air = static_cast<std::int32_t>(std::nearbyint(info.AirTimeReward));
    const VictoryTallyInput input(info.CoinsCount, info.GemsCount, triple, energy, air);
    // The run's reward waits in storage before anything plays: it is the player's from here on.
    const bool autoTriple = availability == TripleCoinsAvailability::AutoTriple;
    // An automatic triple is certain and counts at once. One that depends on a video enters here
    // as 0 and joins the stored amount only in OnRewardedVideoResult.
    const auto sure = VictoryTallyCalculator::Calculate(input.WithTriple(autoTriple ? triple : 0.0f), autoTriple);
    // The ID is stored with the amounts so that a later start can pay the same currency even if
    // the income source then names another.
    RunRewardLedger::Store({IncomeCurrency()->ID(), sure.TotalCoins(), sure.TotalGems()});
    return Play(input, availability, _tripleItProvider->GetAutoTripleTimeLeft(),
                _tripleItProvider->AdditionalEndLevelMultiplier(), std::move(token));
}

// The parameters are taken by value because the coroutine outlives the call; references to the
// caller's input or token could dangle after the first suspension.
Engine::Task<VictoryTallyOutcome> VictoryTallyWindow::Play(VictoryTallyInput input, TripleCoinsAvailability availability,
                                                           std::chrono::seconds autoTripleTimeLeft, int tripleBonusMultiplier,
                                                           Engine::CancellationToken token) {
    // Cleared for each play, or a video watched in an earlier tally would put this one's triple
    // under the rewarded video key.
    _rewarded = false;
    _input = input;
    const VictoryTallyOffer offer(availability == TripleCoinsAvailability::RewardedVideo,
                                  availability == TripleCoinsAvailability::AutoTriple, autoTripleTimeLeft, tripleBonusMultiplier);
    std::optional<Engine::Task<VictoryTallyOutcome>> outcome;
    try {
        outcome.emplace(
            _presenter->Show(input, offer, IncomeCurrency(), GemCurrency(), [this](const VictoryTallyResult& r) { Grant(r); }));
    } catch (const std::exception& e) {
        Engine::Log::Error("[VictoryTally] The tally could not start: {}", e.what());
        // A tally that fails to start still goes through Grant, here with a result calculated
        // without a triple, and the caller gets Completed as after a normal finish.
        Grant(VictoryTallyCalculator::Calculate(input.WithTriple(0), false));
        Close();
        co_return VictoryTallyOutcome::Completed;
    }
    // Reported only once the presenter has started, and only for a video offer: an automatic
    // triple or a debug play reports none.
    if (offer.TripleOffered && !_dryRun) RaiseRewardedOffer();
    auto* scheduler = GetRuntime().GetSystem<Engine::TaskScheduler>();
    // This copy lives in the coroutine's frame and stays readable after the window is gone, when
    // reading _alive itself would touch freed memory.
    auto alive = _alive;
    try {
        // The wait is made before the co_await: GCC 12 destroys temporaries of a co_await's
        // operand twice, and this one holds a copy of the token.
        auto finished = scheduler->Until([&outcome, token] { return outcome->IsCompleted() || token.IsCancellationRequested(); });
        co_await finished;
    } catch (const Engine::OperationCancelledException&) {
        // Only locals are used here, since the window may no longer exist.
        co_return VictoryTallyOutcome::Cancelled;
    }
    // Must stay ahead of every member access below.
    if (!*alive) co_return VictoryTallyOutcome::Cancelled;
    // The token ended the wait while the presenter was still running. If the tally had finished by
    // the same check, its result wins over the cancel.
    if (!outcome->IsCompleted()) {
        OnProcessCancelled();
        co_return VictoryTallyOutcome::Cancelled;
    }
    const auto result = outcome->GetResult();
    if (result == VictoryTallyOutcome::Completed) Close();
    co_return result;
}

void VictoryTallyWindow::SetPaused(bool paused) {
    if (!_presenter) return;
    if (paused) _presenter->Pause();
    else _presenter->Resume();
}

// The presenter's grant callback, also called directly when the start fails. A second call pays
// nothing, because the first removed the ledger entry.
void VictoryTallyWindow::Grant(const VictoryTallyResult& result) {
    if (_dryRun) return;
    Currency* coins = IncomeCurrency();
    Currency* gems = GemCurrency();
    // What waits is replaced by the result and granted with its removal in one step.
    {
        LocalStorage::Transaction step;
        if (!RunRewardLedger::Load()) {
            Engine::Log::Warning("[VictoryTally] The run's reward was granted already; the tally grants nothing more.");
            return;
        }
        RunRewardLedger::Store({coins->ID(), result.TotalCoins(), result.TotalGems()});
        RunRewardLedger::Grant(*coins, *gems);
        step.Commit();
    }
    // Comes after the commit, so a step that returned early or threw reports no earns.
    RaiseEarnAnalytics(result);
}

// A bonus may change coins alone, so zero amounts are dropped here and callers need no checks.
void VictoryTallyWindow::RaiseEarn(Currency* currency, std::int32_t amount, const std::string& eventKey) {
    if (!currency || amount <= 0) return;
    EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(currency, TransactionType::earn, amount, eventKey,
                                                                       "Game Over Reward", "Game Over Reward", "level", true));
}

// Splits the total by source. A base of 100 coins and a triple step with a CoinDelta of 200 raise
// two earns: 100 under game_over, and 200 under game_over_rewarded_video if the video was watched.
void VictoryTallyWindow::RaiseEarnAnalytics(const VictoryTallyResult& result) {
    RaiseEarn(IncomeCurrency(), result.BaseCoins(), EventKey);
    RaiseEarn(GemCurrency(), result.BaseGems(), EventKey);
    for (const auto& step : result.Steps()) {
        const std::string key = EventKeyFor(step.BonusId);
        RaiseEarn(IncomeCurrency(), step.CoinDelta, key);
        RaiseEarn(GemCurrency(), step.GemDelta, key);
    }
    if (_analyticsBatcher) _analyticsBatcher->FlushBatch();
}

// The ledger entry has totals without steps, so 300 waiting coins become one earn of 300 with no
// split by bonus.
void VictoryTallyWindow::RaisePaidEarn(const std::optional<PendingRunReward>& paid, Currency* coins) {
    if (!paid) return;
    RaiseEarn(coins, paid->Coins, EventKey);
    RaiseEarn(GemCurrency(), paid->Gems, EventKey);
    if (_analyticsBatcher) _analyticsBatcher->FlushBatch();
}

std::string VictoryTallyWindow::EventKeyFor(const std::string& bonusId) const {
    // An automatic triple leaves _rewarded false and is reported under the plain key.
    if (bonusId == VictoryBonusIds::Triple) return _rewarded ? EventKeyRewardedVideo : EventKey;
    if (bonusId == VictoryBonusIds::Energy) return EventKeyTicketMultiplier;
    return EventKey;
}

void VictoryTallyWindow::OnClickTripleIt() {
    if (!_presenter || _presenter->CurrentPhase() != VictoryTallyPhase::Offer) return;
    // Comes before the video is requested, so AbortAd or StartWithTriple always follows it,
    // whichever way the request ends.
    _presenter->BeginAd();
    if (_dryRun) {
        _presenter->StartWithTriple();
        return;
    }
    auto alive = _alive;
    // The answer may arrive after the window is destroyed, so the callback checks its own copy of
    // the flag before using this.
    const bool started = _tripleItProvider->TryShowRewardedVideo([this, alive](bool success) {
        if (*alive) OnRewardedVideoResult(success);
    });
    if (!started) _presenter->AbortAd();
}

void VictoryTallyWindow::OnRewardedVideoResult(bool success) {
    if (!success) {
        _presenter->AbortAd();
        return;
    }
    // Set before StartWithTriple, because the grant that follows reads it through EventKeyFor.
    _rewarded = true;
    // The video is watched: the triple waits with the run's reward from here on.
    const auto tripled = _presenter->TripledResult();
    // Stored only while an entry still waits; otherwise a reward already paid would be put back
    // and paid again.
    if (!_dryRun && RunRewardLedger::Load())
        RunRewardLedger::Store({IncomeCurrency()->ID(), tripled.TotalCoins(), tripled.TotalGems()});
    _presenter->StartWithTriple();
}

void VictoryTallyWindow::OnClickContinue() {
    if (_presenter) _presenter->StartTally();
}

void VictoryTallyWindow::OnTap() {
    if (_presenter) _presenter->Skip();
}

// Cancels the presenter, then pays, then closes. If Grant has already emptied the ledger, there is
// nothing left to pay or report.
void VictoryTallyWindow::OnProcessCancelled() {
    _presenter->Cancel();
    // A restart or a cancel never takes the run's reward away: what the tally had not granted is.
    if (!_dryRun) RaisePaidEarn(RunRewardLedger::Grant(*IncomeCurrency(), *GemCurrency()), IncomeCurrency());
    Close();
}

// On the cancel and failed-start paths this follows the payment, so Update runs on the new
// balances.
void VictoryTallyWindow::Close() {
    if (Currency* c = IncomeCurrency()) c->Update();
    if (Currency* g = GemCurrency()) g->Update();
    SetActive(false);
}

void VictoryTallyWindow::PlayDebug(const VictoryTallyDebugRequest& request) {
    _dryRun = true;
    VictoryMotion::ReducedMotion = request.ReducedMotion;
    SetActive(true);
    // A bonus multiplier of 2 gives 6; with neither flag set the triple is 0.
    const float triple = request.TripleOffered || request.AutoTriple ? 3.0f * static_cast<float>(request.TripleBonusMultiplier)
                                                                     : 0.0f;
    const VictoryTallyInput input(request.BaseCoins, request.BaseGems, triple, request.EnergyMultiplier, request.AirTimeCoins);
    // The automatic triple wins when both flags are set.
    const auto availability = request.AutoTriple      ? TripleCoinsAvailability::AutoTriple
                              : request.TripleOffered ? TripleCoinsAvailability::RewardedVideo
                                                      : TripleCoinsAvailability::None;
    // Nobody awaits a debug play, so its task is let go.
    Play(input, availability, DebugAutoTripleTimeLeft, request.TripleBonusMultiplier, {}).Forget();
}

} // namespace Frostmere::Runtime::UI::GameOver
