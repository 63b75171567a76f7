#pragma once
// A chest asset and what decides its content: the one strategy pays the average upgrade price
// times the remote chest multiplier in one currency.
#include "game/economy/rewards/RewardModel.h"
#include "game/shell/events/IEvent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
class AudioClipAsset;
class Currency;
class UpgradePrefsInt;
} // namespace Frostmere

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine

namespace Frostmere::Runtime::Features::Chests {

using Rewards::RewardItem;

class RewardProviderStrategy {
public:
    virtual ~RewardProviderStrategy() = default;
    virtual std::vector<RewardItem> GetRewardItems() const = 0;
};

class Chest;

struct ChestConfig {
    std::string ID;
    // Builds the chest's object (with its Chest component) under the stage's holder.
    std::function<Chest&(Engine::Transform& holder)> ChestTemplate;
    std::shared_ptr<RewardProviderStrategy> RewardStrategy;
    bool AllowRewardedVideo = true;
    AudioClipAsset* OpenSound = nullptr;
};

// The chests that other features open through the opening service.
class IChestCatalog {
public:
    virtual ~IChestCatalog() = default;
    // The chest of every daily task whose reward is a chest ("DailyTaskChest").
    virtual const ChestConfig& DailyTaskChest() const = 0;
};

struct ChestResult {
    std::vector<RewardItem> Items;
    bool AllowRewardedVideo = false;
};

} // namespace Frostmere::Runtime::Features::Chests

namespace Frostmere::Gameplay {
// Raised when a chest opens; the chest itself leaves `chest` empty.
struct ChestCollectedEvent : IEvent {
    const Runtime::Features::Chests::ChestConfig* chest = nullptr;
};
} // namespace Frostmere::Gameplay

namespace Frostmere::Runtime::Features::Chests::Strategies {

class UpgradesBasedSoftStrategy final : public RewardProviderStrategy {
public:
    static constexpr float ShippedMultiplier = 1.5f;

    // multiplierCell: the remote "Economy" / "chestMultiplier" / "value" text, nothing while the
    // data sets are not ready or the cell is missing.
    using MultiplierCell = std::function<std::optional<std::string>()>;
    UpgradesBasedSoftStrategy(Currency* currency, std::vector<UpgradePrefsInt*> upgrades, MultiplierCell multiplierCell,
                              float defaultMultiplier = ShippedMultiplier);

    std::vector<RewardItem> GetRewardItems() const override;

    // The steps, for tests: the truncated average of the prices, the checked multiplier, the amount.
    static std::int32_t AveragePrice(const std::vector<std::int32_t>& prices);
    float Multiplier() const;
    static std::int32_t Amount(std::int32_t average, float multiplier);
    // The data-set cell, when the data sets are initialised.
    static MultiplierCell FromDataSets();

private:
    Currency* _currency;
    std::vector<UpgradePrefsInt*> _upgrades;
    MultiplierCell _multiplierCell;
    float _defaultMultiplier;
};

} // namespace Frostmere::Runtime::Features::Chests::Strategies
