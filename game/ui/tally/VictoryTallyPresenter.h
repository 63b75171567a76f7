#pragma once
// Runs one showing of the victory tally: the offer, the optional triple slam, the tally that
// counts each bonus into the boxes (a tap hurries the step in progress), the final flight of the
// totals into the currency bar and the close. Every wait is on real time, cancellable by the
// showing and held while paused.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "game/ui/tally/VictoryTally.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class TaskScheduler;
}
namespace Frostmere {
class Currency;
}

namespace Engine {
class RectTransform;
}

namespace Frostmere::Runtime::UI::GameOver {

enum class VictoryTallyPhase : std::int32_t { Offer = 0, Ad = 1, Slam = 2, Tally = 3, Final = 4, Closed = 5 };
enum class VictoryHaptic { Light, Medium, Heavy };

// One bonus card of the row (its view is the card view's).
class IVictoryBonusCard {
public:
    virtual ~IVictoryBonusCard() = default;
    virtual const std::string& BonusId() const = 0;
    virtual VictoryRevealStyle RevealStyle() const = 0;
    virtual void PlayReveal(float delay, float duration, float slamDuration) = 0;
    virtual void PlaySlam(float duration, float delay) = 0;
    virtual void CompleteAnimations() = 0;
    virtual void ShowTimer(std::chrono::seconds timeLeft) = 0;
    virtual void SetLifted(bool lifted) = 0;
    virtual void MarkDone() = 0;
    // Where chips leave from and impacts strike; none without a rect.
    virtual Engine::RectTransform* Rect() const { return nullptr; }
};

// What the presenter asks of the tally's screen; durations it returns are what it waits for.
class IVictoryTallyView {
public:
    virtual ~IVictoryTallyView() = default;
    virtual void ResetToOffer(Currency* coins, Currency* gems, const VictoryTallyInput& input,
                              const VictoryTallyOffer& offer) = 0;
    virtual void SetBonusRowVisible(bool visible) = 0;
    virtual IVictoryBonusCard* AddCard(const VictoryBonusConfig& config, const VictoryBonusStep& step, bool inFront,
                                       const std::optional<std::string>& label) = 0;
    virtual void RefreshBonusRow(bool animated) = 0;
    virtual IVictoryBonusCard* CardFor(const std::string& bonusId) = 0;
    virtual void PlayOpeningReveal(const VictoryTallyTimings& timings, std::int32_t baseCoins, std::int32_t baseGems,
                                   bool tripleVisible, bool bonusRowVisible) = 0;
    virtual void CompleteOpening() = 0;
    virtual void HideContinueNow() = 0;
    virtual void LockTripleButton() = 0;
    virtual void RestoreOfferButtons(bool tripleOffered) = 0;
    virtual float CollapseTripleButton(float duration) = 0;
    virtual void HideTripleNow() = 0;
    virtual bool IsTripleButtonVisible() const = 0;
    virtual float FadeTripleButton(float duration) = 0;
    virtual void StopAnimations() = 0;
    virtual void ClearChips() = 0;
    virtual void SetSkipHintVisible(bool visible) = 0;
    virtual void SetTitle(const std::string& title, float flipOut, float flipIn) = 0;
    virtual void SetBonusLabel(const std::string& label) = 0;
    // Flies a chip of the amount from the card to the coin or gem box; false when none flies.
    virtual bool SpawnChip(IVictoryBonusCard* card, bool isGem, std::int32_t amount, float duration) = 0;
    virtual void CompleteChips() = 0;
    virtual void SetCoinValue(std::int32_t value) = 0;
    virtual void SetGemValue(std::int32_t value) = 0;
    virtual void SetFinalGlow(bool on) = 0;
    virtual void PopRewardPanel(float duration) = 0;
    virtual float PlayClose(float duration, float slide, float scale) = 0;
    virtual void HideContent() = 0;
    // Screen effects.
    virtual void PlayImpact(const VictoryBonusConfig& config, IVictoryBonusCard* card, const VictoryBonusStep& step,
                            bool strong) = 0;
    virtual void PlayPop(const VictoryBonusConfig& config) = 0;
    virtual void PlayHudLanding(bool isGem) = 0;
    // The coin or gem box, where the totals leave for the currency bar; none without one.
    virtual const Engine::RectTransform* BoxRect(bool /*isGem*/) const { return nullptr; }
    // The window's light tap for chip landings, and the currency bar's icons the totals fly to.
    virtual void SetHaptic(std::function<void()> /*light*/) {}
    virtual void SetHudTargets(std::function<Engine::RectTransform*(bool isGem)> /*targets*/) {}
};

// Flies icons from a box into the currency bar; landed(k) for each icon k = 1 … dots.
class IVictoryTallyFlights {
public:
    virtual ~IVictoryTallyFlights() = default;
    // from is the box the icons leave; the target is the currency's bar icon.
    virtual Engine::Task<void> LaunchFlight(Currency& currency, const Engine::RectTransform* from, int dots, float stagger,
                                            float speed, std::function<void(int)> landed, Engine::CancellationToken token) = 0;
};

class VictoryTallyPresenter {
public:
    using GrantCallback = std::function<void(const VictoryTallyResult&)>;

    VictoryTallyPresenter(IVictoryTallyView& view, const VictoryTallyTimings& timings, const VictoryBonusCatalog& catalog,
                          IVictoryTallyFlights* flights, Engine::TaskScheduler& scheduler, std::function<double()> realSeconds,
                          std::function<void(VictoryHaptic)> haptic = {});
    ~VictoryTallyPresenter();
    VictoryTallyPresenter(const VictoryTallyPresenter&) = delete;
    VictoryTallyPresenter& operator=(const VictoryTallyPresenter&) = delete;

    Engine::Task<VictoryTallyOutcome> Show(const VictoryTallyInput& input, const VictoryTallyOffer& offer, Currency* coins,
                                           Currency* gems, GrantCallback grant);
    VictoryTallyPhase CurrentPhase() const { return _phase; }
    bool IsPaused() const { return _paused; }
    bool Granted() const { return _granted; }
    const VictoryTallyResult& OfferResult() const { return _offerResult; }
    const VictoryTallyResult& TripledResult() const { return _tripled; }

    void BeginAd();
    void AbortAd();
    void StartWithTriple();
    void StartTally();
    void Skip();
    void Pause();
    void Resume();
    void Cancel();

    // Bar share of landing k of dots for an amount: k × amount / dots, ties to even.
    static std::int32_t FlightShare(int k, std::int32_t amount, int dots);

private:
    void AddCardFor(const VictoryBonusStep& step, bool inFront);
    void RevealCards();
    void FinishReveals();
    Engine::Task<void> Impact(double at, const VictoryBonusConfig* config, IVictoryBonusCard* card, VictoryBonusStep step,
                              Engine::CancellationToken token);
    Engine::Task<void> PlayTripleAsync();
    Engine::Task<void> RunTallyAsync(VictoryTallyResult result);
    Engine::Task<void> PlayStepAsync(const VictoryBonusStep& step);
    Engine::Task<void> CountUp(std::int32_t fromCoins, std::int32_t toCoins, std::int32_t fromGems, std::int32_t toGems);
    Engine::Task<void> PlayFinalAsync();
    Engine::Task<void> FlyToHudAsync(Currency* currency, bool isGem, std::int32_t amount, float stagger, float startDelay);
    Engine::Task<void> Delay(double seconds);
    Engine::Task<void> WaitSkippable(double seconds);
    Engine::Task<void> WaitWhilePaused();
    void BeginStep();
    void Grant(const VictoryTallyResult& result);
    void Fail(const VictoryTallyResult& result, std::exception_ptr error);
    void SyncHud();
    void Complete(VictoryTallyOutcome outcome);
    void Haptic(VictoryHaptic kind) const {
        if (_haptic) _haptic(kind);
    }

    IVictoryTallyView& _view;
    const VictoryTallyTimings& _timings;
    const VictoryBonusCatalog& _catalog;
    IVictoryTallyFlights* _flights;
    Engine::TaskScheduler& _scheduler;
    std::function<double()> _now;
    std::function<void(VictoryHaptic)> _haptic;

    VictoryTallyPhase _phase = VictoryTallyPhase::Closed;
    Currency* _coins = nullptr;
    Currency* _gems = nullptr;
    GrantCallback _grant;
    std::optional<Engine::TaskCompletionSource<VictoryTallyOutcome>> _completion;
    std::optional<Engine::CancellationSource> _lifetime;
    std::optional<Engine::CancellationSource> _revealCts;
    VictoryTallyResult _tripled, _offerResult;
    bool _autoTriple = false, _tripleOffered = false;
    std::int32_t _tripleBonusMultiplier = 1;
    std::chrono::seconds _autoTripleTimeLeft{0};
    IVictoryBonusCard* _activeCard = nullptr;
    bool _skipping = false, _granted = false, _paused = false;
    std::int32_t _shownCoins = 0, _shownGems = 0;
    std::optional<Engine::Task<void>> _flow;
    std::vector<Engine::Task<void>> _impacts;
};

} // namespace Frostmere::Runtime::UI::GameOver
