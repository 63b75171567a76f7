#pragma once
// Runs every event pass instance: opens a window when the festival gate asks, resumes one after a
// restart, turns event-currency earnings into points, claims tiers through the reward road, plays
// premium videos, unlocks premium when its product is taken, and closes a window when its time is
// up or once everything that can be claimed has been claimed.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/analytics/AnalyticsSources.h"
#include "game/liveops/festival/EventPass.h"
#include "game/shell/clocks/DateTime.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere {
class Currencies;
struct CurrencyTransactionEvent;
struct GameStateChangedEvent;
struct TimeLimitedEventLevelStartedEvent;
namespace Store {
struct EventPassPremiumPurchasedEvent;
struct FarmFestBundleOfferPurchasedEvent;
} // namespace Store
namespace Runtime::Features::Rewards {
class RewardGranterController;
}
namespace Runtime::UI::GameOver {
class IRewardedVideos;
}
namespace Analytics {
class IGameAnalytics;
}
} // namespace Frostmere

namespace Frostmere::Runtime::Features::LiveOps::EventPass {

// A festival popup as the controller shows it; the remote data names which one a pass shows.
class IEventPassPopup {
public:
    virtual ~IEventPassPopup() = default;
    virtual const std::string& PopupName() const = 0;
    // Waits its turn in the popup queue.
    virtual void Enqueue(const std::string& reason) = 0;
};

// The pass's main popup, which also closes a finished window in its ended mode.
class IEventPassMainPopup : public IEventPassPopup {
public:
    virtual void ShowEnded() = 0;
    // Some popup, this one or another, is on screen.
    virtual bool IsAnyPopupShown() const = 0;
};

// The festival's popups, built with the interface: the main one, and every one the remote data
// may name (the main one, the introductions, the last chance).
struct EventPassViews {
    IEventPassMainPopup& main;
    std::vector<IEventPassPopup*> named;
};

class EventPassController final : public Engine::IStartable,
                                  public Engine::ITickable,
                                  public Engine::IDisposable,
                                  public Analytics::IEventPassAnalyticsSource {
public:
    EventPassController(std::vector<EventPassConfig*> configs, Core::IEventPassStorage& storage,
                        Rewards::RewardGranterController& granter, const Currencies& currencies, EventPassViews views,
                        Runtime::UI::GameOver::IRewardedVideos* videos, Analytics::IGameAnalytics& analytics);
    ~EventPassController() override;

    void Start() override;
    void Tick() override;
    void Dispose() override;

    std::vector<std::string> ActiveInstanceIds() const;
    Core::IEventPassService* GetService(const std::string& instanceId) const;
    bool IsEventActive(const std::string& instanceId) const { return _running.contains(instanceId); }
    void StartWindow(const std::string& instanceId, DateTime startUtc, DateTime endUtc);
    double GetTimeRemainingSeconds(const std::string& instanceId) const;
    bool HasPremiumLeftToBuy(const std::string& instanceId) const;
    // The store's door to the premium lane: only while the window is open and there is premium to buy.
    bool CanBuyPremium(const std::string& instanceId) const;
    bool TryClaimFree(const std::string& instanceId, int tierIndex, bool showImmediately);
    bool TryClaimPremium(const std::string& instanceId, int tierIndex, bool showImmediately);
    bool RequestPremiumRv(const std::string& instanceId, int tierIndex);
    void AcknowledgeFinish(const std::string& instanceId);
    bool TryTakeOverEarlyFinish(const std::string& instanceId);
    bool HasEnded(const std::string& instanceId) const;
    // The videos the premium tiers are watched with; none without an advert service.
    const Runtime::UI::GameOver::IRewardedVideos* Videos() const { return _videos; }
    // The festival panel's completion popup, once a window.
    void MarkCompletionPopupShown(const std::string& instanceId);
    // The config of an instance, running or not; none for an unknown id.
    const EventPassConfig* FindConfig(const std::string& instanceId) const;

    void RegisterEventRunStarted() override;
    std::int32_t ActiveCycleNumber() const override { return s_activeCycleNumber; }
    static std::int32_t ActiveRunNumber() { return s_activeRunNumber; }
    static std::string RunKey(const std::string& instanceId, std::int32_t cycle);

    // Closing a window with nothing on screen to do it: everything reached is queued, then acknowledged.
    void FinishWithoutPopup(const std::string& instanceId);

private:
    struct RunningInstance {
        EventPassConfig* Config = nullptr;
        std::unique_ptr<Core::EventPassService> Service;
    };

    void CheckEvents(EventPassConfig* config);
    std::unique_ptr<Core::EventPassService> CreateService(EventPassConfig& config);
    void AddRunning(EventPassConfig& config, std::unique_ptr<Core::EventPassService> service);
    void ApplyPremiumCredit(RunningInstance& instance);
    void ShowIntroPopupIfNeeded(EventPassConfig& config);
    void SyncEnd(Core::EventPassService& service, std::int64_t endTicks);
    void ResetEventEconomy(EventPassConfig& config);
    void QueueTier(RunningInstance& instance, int tierIndex, bool premium);
    bool Claim(const std::string& instanceId, int tierIndex, bool premium, bool showImmediately);
    static bool Ended(const Core::IEventPassService& service);
    static bool ReadyToFinishEarly(const Core::IEventPassService& service);
    static bool AllPremiumClaimed(const Core::IEventPassService& service);
    void FinishEarly(RunningInstance& instance);
    void EndScheduleWindow(const std::string& instanceId);
    void ShowEndedPopup(RunningInstance& instance);
    void SendEndAnalytics(RunningInstance& instance, const std::string& result);
    void Publish();

    void OnPremiumPurchased(const Store::EventPassPremiumPurchasedEvent& e);
    void OnBundlePurchased(const Store::FarmFestBundleOfferPurchasedEvent& e);
    void OnCurrencyTransaction(const CurrencyTransactionEvent& e);
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnEventLevelStarted(const TimeLimitedEventLevelStartedEvent& e);

    std::vector<EventPassConfig*> _eventConfigs;
    Core::IEventPassStorage& _storage;
    Rewards::RewardGranterController& _granter;
    const Currencies& _currencies;
    EventPassViews _views;
    Runtime::UI::GameOver::IRewardedVideos* _videos;
    Analytics::IGameAnalytics& _analytics;
    std::map<std::string, RunningInstance> _running;
    std::string _activeEventInstanceId;
    bool _isInMenu = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    static inline std::int32_t s_activeRunNumber = 0;
    static inline std::int32_t s_activeCycleNumber = 0;
    std::vector<Engine::Connection> _connections; // last: released first
};

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass
