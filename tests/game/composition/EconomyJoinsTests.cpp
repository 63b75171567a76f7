// The economy where it meets the rest of the game, in the whole game as the executable builds it:
// a task's chest on the chests' own stage, the store's free diamonds feeding their task, a prize
// skin won on the reward road, the income currency in the bar, the shop's badge and the spend
// animation, the remote bonus triple; and the cues the economy's and tasks' screens give: the
// shown tasks tab, the weekly rows' star points, the skins shop's prices, a given sled, the
// income card, the gem counter and the run's progress label.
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
#include "game/shell/currencies/RestorableCurrency.h"
#include "game/shell/timers/ITimerService.h"
#include "game/shell/timers/TimersManager.h"
#include "game/shell/timers/TimersSystem.h"
#include "game/economy/shop/SkinsShopUI.h"
#include "game/economy/ui/IncomeLabelUpdater.h"
#include "game/levels/ILevelsManager.h"
#include "game/run/GameManager.h"
#include "game/store/StoreScreen.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/tasks/ui/TaskRows.h"
#include "game/tasks/ui/TasksScreens.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/ui/CurrencyLabel.h"
#include "game/ui/hud/LevelProgressBar.h"
#include "game/ui/PopupManager.h"
#include "game/ui/TweenButton.h"
#include "engine/ui/Text.h"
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

// Adds task helpers to the whole-game fixture. The tests resolve live services from the container
// and act on them directly, then pass frames wherever a screen or animation has to catch up.
class EconomyJoins : public CompositionTest::WholeGame {
protected:
    Quests::TasksManager& Daily() { return container->Resolve<Quests::TasksManager>(); }
    GameState State() { return container->Resolve<Runtime::Core::Services::IGameStateTracker>().GetGameState(); }
    // A task of the shipped data, made by the game's own factory around a fresh record.
    std::unique_ptr<Task> Make(const std::function<bool(const Quests::TaskDefinition&)>& which) {
        // The first definition that matches wins, so two calls with the same condition give two
        // tasks of the same definition, each with a progress record of its own.
        for (const auto& [id, definition] : Daily().Definitions()) {
            if (!which(definition)) continue;
            // The task is given a raw pointer to its record, so the fixture keeps the record.
            // Holding it through a unique_ptr keeps its address fixed when the vector grows.
            records.push_back(std::make_unique<TaskProgress>(id, static_cast<float>(definition.satisfyValue)));
            std::unique_ptr<Task> task;
            EXPECT_TRUE(container->Resolve<Quests::TaskFactory>().Create(definition, records.back().get(), task)) << id;
            return task;
        }
        // Reports the failure and returns null, so callers assert on the task before they use it.
        ADD_FAILURE() << "no such task in the shipped data";
        return nullptr;
    }
    std::unique_ptr<Task> OfKind(const std::string& kind) {
        return Make([&kind](const Quests::TaskDefinition& d) { return d.type == kind; });
    }
    std::unique_ptr<Task> WithChest() {
        return Make([](const Quests::TaskDefinition& d) {
            // The cast gives null for a definition with another kind of reward or with none, so
            // both are passed over.
            return dynamic_cast<const Quests::TaskRewardDefinitionChest*>(d.rewardDefinition.get()) != nullptr;
        });
    }
    // The result's continue, then the notification prompt's "later" when it asks.
    void Continue(Chests::UI::RegularRewardUI& screen) {
        screen._resultWindow->onClickContinue();
        // The prompt does not have to come. If it has not shown within 120 frames, two seconds,
        // the helper goes on without failing.
        if (FramesUntil([&] { return screen._notificationsWindow->GetGameObject().ActiveInHierarchy(); }, 120))
            screen._notificationsWindow->onClickContinue();
    }
    // Lives in the fixture, so the records outlast the tasks, which are locals of the test bodies
    // and point into them.
    std::vector<std::unique_ptr<TaskProgress>> records;
};

// Takes one chest through claim, reward and continue while a second claim waits, then opens a menu
// chest and claims again. The order matters: the stage holds one chest at a time, so each must be
// closed before the next can open.
TEST_F(EconomyJoins, ATaskChestIsTheDailyTaskChestOnItsStageAndEveryOpenedChestCountsForTheChestTasks) {
    auto& service = container->Resolve<Chests::ChestOpeningService>();
    auto& coins = container->Resolve<Currencies>().Coins();
    auto counter = OfKind("open_chest");
    auto chestTask = WithChest(), second = WithChest();
    ASSERT_TRUE(counter && chestTask && second);
    // Just the counting task is started, since its progress has to follow the chests being opened.
    // The two chest tasks are completed by hand below, because the test is about their claims.
    counter->Start();
    chestTask->progress.Complete();
    second->progress.Complete();

    // The claim itself opens the stage: the chest and the game state are checked straight after
    // it, with no frame passed.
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
    // Taken after the claim and before the reward, so the rise below comes from the chest's
    // content and not from the claim.
    const int before = coins.Value();
    screen->GetReward();
    EXPECT_GT(coins.Value(), before);
    EXPECT_EQ(counter->progress.Value(), 1);
    ASSERT_TRUE(FramesUntil([&] { return screen->_resultWindow->GetGameObject().ActiveInHierarchy(); }));
    Continue(*screen);
    // Waits for both signs, since the service being closed and the game being back in the menu are
    // separate facts, and the next chest is shown from there.
    ASSERT_TRUE(FramesUntil([&] { return !service.IsOpen() && State() == GameState::Menu; }));

    // The menu's own chest counts as well, and the waiting claim goes through now.
    const auto* regular = service.FindChest("RegularChest");
    ASSERT_NE(regular, nullptr);
    ASSERT_TRUE(service.Show(*regular, "menu_chest", {}, {}));
    Frames(5);
    screen->GetReward();
    // The count goes from 1 to 2, which shows that the task counts a chest from the menu just like
    // one from a task.
    EXPECT_EQ(counter->progress.Value(), 2);
    ASSERT_TRUE(FramesUntil([&] { return screen->_resultWindow->GetGameObject().ActiveInHierarchy(); }));
    Continue(*screen);
    ASSERT_TRUE(FramesUntil([&] { return !service.IsOpen(); }));
    // The same claim that was refused above now succeeds. The refusal had left the task completed,
    // so nothing needs to be reset before trying again.
    EXPECT_TRUE(Daily().ClaimTask(*second));
    EXPECT_EQ(service.CurrentChest()->ID, "DailyTaskChest");
}

TEST_F(EconomyJoins, TheStoresFreeDiamondsTileFeedsTheFreeDiamondsTask) {
    auto& store = container->Resolve<Store::IAPStoreUI>();
    auto& diamonds = container->Resolve<Currencies>().Diamonds();
    Store::IAPStoreUI::VideoTile* tile = nullptr;
    // The tile is found by the address of its currency object, so the test does not depend on the
    // order of the tiles or on their names.
    for (auto& t : store.Tiles())
        if (t.currency == &diamonds) tile = &t;
    ASSERT_NE(tile, nullptr) << "the store has no free diamonds";
    auto task = OfKind("ads_diamonds");
    ASSERT_TRUE(task);
    task->Start();
    const int before = diamonds.Value();
    store.WatchVideo(*tile);
    ASSERT_NE(store.Overlay(), nullptr);
    // 360 frames are six seconds of game time. They have to pass before Finish is called, as the
    // reward is for a video watched to its end.
    Frames(6 * 60); // the video plays to its end
    store.Overlay()->Finish();
    Frames(2);
    EXPECT_EQ(diamonds.Value(), before + tile->count);
    // One video counts as one step of the task, however many diamonds the tile gave.
    EXPECT_EQ(task->progress.Value(), 1);
}

TEST_F(EconomyJoins, TheCalendarsPrizeSkinIsWonOnTheRewardRoad) {
    std::ifstream file(std::filesystem::path(BRINDLE_SOURCE_DIR) / "content" / "data" / "WinterGiftTrail.json");
    const auto data = nlohmann::json::parse(file);
    const auto& entry = data.at("Day25RewardSkin").at("Rewards").at(0);
    // For a skin reward the Amount field holds the skin's id and not a quantity, which is why it
    // is looked up in the catalogue and passed on as the entry's id below.
    const int id = entry.at("Amount").get<int>();
    auto& skins = container->Resolve<Customization::SkinsDatabase>();
    auto* skin = skins.Find(id);
    ASSERT_NE(skin, nullptr) << "the calendar's prize skin " << id << " is not in the catalogue";
    EXPECT_TRUE(skin->IsExclusive());
    // The skin must start out not owned, or the ownership check at the end would pass without the
    // reward doing anything.
    EXPECT_FALSE(skin->IsPurchased());
    auto& diamonds = container->Resolve<Currencies>().Diamonds();
    const int before = diamonds.Value();
    using namespace Rewards;
    bool closed = false;
    container->Resolve<RewardGranterController>().GrantAndShow(
        LiveOpsReward{RewardPresentation::Normal, ChestType::None, {RewardEntry{RewardType::Skin, id, 0, ChestType::None}}},
        nullptr, [&closed] { closed = true; });
    // The reveal waits for the player's tap.
    std::vector<Rewards::SkinRewardReveal*> reveals;
    game->FindComponents(reveals, true);
    // Exactly one reveal is expected, because the test taps the first one found and a second could
    // be the one really on show.
    ASSERT_EQ(reveals.size(), 1u);
    Engine::Button& tap = reveals[0]->TapAnywhereButton();
    // The button has to be both visible and interactable before the tap. A press made earlier
    // could be ignored, and the closing callback would then not come.
    ASSERT_TRUE(FramesUntil([&] { return tap.GetGameObject().ActiveInHierarchy() && tap.Interactable(); }));
    tap.Press();
    ASSERT_TRUE(FramesUntil([&] { return closed; }));
    EXPECT_TRUE(skin->IsPurchased());
    // Granting the skin must leave the diamonds as they were; a change here would mean that the
    // reward was paid out as currency instead.
    EXPECT_EQ(diamonds.Value(), before) << "the skin, not its diamonds";
}

// One set of timers: the ones the runtime's clock passes are the ones the container hands out and
// the tickets refill on.
TEST_F(EconomyJoins, TheGamesTimersAreTheOnesItsClockDrivesAndItsTicketsRefillOn) {
    // Compares addresses, not contents. Two sets of timers could look alike, yet a timer started
    // in one would not advance when the clock passed the other.
    auto& timers = container->Resolve<TimersManager>();
    ASSERT_NE(runtime.GetSystem<TimersSystem>(), nullptr);
    EXPECT_EQ(&runtime.GetSystem<TimersSystem>()->Timers(), &timers);
    EXPECT_EQ(context.timers.get(), &timers);

    auto& tickets = container->Resolve<RestorableCurrency>();
    // Emptying the tickets is what should start their refill, so a timer under the tickets' key
    // must exist right after this.
    tickets.SetValue(0, false, false);
    std::shared_ptr<Timer> refill;
    ASSERT_TRUE(timers.TryGetTimer(tickets.TimerKey(), refill)) << "the refill runs on the container's timers";

    // Run out at once: the next pass, a second of frames on, announces it.
    container->Resolve<ITimerService>().Start("joins_probe", 0);
    std::shared_ptr<Timer> probe;
    ASSERT_TRUE(timers.TryGetTimer("joins_probe", probe));
    // Even a timer of zero length is not announced by Start; that is left to the next pass over
    // the timers.
    EXPECT_FALSE(probe->IsCompletionAnnounced());
    // 90 frames are a second and a half, which covers a pass that comes once a second with half a
    // second to spare.
    EXPECT_TRUE(FramesUntil([&] { return probe->IsCompletionAnnounced(); }, 90)) << "the frames pass the same timers";
}

// Swaps in a set of upgrades paid in another currency and back again, checking both the source
// that names the income currency and the chip that the bar shows for it.
TEST_F(EconomyJoins, TheBarShowsTheActiveIncomeUpgradesCurrency) {
    auto& currencies = container->Resolve<Currencies>();
    auto& income = container->Resolve<UI::IIncomeCurrencySource>();
    EXPECT_EQ(income.IncomeSoftCurrency(), &currencies.Coins());
    auto& upgrades = container->Resolve<UpgradesManager>();
    // An event level's upgrade set, paid in its own coins.
    DatabasePriceTables prices;
    // This vector owns the event upgrades while the switch is handed raw pointers to them, so the
    // set must be reset before the test returns and the vector is destroyed.
    std::vector<std::unique_ptr<UpgradePrefsInt>> eventSet;
    std::vector<UpgradePrefsInt*> eventLevels;
    // Each settings entry is a copy, so it can be changed and moved from freely. The prefix gives
    // the event upgrades ids of their own, apart from the normal ones that share the same upgrade
    // store.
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
    // The menu state is set again after the switch, and two frames passed, so that the bar chooses
    // its chips for the new income currency.
    ui.SetState(GameState::Menu);
    Frames(2);
    auto* bar = game->FindComponent<UI::CurrenciesHUD>();
    ASSERT_NE(bar, nullptr);
    // A chip that does not exist counts as not shown. Both names are expected to be shown at one
    // point in this test, so a wrong name cannot slip through as merely hidden.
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
    // Leaves the menu through a given state and returns. The 40 frames on each side let the hide
    // and the show finish, so the badge is read on a settled menu.
    const auto backToMenu = [&](GameState via) {
        ui.SetState(via);
        Frames(40); // the menu's hide runs to its end
        ui.SetState(GameState::Menu);
        Frames(40);
    };
    // Enough gems for a gem skin: the shop has something new to buy, until the player has looked.
    currencies.Gems().AddValue(500, false);
    // Goes by way of the diamond store first, since that visit must not count as having looked at
    // the skins.
    backToMenu(GameState::IAPStore);
    EXPECT_TRUE(badge->GetGameObject().ActiveSelf()) << "the badge is not shown";
    backToMenu(GameState::Shop);
    EXPECT_FALSE(badge->GetGameObject().ActiveSelf()) << "the badge stays after a visit";

    CurrencySpendAnimation* coinsDrop = nullptr;
    std::vector<CurrencySpendAnimation*> drops;
    game->FindComponents(drops, true);
    EXPECT_EQ(drops.size(), 2u) << "coins and gems show their spends";
    auto& coins = currencies.Coins();
    // Enough coins to pay for the slingshot upgrade below. Receiving them must not set any icons
    // flying, as these animations are for spending.
    coins.AddValue(5000, false);
    Frames(2);
    for (auto* drop : drops)
        if (drop->Flying() == 0) coinsDrop = drop;
    ASSERT_NE(coinsDrop, nullptr);
    auto& upgrades = container->Resolve<UpgradesManager>();
    ASSERT_TRUE(upgrades.Slingshot()->Purchase(CurrencyType::Soft, {}, "test", "test"));
    Frames(2);
    // Added up over both animations, so the check does not depend on which of the two belongs to
    // the coins.
    int flying = 0;
    for (auto* drop : drops) flying += drop->Flying();
    EXPECT_GT(flying, 0) << "the spend shows no icons";
}

// The provider is resolved once and asked again after each override, so it has to read the cell on
// every call and may not keep the first value.
TEST_F(EconomyJoins, RemoteDataRaisesTheAdditionalEndLevelMultiplier) {
    auto& triple = container->Resolve<Runtime::UI::GameOver::ITripleItProvider>();
    EXPECT_EQ(triple.AdditionalEndLevelMultiplier(), 1);
    // The cell as a remote field override would set it.
    auto* economy = const_cast<Runtime::Database::DataCSV*>(
        Runtime::Database::DatabaseController::TryGetData<Runtime::Database::DataCSV>("Economy"));
    ASSERT_NE(economy, nullptr);
    // Of these texts just 2 changes the result. Zero, a word and 11 all fall back to 1, so a bad
    // remote value can neither wipe out the reward nor blow it up. The last case leaves the cell
    // at 1, the multiplier the test began with.
    for (const auto& [text, multiplier] :
         std::vector<std::pair<std::string, int>>{{"2", 2}, {"0", 1}, {"x", 1}, {"11", 1}, {"1", 1}}) {
        economy->OverrideField("additional_end_level_multiplier", "value", text);
        EXPECT_EQ(triple.AdditionalEndLevelMultiplier(), multiplier) << text;
    }
}

// ---- cues -----------------------------------------------------------------------------------

float Luminance(Engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Opens the tasks popup, switches between its two boards and then reads the weekly rows. Several
// levels are passed first, because the weekly tasks have to be active before there are rows to
// look at.
TEST_F(EconomyJoins, TheTasksTabsMarkTheShownBoardAndTheWeeklyRowsShowTheStarsTheyPay) {
    auto& levels = container->Resolve<Levels::ILevelsManager>();
    for (int i = 0; i < 4; ++i) levels.SetNextLevel();
    auto& weekly = container->Resolve<LiveOps::WeeklyTasks::WeeklyTasksController>();
    // Run after the levels have moved on, so that the controller decides on the new progress
    // whether the week is active.
    weekly.CheckWeek();
    ASSERT_TRUE(weekly.IsActive());
    auto& popups = container->Resolve<UI::PopupManager>();
    using Quests::UI::WeeklyTasksPopup;
    auto* popup = popups.GetPopup<WeeklyTasksPopup>(WeeklyTasksPopup::PopupId);
    ASSERT_NE(popup, nullptr);
    popups.ShowOnTop(WeeklyTasksPopup::PopupId, false);
    ASSERT_TRUE(FramesUntil([&] { return popup->IsActive(); }, 120));
    Frames(30);
    auto& root = popup->GetGameObject();
    // Looks at the whole chain of parents, so a marker that is on inside a hidden tab counts as
    // not shown.
    const auto shown = [&](const char* path) {
        auto* o = root.FindChild(path);
        return o && o->ActiveInHierarchy();
    };
    auto* dailyTab = root.FindChild("Tabs/DailyTab")->GetComponent<UI::TweenButton>();
    auto* weeklyTab = root.FindChild("Tabs/WeeklyTab")->GetComponent<UI::TweenButton>();
    // Going daily, weekly, daily covers the change in both directions, whichever board the popup
    // opened on.
    for (const bool daily : {true, false, true}) {
        SCOPED_TRACE(daily ? "daily shown" : "weekly shown");
        (daily ? dailyTab : weeklyTab)->Press();
        Frames(30);
        EXPECT_EQ(popup->CurrentState(), daily ? WeeklyTasksPopup::ScreenState::Daily : WeeklyTasksPopup::ScreenState::Weekly);
        // Selected and Dim are opposites on each tab, and the two tabs are opposites of each
        // other, so all four markers follow from the one flag.
        EXPECT_EQ(shown("Tabs/DailyTab/Selected"), daily);
        EXPECT_EQ(shown("Tabs/WeeklyTab/Selected"), !daily);
        EXPECT_EQ(shown("Tabs/DailyTab/Dim"), !daily) << "the tab not shown is the dimmed one";
        EXPECT_EQ(shown("Tabs/WeeklyTab/Dim"), daily);
        // The shown tab is raised, never greyed as if it were the one to press.
        EXPECT_EQ((daily ? dailyTab : weeklyTab)->CurrentState(), Engine::Selectable::State::Normal);
    }

    // Each weekly row shows the icon of what its claim pays: star points.
    weeklyTab->Press();
    Frames(30);
    std::vector<Quests::UI::WeeklyTaskUI*> rows;
    root.GetComponentsInChildren(rows, true);
    ASSERT_FALSE(rows.empty());
    for (auto* row : rows) {
        // Rows with no task bound to them have no reward to compare and are skipped.
        if (!row->BoundTask()) continue;
        const auto* reward = dynamic_cast<const Quests::TaskRewardDefinitionCurrency*>(
            row->BoundTask()->definition.rewardDefinition.get());
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward->GetCurrency(), weekly.Config().WeeklyCurrency()) << "a weekly claim pays star points";
        EXPECT_EQ(row->ShownRewardSprite(), "star") << row->BoundTask()->definition.type;
    }
}

// Covers both tabs of the shop: sleds that were given by levels on tab 1, then a skin with a price
// on tab 0, first with an empty purse and then with the exact sum.
TEST_F(EconomyJoins, TheSkinsShopPricesInGemsSaysWhenTheyFallShortAndOwnsTheSledsLevelsGave) {
    auto& currencies = container->Resolve<Currencies>();
    auto& sleds = container->Resolve<Customization::SledsDatabase>();
    auto& ui = container->Resolve<UI::UIManager>();
    auto* shop = game->FindComponent<UI::Shop::SkinsShopUI>(true);
    ASSERT_NE(shop, nullptr);

    // Level after level the game gives the level's sled: each is the player's from then on.
    auto& levels = container->Resolve<Levels::ILevelsManager>();
    auto* manager = game->FindComponent<GameManager>(true);
    ASSERT_NE(manager, nullptr);
    std::vector<Customization::SledData*> ridden;
    // Three levels are enough to see the sled change. Each round records the selected sled after
    // the restart, since that is when the level's own sled is in place.
    for (int i = 0; i < 3; ++i) {
        levels.SetNextLevel();
        manager->Restart(false, false);
        Frames(2);
        ASSERT_NE(sleds.Selected(), nullptr);
        ridden.push_back(sleds.Selected());
    }
    ASSERT_NE(ridden.front(), ridden.back()) << "the levels rode one sled";
    // Both balances are emptied, so the priced skin found later is out of reach whichever of the
    // two currencies it costs.
    currencies.Gems().SetValue(0, false, true);
    currencies.Coins().SetValue(0, false, true);
    ui.SetState(GameState::Shop);
    Frames(40);
    ASSERT_TRUE(shop->GetGameObject().ActiveInHierarchy());
    // The cells are built before any lookup, so that FindItem and Items below have them all to
    // search.
    shop->BuildAllCells();
    shop->SetTab(1, true);
    Frames(5);
    auto* buy = shop->GetGameObject().FindChild("Main/Buy");
    auto* select = shop->GetGameObject().FindChild("Main/Select");
    ASSERT_TRUE(buy && select);
    for (auto* sled : ridden) {
        SCOPED_TRACE(sled->Name());
        EXPECT_TRUE(sled->IsPurchased());
        auto* cell = shop->Tab(1)->FindItem(*sled);
        ASSERT_NE(cell, nullptr);
        shop->Preview(*cell, false);
        // Buy and Select exclude each other: an owned item offers the choice and hides the price.
        EXPECT_FALSE(buy->ActiveSelf()) << "a given sled shows no price";
        EXPECT_TRUE(select->ActiveSelf());
    }

    // A priced skin: the price wears the currency it is paid in, and a press short of it says so.
    shop->SetTab(0, true);
    // Keeps the first skin that is not owned, not exclusive and costs something. An exclusive skin
    // will not do here, as the test needs one that can be bought with currency.
    Customization::ItemData* priced = nullptr;
    for (auto* cell : shop->Tab(0)->Items())
        if (!priced && cell->Data() && !cell->Data()->IsPurchased() && !cell->Data()->IsExclusive() &&
            cell->Data()->Price() > 0) {
            priced = cell->Data();
            shop->Preview(*cell, false);
        }
    ASSERT_NE(priced, nullptr);
    ASSERT_TRUE(buy->ActiveSelf());
    auto* price = buy->GetComponentInChildren<Engine::Text>(true);
    // The text is an inline icon tag followed by the number, so a price of 300 would read
    // "<sprite=0> 300". Rich text must be on, or the tag would be shown as letters.
    EXPECT_EQ(price->GetText(), "<sprite=0> " + std::to_string(priced->Price()));
    EXPECT_TRUE(price->RichText());
    // Headless there is no atlas to draw from; the rendered shop's test sees the gem itself.
    const bool atlas = runtime.GetSystem<Engine::UiSystem>()->Icons() != nullptr;
    EXPECT_EQ(price->SpriteSet().size(), atlas ? 1u : 0u) << "the price's currency icon";
    auto* button = buy->GetComponent<UI::TweenButton>();
    // The button looks unavailable, yet the press below must still get through to the shop, or the
    // player would learn nothing from it.
    EXPECT_FALSE(button->Interactable());
    EXPECT_FALSE(shop->ShowsNotEnough());
    button->Press();
    Frames(3);
    EXPECT_TRUE(shop->ShowsNotEnough()) << "an unaffordable press gives no feedback";
    EXPECT_FALSE(priced->IsPurchased());
    // The failed purchase must not touch the balance either, so it is still the 0 set above.
    EXPECT_EQ(priced->GetCurrency()->Value(), 0);
    auto* note = shop->GetGameObject().FindChild("Main/NotEnough")->GetComponent<Engine::Text>();
    EXPECT_EQ(note->GetText(), priced->GetCurrency() == &currencies.Gems() ? "NOT ENOUGH GEMS" : "NOT ENOUGH COINS");
    // The note's own duration turned into frames, plus ten more, so that the check does not fall
    // on the very frame where it disappears.
    Frames(static_cast<int>(UI::Shop::SkinsShopUI::NotEnoughSeconds * 60) + 10);
    EXPECT_FALSE(shop->ShowsNotEnough()) << "the note goes again";
    // With the gems the same press buys it.
    priced->GetCurrency()->SetValue(priced->Price(), false, true);
    // Lets the button take up the new balance. The sum is exactly the price, so this also shows
    // that having just enough is enough.
    Frames(2);
    EXPECT_TRUE(button->Interactable());
    button->Press();
    EXPECT_TRUE(priced->IsPurchased());
    EXPECT_FALSE(shop->ShowsNotEnough());
}

// Builds a card on an object that is already active, so the component is enabled before its label
// and upgrades are given to it. Setup must then bring the text up to date by itself, since no
// later show will do it.
TEST_F(EconomyJoins, TheIncomeCardShowsTheStoredLevelFromTheStart) {
    auto& upgrades = container->Resolve<UpgradesManager>();
    auto* income = upgrades.Income();
    ASSERT_NE(income, nullptr);
    std::vector<UI::IncomeLabelUpdater*> labels;
    game->FindComponents(labels, true);
    ASSERT_FALSE(labels.empty());
    // A fresh card on a shown menu, as the game builds it, for a stored level 2.
    income->SetValue(2, false, true);
    // Built on a shown menu: it is enabled as soon as it is added, before its setup.
    auto& card = game->CreateObject("IncomeCardProbe");
    ASSERT_TRUE(card.ActiveInHierarchy());
    auto& extra = card.CreateChild("Multiplier").AddComponent<Engine::Text>();
    extra.SetText("x1");
    auto& probe = card.AddComponent<UI::IncomeLabelUpdater>();
    // The label is set before Setup, which writes the stored level's text into it at once.
    probe._incomeLabel = &extra;
    probe.Setup(upgrades);
    EXPECT_EQ(extra.GetText(), UI::IncomeLabelUpdater::IncomeText(2)) << "the placeholder stayed until a later show";
    // Level 2 reads x1.1 and level 3 below reads x1.2, a step of 0.1 for each level. The literal
    // text also catches a mistake inside IncomeText, which the line above would share.
    EXPECT_EQ(extra.GetText(), "x1.1");
    income->SetValue(3, false, true);
    EXPECT_EQ(extra.GetText(), "x1.2") << "it listens";
    // These labels were collected before the probe was added, so they are the game's own. Hidden
    // ones are left out, as they may not be refreshed until they are shown.
    for (auto* label : labels) {
        if (label->_incomeLabel && label->_incomeLabel->GetGameObject().ActiveInHierarchy()) {
            EXPECT_EQ(label->_incomeLabel->GetText(), "x1.2") << "the menu's own card";
        }
    }
}

TEST_F(EconomyJoins, AFlightsLateIconNeverShowsMoreThanTheBalance) {
    auto& gems = container->Resolve<Currencies>().Gems();
    auto& ui = container->Resolve<UI::UIManager>();
    ui.SetState(GameState::Menu);
    Frames(30);
    std::vector<UI::CurrencyLabel*> labels;
    game->FindComponents(labels, false);
    UI::CurrencyLabel* counter = nullptr;
    // The gem counter is matched by its currency object and must be active and enabled, because a
    // label that is switched off would not follow the balance.
    for (auto* l : labels)
        if (l->CurrencySO() == &gems && l->IsActiveAndEnabled()) counter = l;
    ASSERT_NE(counter, nullptr) << "no gem counter in the menu";
    auto* text = counter->GetGameObject().GetComponentInChildren<Engine::Text>(true);
    gems.SetValue(56, false, true);
    Frames(2);
    gems.AddValue(1, false); // the grant counts the label up to 57...
    // A second and a half for the label to finish counting, so the icon lands on a label that
    // already shows the full amount.
    Frames(90);
    gems.NotifyIconLanded(1); // ...and its flown icon lands after
    Frames(2);
    // The balance is 56 + 1 = 57 and the label has reached it. Adding the late icon on top would
    // give 58, so the landing has to stop at the balance.
    EXPECT_EQ(text->GetText(), "57");
}

// Checks contrast through colours alone, with no picture rendered. Luminance weighs green most and
// blue least, as the eye does, and gives 1 for white and 0 for black.
TEST_F(EconomyJoins, TheRunsProgressPercentageReadsOnTheSnow) {
    auto* bar = game->FindComponent<Runtime::Core::UI::LevelProgressBar>(true);
    ASSERT_NE(bar, nullptr);
    auto* label = bar->GetGameObject().FindChild("ValueChip/Value");
    auto* chip = bar->GetGameObject().FindChild("ValueChip");
    ASSERT_TRUE(label && chip);
    const auto* text = label->GetComponent<Engine::Text>();
    const auto* back = chip->GetComponent<Engine::Image>();
    ASSERT_TRUE(text && back);
    // Light text wants a dark, mostly opaque chip behind it; the snow is near white.
    EXPECT_GT(Luminance(text->GetColor()), 0.8f);
    // The chip must be dark and also cover well: a dark colour with a low alpha would let the snow
    // through and lose the contrast again.
    EXPECT_LT(Luminance(back->GetColor()), 0.3f);
    EXPECT_GT(back->GetColor().a, 0.6f);
}

// Claims a finished daily task through the button in its row and follows the icons from take-off
// to landing.
TEST_F(EconomyJoins, ADailyRowsClaimFliesItsCoinsFromTheRow) {
    Task* open = nullptr;
    for (Task* task : Daily().CurrentTasks()) {
        const auto* reward = dynamic_cast<const Quests::TaskRewardDefinitionCurrency*>(task->definition.rewardDefinition.get());
        // Takes the first task that is still open and pays a positive amount of currency, since a
        // chest or an empty reward would send no coins flying.
        if (!open && reward && reward->GetAmount() > 0 && task->progress.State() == TaskState::Uncompleted) open = task;
    }
    ASSERT_NE(open, nullptr) << "no open daily task that pays a currency";
    // Filled up to its goal before the popup opens, so the row is already in its completed view,
    // where the claim button is, when the test looks for it.
    open->progress.SetValue(open->progress.SatisfyValue());
    auto& ui = container->Resolve<UI::UIManager>();
    ui.SetState(GameState::Menu);
    Frames(30);
    auto& popups = container->Resolve<UI::PopupManager>();
    using Quests::UI::WeeklyTasksPopup;
    popups.ShowOnTop(WeeklyTasksPopup::PopupId, false);
    auto* popup = popups.GetPopup<WeeklyTasksPopup>(WeeklyTasksPopup::PopupId);
    ASSERT_TRUE(FramesUntil([&] { return popup->IsActive(); }, 120));
    Frames(60);
    std::vector<Quests::UI::TaskUI*> rows;
    popup->GetGameObject().GetComponentsInChildren(rows, false);
    Quests::UI::TaskUI* row = nullptr;
    // The row is found by the task bound to it, so its place in the list does not matter.
    for (auto* r : rows)
        if (r->BoundTask() == open) row = r;
    ASSERT_NE(row, nullptr);
    auto* flights = game->FindComponent<Rewards::RewardFeedbackManager>(true);
    ASSERT_NE(flights, nullptr);
    // A baseline and not an assumed zero: icons may already be in flight from something else, and
    // the checks below look at the difference.
    const std::size_t before = flights->IconsInFlight();
    auto* claim = row->CompletedView() ? row->CompletedView()->FindChild("Claim") : nullptr;
    ASSERT_NE(claim, nullptr);
    claim->GetComponent<UI::TweenButton>()->Press();
    // The claim is settled by the press itself, before a frame passes. The flying icons are for
    // show and do not decide whether the reward was collected.
    EXPECT_TRUE(open->IsCollected());
    Frames(2);
    EXPECT_GT(flights->IconsInFlight(), before) << "the claim flew nothing from its row";
    // Up to 600 frames, ten seconds, for the count to come back to the baseline, which shows that
    // the icons are removed after landing.
    ASSERT_TRUE(FramesUntil([&] { return flights->IconsInFlight() == before; }, 600)) << "the icons never landed";
}

} // namespace
