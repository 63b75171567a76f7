#pragma once
// Runs the piggy bank in its recurring window by the device's clock: fills it with the tickets
// the player spends, expires levels, shows its button and popup, and sells the level's product.
// Taking the product, emptying the bank and giving its tickets back are one committed step; the
// reward sequence then shows the gift.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/liveops/piggy/PiggyBank.h"
#include "game/liveops/schedules/Schedules.h"

#include <memory>
#include <vector>

namespace Engine {
class Time;
}

namespace Frostmere {
class Currencies;
class ILevelsProgressionTracker;
struct CurrencyTransactionEvent;
struct GameStateChangedEvent;
struct SlingshotLaunchedEvent;
} // namespace Frostmere

namespace Frostmere::Analytics {
class IGameAnalytics;
}

namespace Frostmere::Runtime::Features::Piggybank {

// The collect, reward and next-level sequence shown after a level's product was taken.
class PiggyBankRewardScreenController final : public Engine::IStartable, public Engine::IDisposable {
public:
    explicit PiggyBankRewardScreenController(PiggyBankViews views) : _views(views) {}
    void Start() override;
    void Dispose() override;
    void Show(std::int32_t reward, std::string penguinIcon, bool showNextLevel, std::string nextLevelIcon,
              std::string nextLevelName);
    CallbackList<>& OnDismissed() { return _onDismissed; }

private:
    void RunSequence();

    PiggyBankViews _views;
    UI::IPiggyBankRewardScreen* _rewardScreen = nullptr;
    std::int32_t _pendingReward = 0;
    std::string _pendingPenguinIcon;
    bool _pendingShowNextLevel = false;
    std::string _pendingNextLevelIcon, _pendingNextLevelName;
    // A new showing cancels the running sequence: its steps check their generation.
    std::shared_ptr<int> _sequence = std::make_shared<int>(0);
    CallbackList<> _onDismissed;
    std::vector<Engine::Connection> _connections;
};

class PiggyBankController final : public Engine::IInitializable,
                                  public Engine::IStartable,
                                  public Engine::ITickable,
                                  public Engine::IDisposable {
public:
    static constexpr const char* SHOP_ID = "piggy_bank";
    static constexpr const char* SHOP_NAME = "Piggy Bank";
    static constexpr const char* BUTTON_NAME = "buy_button";
    static constexpr const char* GAME_LOCATION = "menu";
    static constexpr float REEVALUATE_INTERVAL_SECONDS = 1.0f;
    // The tickets the bank held when its product went to the store, kept until the take is
    // granted or refused: what a purchase pays when the bank it bought is gone by its grant.
    static constexpr const char* TAKE_UNDER_WAY_KEY = "PiggyBank_TakeUnderWay";

    PiggyBankController(const PiggyBankConfig& config, PiggyBankService& service, const ITimeProvider& time, PiggyBankViews views,
                        const Currencies& currencies, PiggyBankRewardScreenController& rewardScreen,
                        const ILevelsProgressionTracker& levelsTracker, IPiggyBankRunGateStorage& runGateStorage,
                        const Engine::Time* gameTime, Analytics::IGameAnalytics& analytics);
    ~PiggyBankController() override;
    PiggyBankController(const PiggyBankController&) = delete;
    PiggyBankController& operator=(const PiggyBankController&) = delete;

    void Initialize() override;
    void Start() override;
    void Tick() override;
    void Dispose() override;
    void Advance(float seconds);

    // The popup's buy press and the menu button's click (also what tests press).
    void OnBuyClicked();
    void OnMenuButtonClick();

    bool IsEnabled() const { return _isPiggyBankEnabled; }
    bool IsActive() const { return _isActive; }
    bool AreTicketsUnlocked() const;
    const PiggyBankRunGate* RunGate() const { return _runGate.get(); }
    PiggyBankDisplayData BuildDisplayData() const;
    void ReEvaluateNow() { ReEvaluateSchedule(); }

private:
    DateTime Now() const;
    void ReEvaluateSchedule();
    void Activate();
    void Deactivate();
    bool IsNewWindow() const;
    void RefreshScreens();
    void SubscribeRefresh();
    bool MaySell(const IOfferProduct& product);
    void OnProductPurchased(IOfferProduct& product);
    std::int32_t TakeUnderWay(const IOfferProduct& product) const;
    void OnPurchaseCompleted();
    void OnDismissed();
    void OnLevelExpired(const PiggyBankExpiredEventArgs& e);
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnSlingshotLaunched(const SlingshotLaunchedEvent& e);
    void OnCurrencyTransaction(const CurrencyTransactionEvent& e);

    const PiggyBankConfig& _config;
    PiggyBankService& _service;
    const ITimeProvider& _time;
    PiggyBankViews _views;
    const Currencies& _currencies;
    PiggyBankRewardScreenController& _rewardScreen;
    const ILevelsProgressionTracker& _levelsTracker;
    IPiggyBankRunGateStorage& _runGateStorage;
    const Engine::Time* _gameTime;
    Analytics::IGameAnalytics& _analytics;

    RecurringSchedules::RecurringSchedule _schedule;
    bool _hasSchedule = false;
    bool _isPiggyBankEnabled = false;
    bool _isActive = false;
    bool _isStarted = false;
    std::unique_ptr<PiggyBankRunGate> _runGate;
    UI::IPiggyBankPopup* _popup = nullptr;
    UI::IPiggyBankMenuButton* _menuButton = nullptr;
    std::vector<IOfferProduct*> _products;
    float _sinceEvaluation = 0;
    Engine::Connection _expiry, _refresh, _purchaseCompleted, _transactions;
    std::vector<Engine::Connection> _connections; // last: released first
};

} // namespace Frostmere::Runtime::Features::Piggybank
