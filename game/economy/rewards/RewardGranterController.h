#pragma once
// The one road by which features pay: a group is queued before anything is shown, the queue
// head is shown on the reward screen, granted and taken off the queue at the screen's grant
// report, then the next head is shown.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/economy/rewards/RewardGranterService.h"

namespace Engine {
class RectTransform;
}

#include <functional>
#include <memory>
#include <vector>

namespace Frostmere {
struct PreloadingCompleteEvent;
struct GameStateChangedEvent;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Rewards {

using Callback = std::function<void()>;

// What the controller asks of the reward screen: show one group, report the grant moment at
// most once and the close once.
struct RewardScreenRequest {
    std::vector<RewardEntry> rewards; // resolved for the player
    std::vector<Currency*> currencies; // parallel to rewards; null for kinds without one
    bool isChest = false;
    int remainingCount = 0;
    bool showOnTop = false;
    Rewards::ChestType chestType = Rewards::ChestType::None;
    bool keepUnderlyingPopupVisible = false;
    bool celebrateAutoTripleRewards = false;
    Customization::SkinData* skin = nullptr;
    Callback onGrantedAnimationFinished;
    Callback onClosed;
};

class IRewardScreen {
public:
    static constexpr const char* RewardPopupId = "RewardPopup";
    virtual ~IRewardScreen() = default;
    virtual void Show(RewardScreenRequest request) = 0;
};

// Where a fly-up-fade's icons of one kind start (the card or row the reward was claimed on);
// none for a kind starts them at the screen's centre.
using FlyUpSource = std::function<const Engine::RectTransform*(RewardType)>;

// How a group flies up: from where, and at most how many icons of a currency.
struct FlyUpRequest {
    static constexpr int DefaultMaxIcons = 20;
    FlyUpSource sourceFor;
    int maxIcons = DefaultMaxIcons;
};

// Icons that rise and fade from where the reward was earned; `onFinished` false when the flight
// did not finish (cancelled), so the group stays queued.
class IRewardFlyUpFade {
public:
    virtual ~IRewardFlyUpFade() = default;
    virtual void Play(const std::vector<RewardEntry>& resolved, const FlyUpRequest& request,
                      std::function<void(bool finished)> onFinished) = 0;
};

class RewardGranterController final : public Engine::IStartable, public Engine::IDisposable {
public:
    RewardGranterController(RewardGranterService& service, IRewardScreen& screen, IRewardFlyUpFade& flights,
                            const Customization::SkinsDatabase& skins)
        : _service(service), _screen(screen), _flights(flights), _skins(skins) {}
    ~RewardGranterController() override;

    void Start() override;
    void Dispose() override;

    void GrantAndShow(const LiveOpsReward& reward, const RewardTransactionInfo* transaction, Callback onClosed = {},
                      Callback onGrantedAnimationFinished = {});
    void GrantAndShow(const std::vector<LiveOpsReward>& rewards, const RewardTransactionInfo* transaction, Callback onClosed = {},
                      Callback onGrantedAnimationFinished = {});
    void GrantAndShowOnTop(const std::vector<LiveOpsReward>& rewards, const RewardTransactionInfo* transaction, Callback onClosed,
                           Callback onGrantedAnimationFinished, bool keepUnderlyingPopupVisible);
    void GrantAndShowOnTop(const LiveOpsReward& reward, const RewardTransactionInfo* transaction, Callback onClosed,
                           Callback onGrantedAnimationFinished, bool keepUnderlyingPopupVisible) {
        GrantAndShowOnTop(std::vector<LiveOpsReward>{reward}, transaction, std::move(onClosed),
                          std::move(onGrantedAnimationFinished), keepUnderlyingPopupVisible);
    }
    void SavePendingRewards(const std::vector<LiveOpsReward>& rewards, const RewardTransactionInfo* transaction);
    void SavePendingRewards(const LiveOpsReward& reward, const RewardTransactionInfo* transaction) {
        SavePendingRewards(std::vector<LiveOpsReward>{reward}, transaction);
    }
    void CheckPendingRewards(Callback onClosed, Callback onGrantedAnimationFinished, bool showOnTop,
                             bool keepUnderlyingPopupVisible);
    bool HasPendingRewards() const;
    void CheckOnceAtSessionStart();
    static bool CanFlyUpFade(RewardType type);

    // The popup-free grant. With other groups waiting, their head belongs to another grant: this
    // group is granted at once and only flies. Otherwise it is queued and claimed after its flight.
    void GrantWithFlyUpFade(const LiveOpsReward& reward, const RewardTransactionInfo* transaction, Callback onDone = {});
    void GrantWithFlyUpFade(const LiveOpsReward& reward, const RewardTransactionInfo* transaction,
                            const Engine::RectTransform& source, int maxIcons, Callback onDone = {});
    void GrantWithFlyUpFade(const LiveOpsReward& reward, const RewardTransactionInfo* transaction, FlyUpRequest request,
                            Callback onDone = {});
    // Throws std::logic_error when nothing waits.
    void ClaimPendingWithFlyUpFade(Callback onDone = {});
    void ClaimPendingWithFlyUpFade(FlyUpRequest request, Callback onDone = {});

private:
    struct Caller {
        Callback onClosed, onGrantedAnimationFinished;
    };
    void ShowHead(const PendingRewardsState& state, bool showOnTop, bool keepUnderlyingPopupVisible);
    void OnClaimed();
    void OnClosed(bool showOnTop, bool keepUnderlyingPopupVisible);
    void OnPreloadingComplete(const PreloadingCompleteEvent&);
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void StopListening();
    std::vector<RewardEntry> Flyable(const LiveOpsReward& reward) const;

    RewardGranterService& _service;
    IRewardScreen& _screen;
    IRewardFlyUpFade& _flights;
    const Customization::SkinsDatabase& _skins;
    // Every caller since the screen opened: each one's callbacks fire once the queue has drained.
    std::vector<Caller> _callers;
    bool _showing = false;
    bool _granted = false; // the shown head's grant report has come
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Engine::Connection _preloading;
    Engine::Connection _stateChanged;
};

} // namespace Frostmere::Runtime::Features::Rewards
