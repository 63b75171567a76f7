/*
 * Drives one showing of the tally as a chain of coroutines over an abstract view. Show resets the
 * state, works out both results and puts the offer on screen; StartTally or StartWithTriple then
 * starts the flow, which ends in RunTallyAsync and its steps, the final flight and the close. The
 * phase decides which calls are accepted, so a call that comes in the wrong phase is ignored. The
 * flows share the running totals and the skip and pause flags, and they wait on the token of the
 * current showing, which Cancel and the destructor cancel. The reward is handed to the grant
 * callback at the start of the tally, before the counting is shown.
 */
#include "game/ui/tally/VictoryTallyPresenter.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/Log.h"
#include "game/shell/currencies/Currency.h"

#include <algorithm>
#include <cmath>

namespace Frostmere::Runtime::UI::GameOver {

namespace {

// Both triple ids get the longer lift wait in PlayStepAsync, whether the triple was bought or
// automatic.
bool IsTripleId(const std::string& id) { return id == VictoryBonusIds::Triple || id == VictoryBonusIds::TripleAuto; }

// The flows rethrow this to end quietly.
bool IsCancellation(const std::exception_ptr& error) {
    // The type behind an exception_ptr can be tested only by rethrowing it. Rethrowing a null
    // pointer is undefined behaviour, so callers check that there is a failure first.
    try {
        std::rethrow_exception(error);
    } catch (const Engine::OperationCancelledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

VictoryTallyPresenter::VictoryTallyPresenter(IVictoryTallyView& view, const VictoryTallyTimings& timings,
                                             const VictoryBonusCatalog& catalog, IVictoryTallyFlights* flights,
                                             Engine::TaskScheduler& scheduler, std::function<double()> realSeconds,
                                             std::function<void(VictoryHaptic)> haptic)
    : _view(view), _timings(timings), _catalog(catalog), _flights(flights), _scheduler(scheduler), _now(std::move(realSeconds)),
      _haptic(std::move(haptic)) {}

VictoryTallyPresenter::~VictoryTallyPresenter() {
    // Waiting flows see the cancelled lifetime before they touch anything of ours.
    if (_lifetime) _lifetime->Cancel();
    if (_revealCts) _revealCts->Cancel();
    // A caller still awaiting the task from Show gets Cancelled instead of waiting for ever.
    // Unlike Cancel(), the destructor does not touch the view or the currencies.
    if (_completion) _completion->TrySetResult(VictoryTallyOutcome::Cancelled);
}

// Gives the running total after landing k, not the size of one landing; FlyToHudAsync takes the
// difference of two neighbours. For 10 over 4 dots the totals are 2, 5, 8 and 10 (2.5 rounds to 2
// and 7.5 to 8), so the landings add 2, 3, 3 and 2.
std::int32_t VictoryTallyPresenter::FlightShare(int k, std::int32_t amount, int dots) {
    // Landing 0 counts as zero, which gives the first landing its base; the test on dots also
    // keeps the division from a zero divisor.
    if (k <= 0 || dots <= 0) return 0;
    return static_cast<std::int32_t>(
        std::nearbyint(static_cast<float>(k) * static_cast<float>(amount) / static_cast<float>(dots)));
}

Engine::Task<VictoryTallyOutcome> VictoryTallyPresenter::Show(const VictoryTallyInput& input, const VictoryTallyOffer& offer,
                                                              Currency* coins, Currency* gems, GrantCallback grant) {
    // Must come before the members are replaced: it ends the previous showing and resolves its
    // task, which nobody could complete once _completion is emplaced anew. It also runs after a
    // normal close, because _lifetime stays set until here.
    Cancel();
    _coins = coins;
    _gems = gems;
    _grant = std::move(grant);
    _completion.emplace();
    _lifetime.emplace();
    _autoTriple = offer.AutoTriple;
    _tripleOffered = offer.TripleOffered;
    _tripleBonusMultiplier = offer.TripleBonusMultiplier;
    _autoTripleTimeLeft = offer.AutoTripleTimeLeft;
    _granted = false;
    _activeCard = nullptr;
    _skipping = false;
    _paused = false;
    // Drops the tasks kept from the previous showing, whose tokens have been cancelled by now.
    _impacts.clear();
    _flow.reset();

    // _tripled keeps the triple in. The offer shows the result without it, unless the triple is
    // automatic; then both are the same result and the triple card is in the row from the start.
    _tripled = VictoryTallyCalculator::Calculate(input, _autoTriple);
    _offerResult = _autoTriple ? _tripled : VictoryTallyCalculator::Calculate(input.WithTriple(0), false);
    _phase = VictoryTallyPhase::Offer;

    auto task = _completion->GetTask();
    // The reset comes before the cards are added because it empties the row. The opening reveal
    // comes after them, since its timing depends on how many cards there are.
    _view.ResetToOffer(coins, gems, input, offer);
    const bool hasSteps = !_offerResult.Steps().empty();
    _view.SetBonusRowVisible(hasSteps);
    for (const auto& step : _offerResult.Steps()) AddCardFor(step, false);
    _view.RefreshBonusRow(false);
    if (_autoTriple)
        if (auto* card = _view.CardFor(VictoryBonusIds::TripleAuto)) card->ShowTimer(_autoTripleTimeLeft);
    _view.PlayOpeningReveal(_timings, input.BaseCoins, input.BaseGems, _tripleOffered, hasSteps);
    RevealCards();
    return task;
}

// A step whose id is not in the catalog is logged and gets no card. It still counts in the tally,
// because PlayStepAsync accepts a missing card.
void VictoryTallyPresenter::AddCardFor(const VictoryBonusStep& step, bool inFront) {
    const VictoryBonusConfig* config = nullptr;
    if (!_catalog.TryGet(step.BonusId, config)) {
        Engine::Log::Error("[VictoryTally] No bonus config registered for id '{}'", step.BonusId);
        return;
    }
    std::optional<std::string> label;
    // A multiplier of 2 puts "x2 " before the display name. Below 2, and for the automatic triple,
    // no label is passed.
    if (step.BonusId == VictoryBonusIds::Triple && _tripleBonusMultiplier >= 2)
        label = "x" + std::to_string(_tripleBonusMultiplier) + " " + config->DisplayName();
    _view.AddCard(*config, step, inFront, label);
}

// Starts the reveal of each card and schedules the screen impact that belongs to it. With reduced
// motion neither happens and the cards stay as they were added.
void VictoryTallyPresenter::RevealCards() {
    if (VictoryMotion::ReducedMotion) return;
    if (_revealCts) _revealCts->Cancel();
    // Linked to the lifetime, so a waiting impact ends with the showing as well as when
    // FinishReveals cuts the reveals short.
    _revealCts = Engine::CancellationSource::CreateLinked({_lifetime->Token()});
    const auto& steps = _offerResult.Steps();
    const double start = _now();
    int index = 0;
    for (const auto& step : steps) {
        IVictoryBonusCard* card = _view.CardFor(step.BonusId);
        if (!card) continue;
        // The index grows only for cards that exist, so a step without a card leaves no gap. With
        // a start of 0.5 and a stagger of 0.1 the third card begins at 0.7.
        const float delay = _timings.CardRevealStart + _timings.CardRevealStagger * static_cast<float>(index++);
        card->PlayReveal(delay, _timings.CardRevealDuration, _timings.TripleSlamDuration);
        const VictoryBonusConfig* config = nullptr;
        if (!_catalog.TryGet(step.BonusId, config)) continue;
        // A slam strikes at its own impact time and a zap at 15% of its duration, both counted
        // from the delay of that card. Other styles schedule nothing.
        if (card->RevealStyle() == VictoryRevealStyle::Slam)
            _impacts.push_back(Impact(start + delay + _timings.TripleSlamImpactAt, config, card, step, _revealCts->Token()));
        else if (card->RevealStyle() == VictoryRevealStyle::Zap)
            _impacts.push_back(
                Impact(start + delay + 0.15 * _timings.ZapRevealDuration, config, card, step, _revealCts->Token()));
    }
}

// Takes the step by value so the coroutine owns a copy during the wait. The card and config are
// plain pointers and are used after the wait, so they have to outlive it or the token has to be
// cancelled first.
Engine::Task<void> VictoryTallyPresenter::Impact(double at, const VictoryBonusConfig* config, IVictoryBonusCard* card,
                                                 VictoryBonusStep step, Engine::CancellationToken token) {
    try {
        // Does not wait while paused: a scheduled impact fires regardless.
        co_await _scheduler.Until([this, at] { return _now() >= at; }, token);
    } catch (const Engine::OperationCancelledException&) {
        co_return;
    }
    if (card->RevealStyle() == VictoryRevealStyle::Slam) {
        _view.PlayImpact(*config, card, step, true);
        Haptic(VictoryHaptic::Heavy);
    } else {
        _view.PlayPop(*config);
        Haptic(VictoryHaptic::Medium);
    }
}

// Brings the offer to its finished state so the next part starts from a settled screen. Impacts
// still waiting are dropped rather than played early. It is called several times on the way to the
// tally, so it has to stay harmless when repeated.
void VictoryTallyPresenter::FinishReveals() {
    if (_revealCts) _revealCts->Cancel();
    _view.CompleteOpening();
    for (const auto& step : _offerResult.Steps())
        if (auto* card = _view.CardFor(step.BonusId)) card->CompleteAnimations();
    // The triple card may be in this list but not in the offer's. Steps found in both lists are
    // completed twice.
    for (const auto& step : _tripled.Steps())
        if (auto* card = _view.CardFor(step.BonusId)) card->CompleteAnimations();
}

// Leaves Offer at once, so a second call, or StartTally during the advert, has no effect. AbortAd
// is the way back.
void VictoryTallyPresenter::BeginAd() {
    if (_phase != VictoryTallyPhase::Offer) return;
    _phase = VictoryTallyPhase::Ad;
    FinishReveals();
    _view.HideContinueNow();
    _view.LockTripleButton();
}

void VictoryTallyPresenter::AbortAd() {
    if (_phase != VictoryTallyPhase::Ad) return;
    _phase = VictoryTallyPhase::Offer;
    _view.RestoreOfferButtons(_tripleOffered);
}

// Accepted from Ad, after a watched advert, and straight from Offer.
void VictoryTallyPresenter::StartWithTriple() {
    if (_phase != VictoryTallyPhase::Offer && _phase != VictoryTallyPhase::Ad) return;
    _flow.emplace(PlayTripleAsync());
}

void VictoryTallyPresenter::StartTally() {
    if (_phase != VictoryTallyPhase::Offer) return;
    _flow.emplace(RunTallyAsync(_offerResult));
}

// Hurries the step in progress. The flag ends the current WaitSkippable and shortens the later
// ones until BeginStep clears it, and a second tap in the same step does nothing.
void VictoryTallyPresenter::Skip() {
    if (_phase != VictoryTallyPhase::Tally || _skipping) return;
    _skipping = true;
    _view.CompleteChips();
    if (_activeCard) _activeCard->CompleteAnimations();
}

void VictoryTallyPresenter::Pause() {
    if (_phase == VictoryTallyPhase::Closed || _paused) return;
    _paused = true;
}

void VictoryTallyPresenter::Resume() { _paused = false; }

// Ends the showing from whatever phase it is in; without a showing it does nothing. The lifetime
// is cancelled before the view is cleaned up, so the flows are already told to stop when their
// tweens and chips go.
void VictoryTallyPresenter::Cancel() {
    if (!_lifetime) return;
    Resume();
    _lifetime->Cancel();
    _lifetime.reset();
    if (_revealCts) _revealCts->Cancel();
    _revealCts.reset();
    _view.StopAnimations();
    _view.ClearChips();
    // The reward was paid but the final flight has not brought the bar up to date, so the bar is
    // refreshed here.
    if (_granted && _phase != VictoryTallyPhase::Closed) SyncHud();
    // Set before Complete, so code that continues from the result finds the phase already Closed.
    _phase = VictoryTallyPhase::Closed;
    Complete(VictoryTallyOutcome::Cancelled);
}

void VictoryTallyPresenter::Complete(VictoryTallyOutcome outcome) {
    if (_completion) _completion->TrySetResult(outcome);
}

void VictoryTallyPresenter::Grant(const VictoryTallyResult& result) {
    if (_granted) return;
    // Set before the callback runs: if the callback throws, Fail calls Grant again and must not
    // pay a second time.
    _granted = true;
    if (_grant) _grant(result);
}

// Ends the showing when a flow throws something other than a cancellation. A failure during the
// slam comes before the tally's own grant, so the reward is paid here; the outcome is then
// Completed, not Cancelled.
void VictoryTallyPresenter::Fail(const VictoryTallyResult& result, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Engine::Log::Error("[VictoryTally] The tally failed: {}", e.what());
    } catch (...) {
        Engine::Log::Error("[VictoryTally] The tally failed.");
    }
    Grant(result);
    SyncHud();
    _phase = VictoryTallyPhase::Closed;
    Complete(VictoryTallyOutcome::Completed);
}

void VictoryTallyPresenter::SyncHud() {
    if (_coins) _coins->Update();
    if (_gems) _gems->Update();
}

// Waits out the time first and then holds while paused, so paused time counts towards the wait. A
// 2 second delay paused at 1 and resumed at 5 ends at 5, not at 6.
Engine::Task<void> VictoryTallyPresenter::Delay(double seconds) {
    const auto token = _lifetime ? _lifetime->Token() : Engine::CancellationToken();
    const double until = _now() + seconds;
    co_await _scheduler.Until([this, until] { return _now() >= until; }, token);
    co_await WaitWhilePaused();
}

Engine::Task<void> VictoryTallyPresenter::WaitSkippable(double seconds) {
    // Once a step is skipped its remaining waits return at once, without looking at the pause or
    // the token. That is why PlayStepAsync checks the token itself and CountUp ends with a pause
    // check.
    if (_skipping) co_return;
    const auto token = _lifetime ? _lifetime->Token() : Engine::CancellationToken();
    const double until = _now() + seconds;
    co_await _scheduler.Until([this, until] { return _skipping || _now() >= until; }, token);
    co_await WaitWhilePaused();
}

Engine::Task<void> VictoryTallyPresenter::WaitWhilePaused() {
    if (!_paused) co_return;
    const auto token = _lifetime ? _lifetime->Token() : Engine::CancellationToken();
    co_await _scheduler.Until([this] { return !_paused; }, token);
}

void VictoryTallyPresenter::BeginStep() { _skipping = false; }

// Plays the slam of the triple card and then hands over to the tally with the tripled result.
Engine::Task<void> VictoryTallyPresenter::PlayTripleAsync() {
    _phase = VictoryTallyPhase::Slam;
    // The token and the result are copied because Cancel() resets _lifetime, and a new Show
    // replaces _tripled, while this coroutine may still be waiting.
    const auto token = _lifetime->Token();
    const VictoryTallyResult tripled = _tripled;
    std::exception_ptr failure;
    try {
        // The first tripled step is taken as the triple. Without steps a default one stands in,
        // and the checks for an empty id below then leave out the card and the slam.
        const VictoryBonusStep step = tripled.Steps().empty() ? VictoryBonusStep{} : tripled.Steps().front();
        const VictoryBonusConfig* config = nullptr;
        _catalog.TryGet(step.BonusId, config);
        FinishReveals();
        _view.LockTripleButton();
        _view.HideContinueNow();
        if (VictoryMotion::ReducedMotion) _view.HideTripleNow();
        else co_await Delay(_view.CollapseTripleButton(_timings.TripleButtonCollapse));
        FinishReveals();
        // The offer hides the row when it has no bonuses, so it has to be shown before the triple
        // card goes in.
        _view.SetBonusRowVisible(true);
        if (!step.BonusId.empty() && !_view.CardFor(step.BonusId)) AddCardFor(step, true);
        _view.RefreshBonusRow(true);
        if (IVictoryBonusCard* card = step.BonusId.empty() ? nullptr : _view.CardFor(step.BonusId)) {
            card->PlaySlam(_timings.TripleSlamDuration, 0);
            if (!VictoryMotion::ReducedMotion) {
                co_await Delay(_timings.TripleSlamImpactAt);
                if (config) _view.PlayImpact(*config, card, step, true);
                Haptic(VictoryHaptic::Heavy);
            }
        }
        co_await Delay(VictoryMotion::ReducedMotion ? _timings.ReducedMotionTripleToTallyDelay : _timings.TripleToTallyDelay);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A cancelled showing must not pay or write to the bar through Fail, whatever exception
        // ended it.
        if (!token.IsCancellationRequested() && !IsCancellation(failure)) Fail(tripled, failure);
        co_return;
    }
    co_await RunTallyAsync(tripled);
}

// The result is taken by value because the loop below hands out references to its steps across
// many waits.
Engine::Task<void> VictoryTallyPresenter::RunTallyAsync(VictoryTallyResult result) {
    _phase = VictoryTallyPhase::Tally;
    const auto token = _lifetime->Token();
    std::exception_ptr failure;
    try {
        FinishReveals();
        _view.HideContinueNow();
        // Paid before the first wait of the tally, so closing or cancelling during the animation
        // does not cost the player the reward.
        Grant(result);
        if (_view.IsTripleButtonVisible()) {
            if (VictoryMotion::ReducedMotion) _view.HideTripleNow();
            else co_await Delay(_view.FadeTripleButton(_timings.TripleButtonFade));
        }
        _view.SetSkipHintVisible(true);
        _view.SetTitle("TOTAL", _timings.TitleFlipOut, _timings.TitleFlipIn);
        _view.SetBonusLabel("Bonuses");
        // The boxes start from the base amounts, and PlayStepAsync adds each step's deltas to
        // these running totals.
        _shownCoins = result.BaseCoins();
        _shownGems = result.BaseGems();
        BeginStep();
        co_await WaitSkippable(_timings.PauseAfterTitle);
        for (const auto& step : result.Steps()) co_await PlayStepAsync(step);
        co_await PlayFinalAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !token.IsCancellationRequested() && !IsCancellation(failure)) Fail(result, failure);
}

// Plays one bonus: lift the card, fly its chips, count the boxes up, mark the card done. Without a
// card the chips are left out but the amounts are still counted.
Engine::Task<void> VictoryTallyPresenter::PlayStepAsync(const VictoryBonusStep& step) {
    const auto token = _lifetime->Token();
    BeginStep();
    const VictoryBonusConfig* config = nullptr;
    _catalog.TryGet(step.BonusId, config);
    IVictoryBonusCard* card = _view.CardFor(step.BonusId);
    _activeCard = card;
    if (card) {
        card->SetLifted(true);
        if (config) _view.PlayImpact(*config, card, step, false);
    }
    Haptic(VictoryHaptic::Light);
    co_await WaitSkippable(IsTripleId(step.BonusId) ? _timings.TripleCardLiftWait : _timings.CardLiftWait);

    // The chips fly together: the gem chip leaves a little later.
    const bool chipsAllowed = card && !VictoryMotion::ReducedMotion;
    double flightEnd = _now();
    if (chipsAllowed && !_skipping && step.CoinDelta > 0 && _view.SpawnChip(card, false, step.CoinDelta, _timings.CoinChipFlight))
        flightEnd = std::max(flightEnd, _now() + _timings.CoinChipFlight);
    if (step.GemDelta > 0) {
        const double chipStart = _now();
        co_await WaitSkippable(_timings.GemChipDelay);
        if (chipsAllowed && !_skipping && _view.SpawnChip(card, true, step.GemDelta, _timings.GemChipFlight))
            flightEnd = std::max(flightEnd, std::max(_now(), chipStart + _timings.GemChipDelay) + _timings.GemChipFlight);
    }
    if (!_skipping && flightEnd > _now()) co_await WaitSkippable(flightEnd - _now());
    // A skipped wait returns without checking for cancellation, so it is checked here before the
    // totals change.
    token.ThrowIfCancellationRequested();

    const std::int32_t fromCoins = _shownCoins, fromGems = _shownGems;
    // Added in 64 bits and clamped, so a large bonus stops at the limit instead of overflowing:
    // 2147483000 plus 1000 gives 2147483647.
    _shownCoins = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(_shownCoins) + step.CoinDelta, INT32_MIN, INT32_MAX));
    _shownGems = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(_shownGems) + step.GemDelta, INT32_MIN, INT32_MAX));
    co_await CountUp(fromCoins, _shownCoins, fromGems, _shownGems);
    token.ThrowIfCancellationRequested();
    if (card) {
        card->MarkDone();
        if (_skipping) card->CompleteAnimations();
    }
    co_await WaitSkippable(_timings.CardGap);
}

Engine::Task<void> VictoryTallyPresenter::CountUp(std::int32_t fromCoins, std::int32_t toCoins, std::int32_t fromGems,
                                                  std::int32_t toGems) {
    const auto token = _lifetime->Token();
    const double duration = _timings.CountUp * (VictoryMotion::ReducedMotion ? _timings.ReducedMotionCountFactor : 1.0f);
    const bool coinsMove = fromCoins != toCoins, gemsMove = fromGems != toGems;
    const double start = _now();
    while ((coinsMove || gemsMove) && !_skipping && duration > 0) {
        const double t = std::clamp((_now() - start) / duration, 0.0, 1.0);
        if (t >= 1.0) break;
        // Cubic ease-out, fast at first and slow at the end. Halfway through the time it gives
        // 0.875, so a count from 0 to 100 shows 88.
        const double eased = 1.0 - std::pow(1.0 - t, 3.0);
        auto at = [eased](std::int32_t from, std::int32_t to) {
            return static_cast<std::int32_t>(std::nearbyint(from + (static_cast<double>(to) - from) * eased));
        };
        if (coinsMove) _view.SetCoinValue(at(fromCoins, toCoins));
        if (gemsMove) _view.SetGemValue(at(fromGems, toGems));
        co_await _scheduler.NextFrame(token);
    }
    // The loop may stop early through a skip or a zero duration, so the exact totals are written
    // here in every case.
    _view.SetCoinValue(toCoins);
    _view.SetGemValue(toGems);
    co_await WaitWhilePaused();
}

Engine::Task<void> VictoryTallyPresenter::PlayFinalAsync() {
    _activeCard = nullptr;
    // Leaving Tally makes Skip ignore taps from here on.
    _phase = VictoryTallyPhase::Final;
    _skipping = false;
    _view.SetSkipHintVisible(false);
    _view.SetFinalGlow(true);
    _view.PopRewardPanel(_timings.TotalPop);
    co_await Delay(_timings.FinalGlowWait);
    // Both flights are started before either is awaited, so coins and gems overlap, with the gems
    // set off by their start delay.
    auto coins = FlyToHudAsync(_coins, false, _shownCoins, _timings.CoinDotStagger, 0);
    auto gems = FlyToHudAsync(_gems, true, _shownGems, _timings.GemDotStagger, _timings.GemDotStart);
    co_await coins;
    co_await gems;
    co_await Delay(_timings.HoldBeforeClose);
    if (VictoryMotion::ReducedMotion) _view.HideContent();
    else co_await Delay(_view.PlayClose(_timings.CloseDuration, _timings.CloseSlide, _timings.CloseScale));
    _phase = VictoryTallyPhase::Closed;
    Complete(VictoryTallyOutcome::Completed);
}

// Flies the total into the bar and raises the bar as the icons land. With no currency or nothing
// to add it returns at once; when no flight can be shown it just updates the currency.
Engine::Task<void> VictoryTallyPresenter::FlyToHudAsync(Currency* currency, bool isGem, std::int32_t amount, float stagger,
                                                        float startDelay) {
    if (!currency || amount <= 0) co_return;
    if (VictoryMotion::ReducedMotion || !_flights || !currency->IconRectTransform()) {
        currency->Update();
        co_return;
    }
    const auto token = _lifetime->Token();
    if (startDelay > 0) co_await Delay(startDelay);
    int dots = currency->GetCountToSpawn(amount);
    if (dots <= 0) dots = 1;
    dots = std::min(dots, _timings.MaxDotCount);
    // The spacing shrinks when there are many dots so the whole launch stays within MaxDotSpread.
    // With a spread of 0.6 and 20 dots it is at most 0.03.
    const float spacing = std::min(stagger, _timings.MaxDotSpread / static_cast<float>(dots));
    // The flight starts before the co_await: GCC 12 destroys the temporaries of a co_await's
    // operand twice, and the landing callback holds a copy of the token (its count would fall
    // twice, freeing the tally's cancellation state while the presenter still holds it).
    auto flight = _flights->LaunchFlight(
        *currency, _view.BoxRect(isGem), dots, spacing, _timings.HudFlightSpeed,
        [this, currency, amount, dots, isGem, token](int k) {
            // A landing can arrive after the showing was cancelled, perhaps by the destructor, so
            // the token is tested before the presenter is used.
            if (token.IsCancellationRequested()) return;
            currency->NotifyIconLanded(FlightShare(k, amount, dots) - FlightShare(k - 1, amount, dots));
            if (k == dots) _view.PlayHudLanding(isGem);
        },
        token);
    co_await flight;
    token.ThrowIfCancellationRequested();
    currency->Update();
    Haptic(VictoryHaptic::Medium);
}

} // namespace Frostmere::Runtime::UI::GameOver
