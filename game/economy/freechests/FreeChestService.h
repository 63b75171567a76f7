#pragma once
// The free chest: a chest for nothing once its cooldown on the game clock has run out. A claim
// opens it through the chest opening and starts the next cooldown at once; while the cooldown
// runs, the gift-ready notification is kept pointed at its end.
#include "engine/di/EntryPoints.h"
#include "game/economy/chests/ChestConfig.h"
#include "game/shell/storage/CallbackList.h"

#include <functional>
#include <memory>

namespace Frostmere {
class Timer;
class TimersManager;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Chests {
class ChestOpeningService;
}

namespace Frostmere::Runtime::Features::FreeChests {

struct FreeChestConfig {
    float _cooldownSeconds = 900;
    const Chests::ChestConfig* _chestConfig = nullptr;
    float CooldownSeconds() const { return _cooldownSeconds; }
    const Chests::ChestConfig* ChestConfig() const { return _chestConfig; }
};

// What the free chest tells analytics: "chest" events, once analytics has a current run.
class IFreeChestAnalytics {
public:
    virtual ~IFreeChestAnalytics() = default;
    virtual bool IsReady() const = 0;
    virtual void ChestReady() = 0;
    virtual void RewardCollected() = 0;
};

class FreeChestService final : public Engine::IInitializable, public Engine::ITickable {
public:
    static constexpr const char* TIMER_KEY = "FreeChest_Cooldown";
    static constexpr const char* INIT_KEY = "regular_logined";
    static constexpr const char* PendingReason = "free_chest";

    using GiftReadyTime = std::function<void(float secondsFromNow)>;
    FreeChestService(FreeChestConfig config, Chests::ChestOpeningService& chestOpening, GiftReadyTime giftsNotificationScheduler,
                     IFreeChestAnalytics& analytics, TimersManager& timers);
    ~FreeChestService() override;

    void Initialize() override;
    // Sends the ready event once analytics can take it.
    void Tick() override;

    std::shared_ptr<Timer> GetActiveTimer() const { return _activeTimer; }
    bool IsReady() const;
    void Claim();
    void DebugReady();

    CallbackList<const std::shared_ptr<Timer>&> OnTimerChanged;

private:
    void TakeOverStoredCooldown();
    void StartCooldown();
    void SetActiveTimer(std::shared_ptr<Timer> timer);
    void OnReady();

    FreeChestConfig _config;
    Chests::ChestOpeningService& _chestOpening;
    GiftReadyTime _giftsNotificationScheduler;
    IFreeChestAnalytics& _analytics;
    TimersManager& _timers;
    std::shared_ptr<Timer> _activeTimer;
    Engine::Connection _completion;
    bool _readyToReport = false;
};

} // namespace Frostmere::Runtime::Features::FreeChests
