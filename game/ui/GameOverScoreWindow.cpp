/*
 * Runs the two windows that end a run. The score window counts up the run's rewards, may multiply
 * them through the triple provider, then raises the earn events and collects the flying coins
 * before reporting that it is done. A triple has two parts, the label animation and the coin
 * fountain, and continuing normally waits for both; pressing on early finishes the fountain's
 * bookkeeping at once. The reset window grants its gems and resets progress first, then plays the
 * fountain, and its collect and continue steps lead on to the sled window and the final callback.
 */
#include "game/ui/GameOverScoreWindow.h"

#include "game/shell/storage/LocalStorage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "game/analytics/GameplayVirtualCurrencyAnalyticsBatcher.h"
#include "game/shell/audio/AudioExtension.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/utility/Extensions.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace Frostmere::UI {

using Runtime::UI::GameOver::IGameOverAnimationStrategy;
using Runtime::UI::GameOver::ITripleItProvider;

namespace {
// Parts of a window are optional, so a missing object is skipped.
void SetShown(Engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
// Raises the event and nothing more: the balance is not changed in this function itself.
void Earn(Currency* currency, int amount, const std::string& reason, const std::string& buttonId, const std::string& buttonName) {
    EventBus<CurrencyTransactionEvent>::Raise(
        CurrencyTransactionEvent(currency, TransactionType::earn, amount, reason, buttonId, buttonName, "level", true));
}
// Waits game time, then calls back; at once without a tween manager or a wait.
void After(const Engine::Component& owner, float seconds, std::function<void()> callback) {
    // The callback may run before this function returns, so callers must have finished their own
    // state changes before calling it.
    auto* tweens = Tweens::Of(owner);
    if (seconds <= 0 || !tweens) {
        callback();
        return;
    }
    // The cast is needed because the reference takes a non-const object; the owner is only named
    // as the call's target.
    tweens->DelayedCall(seconds, std::move(callback))
        .SetTarget(Engine::Ref<Engine::Object>(const_cast<Engine::Component*>(&owner)));
}
} // namespace

void GameOverScoreWindow::Construct(GameplayVirtualCurrencyAnalyticsBatcher* analyticsBatcher,
                                    ITripleItProvider* tripleCoinsProvider, IGameOverAnimationStrategy* animationStrategy,
                                    Currencies* currencies) {
    // Null is accepted for each of these. With no provider no triple is offered, with no strategy
    // the animation counts as finished at once, and with no currencies the coin fallback and the
    // gems are null.
    _analyticsBatcher = analyticsBatcher;
    _tripleItProvider = tripleCoinsProvider;
    _animationStrategy = animationStrategy;
    _currencies = currencies;
}

void GameOverScoreWindow::Inject(Engine::Container& container) {
    // The income upgrade's soft currency is the economy's (with none, the coins are paid).
    Construct(&container.Resolve<GameplayVirtualCurrencyAnalyticsBatcher>(), &container.Resolve<ITripleItProvider>(),
              &container.Resolve<IGameOverAnimationStrategy>(), &container.Resolve<Currencies>());
    SetIncomeCurrencySource(&container.Resolve<IIncomeCurrencySource>());
}

Currency* GameOverScoreWindow::IncomeCurrency() const {
    // Looked up on each call and not cached, so a change of source takes effect at once. The
    // result can be null, and callers check for it.
    if (_incomeSource)
        if (Currency* soft = _incomeSource->IncomeSoftCurrency()) return soft;
    return _currencies ? &_currencies->Coins() : nullptr;
}

Currency* GameOverScoreWindow::GemCurrency() const { return _currencies ? &_currencies->Gems() : nullptr; }

GameOverScoreWindow::TripleCoinsAvailability GameOverScoreWindow::Availability() const {
    return _tripleItProvider ? _tripleItProvider->GetAvailability() : TripleCoinsAvailability::None;
}

void GameOverScoreWindow::SetCoinsText(float value) {
    if (_parts.finalScore) _parts.finalScore->Setup("", value, IncomeCurrency());
}
void GameOverScoreWindow::SetBonusText(float value) {
    if (_parts.bonus) _parts.bonus->Setup("Air bonus: +", value, IncomeCurrency());
}
void GameOverScoreWindow::SetGemsText(float value) {
    if (_parts.finalGems) _parts.finalGems->Setup("+", value, GemCurrency());
}
void GameOverScoreWindow::SetRvMultiplierText(int multiplier) {
    if (_parts.rvText) _parts.rvText->SetText("x" + std::to_string(multiplier));
}

void GameOverScoreWindow::CreditRun(const GameOverRewards& info) {
    Currency* coins = IncomeCurrency();
    Currency* gems = GemCurrency();
    if (!coins || !gems) return;
    // A multiplier below 1 counts as 1, so an unset value can't wipe out the reward. It applies to
    // coins and gems but not to air time: 120 coins, a multiplier of 2 and an air reward of 15.5
    // add 240 and 16.
    const int runMultiplier = std::max(1, info.RunMultiplier);
    // The three additions are committed as one step, so a save doesn't hold the coins without the
    // gems.
    LocalStorage::Transaction step;
    coins->AddValue(info.CoinsCount * runMultiplier, true);
    coins->AddValue(static_cast<int>(std::nearbyint(info.AirTimeReward)), true);
    gems->AddValue(info.GemsCount * runMultiplier, true);
    step.Commit();
}

void GameOverScoreWindow::OnCoinsThrow(std::shared_ptr<GameOverRewards> info) {
    _tripleSpawn = 0;
    // The same window serves run after run, so the flags of the previous triple must be cleared
    // before this run's flow starts.
    _rewarded = _animationComplete = _throwComplete = _continueRequested = false;
    if (!_initialized) {
        _initialized = true;
        // Built on the first show and then reused, so the parts must be assigned before the first
        // call.
        _animationContext = {_parts.finalScore, _parts.bonus, _parts.finalGems,
                             _parts.rvText,     nullptr,      GetGameObject().GetComponent<Engine::RectTransform>()};
    }
    _gameOverInfo = std::move(info);
    // A missing reward becomes an empty one, so the code below can read it without checks.
    if (!_gameOverInfo) _gameOverInfo = std::make_shared<GameOverRewards>();
    SetActive(true);
    AudioExtension::Play(_parts.coinsSound, -1, -1);

    const GameOverRewards& run = *_gameOverInfo;
    SetCoinsText(0);
    SetShown(_parts.bonus ? &_parts.bonus->GetGameObject() : nullptr, run.AirTimeReward != 0);
    SetBonusText(0);
    SetGemsText(0);

    if (auto* tweens = Tweens::Of(*this)) {
        // Each count lasts one second and the delays chain them: coins from 0 to 1, bonus from 1
        // to 2, gems from 2 to 3. Without an air bonus the gems move up to start at 1.
        auto count = [&](float to, float delay, std::function<void(float)> set) {
            Tweens::Count(*tweens, 0, to, 1.0f, std::move(set), this).SetDelay(delay).SetEase(Engine::Ease::OutQuad);
        };
        count(static_cast<float>(run.CoinsCount), 0, [this](float v) { SetCoinsText(v); });
        if (run.AirTimeReward > 0) {
            count(run.AirTimeReward, 1, [this](float v) { SetBonusText(v); });
            count(static_cast<float>(run.GemsCount), 2, [this](float v) { SetGemsText(v); });
        } else {
            count(static_cast<float>(run.GemsCount), 1, [this](float v) { SetGemsText(v); });
        }
    } else {
        // With no tween manager the final totals are shown directly.
        SetCoinsText(static_cast<float>(run.CoinsCount));
        SetBonusText(run.AirTimeReward);
        SetGemsText(static_cast<float>(run.GemsCount));
    }

    const TripleCoinsAvailability availability = Availability();
    const int a = _tripleItProvider ? _tripleItProvider->AdditionalEndLevelMultiplier() : 1;
    const bool video = availability == TripleCoinsAvailability::RewardedVideo;
    // At most one of the two video buttons shows. With an end multiplier of 1 it is the plain one;
    // with 2 it is the bonus one, labelled x2 and x6, since the triple multiplies on top.
    SetShown(_parts.rvButton, video && a < 2);
    SetShown(_parts.rvBonusButton, video && a > 1);
    if (video && a > 1) {
        if (_parts.bonusMultiplierLabel) _parts.bonusMultiplierLabel->SetText("x" + std::to_string(a));
        if (_parts.totalMultiplierLabel) _parts.totalMultiplierLabel->SetText("x" + std::to_string(3 * a));
    }
    SetShown(_parts.rvContinueButton, availability != TripleCoinsAvailability::None);
    SetShown(_parts.continueButton, availability == TripleCoinsAvailability::None);

    SetShown(_parts.rvText ? &_parts.rvText->GetGameObject() : nullptr, false);
    // Called after the multiplier text is hidden, so the strategy has the last word on how the
    // display starts.
    if (_animationStrategy) _animationStrategy->SetupRewardDisplay(_animationContext);
    SetShown(_parts.autoTripleCoinsTimer, false);
    if (availability == TripleCoinsAvailability::AutoTriple) {
        SetShown(_parts.autoTripleCoinsTimer, true);
        if (auto* text = _parts.autoTripleCoinsCountdown) {
            // The countdown component is added once and restarted on later runs. It holds a plain
            // pointer to the label wrapper, so the window keeps that wrapper alive.
            if (!_perkCountdown) {
                _perkCountdownLabel = std::make_unique<Utility::UiTextLabel>(*text);
                auto& countdown = text->GetGameObject().AddComponent<Utility::CountdownTimerLabel>();
                countdown.label = _perkCountdownLabel.get();
                countdown.format = "{0}";
                _perkCountdown = &countdown;
            }
            _perkCountdown->StartCountdown(_tripleItProvider->GetAutoTripleTimeLeft());
        }
        // An automatic triple starts without a button press.
        ApplyTripleCoins();
    }
}

void GameOverScoreWindow::DisableAllButtons() {
    for (auto* button : {_parts.rvButton, _parts.rvBonusButton, _parts.rvContinueButton, _parts.continueButton})
        SetShown(button, false);
}

void GameOverScoreWindow::onClickCollectRewarded() {
    // Hidden before the request goes out, so a second press can't start another one while the
    // answer is pending.
    DisableAllButtons();
    ApplyTripleCoins();
}

void GameOverScoreWindow::ApplyTripleCoins() {
    if (!_tripleItProvider || !_gameOverInfo) {
        // With no provider or no run this counts as a failed triple, which collects the plain
        // rewards.
        OnTripleResult(false);
        return;
    }
    // The answer may come after the window is destroyed; the reference is tested before the window
    // is touched.
    Engine::Ref<Engine::Object> self(this);
    _tripleItProvider->Apply(_gameOverInfo->CoinsCount, _gameOverInfo->GemsCount, [this, self](bool success) {
        if (self) OnTripleResult(success);
    });
}

void GameOverScoreWindow::OnTripleResult(bool success) {
    if (!success) {
        CollectCoins();
        return;
    }
    _rewarded = true;
    const int a = _tripleItProvider->AdditionalEndLevelMultiplier();
    // With a multiplier of 1, m is 3: 100 coins gain 200 and gems stay as they are. With 2, m is
    // 6: 100 coins gain 500 and 10 gems gain 50. Only the extra is computed here because the base
    // amount is already in the rewards.
    const int m = 3 * a;
    GameOverRewards& info = *_gameOverInfo;
    const int extraCoins = info.CoinsCount * (m - 1);
    const int extraGems = a >= 2 ? info.GemsCount * (m - 1) : 0;
    if (_animationStrategy)
        _animationStrategy->AnimateTripleReward(
            _animationContext, info, m, a >= 2 ? m : 1, [this](float v) { SetCoinsText(v); },
            [this](float v) { SetBonusText(v); }, [this](float v) { SetGemsText(v); }, [this](int v) { SetRvMultiplierText(v); },
            [this] { OnAnimationComplete(); });
    else OnAnimationComplete();

    // The number marks this fountain as the current one. A later triple or the window's
    // destruction raises the counter, and the older callback then does nothing.
    const int generation = ++_tripleGeneration;
    _tripleSpawn = generation;
    const Engine::Vector3 up(0, 1, 0);
    // The gems' fountain has no callback; the coins' fountain alone decides when the throw is
    // complete.
    if (extraGems > 0 && GemCurrency()) GemCurrency()->EmitAsync(info.SpawnPoint, extraGems, up, {});
    Engine::Ref<Engine::Object> self(this);
    auto finished = [this, self, generation, extraCoins, extraGems] {
        // This can be reached twice, from the fountain and from an early continue. The completion
        // flag lets the extras be added once.
        if (!self || _tripleGeneration != generation || _throwComplete) return;
        _gameOverInfo->AddCoins(extraCoins);
        if (extraGems > 0) _gameOverInfo->AddGems(extraGems);
        _throwComplete = true;
        if (_continueRequested) Collect();
        else TryEnableContinue();
    };
    // A copy is kept so that CollectCoins can run the same bookkeeping without waiting for the
    // fountain.
    _pendingTriple = finished;
    if (Currency* income = IncomeCurrency()) income->EmitAsync(info.SpawnPoint, extraCoins, up, finished);
    else finished();
}

void GameOverScoreWindow::OnAnimationComplete() {
    _animationComplete = true;
    TryEnableContinue();
}

void GameOverScoreWindow::TryEnableContinue() {
    // The animation and the throw can end in either order; the one that ends last brings the
    // button up.
    if (!_animationComplete || !_throwComplete) return;
    SetShown(_parts.rvButton, false);
    SetShown(_parts.rvBonusButton, false);
    const bool autoTriple = Availability() == TripleCoinsAvailability::AutoTriple;
    SetShown(_parts.rvContinueButton, autoTriple);
    SetShown(_parts.continueButton, !autoTriple);
}

void GameOverScoreWindow::CollectCoins() {
    // True only while a fountain is still in flight. After a failed or finished triple, or with
    // none, the rewards are collected directly.
    if (_tripleSpawn != 0 && !_throwComplete) {
        // The fountain is cut short: the triple flow records its amounts and collects.
        _continueRequested = true;
        _tripleSpawn = 0;
        SetActive(false);
        if (_pendingTriple) {
            // Moved to a local first, because running it leads to Collect, which clears the
            // member. Calling through the member would destroy the function while it is still
            // running.
            auto pending = std::move(_pendingTriple);
            _pendingTriple = {};
            pending();
        }
        return;
    }
    Collect();
}

void GameOverScoreWindow::Collect() {
    _tripleSpawn = 0;
    _pendingTriple = {};
    SetActive(false);
    if (!_gameOverInfo) return;
    const GameOverRewards& info = *_gameOverInfo;
    Currency* income = IncomeCurrency();
    Currency* gems = GemCurrency();
    // After a triple the coins and air-time coins carry the rewarded key, while the gems below
    // keep the plain one.
    const std::string reason = _rewarded ? EVENT_KEY_RV : EVENT_KEY;
    // The run's coins, air-time coins and gems reach the disk together.
    LocalStorage::RunInTransaction([&] {
        // The coins are reported even when they are zero; air time and gems only above zero. Air
        // time is rounded with halves to even, so 12.5 is reported as 12.
        Earn(income, info.CoinsCount, reason, "Game Over Reward", "Game Over Reward");
        if (info.AirTimeReward > 0)
            Earn(income, Tweens::RoundHalfEven(info.AirTimeReward), reason, "Game Over Reward", "Game Over Reward");
        if (info.GemsCount > 0) Earn(gems, info.GemsCount, EVENT_KEY, "Game Over Reward", "Game Over Reward");
    });
    if (_analyticsBatcher) _analyticsBatcher->FlushBatch();

    const float coinsTime = income ? income->Collect(true) : 0.0f;
    const float gemsTime = gems ? gems->Collect(true) : 0.0f;
    // The callback waits for the slower of the two flights plus a quarter second: 0.8 and 1.2 give
    // 1.45. With nothing in flight it runs at once.
    const float longest = std::max(coinsTime, gemsTime);
    After(*this, longest > 0 ? longest + 0.25f : 0.0f, [this] { OnCoinsCollected(); });
}

void GameOverScoreWindow::OnDestroy() {
    TweenWindow::OnDestroy();
    // Makes a fountain callback that arrives later fail its generation check.
    ++_tripleGeneration;
}

void GameOverResetWindow::Inject(Engine::Container& container) {
    Construct(&container.Resolve<GameplayVirtualCurrencyAnalyticsBatcher>());
}

void GameOverResetWindow::Init() {
    // The labels' authored texts serve as formats, so they must be read before the first SetText
    // replaces them.
    if (_parts.scoreText) _gemsFormat = _parts.scoreText->GetText();
    if (_parts.levelCompletedText) _levelCompletedFormat = _parts.levelCompletedText->GetText();
}

void GameOverResetWindow::Do(Engine::Vector3 position, Engine::Vector3 direction) {
    // Covers a first call made before Init has run.
    if (_levelCompletedFormat.empty()) Init();
    if (_parts.scoreWindow) _parts.scoreWindow->SetActive(false, true);
    if (_parts.sledWindow) _parts.sledWindow->SetActive(false, true);
    if (_parts.levelCompletedText)
        _parts.levelCompletedText->SetText(FormatNumbers(_levelCompletedFormat, {_overallLevelIndex + 1}));
    SetActive(true);
    // Granted before any animation, so closing the game during the show doesn't lose the reward.
    Grant();
    // The fountain rises from the ground a little ahead of the rider; over a gap in the ground it
    // rises from the point ahead itself.
    const Engine::Vector3 ahead = position + 3.0f * direction;
    // Set first as the fallback; a hit below replaces it. With the rider at z 10 and a unit
    // direction along z, the point is at z 13.
    _position = ahead;
    if (auto* physics = GetRuntime().GetSystem<Engine::PhysicsWorld>()) {
        Engine::RaycastHit hit;
        // The ray starts 2 units above the point, so ground that rises slightly ahead of the rider
        // is still hit from above.
        if (physics->Raycast(ahead + Engine::Vector3(0, 2, 0), {0, -1, 0}, hit, 1e5f, Engine::Layers::DefaultRaycastLayers))
            _position = hit.point;
    }
    After(*this, 0.5f, [this] { Animate(); });
}

void GameOverResetWindow::Grant() {
    // Keeps a repeated call from resetting progress and paying the gems again.
    if (_granted) return;
    // The values change silently; the window's animation shows them later.
    LocalStorage::RunInTransaction([this] {
        // Clearing the coins, returning the upgrades to their defaults and adding the gems share
        // one transaction, so a save can't hold the reset without the reward.
        if (_parts.coins) _parts.coins->SetValue(0, true, false);
        for (auto* pref : _parts.prefs) pref->SetValue(pref->Default(), true, false);
        _gemsAmount = _parts.diamondsForSlingshot + _parts.diamonsForCoins + _parts.diamonsForSledge + _parts.diamondFixedReward;
        if (_parts.diamonds) _parts.diamonds->AddValue(_gemsAmount, true);
    });
    _granted = true;
    EventBus<CurrencyTransactionEvent>::Raise(CurrencyTransactionEvent(
        _parts.diamonds, TransactionType::earn, _gemsAmount, "level_complete", "btn_continue", "Level Complete", "level", true));
    if (_analyticsBatcher) _analyticsBatcher->FlushBatch();
}

void GameOverResetWindow::Animate() {
    SetActive(true);
    // Shows the values that were reset silently, shortly after the window appears.
    After(*this, 0.15f, [this] { UpdateUI(); });
    Engine::Ref<Engine::Object> self(this);
    // Runs when the fountain reports back, or at once when there is no gem currency. The window
    // may be gone by then, hence the check.
    auto shown = [this, self] {
        if (!self) return;
        if (_parts.scoreWindow) _parts.scoreWindow->SetActive(true);
        if (_parts.scoreText)
            _parts.scoreText->SetText(
                fmt::format(fmt::runtime(_gemsFormat.empty() ? "{}" : _gemsFormat), Extensions::FormatIdleNumber(_gemsAmount)));
    };
    // The clamp limits only the number of pieces thrown: 5000 gems throw 200 and zero still throws
    // 1. The label shows the real amount.
    if (_parts.diamonds) _parts.diamonds->EmitAsync(_position, std::clamp(_gemsAmount, 1, 200), Engine::Vector3(0, 1, 0), shown);
    else shown();
}

void GameOverResetWindow::UpdateUI() {
    for (auto* pref : _parts.prefs) pref->Update();
    if (_parts.coins) _parts.coins->Update();
}

void GameOverResetWindow::Collect() {
    if (_parts.scoreWindow) _parts.scoreWindow->SetActive(false);
    // The sled window opens a quarter second after the gems land, or without a wait when none are
    // flying.
    const float duration = _parts.diamonds ? _parts.diamonds->Collect(true) : 0.0f;
    After(*this, duration > 0 ? duration + 0.25f : 0.0f, [this] {
        if (_parts.sledWindow) _parts.sledWindow->SetActiveDelayed(true);
    });
}

void GameOverResetWindow::Continue() {
    // Hidden before the callback, so whatever it opens doesn't meet this window still active.
    SetActive(false);
    OnCollected();
}

} // namespace Frostmere::UI
