// The economy where it meets the rest of the game, in the whole game as the executable builds it:
// a task's chest on the chests' own stage, the store's free diamonds feeding their task, a prize
// skin won on the reward road, the income currency in the bar, the shop's badge and the spend
// animation, the remote bonus triple.
#include "WholeGameFixture.h"

#include "engine/core/GameObject.h"
#include "game/config/DataCSV.h"
#include "game/config/DatabaseController.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/economy/chests/ui/ChestScreens.h"
#include "game/economy/EconomyKeepings.h"
#include "game/economy/customization/Catalogues.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/ui/SkinRewardReveal.h"
#include "engine/ui/Button.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/levels/EventLevelSeams.h"
#include "game/run/IGameStateTracker.h"
#include "game/shell/currencies/Currencies.h"
#include "game/store/StoreScreen.h"
#include "game/tasks/TasksManager.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/CurrencySpendAnimation.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;
using Quests::Task;
using Quests::TaskProgress;
using Quests::TaskState;

class EconomyJoins : public CompositionTest::WholeGame {
protected:
    Quests::TasksManager& Daily() { return container->Resolve<Quests::TasksManager>(); }
    GameState State() { return container->Resolve<Runtime::Core::Services::IGameStateTracker>().GetGameState(); }
    // A task of the shipped data, made by the game's own factory around a fresh record.
    std::unique_ptr<Task> Make(const std::function<bool(const Quests::TaskDefinition&)>& which) {
        for (const auto& [id, definition] : Daily().Definitions()) {
            if (!which(definition)) continue;
            records.push_back(std::make_unique<TaskProgress>(id, static_cast<float>(definition.satisfyValue)));
            std::unique_ptr<Task> task;
            EXPECT_TRUE(container->Resolve<Quests::TaskFactory>().Create(definition, records.back().get(), task)) << id;
            return task;
        }
        ADD_FAILURE() << "no such task in the shipped data";
        return nullptr;
    }
    std::unique_ptr<Task> OfKind(const std::string& kind) {
        return Make([&kind](const Quests::TaskDefinition& d) { return d.type == kind; });
    }
    std::unique_ptr<Task> WithChest() {
        return Make([](const Quests::TaskDefinition& d) {
            return dynamic_cast<const Quests::TaskRewardDefinitionChest*>(d.rewardDefinition.get()) != nullptr;
        });
    }
    // The result's continue, then the notification prompt's "later" when it asks.
    void Continue(Chests::UI::RegularRewardUI& screen) {
        screen._resultWindow->onClickContinue();
        if (FramesUntil([&] { return screen._notificationsWindow->GetGameObject().ActiveInHierarchy(); }, 120))
            screen._notificationsWindow->onClickContinue();
    }
    std::vector<std::unique_ptr<TaskProgress>> records;
};

TEST_F(EconomyJoins, ATaskChestIsTheDailyTaskChestOnItsStageAndEveryOpenedChestCountsForTheChestTasks) {
    auto& service = container->Resolve<Chests::ChestOpeningService>();
    auto& coins = container->Resolve<Currencies>().Coins();
    auto counter = OfKind("open_chest");
    auto chestTask = WithChest(), second = WithChest();
    ASSERT_TRUE(counter && chestTask && second);
    counter->Start();
    chestTask->progress.Complete();
    second->progress.Complete();

    ASSERT_TRUE(Daily().ClaimTask(*chestTask));
    ASSERT_TRUE(service.IsOpen());
    EXPECT_EQ(service.CurrentChest()->ID, "DailyTaskChest");
    EXPECT_EQ(State(), GameState::ChestOpening);
    // While it is on the stage another chest claim waits, unpaid and still claimable.
    EXPECT_FALSE(Daily().ClaimTask(*second));
    EXPECT_EQ(second->progress.State(), TaskState::Completed);

    auto* screen = game->FindComponent<Chests::UI::RegularRewardUI>();
    ASSERT_NE(screen, nullptr);
    Frames(20);
    EXPECT_TRUE(screen->GetGameObject().ActiveInHierarchy()) << "the chest's screen";
    const int before = coins.Value();
    screen->GetReward();
    EXPECT_GT(coins.Value(), before);
    EXPECT_EQ(counter->progress.Value(), 1);
    ASSERT_TRUE(FramesUntil([&] { return screen->_resultWindow->GetGameObject().ActiveInHierarchy(); }));
    Continue(*screen);
    ASSERT_TRUE(FramesUntil([&] { return !service.IsOpen() && State() == GameState::Menu; }));

    // The menu's own chest counts as well, and the waiting claim goes through now.
    const auto* regular = service.FindChest("RegularChest");
    ASSERT_NE(regular, nullptr);
    ASSERT_TRUE(service.Show(*regular, "menu_chest", {}, {}));
    Frames(5);
    screen->GetReward();
    EXPECT_EQ(counter->progress.Value(), 2);
    ASSERT_TRUE(FramesUntil([&] { return screen->_resultWindow->GetGameObject().ActiveInHierarchy(); }));
    Continue(*screen);
    ASSERT_TRUE(FramesUntil([&] { return !service.IsOpen(); }));
    EXPECT_TRUE(Daily().ClaimTask(*second));
    EXPECT_EQ(service.CurrentChest()->ID, "DailyTaskChest");
}

TEST_F(EconomyJoins, TheStoresFreeDiamondsTileFeedsTheFreeDiamondsTask) {
    auto& store = container->Resolve<Store::IAPStoreUI>();
    auto& diamonds = container->Resolve<Currencies>().Diamonds();
    Store::IAPStoreUI::VideoTile* tile = nullptr;
    for (auto& t : store.Tiles())
        if (t.currency == &diamonds) tile = &t;
    ASSERT_NE(tile, nullptr) << "the store has no free diamonds";
    auto task = OfKind("ads_diamonds");
    ASSERT_TRUE(task);
    task->Start();
    const int before = diamonds.Value();
    store.WatchVideo(*tile);
    ASSERT_NE(store.Overlay(), nullptr);
    Frames(6 * 60); // the video plays to its end
    store.Overlay()->Finish();
    Frames(2);
    EXPECT_EQ(diamonds.Value(), before + tile->count);
    EXPECT_EQ(task->progress.Value(), 1);
}

TEST_F(EconomyJoins, TheCalendarsPrizeSkinIsWonOnTheRewardRoad) {
    std::ifstream file(std::filesystem::path(BRINDLE_SOURCE_DIR) / "content" / "data" / "WinterGiftTrail.json");
    const auto data = nlohmann::json::parse(file);
    const auto& entry = data.at("Day25RewardSkin").at("Rewards").at(0);
    const int id = entry.at("Amount").get<int>();
    auto& skins = container->Resolve<Customization::SkinsDatabase>();
    auto* skin = skins.Find(id);
    ASSERT_NE(skin, nullptr) << "the calendar's prize skin " << id << " is not in the catalogue";
    EXPECT_TRUE(skin->IsExclusive());
    EXPECT_FALSE(skin->IsPurchased());
    auto& diamonds = container->Resolve<Currencies>().Diamonds();
    const int before = diamonds.Value();
    using namespace Rewards;
    bool closed = false;
    container->Resolve<RewardGranterController>().GrantAndShow(
        LiveOpsReward{RewardPresentation::Normal, ChestType::None, {RewardEntry{RewardType::Skin, id, 0, ChestType::None}}}, nullptr,
        [&closed] { closed = true; });
    // The reveal waits for the player's tap.
    std::vector<Rewards::SkinRewardReveal*> reveals;
    game->FindComponents(reveals, true);
    ASSERT_EQ(reveals.size(), 1u);
    Engine::Button& tap = reveals[0]->TapAnywhereButton();
    ASSERT_TRUE(FramesUntil([&] { return tap.GetGameObject().ActiveInHierarchy() && tap.Interactable(); }));
    tap.Press();
    ASSERT_TRUE(FramesUntil([&] { return closed; }));
    EXPECT_TRUE(skin->IsPurchased());
    EXPECT_EQ(diamonds.Value(), before) << "the skin, not its diamonds";
}

TEST_F(EconomyJoins, TheBarShowsTheActiveIncomeUpgradesCurrency) {
    auto& currencies = container->Resolve<Currencies>();
    auto& income = container->Resolve<UI::IIncomeCurrencySource>();
    EXPECT_EQ(income.IncomeSoftCurrency(), &currencies.Coins());
    auto& upgrades = container->Resolve<UpgradesManager>();
    // An event level's upgrade set, paid in its own coins.
    DatabasePriceTables prices;
    std::vector<std::unique_ptr<UpgradePrefsInt>> eventSet;
    std::vector<UpgradePrefsInt*> eventLevels;
    for (auto settings : Economy::DefaultUpgradeSettings(currencies)) {
        settings.id = "joins_event_" + settings.id;
        settings.softCurrency = &currencies.EventIncomeCurrency();
        settings.upgradeGroup = "joins_event";
        eventSet.push_back(std::make_unique<UpgradePrefsInt>(std::move(settings), upgrades.Shared(), prices));
        eventLevels.push_back(eventSet.back().get());
    }
    container->Resolve<IUpgradesSwitch>().SetUpgrades(eventLevels);
    EXPECT_EQ(income.IncomeSoftCurrency(), &currencies.EventIncomeCurrency());
    auto& ui = container->Resolve<UI::UIManager>();
    ui.SetState(GameState::Menu);
    Frames(2);
    auto* bar = game->FindComponent<UI::CurrenciesHUD>();
    ASSERT_NE(bar, nullptr);
    const auto shown = [&](const char* name) {
        auto* chip = bar->GetGameObject().FindChild(name);
        return chip && chip->ActiveSelf();
    };
    EXPECT_TRUE(shown("EventCoins"));
    EXPECT_FALSE(shown("Coins"));
    container->Resolve<IUpgradesSwitch>().ResetUpgrades();
    ui.SetState(GameState::Menu);
    Frames(2);
    EXPECT_TRUE(shown("Coins"));
    EXPECT_FALSE(shown("EventCoins"));
}

TEST_F(EconomyJoins, TheShopsBadgeAndTheSpendAnimationShowInTheMenu) {
    auto& currencies = container->Resolve<Currencies>();
    auto* menu = container->Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    ASSERT_NE(menu, nullptr);
    auto* skins = menu->GetGameObject().FindChild("Skins");
    ASSERT_NE(skins, nullptr);
    auto* badge = skins->GetComponentInChildren<UI::AttentionNotification>(true);
    ASSERT_NE(badge, nullptr) << "the skins button has no badge";
    auto& ui = container->Resolve<UI::UIManager>();
    const auto backToMenu = [&](GameState via) {
        ui.SetState(via);
        Frames(40); // the menu's hide runs to its end
        ui.SetState(GameState::Menu);
        Frames(40);
    };
    // Enough gems for a gem skin: the shop has something new to buy, until the player has looked.
    currencies.Gems().AddValue(500, false);
    backToMenu(GameState::IAPStore);
    EXPECT_TRUE(badge->GetGameObject().ActiveSelf()) << "the badge is not shown";
    backToMenu(GameState::Shop);
    EXPECT_FALSE(badge->GetGameObject().ActiveSelf()) << "the badge stays after a visit";

    CurrencySpendAnimation* coinsDrop = nullptr;
    std::vector<CurrencySpendAnimation*> drops;
    game->FindComponents(drops, true);
    EXPECT_EQ(drops.size(), 2u) << "coins and gems show their spends";
    auto& coins = currencies.Coins();
    coins.AddValue(5000, false);
    Frames(2);
    for (auto* drop : drops)
        if (drop->Flying() == 0) coinsDrop = drop;
    ASSERT_NE(coinsDrop, nullptr);
    auto& upgrades = container->Resolve<UpgradesManager>();
    ASSERT_TRUE(upgrades.Slingshot()->Purchase(CurrencyType::Soft, {}, "test", "test"));
    Frames(2);
    int flying = 0;
    for (auto* drop : drops) flying += drop->Flying();
    EXPECT_GT(flying, 0) << "the spend shows no icons";
}

TEST_F(EconomyJoins, RemoteDataRaisesTheAdditionalEndLevelMultiplier) {
    auto& triple = container->Resolve<Runtime::UI::GameOver::ITripleItProvider>();
    EXPECT_EQ(triple.AdditionalEndLevelMultiplier(), 1);
    // The cell as a remote field override would set it.
    auto* economy = const_cast<Runtime::Database::DataCSV*>(Runtime::Database::DatabaseController::TryGetData<Runtime::Database::DataCSV>("Economy"));
    ASSERT_NE(economy, nullptr);
    for (const auto& [text, multiplier] : std::vector<std::pair<std::string, int>>{{"2", 2}, {"0", 1}, {"x", 1}, {"11", 1}, {"1", 1}}) {
        economy->OverrideField("additional_end_level_multiplier", "value", text);
        EXPECT_EQ(triple.AdditionalEndLevelMultiplier(), multiplier) << text;
    }
}

} // namespace
