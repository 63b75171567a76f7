#include "game/economy/RewardsFeature.h"

#include "engine/di/ContainerBuilder.h"
#include "engine/di/EntryPoints.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/TicketFallbackConfig.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"

namespace Frostmere::Runtime::Features::Rewards {

using Engine::Lifetime;
using namespace Applicators;

namespace {

// Until the reward screen lands, a group is granted and closed the moment it is shown, so no
// reward waits for a screen that is not there.
class InstantRewardScreen final : public IRewardScreen {
public:
    void Show(RewardScreenRequest request) override {
        if (request.onGrantedAnimationFinished) request.onGrantedAnimationFinished();
        if (request.onClosed) request.onClosed();
    }
};

class NoFlights final : public IRewardFlyUpFade {
public:
    void Play(const std::vector<RewardEntry>&, std::function<void(bool)> onFinished) override { onFinished(true); }
};

// Gems for a locked ticket reward: two a ticket, capped for larger rewards.
std::vector<TicketFallbackConfig::Entry> ShippedTicketFallback() {
    return {{1, 2}, {2, 4}, {3, 6}, {5, 10}, {10, 20}};
}

} // namespace

void RewardsInstaller::Install(Engine::ContainerBuilder& builder) {
    builder.Register<TicketFallbackConfig>(Lifetime::Single, [](Engine::Container&) {
        return std::make_unique<TicketFallbackConfig>(ShippedTicketFallback(), 20);
    }).AsSelf();
    builder.Register<SkinRewardFallbackConfig>(Lifetime::Single, [](Engine::Container&) {
        return std::make_unique<SkinRewardFallbackConfig>(5);
    }).AsSelf();
    builder.Register<PercentageOfUpgradesConfig>(Lifetime::Single, [](Engine::Container& c) {
        auto& upgrades = c.Resolve<UpgradesManager>();
        std::vector<UpgradePrefsInt*> main;
        for (auto* upgrade : {upgrades.Slingshot(), upgrades.Sled(), upgrades.Income(), upgrades.Booster()})
            if (upgrade) main.push_back(upgrade);
        return std::make_unique<PercentageOfUpgradesConfig>(main, main);
    }).AsSelf();
    builder.Register<PendingRewardsStorage>(Lifetime::Single).AsSelf();
    // Registered in dispatch order: the service takes them as one sequence in that order.
    builder.Register<CurrencyRewardApplicator>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<CurrencyRewardApplicator>(c.Resolve<Currencies>(), c.Resolve<PercentageOfUpgradesConfig>());
    }).As<IRewardApplicator>();
    builder.Register<TicketRewardApplicator>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<TicketRewardApplicator>(c.Resolve<Currencies>(), c.Resolve<TicketsFeatureConfig>(),
                                                        c.Resolve<ILevelsProgressionTracker>(),
                                                        c.Resolve<TicketFallbackConfig>());
    }).As<IRewardApplicator>();
    builder.Register<AutoTripleRewardApplicator>(Lifetime::Single).As<IRewardApplicator>();
    builder.Register<SkinRewardApplicator>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<SkinRewardApplicator>(c.Resolve<Currencies>(), c.Resolve<Customization::SkinsDatabase>(),
                                                      c.Resolve<SkinRewardFallbackConfig>());
    }).As<IRewardApplicator>();
    builder.Register<ConsumableBoosterRewardApplicator>(Lifetime::Single).As<IRewardApplicator>();
    builder.Register<RewardGranterService>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<RewardGranterService>(c.Resolve<Currencies>(), c.ResolveAll<IRewardApplicator>(),
                                                      c.Resolve<PendingRewardsStorage>());
    }).AsSelf();
    builder.Register<RewardGranterController>(Lifetime::Single, [](Engine::Container& c) {
        return std::make_unique<RewardGranterController>(c.Resolve<RewardGranterService>(), c.Resolve<IRewardScreen>(),
                                                         c.Resolve<IRewardFlyUpFade>(),
                                                         c.Resolve<Customization::SkinsDatabase>());
    }).AsSelf().As<Engine::IStartable>().As<Engine::IDisposable>();
}

void RewardsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    builder.Scope().AddDefault([](Engine::ContainerBuilder& c) {
        c.Register<InstantRewardScreen>(Lifetime::Single).As<IRewardScreen>();
        c.Register<NoFlights>(Lifetime::Single).As<IRewardFlyUpFade>();
    });
    builder.SetInstaller(std::make_unique<RewardsInstaller>());
}

} // namespace Frostmere::Runtime::Features::Rewards
