/*
 * Builds a working reward service in memory, so a test can grant rewards and read the resulting
 * balances, skins and stored queue. One object owns the currencies, the catalogue, the configs and
 * the applicators, and its service is wired to those same parts. Tests change the public fields
 * between calls, and the next grant or resolve works from the new values. Construction order
 * matters: the upgrade and the skins are made by helpers that use the members before them, and the
 * applicators then bind to the results. The free functions build reward entries and groups with
 * short defaults.
 */
#pragma once
// The reward road over a fresh store: the five currencies, a small skin catalogue, the tickets
// switch, the fallbacks and one upgrade whose price is the coin rewards' basis.
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/TicketFallbackConfig.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"

#include "EconomyTestSupport.h"

namespace RewardTest {

using namespace Frostmere::Runtime::Features::Rewards;

// A tracker whose level is whatever the test last wrote to index. Nothing here fires changed, so
// code under test sees a new level only when it asks for it.
struct Levels final : Frostmere::ILevelsProgressionTracker {
    int index = 0;
    Frostmere::LevelInfo info;
    Frostmere::CallbackList<int, int> changed;
    int OverallLevelIndex() const override { return index; }
    const Frostmere::LevelInfo& CurrentLevelInfo() const override { return info; }
    Frostmere::CallbackList<int, int>& OnLevelChanged() override { return changed; }
};

// The free and the exclusive skin both cost 0 and differ only in the exclusive flag. SkinDiamonds
// is what a skin reward pays when it has nothing to unlock.
constexpr std::int32_t PricedSkin = 14, FreeSkin = 3, ExclusiveSkin = 8, SkinDiamonds = 5;

// Everything the service stands on, in an order that lets each part refer to the ones above it.
struct Road {
    Frostmere::Currency coins{"_coins", "Coins"}, gems{"_diamonds", "Gems"}, diamonds{"_hard", "Diamonds"},
        tickets{"_sledpass", "Tickets"}, event{"_event_income_currency", "Event"};
    Frostmere::Currencies currencies{{&coins, &gems, &diamonds, &tickets, &event}};
    EconomyTest::PriceTables prices;
    Frostmere::UpgradeGroupState shared;
    std::unique_ptr<Frostmere::UpgradePrefsInt> upgrade;
    std::unique_ptr<Frostmere::Customization::SkinsDatabase> skins;
    int ticketsEnabled = 1;
    // The switch is read through this at each call, so a test can flip ticketsEnabled after
    // construction. A Road must therefore stay where it was built.
    Frostmere::TicketsFeatureConfig ticketsFeature{[this] { return ticketsEnabled; }, [] { return 3; }};
    // Exact ticket amounts map to gems: 5 tickets give 7. An amount not in the table, such as 6,
    // gives 20.
    Frostmere::TicketFallbackConfig ticketFallback{{{5, 7}, {10, 12}}, 20};
    SkinRewardFallbackConfig skinFallback{SkinDiamonds};
    PercentageOfUpgradesConfig percentage;
    Levels levels;
    PendingRewardsStorage storage;
    Applicators::CurrencyRewardApplicator currency{currencies, percentage};
    Applicators::TicketRewardApplicator ticket{currencies, ticketsFeature, levels, ticketFallback};
    Applicators::AutoTripleRewardApplicator autoTriple;
    // This dereferences skins while the members are being initialised, so the catalogue has to be
    // declared above it.
    Applicators::SkinRewardApplicator skin{currencies, *skins, skinFallback};
    Applicators::ConsumableBoosterRewardApplicator booster;
    RewardGranterService service{currencies, {&currency, &ticket, &autoTriple, &skin, &booster}, storage};

    explicit Road(int averagePrice = 1000)
        : upgrade(MakeUpgrade(averagePrice)), skins(MakeSkins()), percentage({upgrade.get()}, {upgrade.get()}) {
        // Above the ticket activation level of 3, so tickets are paid as tickets unless a test
        // lowers it.
        levels.index = 9;
    }

    // Runs from the initialiser list, so it may use only members declared before upgrade: coins,
    // prices and shared. All the prices are equal, which makes their average exactly the price
    // passed in.
    std::unique_ptr<Frostmere::UpgradePrefsInt> MakeUpgrade(int price) {
        prices.Fill("Upgrades", "sled", 5, [price](int) { return price; });
        Frostmere::UpgradePrefsInt::Settings s;
        s.id = "upgrade_sled";
        s.name = "Sled";
        s.upgradeType = Frostmere::UpgradeType::Sled;
        s.softCurrency = &coins;
        // The file and property must match the two names given to Fill, which key the price table.
        s.upgradesConfig._file = "Upgrades";
        s.upgradesConfig._property = "sled";
        return std::make_unique<Frostmere::UpgradePrefsInt>(s, shared, prices);
    }
    std::unique_ptr<Frostmere::Customization::SkinsDatabase> MakeSkins() {
        std::vector<std::unique_ptr<Frostmere::Customization::SkinData>> items;
        for (auto [id, price] : {std::pair{PricedSkin, 300}, std::pair{FreeSkin, 0}, std::pair{ExclusiveSkin, 0}}) {
            Frostmere::Customization::ItemData::Fields f;
            f.IsExclusive = id == ExclusiveSkin;
            f.ID = id;
            f.Index = id;
            f.Price = price;
            f.currency = &coins;
            f.Name = "skin " + std::to_string(id);
            items.push_back(std::make_unique<Frostmere::Customization::SkinData>(std::move(f)));
        }
        return std::make_unique<Frostmere::Customization::SkinsDatabase>(std::move(items));
    }
};

inline RewardEntry Entry(RewardType type, std::int32_t amount, float percentage = 0) {
    return RewardEntry{type, amount, percentage, ChestType::None};
}
inline LiveOpsReward Group(std::vector<RewardEntry> entries, RewardPresentation presentation = RewardPresentation::Normal,
                           ChestType chest = ChestType::None) {
    return LiveOpsReward{presentation, chest, std::move(entries)};
}

} // namespace RewardTest
