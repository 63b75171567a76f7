#pragma once
// The level-end windows. The score window counts up a stopped run's coins, air bonus and gems,
// offers the triple and collects; the level-complete window empties the level's economy, grants
// gems, shows them and the next sled, and leaves for the next level.
#include "engine/di/IInjectable.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/ui/GameOverWidgets.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/TweenWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere {
class AudioClipAsset;
class Currencies;
class Currency;
class PrefsInt;
} // namespace Frostmere
namespace Frostmere::Analytics {
class GameplayVirtualCurrencyAnalyticsBatcher;
}

namespace Frostmere::UI {

using Analytics::GameplayVirtualCurrencyAnalyticsBatcher;
class IIncomeCurrencySource;

// A marker the ticket multiplier's level-end window carries too.
class IGameOverScoreWindow {
public:
    virtual ~IGameOverScoreWindow() = default;
};

class GameOverScoreWindow final : public TweenWindow, public IGameOverScoreWindow, public Engine::IInjectable {
public:
    static constexpr const char* EVENT_KEY = "game_over";
    static constexpr const char* EVENT_KEY_RV = "game_over_rewarded_video";
    using TripleCoinsAvailability = Runtime::UI::GameOver::TripleCoinsAvailability;
    const char* TypeName() const override { return "GameOverScoreWindow"; }

    void Construct(GameplayVirtualCurrencyAnalyticsBatcher* analyticsBatcher,
                   Runtime::UI::GameOver::ITripleItProvider* tripleCoinsProvider,
                   Runtime::UI::GameOver::IGameOverAnimationStrategy* animationStrategy, Currencies* currencies);
    void Inject(Engine::Container& container) override;

    struct Parts {
        Runtime::UI::GameOver::GameOverRewardWidget* finalScore = nullptr;
        Runtime::UI::GameOver::GameOverRewardWidget* bonus = nullptr;
        Runtime::UI::GameOver::GameOverRewardWidget* finalGems = nullptr;
        Engine::Text* rvText = nullptr;
        Engine::GameObject* rvButton = nullptr;
        Engine::GameObject* rvBonusButton = nullptr;
        Engine::Text* bonusMultiplierLabel = nullptr;
        Engine::Text* totalMultiplierLabel = nullptr;
        Engine::GameObject* rvContinueButton = nullptr;
        Engine::GameObject* continueButton = nullptr;
        Engine::GameObject* autoTripleCoinsTimer = nullptr;
        Engine::Text* autoTripleCoinsCountdown = nullptr;
        AudioClipAsset* coinsSound = nullptr;
    };
    void SetParts(Parts parts) { _parts = parts; }
    void SetIncomeCurrencySource(const IIncomeCurrencySource* source) { _incomeSource = source; }

    void OnCoinsThrow(std::shared_ptr<GameOverRewards> info);
    // Credits a run the end of run left to the level-end screens: coins with the ticket bonus,
    // air coins and gems, silently, in one step.
    void CreditRun(const GameOverRewards& info);
    void onClickCollectRewarded();
    void CollectCoins();
    void ApplyTripleCoins();
    const GameOverRewards* Info() const { return _gameOverInfo.get(); }

    CallbackList<> OnCoinsCollected;

    void SetCoinsText(float value);
    void SetBonusText(float value);
    void SetGemsText(float value);
    void SetRvMultiplierText(int multiplier);

    void OnDestroy() override;

private:
    Currency* IncomeCurrency() const;
    Currency* GemCurrency() const;
    TripleCoinsAvailability Availability() const;
    void OnTripleResult(bool success);
    void OnAnimationComplete();
    void TryEnableContinue();
    void DisableAllButtons();
    void Collect();

    Parts _parts;
    std::shared_ptr<GameOverRewards> _gameOverInfo;
    GameplayVirtualCurrencyAnalyticsBatcher* _analyticsBatcher = nullptr;
    Runtime::UI::GameOver::ITripleItProvider* _tripleItProvider = nullptr;
    Runtime::UI::GameOver::IGameOverAnimationStrategy* _animationStrategy = nullptr;
    Currencies* _currencies = nullptr;
    const IIncomeCurrencySource* _incomeSource = nullptr;
    Runtime::UI::GameOver::GameOverScoreWindowContext _animationContext;
    bool _initialized = false, _rewarded = false, _animationComplete = false, _throwComplete = false, _continueRequested = false;
    // The running triple fountain: its generation, 0 when none runs.
    int _tripleSpawn = 0;
    int _tripleGeneration = 0;
    std::function<void()> _pendingTriple;
    std::unique_ptr<Utility::UiTextLabel> _perkCountdownLabel;
    Engine::Ref<Utility::CountdownTimerLabel> _perkCountdown;
};

class GameOverResetWindow final : public TweenWindow, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "GameOverResetWindow"; }
    void Construct(GameplayVirtualCurrencyAnalyticsBatcher* analyticsBatcher) { _analyticsBatcher = analyticsBatcher; }
    void Inject(Engine::Container& container) override;

    struct Parts {
        Currency* coins = nullptr;
        std::vector<PrefsInt*> prefs;
        Currency* diamonds = nullptr;
        TweenWindow* scoreWindow = nullptr;
        TweenWindow* sledWindow = nullptr;
        Engine::Text* scoreText = nullptr;
        Engine::Text* levelCompletedText = nullptr;
        int diamondFixedReward = 5;
        int diamondsForSlingshot = 0, diamonsForCoins = 0, diamonsForSledge = 0;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    void SetOverallLevelIndex(int index) { _overallLevelIndex = index; }
    int GemsAmount() const { return _gemsAmount; }
    Engine::Vector3 FountainOrigin() const { return _position; }

    // The level-complete reward: coins and the listed values back to their defaults, the gems
    // granted. Once per finish, whichever comes first of the finish's event and Do, both inside
    // the finish's transaction; NewRun arms it for the next finish.
    void Grant();
    void NewRun() { _granted = false; }
    void Do(Engine::Vector3 position, Engine::Vector3 direction);
    void Collect();
    void Continue();

    CallbackList<> OnCollected;

private:
    void Init();
    void Animate();
    void UpdateUI();

    Parts _parts;
    GameplayVirtualCurrencyAnalyticsBatcher* _analyticsBatcher = nullptr;
    int _gemsAmount = 0;
    bool _granted = false;
    std::string _gemsFormat, _levelCompletedFormat;
    int _overallLevelIndex = 0;
    Engine::Vector3 _position{0, 0, 0};
};

} // namespace Frostmere::UI
