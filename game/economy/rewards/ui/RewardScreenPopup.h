#pragma once
// The modal reward screen: one reward group per showing, in this order and only as far as the
// group needs: a chest the player taps open, a grid of icons that pop in one after another while
// icons fly from each to its counter, the reveal of a won skin, then it closes by itself. It
// never grants: it reports the moment the player has seen the whole grant, and its close.
// A Show that arrives while a showing runs waits for the close; every caller's callbacks fire.
#include "engine/anim/SkeletonGraphic.h"
#include "engine/async/CancellationToken.h"
#include "engine/async/FlowSlot.h"
#include "engine/async/Task.h"
#include "engine/core/Connection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiObjectPool.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "game/economy/rewards/ui/SkinRewardReveal.h"
#include "game/ui/PopupBase.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Frostmere {
class AudioClipAsset;
}
namespace Frostmere::Runtime::Features::Perks::Base {
class PerkManager;
}

namespace Frostmere::Runtime::Features::Rewards {

class IRewardFlights;

// The chest of the reward screen as the developer tools drive it by hand.
class IRewardChestPreview {
public:
    virtual ~IRewardChestPreview() = default;
    virtual void SetChestSkin(const std::string& skinName) = 0;
    virtual void PlayChestAnimation(const std::string& animationName, bool loop) = 0;
};

class RewardScreenPopup final : public Frostmere::UI::PopupBaseOf<RewardScreenPopup>,
                                public IRewardScreen,
                                public IRewardChestPreview {
public:
    static constexpr int AutoTripleFlightIconCount = 1;
    const char* TypeName() const override { return "RewardScreenPopup"; }
    bool PacedWhenAutomatic() const override { return false; }
    // The whole screen under `parent`, with its widget templates drawn by the kit.
    static RewardScreenPopup& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& parent);

    void Inject(Engine::Container& container) override;
    void Construct(IRewardFlights& flights, Perks::Base::PerkManager& perks, RewardVisuals visuals);

    void Show(RewardScreenRequest request) override;
    void SetChestSkin(const std::string& skinName) override;
    void PlayChestAnimation(const std::string& animationName, bool loop) override;

    // What the screen is doing, for tests and the debug component.
    enum class Phase { Hidden, WaitingToShow, ChestWaitingForTap, Revealing, SkinReveal, Reported, Closing };
    Phase CurrentPhase() const { return _phase; }
    std::size_t QueuedShows() const { return _queued.size(); }
    const std::vector<RewardWidget*>& SpawnedRewards() const { return _spawnedRewards; }
    const std::vector<CurrencyWidget*>& SpawnedCurrencies() const { return _spawnedCurrencies; }
    Engine::Button* ChestButton() const { return _chestButton.Get(); }
    SkinRewardReveal* SkinReveal() const { return _skinReveal.Get(); }
    Engine::SkeletonGraphic* ChestSkeleton() const { return _chestSkeleton.Get(); }
    Engine::UiParticleSystem* ChestIdleParticle() const { return _chestIdleParticle.Get(); }
    Engine::UiParticleSystem* ChestExplosionParticle() const { return _chestExplosionParticle.Get(); }
    Engine::UiParticleSystem* CoinBurstParticle() const { return _autoTripleCoinBurst.Get(); }
    Engine::GameObject* RewardsLeftView() const { return _rewardsLeftView.Get(); }
    Engine::RectTransform* CurrencyBar() const { return _currencyBarHolder.Get(); }
    AudioClipAsset* LastChestSound() const { return _lastChestSound; }

    // Authored values.
    float _topBarAppearDuration = 0.3f;
    float _currencyBarHiddenY = 800;
    float _currencyBarShownY = 300;
    float _firstRewardDelay = 0.1f;
    float _rewardStagger = 0.2f;
    float _grantDelayAfterOpen = 0.75f;
    float _closeDelayAfterGrant = 0.5f;
    int _maxFlightIcons = 100;
    float _autoTripleCoinBurstDuration = 1.5f;
    bool _celebrateAutoTripleRewards = false;
    std::string _chestIdleAnimation = "closed_static";
    std::string _chestOpenAnimation = "next_reward";
    float _rewardsDelayAfterChestOpen = 0.6f;
    float _chestExplosionParticleDelay = 0.3f;
    AudioClipAsset* _chestOpenSound = nullptr;
    AudioClipAsset* _premiumChestOpenSound = nullptr;
    ChestType _premiumChestType = ChestType::Chest5;

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnShow() override;
    void OnHide() override;

private:
    struct Showing {
        std::vector<RewardEntry> rewards;
        std::vector<Currency*> currencies;
        bool isChest = false;
        ChestType chestType = ChestType::None;
        Customization::SkinData* skin = nullptr;
    };
    void Begin(RewardScreenRequest request);
    void HandleClosed();
    void ReportGrant();
    Engine::Task<void> Reveal(Showing showing, Engine::CancellationToken token);
    Engine::Task<bool> ChestSequence(ChestType chestType, Engine::CancellationToken token);
    Engine::Task<void> GridSequence(const Showing& showing, Engine::CancellationToken token);
    Engine::Task<void> EntryReveal(const RewardEntry& entry, Currency* currency, RewardWidget& icon, CurrencyWidget& counter,
                                   Engine::CancellationToken token);
    Engine::Task<void> Flight(const RewardEntry& entry, Currency* currency, RewardWidget& icon, CurrencyWidget& counter,
                              Engine::CancellationToken token);
    Engine::Task<void> CoinBurst(RewardWidget& icon, Engine::CancellationToken token);
    Engine::Task<void> ChestBurst(Engine::CancellationToken token);
    void StopChestParticles();
    void StopCoinBursts();
    void SlideBar(float y, Engine::Ease ease);
    void EnsurePools();
    Engine::CancellationToken LifeToken();

    IRewardFlights* _flights = nullptr;
    Perks::Base::PerkManager* _perks = nullptr;
    RewardVisuals _visuals;
    Frostmere::UI::ScreenKit* _kit = nullptr;

    Engine::Ref<Engine::GameObject> _rewardsHolder, _chestObject, _chestButtonView, _rewardsLeftView;
    Engine::Ref<Engine::RectTransform> _currencyBarHolder;
    Engine::Ref<Engine::SkeletonGraphic> _chestSkeleton;
    Engine::Ref<Engine::UiParticleSystem> _chestIdleParticle, _chestOngoingParticle, _chestExplosionParticle;
    Engine::Ref<Engine::UiParticleSystem> _autoTripleCoinBurst, _autoTripleCoinBurstForeground;
    Engine::Ref<Engine::Button> _chestButton;
    Engine::Ref<Engine::Text> _rewardsLeftLabel;
    Engine::Ref<SkinRewardReveal> _skinReveal;

    std::unique_ptr<Engine::UiObjectPool> _rewardWidgetPool, _currencyWidgetPool;
    std::vector<RewardWidget*> _spawnedRewards;
    std::vector<CurrencyWidget*> _spawnedCurrencies;
    Engine::FlowSlot _revealCts;
    Callback _onClosed, _onGrantedAnimationFinished;
    std::function<void()> _onShownStartReveal;
    std::deque<RewardScreenRequest> _queued;
    Phase _phase = Phase::Hidden;
    Engine::Tween _barTween;
    AudioClipAsset* _lastChestSound = nullptr;
    bool _chestLookMissing = false;
    Engine::Connection _closedSubscription;
};

} // namespace Frostmere::Runtime::Features::Rewards
