#pragma once
// A level-end window beside the score window: the run's coins and gems, the ticket multiplier's
// own row and the air bonus count up, the triple is offered, and continue reports the earnings
// and ends with the total panel (with bonuses) or the rewards' trip to the currency bar. The
// run's rewards are credited before it opens; it credits only the triple's extra gems that the
// provider leaves to it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/ui/GameOverWidgets.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/tally/VictoryTallyPresenter.h"

#include <functional>
#include <memory>
#include <vector>

namespace Frostmere {
class Currencies;
class Currency;
} // namespace Frostmere
namespace Frostmere::Analytics {
class GameplayVirtualCurrencyAnalyticsBatcher;
}
namespace Frostmere::UI {
class IIncomeCurrencySource;
}

namespace Frostmere::Runtime::UI::GameOver {

class IRewardedOfferAnalytics;

struct GameOverTotalReward {
    Frostmere::Currency* Currency = nullptr;
    std::int32_t Amount = 0;      // the value to end on
    std::int32_t StartAmount = 0; // the value to count from
};

// The totals: they bounce open, count up, then go to the currency bar and the panel fades.
class GameOverTotalPanel final : public Engine::Component {
public:
    static constexpr float CountDuration = 0.4f, HoldAfterCount = 0.1f, OpenStartScale = 0.6f, OpenBounceDuration = 0.3f;
    static constexpr float FadeOutDuration = 0.3f;
    const char* TypeName() const override { return "GameOverTotalPanel"; }
    void SetWidgets(std::vector<GameOverRewardWidget*> widgets);
    void Setup(std::vector<GameOverTotalReward> rewards);
    void PlayOpenBounce();
    void CountUp();
    void FadeOut();
    // The whole presentation, then done (not called when the panel is destroyed first).
    void Play(std::function<void()> done);
    void SetFlights(IVictoryTallyFlights* flights) { _flights = flights; }
    // Each reward flies from its source into the currency bar, which counts up icon by icon; then
    // its currency announces its value. Without flights, a source or a bar icon the value is
    // announced at once. onFirstLand runs once, at the first landing; done when all have landed.
    static void FlyToHud(IVictoryTallyFlights* flights, const std::vector<const Engine::RectTransform*>& sources,
                         const std::vector<GameOverTotalReward>& rewards, std::function<void()> onFirstLand,
                         std::function<void()> done);
    const std::vector<GameOverTotalReward>& Rewards() const { return _rewards; }

private:
    Engine::CanvasGroup& Group();
    std::vector<Engine::Ref<GameOverRewardWidget>> _widgets;
    std::vector<GameOverTotalReward> _rewards;
    IVictoryTallyFlights* _flights = nullptr;
};

class TicketMultiplierGameOverWindow final : public TweenWindow, public Engine::IInjectable {
public:
    static constexpr const char* EventKey = "game_over";
    static constexpr const char* EventKeyRewardedVideo = "game_over_rewarded_video";
    static constexpr const char* EventKeyTicketMultiplier = "game_over_ticket_multiplier";
    static constexpr float CountDuration = 1.0f, BonusCountDuration = 0.5f, SummaryFadeOutDuration = 0.3f;

    struct Parts {
        GameOverRewardWidget *coins = nullptr, *gems = nullptr, *airBonus = nullptr;
        Engine::GameObject* bonusRow = nullptr;
        Engine::GameObject* energyRoot = nullptr;
        Engine::Text* energyMultiplierLabel = nullptr;
        GameOverRewardWidget *multiplierCoins = nullptr, *multiplierGems = nullptr;
        Engine::GameObject *tripleItRv = nullptr, *tripleItRvLeachers = nullptr, *tripleItActive = nullptr;
        Engine::Text *tripleItBonusLabel = nullptr, *tripleItTotalLabel = nullptr, *tripleItResultLabel = nullptr;
        Engine::Text* autoTripleCountdown = nullptr;
        Engine::GameObject* continueButton = nullptr;
        Engine::GameObject* summaryRoot = nullptr;
        GameOverTotalPanel* totalPanel = nullptr;
    };

    const char* TypeName() const override { return "TicketMultiplierGameOverWindow"; }
    void Construct(Analytics::GameplayVirtualCurrencyAnalyticsBatcher* analyticsBatcher, ITripleItProvider& tripleItProvider,
                   Currencies& currencies, Frostmere::UI::IIncomeCurrencySource* incomeSource, IRewardedOfferAnalytics* offers,
                   IVictoryTallyFlights* flights = nullptr);
    void Inject(Engine::Container& container) override;
    void SetParts(const Parts& parts);

    void OnCoinsThrow(const Frostmere::UI::GameOverRewards& info);
    void OnClickTriple();
    void CollectCoins();
    CallbackList<> OnCoinsCollected;

    static std::int32_t MultiplierBonus(std::int32_t base, std::int32_t runMultiplier);
    static std::int32_t RoundedAir(float air);
    const Frostmere::UI::GameOverRewards& Info() const { return _info; }
    bool Rewarded() const { return _rewarded; }
    bool Collecting() const { return _collecting; }
    Currency* IncomeCurrency() const;

private:
    void ApplyTriple();
    void OnTripleResult(bool success);
    void AnimateTriple(int m);
    void Count(GameOverRewardWidget* widget, const std::string& prefix, float from, float to, float duration, float delay,
               Currency* currency);
    void ReportEarnings();
    void FinishCollection();
    bool BonusRewards() const { return _info.AirTimeReward > 0 || _info.RunMultiplier > 1; }

    Parts _p;
    Analytics::GameplayVirtualCurrencyAnalyticsBatcher* _analyticsBatcher = nullptr;
    ITripleItProvider* _tripleItProvider = nullptr;
    Currencies* _currencies = nullptr;
    Frostmere::UI::IIncomeCurrencySource* _incomeSource = nullptr;
    IRewardedOfferAnalytics* _offers = nullptr;
    IVictoryTallyFlights* _flights = nullptr;
    Frostmere::UI::GameOverRewards _info;
    std::int32_t _bonusCoins = 0, _bonusGems = 0; // the ticket multiplier's part, fixed at the run
    bool _rewarded = false, _collecting = false;
    std::unique_ptr<Utility::UiTextLabel> _countdownLabel;
    Engine::Ref<Utility::CountdownTimerLabel> _countdown;
    Engine::Ref<Engine::CanvasGroup> _summaryGroup;
};

} // namespace Frostmere::Runtime::UI::GameOver
