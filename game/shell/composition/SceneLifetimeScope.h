#pragma once
// The game scene's root scope. It composes the whole game in three steps: shared instances and
// the feature installers in their fixed order, the scene components other services need, and
// the developer tools.
#include "engine/di/IInstaller.h"
#include "engine/di/LifetimeScope.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Frostmere {

// The order in which the features compose. This list is the one place that order lives; a
// feature fills its slot when it is part of the build.
enum class FeatureInstaller : int {
    Analytics,
    Economy,
    Levels,
    Player,
    CoreServices,
    Quests,
    FreeChest,
    GameOver,
    InterstitialAds,
    PiggyBank,
    DailyLoginReward,
    SpriteLibrary,
    Rewards,
    EventPass,
    FarmFestV2,
    ChainOffer,
    WeeklyTasks,
    WelcomeBackGift,
    CoinRush,
    BlackFriday,
    ConsumableBooster,
    ChristmasOffer,
    WinterGiftTrail,
    Count,
    // A feature that brings no installer of its own.
    None = Count
};

class SceneLifetimeScope final : public Engine::LifetimeScope {
public:
    using Registration = std::function<void(Engine::ContainerBuilder&)>;

    void SetInstaller(FeatureInstaller slot, std::unique_ptr<Engine::IInstaller> installer);
    // Stand-ins for what a later feature may bring, registered before everything else: the
    // container returns the last registration under a key, so the real one replaces them.
    void AddDefault(Registration registration) { _defaults.push_back(std::move(registration)); }
    // Shared instances registered before any installer (the currencies, the ticket multiplier
    // settings), in the order added.
    void AddSharedInstance(Registration registration) { _sharedInstances.push_back(std::move(registration)); }
    // Scene components registered after the installers, in the order added.
    void AddSceneComponent(Registration registration) { _sceneComponents.push_back(std::move(registration)); }
    void AddCheat(Registration registration) { _cheats.push_back(std::move(registration)); }

protected:
    void Configure(Engine::ContainerBuilder& builder) override;

private:
    void InstallDomains(Engine::ContainerBuilder& builder);
    void RegisterSceneComponents(Engine::ContainerBuilder& builder);
    void RegisterCheats(Engine::ContainerBuilder& builder);

    std::array<std::unique_ptr<Engine::IInstaller>, static_cast<std::size_t>(FeatureInstaller::Count)> _installers;
    std::vector<Registration> _defaults;
    std::vector<Registration> _sharedInstances;
    std::vector<Registration> _sceneComponents;
    std::vector<Registration> _cheats;
};

} // namespace Frostmere
