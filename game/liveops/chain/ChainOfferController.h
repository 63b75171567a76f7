#pragma once
// Runs the chain offer: the weekly window and its reset, the automatic popup once a window, the
// menu button, and the claim of the current step. A step's advance and its queued rewards are one
// committed step; the rewards are then shown (fly-ups from the card, chests on the reward screen).
#include "engine/core/Connection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/EntryPoints.h"
#include "game/liveops/chain/ChainOffer.h"
#include "game/liveops/offers/OfferClock.h"

#include <memory>
#include <vector>

namespace Engine {
class Time;
}

namespace Frostmere {
class IAttemptTracker;
class ILevelsProgressionTracker;
struct GameStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Analytics {
class IGameAnalytics;
}

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
}

namespace Frostmere::Runtime::Features::ChainOffer {

class ChainOfferController final : public Engine::IInitializable,
                                   public Engine::IStartable,
                                   public Engine::ITickable,
                                   public Engine::IDisposable {
public:
    static constexpr float REEVALUATE_INTERVAL_SECONDS = 1.0f;
    static constexpr const char* SCHEDULE_DATASET_ID = "ChainOffers";
    static constexpr const char* SHOP_ID = "chain_offer";
    static constexpr const char* SHOP_NAME = "Chain Offer";
    static constexpr const char* GAME_LOCATION = "menu";
    static constexpr const char* FREE_BUTTON_LABEL = "FREE";

    // time: the game clock whose scaled seconds pace the re-evaluation (none: only Advance does).
    ChainOfferController(const ChainOfferConfig& config, ChainOfferService& service, const ScheduledOffers::IOfferClock& clock,
                         ChainOfferViews views, Rewards::RewardGranterController& rewardGranterController,
                         const ILevelsProgressionTracker& levelsTracker, const IAttemptTracker& attemptTracker,
                         const Engine::Time* time, Analytics::IGameAnalytics& analytics);
    ~ChainOfferController() override;
    ChainOfferController(const ChainOfferController&) = delete;
    ChainOfferController& operator=(const ChainOfferController&) = delete;

    void Initialize() override;
    void Start() override;
    void Tick() override;
    void Dispose() override;
    void Advance(float seconds);

    // The popup's step press (also what tests and the developer page press).
    void OnStepButtonClicked(int index, Engine::RectTransform* rect);
    void OnMenuButtonClick();

    bool IsEnabled() const { return _isEnabled; }
    bool IsAvailable() const;
    bool IsScheduleActive() const { return _isScheduleActive; }
    bool PopupPending() const { return _popupPending; }
    bool IsPlayingClaimSequence() const { return _isPlayingClaimSequence; }
    const std::vector<OfferEntry>& Entries() const { return _entries; }
    std::vector<std::string> ResolveButtonLabels() const;
    ChainOfferDisplayData BuildDisplayData() const;
    void EvaluateNow() { EvaluateSchedule(); }

private:
    bool IsInMenu() const { return _isInMenu; }
    bool IsLevelGateMet() const;
    bool IsFirstRunFinished() const;
    void EvaluateSchedule();
    void TryShowPopup();
    void ShowPopup(const std::string& reason);
    void RefreshButtonVisibility();
    void RefreshUI();
    bool MaySell(const IOfferProduct& product);
    void OnGateProductPurchased(IOfferProduct& product);
    void PayGateElsewhere(IOfferProduct& product);
    void Claim(int index);
    void OnStepCompleted(int index);
    void PresentGroup(std::size_t group);
    void FinishClaim();
    void OnPreloadingComplete();
    void OnGameStateChanged(const GameStateChangedEvent& e);

    const ChainOfferConfig& _config;
    ChainOfferService& _service;
    const ScheduledOffers::IOfferClock& _clock;
    ChainOfferViews _views;
    Rewards::RewardGranterController& _rewardGranterController;
    const ILevelsProgressionTracker& _levelsTracker;
    const IAttemptTracker& _attemptTracker;
    const Engine::Time* _time;
    Analytics::IGameAnalytics& _analytics;

    std::vector<OfferEntry> _entries;
    RecurringSchedules::WeeklyPhaseSchedule _schedule;
    bool _hasSchedule = false;
    bool _isEnabled = false;
    bool _started = false;
    bool _isScheduleActive = false;
    bool _wasAvailable = false;
    bool _popupPending = false;
    bool _isInMenu = false;
    bool _isPlayingClaimSequence = false;
    int _claimedIndex = -1;
    // The card the player claimed: the step's icons fly up from it.
    Engine::Ref<Engine::Component> _claimSource;
    bool _animationDone = false, _cardsDone = false;
    float _sinceEvaluation = 0;
    UI::IChainOfferPopup* _popup = nullptr;
    UI::IChainOfferMenuButton* _menuButton = nullptr;
    std::vector<IOfferProduct*> _gateProducts;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<Engine::Connection> _connections; // last: released first
};

} // namespace Frostmere::Runtime::Features::ChainOffer
