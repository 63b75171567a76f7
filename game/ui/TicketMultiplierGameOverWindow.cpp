/*
 * Presents the end of a level: OnCoinsThrow stores the run's rewards, starts the counting rows and
 * sets out the triple offer. A triple's answer comes back through OnTripleResult, which either
 * raises the stored rewards and gives the continue button back or goes straight to collecting.
 * CollectCoins reports the earnings and hands the totals to the total panel or directly to the
 * flights; both routes end in FinishCollection, which tells the listeners. Callbacks that may
 * outlast the window or panel hold an Engine::Ref and test it first. Where no tween manager is
 * found, values jump to their end.
 */
#include "game/ui/TicketMultiplierGameOverWindow.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "game/analytics/GameplayVirtualCurrencyAnalyticsBatcher.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"
#include "game/ui/tally/VictoryTallyWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Frostmere::Runtime::UI::GameOver {

namespace T = Frostmere::UI::Tweens;

namespace {
// Accepts null, so a window set up with only some of its parts can still run through the same
// calls.
void SetShown(Engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
// Sums and products are formed in 64 bits and clamped here. For example 3 * 1000000000 becomes
// 2147483647 instead of wrapping to a negative reward.
std::int32_t Saturated(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
} // namespace

// ---- total panel ----

void GameOverTotalPanel::SetWidgets(std::vector<GameOverRewardWidget*> widgets) {
    // Position is the link between widget and reward: widget i shows reward i in Setup, CountUp
    // and Play. CollectCoins passes the income currency first and gems second, so the widgets must
    // come in that order.
    _widgets.clear();
    for (auto* w : widgets) _widgets.emplace_back(w);
}

// Adds the canvas group on first use, so callers can set the alpha without the panel having been
// prepared for it.
Engine::CanvasGroup& GameOverTotalPanel::Group() {
    auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
    return group ? *group : GetGameObject().AddComponent<Engine::CanvasGroup>();
}

// Must run before Play, which counts and flies the rewards stored here. A widget with no matching
// reward, or one whose end amount is zero or less, is hidden; the others start at StartAmount so
// that CountUp continues from the number on show.
void GameOverTotalPanel::Setup(std::vector<GameOverTotalReward> rewards) {
    _rewards = std::move(rewards);
    for (std::size_t i = 0; i < _widgets.size(); ++i) {
        auto* widget = _widgets[i].Get();
        if (!widget) continue;
        // The index test comes first because there may be more widgets than rewards.
        const bool shown = i < _rewards.size() && _rewards[i].Amount > 0;
        widget->GetGameObject().SetActive(shown);
        if (shown) widget->Setup("", static_cast<float>(_rewards[i].StartAmount), _rewards[i].Currency);
    }
}

// Alpha goes back to 1 because an earlier showing may have ended in FadeOut, which leaves it at 0.
void GameOverTotalPanel::PlayOpenBounce() {
    Group().SetAlpha(1);
    GetGameObject().GetTransform().SetLocalScale({OpenStartScale, OpenStartScale, 1});
    if (auto* tweens = T::Of(*this))
        T::Scale(*tweens, GetGameObject(), {1, 1, 1}, OpenBounceDuration)
            .SetEase(Engine::Ease::OutBack)
            .SetClock(Engine::TweenClock::Real);
    else GetGameObject().GetTransform().SetLocalScale({1, 1, 1});
}

void GameOverTotalPanel::CountUp() {
    auto* tweens = T::Of(*this);
    for (std::size_t i = 0; i < _widgets.size() && i < _rewards.size(); ++i) {
        auto* widget = _widgets[i].Get();
        // A copy, not a reference: the tween's callback keeps it and so does not depend on
        // _rewards, which a later Setup replaces.
        const GameOverTotalReward reward = _rewards[i];
        if (!widget || reward.Amount <= 0) continue;
        if (!tweens) {
            widget->Setup("", static_cast<float>(reward.Amount), reward.Currency);
            continue;
        }
        // The count may still be running when the widget is destroyed, so the callback looks it up
        // on each step.
        Engine::Ref<GameOverRewardWidget> ref(widget);
        T::Count(
            *tweens, static_cast<float>(reward.StartAmount), static_cast<float>(reward.Amount), CountDuration,
            [ref, reward](float v) {
                if (auto* w = ref.Get()) w->Setup("", v, reward.Currency);
            },
            widget)
            .SetClock(Engine::TweenClock::Real);
    }
}

void GameOverTotalPanel::FadeOut() {
    auto& group = Group();
    if (auto* tweens = T::Of(*this)) T::Alpha(*tweens, group, 0, FadeOutDuration).SetClock(Engine::TweenClock::Real);
    else group.SetAlpha(0);
}

namespace {

// Shared by all flights of one FlyToHud call. The shared pointer keeps it alive until the last
// flight's callback and coroutine let go of it, long after FlyToHud has returned.
struct HudFlights {
    int pending = 0;
    bool landed = false;
    std::function<void()> onFirstLand, done;
    void Land() {
        if (landed) return;
        landed = true;
        if (onFirstLand) onFirstLand();
    }
    // Brings the count down once per started flight and once for the launcher's own hold;
    // whichever comes last runs done.
    void End() {
        if (--pending == 0 && done) done();
    }
};

// Takes the state by value so that the coroutine owns a share of it while suspended. The flights
// and the currency are not owned and have to outlive the flight.
Engine::Task<void> FlyOneToHud(IVictoryTallyFlights& flights, Currency* currency, const Engine::RectTransform* from,
                               std::int32_t amount, int dots, std::shared_ptr<HudFlights> state) {
    // Started before the co_await: GCC 12 destroys the temporaries of a co_await's operand
    // twice, and the callback holds the shared state.
    auto flight = flights.LaunchFlight(*currency, from, dots, -1, 1,
                                       [currency, amount, dots, state](int k) {
                                           // An icon announces the difference between two running
                                           // shares, not a rounded share of its own, so
                                           // consecutive icons add up without a rounding remainder
                                           // building up.
                                           currency->NotifyIconLanded(VictoryTallyPresenter::FlightShare(k, amount, dots) -
                                                                      VictoryTallyPresenter::FlightShare(k - 1, amount, dots));
                                           state->Land();
                                       },
                                       {});
    co_await flight;
    // The bar settles on the stored balance.
    currency->Update();
    // Comes after the currency's Update, so by the time done runs this bar has been told to show
    // its stored balance.
    state->End();
}

} // namespace

// Rewards and sources are matched by index. A reward without an amount or currency is skipped
// entirely; if all are skipped, onFirstLand does not run but done still does.
void GameOverTotalPanel::FlyToHud(IVictoryTallyFlights* flights, const std::vector<const Engine::RectTransform*>& sources,
                                  const std::vector<GameOverTotalReward>& rewards, std::function<void()> onFirstLand,
                                  std::function<void()> done) {
    auto state = std::make_shared<HudFlights>();
    state->onFirstLand = std::move(onFirstLand);
    state->pending = 1; // held until every flight has started
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        const GameOverTotalReward& reward = rewards[i];
        if (reward.Amount <= 0 || !reward.Currency) continue;
        const Engine::RectTransform* from = i < sources.size() ? sources[i] : nullptr;
        // A reward that cannot fly counts as a landing too, so the caller's fade-out starts even
        // when nothing travels across the screen.
        if (!flights || !from || !reward.Currency->IconRectTransform()) {
            reward.Currency->Update();
            state->Land();
            continue;
        }
        // Counted before the launch, so a flight that ends at once takes back its own count and
        // leaves the launcher's hold in place.
        ++state->pending;
        FlyOneToHud(*flights, reward.Currency, from, reward.Amount, std::max(1, reward.Currency->GetCountToSpawn(reward.Amount)),
                    state)
            .Forget();
    }
    // Set only after the loop, while the hold keeps pending above zero. Releasing the hold then
    // runs done right here, before this function returns, if no flight is under way; callers must
    // be ready for that.
    state->done = std::move(done);
    state->End();
}

// The bounce (0.3 s) and the count (0.4 s) start together, and the flights follow at 0.4 + 0.1 =
// 0.5 s, when both are over. The first landing fades the panel and the last one calls done.
void GameOverTotalPanel::Play(std::function<void()> done) {
    PlayOpenBounce();
    CountUp();
    auto* tweens = T::Of(*this);
    Engine::Ref<GameOverTotalPanel> self(this);
    auto fly = [self, done = std::move(done)] {
        auto* panel = self.Get();
        if (!panel) return;
        std::vector<const Engine::RectTransform*> sources;
        // A missing widget still adds a null entry. Leaving it out would shift the later sources
        // onto the wrong rewards; with null, FlyToHud announces that value at once.
        for (auto& widget : panel->_widgets)
            sources.push_back(widget ? Engine::RectTransform::Of(widget->GetGameObject()) : nullptr);
        FlyToHud(
            panel->_flights, sources, panel->_rewards,
            [self] {
                if (auto* p = self.Get()) p->FadeOut();
            },
            [self, done] {
                if (self.Get() && done) done();
            });
    };
    if (!tweens) {
        fly();
        return;
    }
    tweens->DelayedCall(CountDuration + HoldAfterCount, fly, Engine::TweenClock::Real)
        .SetTarget(Engine::Ref<Engine::Object>(this));
}

// ---- window ----

void TicketMultiplierGameOverWindow::Construct(Analytics::GameplayVirtualCurrencyAnalyticsBatcher* analyticsBatcher,
                                               ITripleItProvider& tripleItProvider, Currencies& currencies,
                                               Frostmere::UI::IIncomeCurrencySource* incomeSource,
                                               IRewardedOfferAnalytics* offers, IVictoryTallyFlights* flights) {
    _flights = flights;
    // SetParts does the same, so the panel gets its flights whichever of the two calls comes
    // first.
    if (_p.totalPanel) _p.totalPanel->SetFlights(flights);
    _analyticsBatcher = analyticsBatcher;
    _tripleItProvider = &tripleItProvider;
    _currencies = &currencies;
    _incomeSource = incomeSource;
    _offers = offers;
}

void TicketMultiplierGameOverWindow::Inject(Engine::Container& container) {
    // Optional: the icons' flights come with the reward screens. The income currency is the economy's
    // or the interface's default; the offer's report is the interface's own.
    Construct(&container.Resolve<Analytics::GameplayVirtualCurrencyAnalyticsBatcher>(), container.Resolve<ITripleItProvider>(),
              container.Resolve<Currencies>(), &container.Resolve<Frostmere::UI::IIncomeCurrencySource>(),
              &container.Resolve<IRewardedOfferAnalytics>(), container.TryResolve<IVictoryTallyFlights>());
}

void TicketMultiplierGameOverWindow::SetParts(const Parts& parts) {
    _p = parts;
    if (_p.totalPanel) _p.totalPanel->SetFlights(_flights);
    if (auto* text = parts.autoTripleCountdown) {
        // The window owns this wrapper and the countdown component keeps a plain pointer to it, so
        // it has to live as long as the component uses it.
        _countdownLabel = std::make_unique<Utility::UiTextLabel>(*text);
        auto& countdown = text->GetGameObject().AddComponent<Utility::CountdownTimerLabel>();
        countdown.label = _countdownLabel.get();
        countdown.format = "{0}";
        _countdown = &countdown;
    }
    if (auto* summary = parts.summaryRoot) {
        auto* group = summary->GetComponent<Engine::CanvasGroup>();
        _summaryGroup = group ? group : &summary->AddComponent<Engine::CanvasGroup>();
    }
}

// Asked afresh at each use rather than stored. The source's currency wins; without a source, or
// when it gives none, coins are used, and before Construct the result is null.
Currency* TicketMultiplierGameOverWindow::IncomeCurrency() const {
    if (_incomeSource)
        if (Currency* soft = _incomeSource->IncomeSoftCurrency()) return soft;
    return _currencies ? &_currencies->Coins() : nullptr;
}

// The part that comes on top of the base: base 120 at multiplier 3 gives 2 * 120 = 240, and a
// multiplier of 1 or less gives 0. OnTripleResult uses it for the triple's extra as well.
std::int32_t TicketMultiplierGameOverWindow::MultiplierBonus(std::int32_t base, std::int32_t runMultiplier) {
    return Saturated(static_cast<std::int64_t>(std::max(0, runMultiplier - 1)) * base);
}

// The report and the collected total both round the air reward here, so the two cannot differ by a
// coin.
std::int32_t TicketMultiplierGameOverWindow::RoundedAir(float air) { return T::RoundHalfEven(air); }

void TicketMultiplierGameOverWindow::Count(GameOverRewardWidget* widget, const std::string& prefix, float from, float to,
                                           float duration, float delay, Currency* currency) {
    if (!widget) return;
    // Shows the starting value now, because the tween may wait out a delay and the widget would
    // keep its previous text until then.
    widget->Setup(prefix, from, currency);
    auto* tweens = T::Of(*this);
    if (!tweens) {
        widget->Setup(prefix, to, currency);
        return;
    }
    Engine::Ref<GameOverRewardWidget> ref(widget);
    T::Count(
        *tweens, from, to, duration,
        [ref, prefix, currency](float v) {
            if (auto* w = ref.Get()) w->Setup(prefix, v, currency);
        },
        widget)
        .SetDelay(delay);
}

void TicketMultiplierGameOverWindow::OnCoinsThrow(const Frostmere::UI::GameOverRewards& info) {
    _info = info;
    // Both bonuses are worked out before a triple can raise the stored counts, so the ticket
    // multiplier's part is based on the run alone and is not tripled.
    _bonusCoins = MultiplierBonus(info.CoinsCount, info.RunMultiplier);
    _bonusGems = MultiplierBonus(info.GemsCount, info.RunMultiplier);
    _rewarded = _collecting = false;
    // The previous collection may have faded the summary to 0.
    if (auto* g = _summaryGroup.Get()) g->SetAlpha(1);
    SetShown(_p.summaryRoot, true);
    SetShown(_p.totalPanel ? &_p.totalPanel->GetGameObject() : nullptr, false);
    SetActive(true);

    Currency* income = IncomeCurrency();
    Currency* gems = _currencies ? &_currencies->Gems() : nullptr;
    SetShown(_p.bonusRow, BonusRewards());
    Count(_p.coins, "", 0, static_cast<float>(info.CoinsCount), CountDuration, 0, income);
    Count(_p.gems, "+", 0, static_cast<float>(info.GemsCount), CountDuration, 0, gems);
    const bool multiplied = info.RunMultiplier > 1;
    SetShown(_p.energyRoot, multiplied);
    if (multiplied) {
        if (_p.energyMultiplierLabel) _p.energyMultiplierLabel->SetText("x" + std::to_string(info.RunMultiplier));
        // The delay of 1 s equals CountDuration, so the bonus starts as the base rows finish.
        Count(_p.multiplierCoins, "+", 0, static_cast<float>(_bonusCoins), BonusCountDuration, 1, income);
        Count(_p.multiplierGems, "+", 0, static_cast<float>(_bonusGems), BonusCountDuration, 1, gems);
    }
    // The air bonus counts last: after the base rows and the 0.5 s multiplier row it starts at 1.5
    // s, and without that row at 1 s.
    SetShown(_p.airBonus ? &_p.airBonus->GetGameObject() : nullptr, info.AirTimeReward > 0);
    if (info.AirTimeReward > 0)
        Count(_p.airBonus, "+", 0, info.AirTimeReward, BonusCountDuration, multiplied ? 1.5f : 1.0f, income);

    const auto availability = _tripleItProvider ? _tripleItProvider->GetAvailability()
                                                : Frostmere::Runtime::Core::UI::GameOver::TripleCoinsAvailability::None;
    using Availability = Frostmere::Runtime::Core::UI::GameOver::TripleCoinsAvailability;
    const int a = _tripleItProvider ? _tripleItProvider->AdditionalEndLevelMultiplier() : 1;
    // The offer is reported as it is shown, not when it is taken. A currency named Coins gives
    // "rvTripleCOINS" and "coins".
    if (availability == Availability::RewardedVideo && _offers && income) {
        std::string upper = income->Name(), lower = income->Name();
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        _offers->RewardedOffer("level", "rvTriple" + upper, lower);
    }
    const bool video = availability == Availability::RewardedVideo;
    // The two conditions split the whole numbers between them, so a video offer shows exactly one
    // of the two buttons.
    SetShown(_p.tripleItRv, video && a < 2);
    SetShown(_p.tripleItRvLeachers, video && a > 1);
    if (_p.tripleItBonusLabel) _p.tripleItBonusLabel->SetText("x" + std::to_string(a));
    // The total label shows the product: a multiplier of 3 with an additional 2 reads "x6".
    if (_p.tripleItTotalLabel && _tripleItProvider)
        _p.tripleItTotalLabel->SetText("x" + std::to_string(_tripleItProvider->Multiplier() * a));
    SetShown(_p.continueButton, true);
    SetShown(_p.tripleItResultLabel ? &_p.tripleItResultLabel->GetGameObject() : nullptr, false);
    const bool autoTriple = availability == Availability::AutoTriple;
    SetShown(_p.tripleItActive, autoTriple);
    // Kept last because the provider may answer during the call. OnTripleResult then changes the
    // buttons and rows set above, and a failure starts the collection immediately.
    if (autoTriple) {
        if (auto* countdown = _countdown.Get()) countdown->StartCountdown(_tripleItProvider->GetAutoTripleTimeLeft());
        ApplyTriple();
    }
}

void TicketMultiplierGameOverWindow::OnClickTriple() {
    if (_collecting) return;
    // The offer and continue disappear while the answer is pending, so the player can neither ask
    // twice nor leave in between. OnTripleResult brings continue back or collects.
    SetShown(_p.tripleItRv, false);
    SetShown(_p.tripleItRvLeachers, false);
    SetShown(_p.continueButton, false);
    ApplyTriple();
}

// Having no provider is treated as a refused triple, so the player still gets to the collection.
void TicketMultiplierGameOverWindow::ApplyTriple() {
    if (!_tripleItProvider) {
        OnTripleResult(false);
        return;
    }
    Engine::Ref<TicketMultiplierGameOverWindow> self(this);
    // The answer may come after the window has been destroyed, in which case it is dropped.
    _tripleItProvider->Apply(_info.CoinsCount, _info.GemsCount, [self](bool success) {
        if (auto* w = self.Get()) w->OnTripleResult(success);
    });
}

void TicketMultiplierGameOverWindow::OnTripleResult(bool success) {
    // A failed triple does not return to the offer; the run's ordinary rewards are collected at
    // once.
    if (!success) {
        CollectCoins();
        return;
    }
    _rewarded = true;
    const int a = _tripleItProvider->AdditionalEndLevelMultiplier();
    const int m = _tripleItProvider->Multiplier() * a;
    // Has to precede the additions below, since it reads the stored counts as its starting values.
    // With 100 coins and m = 3 it counts from 100 to 300, and the extra worked out next is 2 * 100
    // = 200.
    AnimateTriple(m);
    const std::int32_t extraCoins = MultiplierBonus(_info.CoinsCount, m), extraGems = MultiplierBonus(_info.GemsCount, m);
    _info.AddCoins(extraCoins);
    _info.AddGems(extraGems);
    // Without an additional multiplier the provider grants no gems: the window does, silently.
    if (a < 2 && extraGems > 0 && _currencies) _currencies->Gems().AddValue(extraGems, true);
    SetShown(_p.tripleItRv, false);
    SetShown(_p.tripleItRvLeachers, false);
    SetShown(_p.continueButton, true);
}

void TicketMultiplierGameOverWindow::AnimateTriple(int m) {
    auto* tweens = T::Of(*this);
    const float coins = static_cast<float>(_info.CoinsCount), gems = static_cast<float>(_info.GemsCount);
    Currency* income = IncomeCurrency();
    Currency* gemCurrency = _currencies ? &_currencies->Gems() : nullptr;
    // Without tweens the rows take their final values and the result badge is not shown at all.
    if (!tweens) {
        if (_p.coins) _p.coins->Setup("", coins * static_cast<float>(m), income);
        if (_p.gems) _p.gems->Setup("+", gems * static_cast<float>(m), gemCurrency);
        return;
    }
    if (auto* label = _p.tripleItResultLabel) {
        label->SetText("x" + std::to_string(m));
        label->GetGameObject().SetActive(true);
        auto& o = label->GetGameObject();
        // Starts at nothing in x and y so the first step pops the badge open. The steps take 0.15
        // + 0.15 + 0.2 + 0.15 + 0.25 = 0.9 s and end at zero scale again; the object stays active
        // until OnCoinsThrow hides it.
        o.GetTransform().SetLocalScale({0, 0, 1});
        auto badge = tweens->MakeSequence();
        badge.Append(T::Scale(*tweens, o, {1.25f, 1.25f, 1}, 0.15f));
        badge.Append(T::Scale(*tweens, o, {0.9f, 0.9f, 1}, 0.15f));
        badge.Append(T::Scale(*tweens, o, {1, 1, 1}, 0.2f));
        badge.AppendInterval(0.15f);
        badge.Append(T::Scale(*tweens, o, {0, 0, 1}, 0.25f).SetEase(Engine::Ease::InQuart));
        badge.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(&o));
    }
    T::PunchScale(*tweens, GetGameObject(), Engine::Vector3(0.25f), 0.3f, 5);
    // The 0.85 s delay lets the badge play almost to its end, and the rows' punches below use the
    // same delay so that they hit as the numbers start moving.
    Count(_p.coins, "", coins, coins * static_cast<float>(m), 1, 0.85f, income);
    Count(_p.gems, "+", gems, gems * static_cast<float>(m), 1, 0.85f, gemCurrency);
    for (auto* row : {_p.coins, _p.gems})
        if (row) {
            Engine::Ref<GameOverRewardWidget> ref(row);
            // clang-format off
            tweens->DelayedCall(0.85f, [ref, tweens] {
                if (auto* r = ref.Get()) T::PunchScale(*tweens, r->GetGameObject(), Engine::Vector3(0.2f), 1, 5);
            }).SetTarget(Engine::Ref<Engine::Object>(row));
            // clang-format on
        }
}

// Reads the stored counts after any triple, so the extra is part of the amounts reported. The
// ticket multiplier's share goes out under its own key, apart from the base rewards.
void TicketMultiplierGameOverWindow::ReportEarnings() {
    const std::string reason = _rewarded ? EventKeyRewardedVideo : EventKey;
    Currency* income = IncomeCurrency();
    Currency* gems = _currencies ? &_currencies->Gems() : nullptr;
    VictoryTallyWindow::RaiseEarn(income, _info.CoinsCount, reason);
    VictoryTallyWindow::RaiseEarn(income, RoundedAir(_info.AirTimeReward), reason);
    VictoryTallyWindow::RaiseEarn(income, _bonusCoins, EventKeyTicketMultiplier);
    VictoryTallyWindow::RaiseEarn(gems, _info.GemsCount, EventKey);
    VictoryTallyWindow::RaiseEarn(gems, _bonusGems, EventKeyTicketMultiplier);
    // Flushed after the events above have been raised, so they are not left waiting for a later
    // flush.
    if (_analyticsBatcher) _analyticsBatcher->FlushBatch();
}

void TicketMultiplierGameOverWindow::CollectCoins() {
    // Continue and a failed triple both lead here; the flag lets one of them through per run, and
    // otherwise the earnings would be reported twice. OnCoinsThrow clears it.
    if (_collecting) return;
    _collecting = true;
    SetShown(_p.tripleItRv, false);
    SetShown(_p.tripleItRvLeachers, false);
    SetShown(_p.continueButton, false);
    ReportEarnings();
    Currency* income = IncomeCurrency();
    Currency* gems = _currencies ? &_currencies->Gems() : nullptr;
    // The first operand is widened so the whole sum is done in 64 bits. With 100 coins, multiplier
    // 3 and an air reward of 12 the total is 100 + 200 + 12 = 312, and the panel counts from 100
    // to 312.
    const std::int32_t totalCoins = Saturated(static_cast<std::int64_t>(_info.CoinsCount) + _bonusCoins +
                                              RoundedAir(_info.AirTimeReward));
    const std::int32_t totalGems = Saturated(static_cast<std::int64_t>(_info.GemsCount) + _bonusGems);
    std::vector<GameOverTotalReward> rewards{{income, totalCoins, _info.CoinsCount}, {gems, totalGems, _info.GemsCount}};
    Engine::Ref<TicketMultiplierGameOverWindow> self(this);
    // Without a bonus the totals equal the rows already on show, so the panel would have nothing
    // to count and the rewards fly straight from the summary.
    if (BonusRewards() && _p.totalPanel) {
        _p.totalPanel->Setup(rewards);
        SetShown(_p.summaryRoot, false);
        _p.totalPanel->GetGameObject().SetActive(true);
        _p.totalPanel->Play([self] {
            if (auto* w = self.Get()) w->FinishCollection();
        });
        return;
    }
    auto rectOf = [](GameOverRewardWidget* w) -> const Engine::RectTransform* {
        return w ? Engine::RectTransform::Of(w->GetGameObject()) : nullptr;
    };
    // The sources follow the order of the rewards list, coins then gems. The summary fades at the
    // first landing, taking the role the panel's own fade plays on the other route.
    GameOverTotalPanel::FlyToHud(
        _flights, {rectOf(_p.coins), rectOf(_p.gems)}, rewards,
        [self] {
            auto* w = self.Get();
            auto* group = w ? w->_summaryGroup.Get() : nullptr;
            if (!group) return;
            if (auto* tweens = T::Of(*w)) T::Alpha(*tweens, *group, 0, SummaryFadeOutDuration).SetClock(Engine::TweenClock::Real);
            else group->SetAlpha(0);
        },
        [self] {
            if (auto* w = self.Get()) w->FinishCollection();
        });
}

void TicketMultiplierGameOverWindow::FinishCollection() {
    if (Currency* income = IncomeCurrency()) income->Update();
    if (_currencies) _currencies->Gems().Update();
    // The window is hidden before the listeners are told, so one that opens it again from the
    // callback does not have it closed behind its back.
    SetActive(false);
    OnCoinsCollected();
}

} // namespace Frostmere::Runtime::UI::GameOver
