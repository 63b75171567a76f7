#pragma once
// Decides when the daily login popup opens (at most once a session, never on the first day,
// never after today's claim) and runs a claim: the day and its pending milestones are marked and
// their rewards queued in one committed step, then the popup plays its animations and the reward
// screens open over it.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/liveops/daily/DailyLoginReward.h"
#include "game/liveops/offers/ScheduledOffer.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {
class Time;
}

namespace Frostmere {
struct GameStateChangedEvent;
}

namespace Frostmere::Analytics {
class IGameAnalytics;
}

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
class RewardGranterService;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::DailyLoginReward {

enum class DailyLoginRewardDayState : std::int32_t { Claimed = 0, Claimable = 1, Locked = 2 };

struct DailyLoginRewardDaySlot {
    int DayNumber = 0;
    DailyLoginRewardEntry Reward;
    DailyLoginRewardDayState State = DailyLoginRewardDayState::Locked;
    std::optional<std::vector<Rewards::RewardEntry>> ResolvedRewards;
};

struct DailyLoginRewardMilestoneSlot {
    int Index = 0;
    DailyLoginRewardEntry Data;
    bool IsUnlocked = false;
    bool IsCollected = false;
};

struct DailyLoginRewardDisplayData {
    std::vector<DailyLoginRewardDaySlot> Days;
    std::vector<DailyLoginRewardMilestoneSlot> Milestones;
    int MilestoneProgress = 0;
};

// What the controller asks of the popup "DailyLoginReward".
class IDailyLoginRewardPopup {
public:
    virtual ~IDailyLoginRewardPopup() = default;
    virtual CallbackList<int>& OnDayClaimPressed() = 0;
    virtual CallbackList<>& OnClaimButtonPressed() = 0;
    // The popup went out of the scene (closed or hidden under another).
    virtual CallbackList<>& OnHidden() = 0;
    virtual void ResetForShow() = 0;
    virtual void Refresh(const DailyLoginRewardDisplayData& data) = 0;
    virtual void SchedulePlainShowCatchUp(const DailyLoginRewardDisplayData& data, int animateMilestoneFromProgress) = 0;
    virtual void SetClaimButtonsInteractable(bool value) = 0;
    virtual void PlaySlotAnimation(int dayIndex, std::function<void()> onComplete) = 0;
    virtual void PlayMilestoneSlotAnimation(int index, std::function<void()> onComplete) = 0;
    virtual float DailyToMilestoneClaimDelay() const = 0;
    virtual bool IsShownInScene() const = 0;
    // Waits its turn in the popup queue.
    virtual void Show(const std::string& reason) = 0;
    virtual void Close() = 0;
};

// The views the daily reward drives, built with the interface: its popup and the main menu's button.
struct DailyLoginRewardViews {
    static constexpr const char* PopupId = "DailyLoginReward";
    IDailyLoginRewardPopup& popup;
    ScheduledOffers::UI::IScheduledOfferMenuButton& menuButton;
};

class DailyLoginRewardController final : public Engine::IInitializable,
                                         public Engine::IStartable,
                                         public Engine::ITickable,
                                         public Engine::IDisposable {
public:
    // time: its real seconds pace the delay before milestone claims (none: only Advance does).
    DailyLoginRewardController(const DailyLoginRewardConfig& config, DailyLoginRewardService& service,
                               DailyLoginRewardViews views, Rewards::RewardGranterService& granterService,
                               Rewards::RewardGranterController& granterController, const Engine::Time* time,
                               Analytics::IGameAnalytics& analytics);
    ~DailyLoginRewardController() override;
    DailyLoginRewardController(const DailyLoginRewardController&) = delete;
    DailyLoginRewardController& operator=(const DailyLoginRewardController&) = delete;

    void Initialize() override;
    void Start() override;
    void Tick() override;
    void Dispose() override;
    void Advance(float realSeconds);

    // The menu's button: opens the popup whatever today's state (it shows the track).
    void OpenFromMenu();
    DailyLoginRewardDisplayData BuildDisplayData() const;
    bool IsClaiming() const { return _isClaiming; }
    static int MilestoneWeekNumber(const std::vector<DailyLoginRewardEntry>& milestones, int progress);

private:
    struct Claim {
        int dayIndex = 0;
        int weekNumber = 0;
        std::vector<int> milestones;
        int running = 0;
    };
    void RunRewardFlow();
    void RefreshMenuTimer();
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void TryShowPopup();
    void OnStateChanged();
    void RequestClaim(int dayIndex);
    void StartMilestoneAnimations();
    void AnimationDone();
    void FinishClaim();
    void OnPopupHidden();

    const DailyLoginRewardConfig& _config;
    DailyLoginRewardService& _service;
    DailyLoginRewardViews _views;
    Rewards::RewardGranterService& _granterService;
    Rewards::RewardGranterController& _granterController;
    const Engine::Time* _time;
    Analytics::IGameAnalytics& _analytics;
    IDailyLoginRewardPopup* _popup = nullptr;
    ScheduledOffers::UI::IScheduledOfferMenuButton* _menuButton = nullptr;
    bool _isEnabled = false, _isClaiming = false, _popupShownThisSession = false;
    // Seconds left before the milestones' claims play; below 0 when none waits.
    float _claimDelay = -1;
    Claim _claim;
    std::vector<Engine::Connection> _connections;
    // Animation callbacks outlive neither the claim nor the controller.
    std::shared_ptr<int> _claimToken;
};

} // namespace Frostmere::Runtime::Features::DailyLoginReward
