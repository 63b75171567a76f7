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
#include "engine/core/Log.h"
#include "game/liveops/blackfriday/BlackFridayController.h"
#include "game/liveops/chain/ChainOffer.h"
#include "game/liveops/christmas/ChristmasOfferController.h"
#include "game/liveops/coinrush/CoinRushController.h"
#include "game/liveops/daily/DailyLoginRewardController.h"
#include "game/liveops/piggy/PiggyBank.h"
#include "game/liveops/welcomeback/WelcomeBackGift.h"
#include "game/liveops/winter/WinterGiftTrailController.h"
#include "game/store/HillHelper.h"
#include "game/store/LeacherOffer.h"
#include "game/store/Products.h"
#include "game/store/ReviewShop.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/store/offers/ConversionOfferScreens.h"
#include "game/store/offers/OfferBlocks.h"
#include "game/tasks/ui/TasksScreens.h"
#include "game/ui/GameScreens.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupManager.h"
#include "game/ui/settings/SettingsUI.h"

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

// Reads the shipped JSON files and the catalogues the running game built from them, and holds both
// against the game's services. Rewards are put to the reward applicators and to the reward road's
// resolution, popup ids to the popup manager, and task kinds to tasks that listen while the
// matching action is carried out. The checks mostly record a failure and go on, so that one run
// reports as many broken entries as it can, each with its place in the data.
std::filesystem::path DataFolder() { return std::filesystem::path(BRINDLE_SOURCE_DIR) / "content" / "data"; }

// A missing or malformed file makes the parser throw, which fails the test; it never passes as an
// empty document.
nlohmann::json Read(const std::string& file) {
    std::ifstream in(DataFolder() / file);
    return nlohmann::json::parse(in);
}

// Every reward entry ({Type, Amount, Percentage, ChestType}) anywhere in a document, with where it is.
void CollectEntries(const nlohmann::json& node, const std::string& at, std::vector<std::pair<std::string, RewardEntry>>& out) {
    if (node.is_object()) {
        // An object counts as a reward by its shape, whatever key it is stored under. Type has to
        // be a number, which keeps out objects that use the same key for a name.
        if (node.contains("Type") && node.contains("Amount") && node.contains("Percentage") && node["Type"].is_number()) {
            out.push_back({at, RewardEntry{static_cast<RewardType>(node["Type"].get<int>()), node["Amount"].get<std::int32_t>(),
                                           node["Percentage"].get<float>(), Rewards::ChestType::None}});
            // An entry is a leaf: nothing inside it is searched for further entries.
            return;
        }
        // The path grows by one step at each level, so an entry that is the second element of Days
        // in WeeklyTasks.json is reported as WeeklyTasks.json/Days/1.
        for (const auto& [key, value] : node.items()) CollectEntries(value, at + "/" + key, out);
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) CollectEntries(node[i], at + "/" + std::to_string(i), out);
    }
}

// Tasks made for a check are kept here until the test ends, together with the records they write
// to.
class ShippedData : public CompositionTest::WholeGame {
protected:
    Quests::TasksManager& Daily() { return container->Resolve<Quests::TasksManager>(); }
    // A task of the shipped data, made by the game's own factory around a fresh record, listening.
    Quests::Task& Listening(const Quests::TaskDefinition& definition) {
        // The record is stored first because the task is handed a plain pointer to it. The suffix
        // gives the record an id apart from the definition's own.
        records.push_back(std::make_unique<Quests::TaskProgress>(definition.id + "_check", 1e9f));
        std::unique_ptr<Quests::Task> task;
        EXPECT_TRUE(container->Resolve<Quests::TaskFactory>().Create(definition, records.back().get(), task)) << definition.id;
        task->Start();
        tasks.push_back(std::move(task));
        // The reference stays valid as more tasks are added: a growing vector moves the owning
        // pointers, not the tasks they point to.
        return *tasks.back();
    }
    // Plays the advert that is on the overlay to its end.
    void WatchToTheEnd() {
        // Lets the advert run for six seconds before it is finished by hand; the two frames
        // afterwards leave time for the reward to reach its listeners.
        Frames(6 * 60);
        container->Resolve<Store::IAPStoreUI>().Overlay()->Finish();
        Frames(2);
    }
    // Declared before the tasks and so destroyed after them, since the tasks point into these
    // records.
    std::vector<std::unique_ptr<Quests::TaskProgress>> records;
    std::vector<std::unique_ptr<Quests::Task>> tasks;
};

TEST_F(ShippedData, EveryRewardOfTheShippedDataSetsIsAnItemTheRewardRoadGrants) {
    auto& road = container->Resolve<Rewards::RewardGranterService>();
    auto applicators = container->ResolveAll<Rewards::Applicators::IRewardApplicator>();
    auto& skins = container->Resolve<Customization::SkinsDatabase>();
    std::vector<std::pair<std::string, RewardEntry>> entries;
    // Takes the JSON files directly in the data folder, without going into subfolders, and leaves
    // out the manifest.
    for (const auto& file : std::filesystem::directory_iterator(DataFolder()))
        if (file.path().extension() == ".json" && file.path().filename() != "manifest.json")
            CollectEntries(Read(file.path().filename().string()), file.path().filename().string(), entries);
    // Guards against an empty pass: if the shape test stopped matching the data, the loop below
    // would have nothing to fail on.
    ASSERT_GT(entries.size(), 50u) << "the calendar, the festival and the weekly track alone give more";
    for (const auto& [at, entry] : entries) {
        const bool applicable = std::any_of(applicators.begin(), applicators.end(),
                                            [&](auto* a) { return a->CanApply(entry.Type); });
        EXPECT_TRUE(applicable) << at << ": no applicator for kind " << static_cast<int>(entry.Type);
        // The failure is already recorded. Resolving a reward that nothing can apply would add no
        // information, so the next entry is taken.
        if (!applicable) continue;
        // What the player would really receive, which can differ from the entry in the data; most
        // of the checks below look at this result.
        const RewardEntry paid = road.ResolveForPlayer(entry);
        // For a skin, Amount is the skin's id and not a quantity. The kind has to survive the
        // resolution as well: a skin that turns into another reward is in the catalogue but cannot
        // be won.
        if (entry.Type == RewardType::Skin) {
            const auto* skin = skins.Find(entry.Amount);
            EXPECT_NE(skin, nullptr) << at << ": skin " << entry.Amount << " is not in the catalogue";
            EXPECT_EQ(paid.Type, RewardType::Skin)
                << at << ": skin " << entry.Amount << " cannot be won, it pays " << paid.Amount;
        } else if (entry.Type == RewardType::AutoTripleRewards || entry.Type == RewardType::DoubleRocketBoosterConsumableTime) {
            // These two kinds are judged by the entry as written, and either of its two numbers
            // may carry the value.
            EXPECT_TRUE(entry.Amount > 0 || entry.Percentage > 0) << at << ": a perk of no time";
        } else {
            EXPECT_GT(paid.Amount, 0) << at << ": pays nothing";
        }
    }

    // The task data: currency rewards in a currency of the game, chests on the chests' stage.
    const auto* taskChest = container->Resolve<Chests::ChestOpeningService>().FindChest(
        Quests::TasksManager::DAILY_TASK_CHEST_LABEL);
    ASSERT_NE(taskChest, nullptr) << "the daily task chest has no stage";
    EXPECT_FALSE(taskChest->RewardStrategy->GetRewardItems().empty());
    for (const auto& [id, definition] : Daily().Definitions()) {
        ASSERT_NE(definition.rewardDefinition, nullptr) << id;
        // The reward's class decides the check. Whatever is not a currency reward has to be a
        // chest reward, so a third kind of reward would fail in the other branch until it gets a
        // check of its own.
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

// Every product of the store pays what exists: its currency is one of the game's, its perk a perk
// the reward road grants, its content items the applicators take, and an offer's product has its
// offer to answer for it. The scheduled and Black Friday offers' rewards likewise.
TEST_F(ShippedData, EveryStoreProductAndOfferRewardIsAGrantableItem) {
    auto& road = container->Resolve<Rewards::RewardGranterService>();
    auto applicators = container->ResolveAll<Rewards::Applicators::IRewardApplicator>();
    auto& currencies = container->Resolve<Currencies>();
    // The currency is looked up by its own id and the addresses are compared, so a separate object
    // that merely carries a known id does not pass. An id that makes the lookup throw is reported
    // as a failure and does not end the test.
    const auto known = [&](const Currency* currency, const std::string& at) {
        ASSERT_NE(currency, nullptr) << at;
        EXPECT_NO_THROW(EXPECT_EQ(&currencies.Get(currency->ID()), currency) << at)
            << at << ": " << currency->ID() << " is not a currency of the game";
    };
    // Shared by the products and the offers. An empty group is a failure in itself, because the
    // loop over its entries would otherwise pass without checking anything.
    const auto grantable = [&](const Rewards::LiveOpsReward& group, const std::string& at) {
        EXPECT_FALSE(group.Rewards.empty()) << at << ": an empty reward";
        for (const auto& entry : group.Rewards) {
            const bool applicable = std::any_of(applicators.begin(), applicators.end(),
                                                [&](auto* a) { return a->CanApply(entry.Type); });
            EXPECT_TRUE(applicable) << at << ": no applicator for kind " << static_cast<int>(entry.Type);
            const RewardEntry paid = road.ResolveForPlayer(entry);
            // The two timed kinds are judged by the entry as written, the others by what it
            // resolves to for this player.
            if (entry.Type == RewardType::AutoTripleRewards || entry.Type == RewardType::DoubleRocketBoosterConsumableTime)
                EXPECT_TRUE(entry.Amount > 0 || entry.Percentage > 0) << at << ": a perk of no time";
            else
                EXPECT_TRUE(paid.Amount > 0 || paid.Percentage > 0)
                    << at << ": kind " << static_cast<int>(entry.Type) << " pays nothing";
        }
    };
    auto& catalog = container->Resolve<Store::ProductCatalog>();
    ASSERT_GT(catalog.AllProducts().size(), 10u);
    for (auto* product : catalog.AllProducts()) {
        const std::string at = product->ID();
        // The class tells which concrete type the product has, and the unchecked casts below rely
        // on that. There is no default case, so a new product class needs a case here before its
        // contents are looked at.
        switch (product->Class()) {
        case Store::ProductClass::Currency:
            known(&product->AsCurrency()->GetCurrency(), at);
            EXPECT_GT(product->AsCurrency()->CurrencyCount(), 0) << at;
            break;
        case Store::ProductClass::Discounted: {
            const auto* original = product->AsDiscounted()->OriginalProduct();
            ASSERT_NE(original, nullptr) << at;
            // It is not enough for the original to exist: the catalogue has to return that same
            // object for its id.
            EXPECT_EQ(catalog.FindById(original->ID()), original) << at << ": its original is not sold";
            break;
        }
        case Store::ProductClass::LimitedTimeOffer:
            // One offer can hold several packs, and each needs a known currency and a count above
            // zero.
            for (const auto& pack : static_cast<Store::LimitedTimeOfferProductData*>(product)->CurrenciesData()) {
                known(pack.currency, at);
                EXPECT_GT(pack.count, 0) << at;
            }
            break;
        case Store::ProductClass::NoAds: {
            auto* noAds = static_cast<Store::NoAdsProductData*>(product);
            // The bonus is optional: with a count of zero its currency is not looked at.
            if (noAds->BonusCount() > 0) known(noAds->BonusCurrency(), at);
            break;
        }
        case Store::ProductClass::Perk: {
            auto* perk = static_cast<Store::PerkProductData*>(product);
            // Declared outside the macro so that the assigned value can be used after it. If the
            // creation throws, the reward keeps its default value and is still passed on to the
            // next check.
            Rewards::LiveOpsReward reward;
            EXPECT_NO_THROW(reward = perk->CreateReward()) << at << ": perk " << perk->FeatureId() << " has no timed reward kind";
            grantable(reward, at);
            break;
        }
        case Store::ProductClass::ConsumableBooster:
            grantable(static_cast<Store::ConsumableBoosterProductData*>(product)->Reward(), at);
            break;
        case Store::ProductClass::FarmFestBundle:
            grantable(static_cast<Store::FarmFestBundleOfferProductData*>(product)->Reward(), at);
            break;
        case Store::ProductClass::EventPassPremium:
            // This product carries no reward to resolve here; what is checked is that it names the
            // pass instance it belongs to.
            EXPECT_FALSE(static_cast<Store::EventPassPremiumProductData*>(product)->InstanceId().empty()) << at;
            break;
        case Store::ProductClass::Offer:
            // A price shown crossed out beside an offer is never sold: without its offer it cannot be bought.
            if (!product->HasOwner()) {
                EXPECT_FALSE(product->OwnerAllows()) << at;
            }
            break;
        case Store::ProductClass::Plain: break;
        }
    }
    // Both results are kept in named locals because the list below holds pointers to them.
    const auto christmas = container->Resolve<ChristmasOffer::ChristmasOfferController>().GetDisplayData();
    const auto coinRush = container->Resolve<CoinRush::CoinRushController>().GetDisplayData();
    for (const auto& [name, data] : {std::pair{"christmas", &christmas}, std::pair{"coin rush", &coinRush}}) {
        // An offer without reward groups would slip through the loop, so it stops the test here.
        ASSERT_FALSE(data->Rewards.empty()) << name;
        for (const auto& group : data->Rewards) grantable(group, name);
    }
    const auto blackFriday = container->Resolve<BlackFriday::BlackFridayController>().GetDisplayData();
    // Black Friday has one more level than the two offers above: a list of offers, each with its
    // own reward groups.
    ASSERT_FALSE(blackFriday.Offers.empty());
    for (const auto& offer : blackFriday.Offers)
        for (const auto& group : offer.Rewards) grantable(group, "black friday");
}

// Every popup the game's controllers open by id, and those the shipped data names, is a built popup.
// (The reward screen and the chest-refresh offer are held by their controllers, not found by id.)
TEST_F(ShippedData, EveryPopupIdTheGameOpensIsABuiltPopup) {
    // Ids are taken from the classes that declare them where there is such a constant, so a
    // renamed id is followed here. One controller is built on the spot just to read its id, and
    // two ids come out of the FarmFest data file.
    std::vector<std::string> ids = {
        UI::SettingsPopup::Id,
        UI::QuitPromptId,
        Quests::UI::WeeklyTasksPopup::PopupId,
        Quests::UI::DailyTasksPopup::PopupId,
        LiveOps::WeeklyTasks::IWeeklyTasksResetScreen::PopupId,
        "OutOfTickets",
        ChristmasOffer::ChristmasOfferController::PopupId,
        CoinRush::CoinRushController::PopupId,
        BlackFriday::BlackFridayViews::PopupId,
        Piggybank::PiggyBankViews::PopupId,
        Piggybank::PiggyBankViews::RewardPopupId,
        ChainOffer::ChainOfferViews::PopupId,
        DailyLoginReward::DailyLoginRewardViews::PopupId,
        WelcomeBackGift::WelcomeBackGiftViews::PopupId,
        WinterGiftTrail::WinterGiftTrailViews::IntroPopupId,
        WinterGiftTrail::WinterGiftTrailViews::CalendarPopupId,
        WinterGiftTrail::WinterGiftTrailViews::MissedDaysPopupId,
        Store::ConversionOfferViews::BoosterPopupId,
        Store::HillHelperController::PopupId,
        Runtime::Features::LeacherSegmentation::LeacherOfferController::PopupId,
        Store::StarterPackPopup::Id,
        Store::ConversionOfferViews::LimitedPopupId,
        Store::ConversionOfferViews::RepurchasePopupId,
        "FarmFest",
        "FarmFestIntroWithSkin",
        "FarmFestIntroRewards",
        Store::DoubleRocketBoosterOfferController{nullptr, container->Resolve<Store::IAPStoreUI>(),
                                                  container->Resolve<DoubleRocketBoosterConsumable::IConsumableBoosterService>()}
            ._popupId,
        Read("FarmFestV2.json").at("EventPass").at("LeavingPopupId").get<std::string>(),
        Read("FarmFestV2.json").at("EventPass").at("PopupId").get<std::string>()};
    auto& popups = container->Resolve<UI::PopupManager>();
    // Has to exist before the lookups, since it is their messages it is meant to catch.
    Engine::LogCapture log;
    // Asked for as the common base class, so this tests that the id is registered and not which
    // popup answers to it.
    for (const auto& id : ids) EXPECT_NE(popups.GetPopup<UI::PopupBase>(UI::PopupId(id)), nullptr) << "no popup \"" << id << "\"";
    EXPECT_EQ(log.Count("No popup registered"), 0);
}

// kind → the real action of the game that feeds it.
TEST_F(ShippedData, EveryTaskKindOfTheShippedTaskDataIsCountedByItsProducer) {
    auto& currencies = container->Resolve<Currencies>();
    auto& upgrades = container->Resolve<UpgradesManager>();
    auto& store = container->Resolve<Store::IAPStoreUI>();
    auto& chests = container->Resolve<Chests::ChestOpeningService>();
    // Paid in before any of the checked tasks listens, so this money does not count as their
    // progress, and the purchases below can be afforded.
    currencies.Coins().AddValue(1000000, false);
    currencies.Gems().AddValue(10000, false);
    // A missing upgrade and a refused purchase both fail here. The assert leaves only this lambda,
    // so the caller goes on to the progress check.
    const auto buy = [](UpgradePrefsInt* upgrade) {
        ASSERT_TRUE(upgrade && upgrade->Purchase(CurrencyType::Soft, {}, "check", "check"));
    };
    // Finds the tile by the address of its currency and watches the first match; falling out of
    // the loop means the store offers no video for that currency.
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
        // The steps depend on one another: the reward screen is looked up a few frames after the
        // chest is shown, the reward is taken from it, and only when the result window is active
        // is its video button's callback called.
        ASSERT_TRUE(chests.Show(*chests.FindChest("RegularChest"), "check", {}, {}));
        Frames(5);
        auto* screen = game->FindComponent<Chests::UI::RegularRewardUI>();
        ASSERT_NE(screen, nullptr);
        screen->GetReward();
        ASSERT_TRUE(FramesUntil([&] { return screen->_resultWindow->GetGameObject().ActiveInHierarchy(); }));
        screen->_resultWindow->onClickRewarded();
        WatchToTheEnd();
    };
    // Keyed by the task's type string as the data writes it. Kinds may share an action, as one
    // chest that is opened and tripled serves both open_chest and triple_it, and spending coins is
    // done by buying a slingshot upgrade. The lambdas hold the locals above by reference and run
    // only when the loop below reaches their kind.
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
             // The screen gets a second to build its cells before they are searched for.
             ui.SetState(GameState::Shop);
             Frames(60);
             std::vector<UI::Shop::ShopItemUI*> cells;
             game->FindComponents(cells, false);
             UI::Shop::ShopItemUI* forSale = nullptr;
             // Keeps the last cell that fits. The cast drops cells that hold anything but a skin,
             // and owned, exclusive or free skins are passed over because buying them would not be
             // a purchase with a price.
             for (auto* cell : cells)
                 if (auto* skin = dynamic_cast<Customization::SkinData*>(cell->Data()))
                     if (!skin->IsPurchased() && !skin->IsExclusive() && skin->Price() > 0) forSale = cell;
             ASSERT_NE(forSale, nullptr) << "the shop shows no skin for sale";
             // Clicking the cell only picks the skin; the purchase call that follows acts on the
             // picked one, so the order matters.
             forSale->OnClick();
             Frames(2);
             game->FindComponent<UI::Shop::SkinsShopUI>()->OnClickPurchase();
             Frames(2);
             // Back to the menu with time to settle, so that the next producer does not start from
             // inside the shop.
             ui.SetState(GameState::Menu);
             Frames(40);
         }},
    };
    // The kinds the ride feeds (distance, air, tricks, ramps, rocket, launches, pickups, levels,
    // the best-distance flag) are the run's: RideTaskKindsTests rides them.
    const std::set<std::string> ridden = {"airtime",        "air_tricks", "collect_coins", "complete_levels",
                                          "crash_distance", "ramp_jumps", "rocket_use",    "sled_distance",
                                          "sling_shot",     "speed",      "touch_flag"};
    // Only the winter calendar's doors sell for diamonds, in December; its tests buy them.
    const std::set<std::string> seasonal = {"spend_diamonds"};
    // A set, so a kind is tried once however many tasks use it.
    std::set<std::string> used;
    for (const auto& [id, definition] : Daily().Definitions()) used.insert(definition.type);
    for (const auto& day : Read("WeeklyTasks.json").at("Days"))
        for (const auto& task : day.at("Tasks")) used.insert(task.at("Type").get<std::string>());
    for (const auto& kind : used) {
        // Kinds that a ride or the season has to produce are left to the tests named above.
        if (ridden.count(kind) || seasonal.count(kind)) continue;
        const auto producer = producers.find(kind);
        if (producer == producers.end()) {
            // A kind that is in neither set and has no producer is a failure, not a skip. Adding a
            // kind to the data therefore means adding it to the map or to one of the two sets.
            ADD_FAILURE() << "\"" << kind << "\" has no producer in the game";
            continue;
        }
        const Quests::TaskDefinition* definition = nullptr;
        // Another task of the same kind would serve equally well; the last one found is used.
        for (const auto& [id, d] : Daily().Definitions())
            if (d.type == kind) definition = &d;
        if (!definition) continue; // a weekly-only kind of the same rules
        // The task has to be listening before the producer acts, or the event would pass unheard
        // and the count stay at zero. Tasks from earlier passes go on listening, but each writes
        // to its own record and has already been judged.
        Quests::Task& task = Listening(*definition);
        producer->second();
        // Progress above zero is enough: the check is that the action reaches the task, not how
        // much it counts for.
        EXPECT_GT(task.progress.Value(), 0) << "\"" << kind << "\" was not counted";
        // A chest left open on its stage would be in the way of the next producer, so it is closed
        // to the menu first.
        if (chests.IsOpen()) chests.Hide(GameState::Menu);
        Frames(2);
    }
}

} // namespace
