// The shipped data read against the game that reads it, in the whole game as the executable
// builds it: every reward the data sets give resolves to an item the reward road can grant, and
// every task kind the task data uses is counted when the game's own producer acts.
#include "WholeGameFixture.h"

#include "engine/core/GameObject.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/economy/chests/ui/ChestScreens.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardApplicators.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/currencies/Currencies.h"
#include "game/store/StoreScreen.h"
#include "game/tasks/TasksManager.h"
#include "game/ui/UIManager.h"

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using Rewards::RewardEntry;
using Rewards::RewardType;

std::filesystem::path DataFolder() { return std::filesystem::path(BRINDLE_SOURCE_DIR) / "content" / "data"; }

nlohmann::json Read(const std::string& file) {
    std::ifstream in(DataFolder() / file);
    return nlohmann::json::parse(in);
}

// Every reward entry ({Type, Amount, Percentage, ChestType}) anywhere in a document, with where it is.
void CollectEntries(const nlohmann::json& node, const std::string& at, std::vector<std::pair<std::string, RewardEntry>>& out) {
    if (node.is_object()) {
        if (node.contains("Type") && node.contains("Amount") && node.contains("Percentage") && node["Type"].is_number()) {
            out.push_back({at, RewardEntry{static_cast<RewardType>(node["Type"].get<int>()), node["Amount"].get<std::int32_t>(),
                                           node["Percentage"].get<float>(), Rewards::ChestType::None}});
            return;
        }
        for (const auto& [key, value] : node.items()) CollectEntries(value, at + "/" + key, out);
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) CollectEntries(node[i], at + "/" + std::to_string(i), out);
    }
}

class ShippedData : public CompositionTest::WholeGame {
protected:
    Quests::TasksManager& Daily() { return container->Resolve<Quests::TasksManager>(); }
    // A task of the shipped data, made by the game's own factory around a fresh record, listening.
    Quests::Task& Listening(const Quests::TaskDefinition& definition) {
        records.push_back(std::make_unique<Quests::TaskProgress>(definition.id + "_check", 1e9f));
        std::unique_ptr<Quests::Task> task;
        EXPECT_TRUE(container->Resolve<Quests::TaskFactory>().Create(definition, records.back().get(), task)) << definition.id;
        task->Start();
        tasks.push_back(std::move(task));
        return *tasks.back();
    }
    // Plays the advert that is on the overlay to its end.
    void WatchToTheEnd() {
        Frames(6 * 60);
        container->Resolve<Store::IAPStoreUI>().Overlay()->Finish();
        Frames(2);
    }
    std::vector<std::unique_ptr<Quests::TaskProgress>> records;
    std::vector<std::unique_ptr<Quests::Task>> tasks;
};

TEST_F(ShippedData, EveryRewardOfTheShippedDataSetsIsAnItemTheRewardRoadGrants) {
    auto& road = container->Resolve<Rewards::RewardGranterService>();
    auto applicators = container->ResolveAll<Rewards::Applicators::IRewardApplicator>();
    auto& skins = container->Resolve<Customization::SkinsDatabase>();
    std::vector<std::pair<std::string, RewardEntry>> entries;
    for (const auto& file : std::filesystem::directory_iterator(DataFolder()))
        if (file.path().extension() == ".json" && file.path().filename() != "manifest.json")
            CollectEntries(Read(file.path().filename().string()), file.path().filename().string(), entries);
    ASSERT_GT(entries.size(), 50u) << "the calendar, the festival and the weekly track alone give more";
    for (const auto& [at, entry] : entries) {
        const bool applicable = std::any_of(applicators.begin(), applicators.end(), [&](auto* a) { return a->CanApply(entry.Type); });
        EXPECT_TRUE(applicable) << at << ": no applicator for kind " << static_cast<int>(entry.Type);
        if (!applicable) continue;
        const RewardEntry paid = road.ResolveForPlayer(entry);
        if (entry.Type == RewardType::Skin) {
            const auto* skin = skins.Find(entry.Amount);
            EXPECT_NE(skin, nullptr) << at << ": skin " << entry.Amount << " is not in the catalogue";
            EXPECT_EQ(paid.Type, RewardType::Skin) << at << ": skin " << entry.Amount << " cannot be won, it pays " << paid.Amount;
        } else if (entry.Type == RewardType::AutoTripleRewards || entry.Type == RewardType::DoubleRocketBoosterConsumableTime) {
            EXPECT_TRUE(entry.Amount > 0 || entry.Percentage > 0) << at << ": a perk of no time";
        } else {
            EXPECT_GT(paid.Amount, 0) << at << ": pays nothing";
        }
    }

    // The task data: currency rewards in a currency of the game, chests on the chests' stage.
    const auto* taskChest = container->Resolve<Chests::ChestOpeningService>().FindChest(Quests::TasksManager::DAILY_TASK_CHEST_LABEL);
    ASSERT_NE(taskChest, nullptr) << "the daily task chest has no stage";
    EXPECT_FALSE(taskChest->RewardStrategy->GetRewardItems().empty());
    for (const auto& [id, definition] : Daily().Definitions()) {
        ASSERT_NE(definition.rewardDefinition, nullptr) << id;
        if (auto* currency = dynamic_cast<const Quests::TaskRewardDefinitionCurrency*>(definition.rewardDefinition.get())) {
            EXPECT_NE(currency->GetCurrency(), nullptr) << id;
            EXPECT_GT(currency->GetAmount(), 0) << id;
        } else {
            EXPECT_NE(dynamic_cast<const Quests::TaskRewardDefinitionChest*>(definition.rewardDefinition.get()), nullptr) << id;
        }
    }
    for (const auto& day : Read("WeeklyTasks.json").at("Days"))
        for (const auto& task : day.at("Tasks")) EXPECT_GT(task.at("CurrencyReward").get<int>(), 0) << task.at("Id");
}

// kind → the real action of the game that feeds it.
TEST_F(ShippedData, EveryTaskKindOfTheShippedTaskDataIsCountedByItsProducer) {
    auto& currencies = container->Resolve<Currencies>();
    auto& upgrades = container->Resolve<UpgradesManager>();
    auto& store = container->Resolve<Store::IAPStoreUI>();
    auto& chests = container->Resolve<Chests::ChestOpeningService>();
    currencies.Coins().AddValue(1000000, false);
    currencies.Gems().AddValue(10000, false);
    const auto buy = [](UpgradePrefsInt* upgrade) { ASSERT_TRUE(upgrade && upgrade->Purchase(CurrencyType::Soft, {}, "check", "check")); };
    const auto watchTile = [&](Currency& currency) {
        for (auto& tile : store.Tiles())
            if (tile.currency == &currency) {
                store.WatchVideo(tile);
                WatchToTheEnd();
                return;
            }
        ADD_FAILURE() << "no video tile for " << currency.Name();
    };
    // A chest opened on its stage, tripled for a video, then collected.
    const auto openAndTriple = [&] {
        ASSERT_TRUE(chests.Show(*chests.FindChest("RegularChest"), "check", {}, {}));
        Frames(5);
        auto* screen = game->FindComponent<Chests::UI::RegularRewardUI>();
        ASSERT_NE(screen, nullptr);
        screen->GetReward();
        ASSERT_TRUE(FramesUntil([&] { return screen->_resultWindow->GetGameObject().ActiveInHierarchy(); }));
        screen->_resultWindow->onClickRewarded();
        WatchToTheEnd();
    };
    const std::map<std::string, std::function<void()>> producers = {
        {"login", [&] { Frames(4 * 60); }},
        {"open_chest", openAndTriple},
        {"triple_it", openAndTriple},
        {"ads_diamonds", [&] { watchTile(currencies.Diamonds()); }},
        {"rv_watched", [&] { watchTile(currencies.Gems()); }},
        {"spend_coins", [&] { buy(upgrades.Slingshot()); }},
        {"any_upgrade", [&] { buy(upgrades.Sled()); }},
        {"slingshot_upgrade", [&] { buy(upgrades.Slingshot()); }},
        {"sled_upgrade", [&] { buy(upgrades.Sled()); }},
        {"income_upgrade", [&] { buy(upgrades.Income()); }},
        {"rocket_upgrade", [&] { buy(upgrades.Booster()); }},
        {"char_purchase",
         [&] {
             // The skins shop: a cell of a skin for sale picked, then its buy button.
             auto& ui = container->Resolve<UI::UIManager>();
             ui.SetState(GameState::Shop);
             Frames(60);
             std::vector<UI::Shop::ShopItemUI*> cells;
             game->FindComponents(cells, false);
             UI::Shop::ShopItemUI* forSale = nullptr;
             for (auto* cell : cells)
                 if (auto* skin = dynamic_cast<Customization::SkinData*>(cell->Data()))
                     if (!skin->IsPurchased() && !skin->IsExclusive() && skin->Price() > 0) forSale = cell;
             ASSERT_NE(forSale, nullptr) << "the shop shows no skin for sale";
             forSale->OnClick();
             Frames(2);
             game->FindComponent<UI::Shop::SkinsShopUI>()->OnClickPurchase();
             Frames(2);
             ui.SetState(GameState::Menu);
             Frames(40);
         }},
    };
    // The kinds the ride feeds (distance, air, tricks, ramps, rocket, launches, pickups, levels,
    // the best-distance flag) are the run's: RideTaskKindsTests rides them.
    const std::set<std::string> ridden = {"airtime",   "air_tricks", "collect_coins", "complete_levels", "crash_distance", "ramp_jumps",
                                          "rocket_use", "sled_distance", "sling_shot", "speed",           "touch_flag"};
    // Only the winter calendar's doors sell for diamonds, in December; its tests buy them.
    const std::set<std::string> seasonal = {"spend_diamonds"};
    std::set<std::string> used;
    for (const auto& [id, definition] : Daily().Definitions()) used.insert(definition.type);
    for (const auto& day : Read("WeeklyTasks.json").at("Days"))
        for (const auto& task : day.at("Tasks")) used.insert(task.at("Type").get<std::string>());
    for (const auto& kind : used) {
        if (ridden.count(kind) || seasonal.count(kind)) continue;
        const auto producer = producers.find(kind);
        if (producer == producers.end()) {
            ADD_FAILURE() << "\"" << kind << "\" has no producer in the game";
            continue;
        }
        const Quests::TaskDefinition* definition = nullptr;
        for (const auto& [id, d] : Daily().Definitions())
            if (d.type == kind) definition = &d;
        if (!definition) continue; // a weekly-only kind of the same rules
        Quests::Task& task = Listening(*definition);
        producer->second();
        EXPECT_GT(task.progress.Value(), 0) << "\"" << kind << "\" was not counted";
        if (chests.IsOpen()) chests.Hide(GameState::Menu);
        Frames(2);
    }
}

} // namespace
