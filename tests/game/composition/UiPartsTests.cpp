// Interface pieces where a player meets them in the whole game: the spend's pooled icons, the
// layout helper, the popups' scaler, the store button's promotion marker and the rest.
#include "WholeGameFixture.h"

#include "engine/core/GameObject.h"
#include "game/economy/upgrades/UpgradesManager.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/overlays/ImagePoolable.h"
#include "game/ui/CurrencySpendAnimation.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/CurrencyLabel.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/UIManager.h"
#include "game/ui/WidgetAnimations.h"
#include "game/ui/WindowManager.h"
#include "game/config/DataCSV.h"
#include "game/config/DatabaseController.h"
#include "game/store/PromotionAttentionNotification.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"
#include "game/ui/DesignResolutionScaler.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/LevelEvents.h"
#include "game/shell/events/RiderEvents.h"
#include "game/ui/hud/AirTimeCounterAnimated.h"
#include "game/ui/hud/AirTimeCounterUI.h"
#include "game/levels/ILevelsManager.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/tasks/ui/TaskRows.h"
#include "game/tasks/ui/TasksScreens.h"
#include "game/economy/shop/SkinsIconsFitter.h"
#include "game/ui/IGameFlow.h"
#include "engine/ui/GridLayoutGroup.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/ui/RewardScreenPopup.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupManager.h"
#include "game/ui/settings/SettingsUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace Frostmere;

class UiParts : public CompositionTest::WholeGame {};

// A landscape phone whose bars take 40 points off the top and the bottom.
class UiPartsShortSafeArea : public UiParts {
protected:
    void BeforeLaunch() override { runtime.GetSystem<Engine::UiSystem>()->SetScreen({1280, 720}, {0, 40, 1280, 640}); }
};

// The settings popup, as the player opens it: its panel's rectangle on screen and the popups' scale.
struct PopupFit {
    Engine::Rect panel;
    float scale = 0;
};
PopupFit OpenSettings(Engine::Runtime& runtime, Engine::Scene& game) {
    auto* settings = game.FindComponent<UI::SettingsPopup>(true);
    if (!settings) return {};
    {
        Engine::UiEventSystem::PlayerInputScope press(runtime.GetSystem<Engine::UiSystem>()->Events());
        settings->Show();
    }
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0 / 60.0);
    auto* fit = game.FindComponent<UI::DesignResolutionScaler>(true);
    return {Engine::RectTransform::Of(settings->GetGameObject())->WorldRect(), fit ? fit->GetTransform().LocalScale().x : 0};
}

// A spend drops icons from the pool; each says when it is done and goes back for the next spend.
TEST_F(UiParts, ASpendsIconsArePooledAndComeBackForTheNextSpend) {
    auto& currencies = container->Resolve<Currencies>();
    std::vector<CurrencySpendAnimation*> drops;
    game->FindComponents(drops, true);
    ASSERT_FALSE(drops.empty());
    currencies.Coins().AddValue(50000, false);
    Frames(2);
    auto& upgrades = container->Resolve<UpgradesManager>();
    const auto icons = [&] {
        std::vector<ImagePoolable*> all;
        for (auto* drop : drops) drop->GetGameObject().GetComponentsInChildren(all, true);
        return all;
    };
    const auto flying = [&] {
        int n = 0;
        for (auto* drop : drops) n += drop->Flying();
        return n;
    };
    ASSERT_TRUE(upgrades.Slingshot()->Purchase(CurrencyType::Soft, {}, "test", "test"));
    Frames(2);
    EXPECT_GT(flying(), 0) << "the spend shows no icons";
    ASSERT_TRUE(FramesUntil([&] { return flying() == 0; }, 240)) << "the icons never went back to the pool";
    const std::size_t pooled = icons().size();
    EXPECT_GT(pooled, 0u) << "the spend's icons are not pooled images";
    EXPECT_LE(pooled, CurrencySpendAnimation::PoolCapacity * drops.size());
    ASSERT_TRUE(upgrades.Slingshot()->Purchase(CurrencyType::Soft, {}, "test", "test"));
    Frames(2);
    EXPECT_GT(flying(), 0);
    EXPECT_EQ(icons().size(), pooled) << "the second spend made new icons instead of taking the pooled ones";
}

// The offers' column settles itself when its buttons change, and nothing outside it moves: the
// helper once laid out the whole canvas and hid the currency bar's chips.
TEST_F(UiParts, TheOffersColumnRelaysOutItsOwnChildrenOnly) {
    auto* menu = container->Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->OffersArea(), nullptr);
    auto* helper = menu->OffersArea()->GetComponent<::ZorOrodUra::DynamicLayoutHelper>();
    ASSERT_NE(helper, nullptr) << "the offers' column has no layout helper";
    Frames(10);
    auto& extra = menu->OffersArea()->CreateChild("Probe");
    auto& probe = extra.AddComponent<Engine::RectTransform>();
    probe.SetSizeDelta({150, 150});
    probe.SetAnchoredPosition({900, 900});
    std::vector<UI::CurrencyLabel*> chips;
    game->FindComponents(chips, false);
    ASSERT_FALSE(chips.empty());
    auto* chip = Engine::RectTransform::Of(chips.front()->GetGameObject());
    const Engine::Vector2 chipAt = chip->AnchoredPosition();
    chip->SetAnchoredPosition(chipAt + Engine::Vector2(333, 0));
    helper->RebuiltLayout();
    EXPECT_LT(std::abs(probe.AnchoredPosition().x), 200.0f) << "the column did not place its new child";
    EXPECT_LT(std::abs(probe.AnchoredPosition().y), 2000.0f);
    EXPECT_NE(probe.AnchoredPosition(), Engine::Vector2(900, 900));
    EXPECT_EQ(chip->AnchoredPosition(), chipAt + Engine::Vector2(333, 0)) << "the helper laid out more than its column";
    chip->SetAnchoredPosition(chipAt);
    Engine::Destroy(extra);
    // Through a round of the menu with the helper at work, every chip the bar shows stays on screen.
    auto& ui = container->Resolve<UI::UIManager>();
    ui.SetState(GameState::IAPStore);
    Frames(40);
    ui.SetState(GameState::Menu);
    Frames(40);
    int shown = 0;
    for (auto* label : chips) {
        if (!label->GetGameObject().ActiveInHierarchy()) continue;
        ++shown;
        const auto r = Engine::RectTransform::Of(label->GetGameObject())->WorldRect();
        EXPECT_GT(r.width, 0.0f);
        EXPECT_GE(r.x, -1.0f);
        EXPECT_LE(r.XMax(), 1281.0f);
    }
    EXPECT_GE(shown, 2) << "the menu's currency bar shows too few chips";
}

// A pack's promotion, switched on by the store's remote data, puts the marker on the menu's store
// button the next time the menu shows; switched off, the marker goes.
TEST_F(UiParts, APromotedPackMarksTheMenusStoreButton) {
    auto* menu = container->Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    ASSERT_NE(menu, nullptr);
    Engine::GameObject* store = menu->StoreButton();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(store->GetComponent<Runtime::UI::PromotionAttentionNotification>(), nullptr);
    auto* marker = store->GetComponentInChildren<UI::AttentionNotification>(true);
    ASSERT_NE(marker, nullptr);
    auto* iaps = const_cast<Runtime::Database::DataCSV*>(
        Runtime::Database::DatabaseController::TryGetData<Runtime::Database::DataCSV>("IAPs"));
    ASSERT_NE(iaps, nullptr);
    auto& ui = container->Resolve<UI::UIManager>();
    const auto visitStore = [&] {
        ui.SetState(GameState::IAPStore);
        Frames(40);
        ui.SetState(GameState::Menu);
        Frames(40);
    };
    EXPECT_FALSE(marker->GetGameObject().ActiveSelf()) << "no pack runs a promotion in the shipped data";
    for (const auto& [count, marked] :
         std::vector<std::pair<const char*, bool>>{{"400", true}, {"0", false}, {"-5", false}, {"x", false}}) {
        SCOPED_TRACE(count);
        iaps->OverrideField("diamonds_medium", "promoCount", count);
        visitStore();
        EXPECT_EQ(marker->GetGameObject().ActiveSelf(), marked);
    }
}

// The popups fit the design resolution into the safe area: at full height they keep their size,
// and where bars take part of the height they shrink until the tallest one fits between them.
TEST_F(UiParts, PopupsKeepTheirSizeWhereTheWholeDesignFits) {
    const PopupFit fit = OpenSettings(runtime, *game);
    EXPECT_FLOAT_EQ(fit.scale, 1.0f);
    EXPECT_NEAR(fit.panel.height, 710.0f, 1.0f);
}

TEST_F(UiPartsShortSafeArea, PopupsShrinkToFitBetweenTheBars) {
    const PopupFit fit = OpenSettings(runtime, *game);
    EXPECT_NEAR(fit.scale, 640.0f / 720.0f, 1e-3f);
    EXPECT_GE(fit.panel.y, 40.0f - 1) << "the settings popup runs under the bottom bar";
    EXPECT_LE(fit.panel.YMax(), 680.0f + 1) << "the settings popup runs under the top bar";
    EXPECT_GT(fit.panel.height, 600.0f);
}

// A group down the reward road: the reward screen shows a grid icon per entry with its amount in
// the short form, and its counter counts up from the balance by the amount as the icons land; the
// grant pays the same.
TEST_F(UiParts, TheRewardScreenShowsTheEntryAndCountsItsCounterUpAsTheIconsLand) {
    using namespace Runtime::Features::Rewards;
    // The start of the session's popups out of the way, as the player's closes would do.
    auto& popups = container->Resolve<UI::PopupManager>();
    popups.ClearQueue();
    if (auto* current = popups.CurrentPopup()) popups.Close(*current);
    Frames(60);
    auto& gems = container->Resolve<Currencies>().Gems();
    const int before = gems.Value();
    bool closed = false;
    {
        // A claim the player pressed for.
        Engine::UiEventSystem::PlayerInputScope press(runtime.GetSystem<Engine::UiSystem>()->Events());
        container->Resolve<RewardGranterController>().GrantAndShow(
            LiveOpsReward{
                RewardPresentation::Normal, ChestType::None, {RewardEntry{RewardType::Gems, 12345, 0, ChestType::None}}},
            nullptr, [&closed] { closed = true; });
    }
    RewardWidget* icon = nullptr;
    CurrencyWidget* counter = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            icon = game->FindComponent<RewardWidget>(false);
            counter = game->FindComponent<CurrencyWidget>(false);
            return icon && counter;
        },
        240))
        << "the reward screen shows no icon or counter";
    EXPECT_EQ(icon->AmountLabel().GetText(), "12.3K");
    EXPECT_EQ(counter->DisplayedValue(), before) << "the counter starts from the balance";
    Engine::Ref<CurrencyWidget> shown(counter);
    ASSERT_TRUE(FramesUntil([&] { return shown && shown->DisplayedValue() == before + 12345; }, 600))
        << "the counter never counted the amount up";
    // The screen's own counters stand where the player reads them: the menu's currency bar does
    // not show a second, other balance beside or under them.
    Engine::GameObject* bar = nullptr;
    for (auto& root : game->RootObjects())
        if (!bar && root->Name() == "UI") bar = root->FindChild("Safe/Currencies");
    ASSERT_NE(bar, nullptr);
    const Engine::Rect counterRect = Engine::RectTransform::Of(shown->GetGameObject())->WorldRect();
    for (auto& chip : bar->Children()) {
        if (!chip->ActiveInHierarchy()) continue;
        EXPECT_FALSE(Engine::RectTransform::Of(*chip)->WorldRect().Overlaps(counterRect))
            << "the currency bar's " << chip->Name() << " shows under the reward screen's counter";
    }
    ASSERT_TRUE(FramesUntil([&] { return closed; }, 900)) << "the reward screen never closed";
    EXPECT_EQ(gems.Value(), before + 12345);
}

// The popup-free road: a group's icons rise from the rectangle the caller names (the card or row
// it was claimed on), no more of them than the caller allows, and the group is paid once they have.
TEST_F(UiParts, AFlyUpFadeRisesFromTheCallersRectangleWithAtMostItsIcons) {
    using namespace Runtime::Features::Rewards;
    auto* menu = container->Resolve<UI::WindowManager>().Get<UI::MenuMainUI>();
    ASSERT_NE(menu, nullptr);
    Engine::GameObject* card = menu->StoreButton();
    ASSERT_NE(card, nullptr);
    Frames(5);
    const Engine::Vector3 from = card->GetTransform().Position();
    auto& gems = container->Resolve<Currencies>().Gems();
    const int before = gems.Value();
    bool done = false;
    container->Resolve<RewardGranterController>().GrantWithFlyUpFade(
        LiveOpsReward{RewardPresentation::Normal, ChestType::None, {RewardEntry{RewardType::Gems, 500, 0, ChestType::None}}},
        nullptr, *Engine::RectTransform::Of(*card), 3, [&done] { done = true; });
    Frames(2);
    std::vector<Engine::RectTransform*> rects;
    game->FindComponents(rects, false);
    int flying = 0;
    for (auto* rect : rects) {
        if (rect->GetGameObject().Name() != "FlightIcon") continue;
        ++flying;
        EXPECT_LT(glm::length(rect->GetTransform().Position() - from), 200.0f) << "an icon rose far from the card";
    }
    EXPECT_GT(flying, 0) << "nothing rose";
    EXPECT_LE(flying, 3) << "more icons than the caller allowed";
    EXPECT_EQ(gems.Value(), before) << "paid before the icons flew";
    ASSERT_TRUE(FramesUntil([&] { return done; }, 600));
    EXPECT_EQ(gems.Value(), before + 500);
}

// The skins shop's grids fit four cells a row to their width, each half as tall again as wide.
TEST_F(UiParts, TheSkinsShopFitsFourCellsARowHalfAsTallAgainAsWide) {
    container->Resolve<UI::IGameFlow>().SetState(GameState::Shop, false);
    Frames(30);
    std::vector<UI::SkinsIconsFitter*> fitters;
    game->FindComponents(fitters, false);
    ASSERT_FALSE(fitters.empty()) << "the shown shop tab has no fitter";
    for (auto* fitter : fitters) {
        auto* grid = fitter->GetGameObject().GetComponent<Engine::GridLayoutGroup>();
        ASSERT_NE(grid, nullptr);
        const float width = Engine::RectTransform::Of(fitter->GetGameObject())->LocalRect().width;
        const Engine::Vector2 cell = fitter->CellSize();
        EXPECT_NEAR(cell.x * 4 + grid->Spacing().x * 3 + grid->Padding().left, width, 0.5f);
        EXPECT_NEAR(cell.y, 1.5f * cell.x, 0.01f);
    }
    EXPECT_EQ(UI::SkinsIconsFitter::CellFor(600, 0, 12, 4), Engine::Vector2(141, 211.5f));
    EXPECT_EQ(UI::SkinsIconsFitter::CellFor(100, 20, 10, 1), Engine::Vector2(80, 120));
}

// A week ends with two days of tasks done and nothing claimed: the reset screen's claims cross two
// tiers in one batch, and both are claimed together and shown on one reward screen. The track's
// last tier is its own widget at the track's end.
TEST_F(UiParts, TheTiersOneBatchOfWeeklyClaimsCrossesAreClaimedOnOneRewardScreen) {
    using namespace Runtime::Features;
    auto& levels = container->Resolve<Levels::ILevelsManager>();
    for (int i = 0; i < 4; ++i) levels.SetNextLevel();
    auto& weekly = container->Resolve<LiveOps::WeeklyTasks::WeeklyTasksController>();
    weekly.CheckWeek();
    ASSERT_TRUE(weekly.IsActive());
    auto& service = weekly.Service();
    for (int day = 0; day < 2; ++day)
        for (auto* task : service.GetTasksForDay(day)) task->progress.SetValue(task->progress.SatisfyValue());
    ASSERT_EQ(service.WeeklyPoints(), 0);
    auto& popups = container->Resolve<UI::PopupManager>();
    popups.ClearQueue();
    if (auto* current = popups.CurrentPopup()) popups.Close(*current);
    Frames(60);
    {
        Engine::UiEventSystem::PlayerInputScope press(runtime.GetSystem<Engine::UiSystem>()->Events());
        container->Resolve<LiveOps::WeeklyTasks::IWeeklyTasksResetScreen>().Show(service, *weekly.Config().Milestones(),
                                                                                 weekly.Config().WeeklyCurrency(), [] {});
    }
    auto* reset = game->FindComponent<Quests::UI::WeeklyTasksResetScreen>(true);
    ASSERT_NE(reset, nullptr);
    // Offers that open by themselves on the menu meanwhile are waved away, as a player would.
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (auto* top = popups.CurrentPopup(); top && top != reset && top->IsActive()) top->Close();
            return reset->IsActive() && reset->Rows().size() >= 2;
        },
        600))
        << "the reset screen shows no rows";
    auto* track = reset->GetGameObject().GetComponentInChildren<Quests::UI::WeeklyMilestoneTrackWidget>(true);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->FinalTierInUse());
    const int tiers = static_cast<int>(weekly.Config().Milestones()->size());
    ASSERT_EQ(track->TierCount(), tiers);
    auto* final = track->GetTierWidget(tiers - 1);
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetGameObject().Name(), "FinalTier");
    // Every row claimed at once: their flights make one batch.
    for (auto* row : reset->Rows()) row->TryClaim();
    auto* screen = game->FindComponent<Rewards::RewardScreenPopup>(true);
    ASSERT_NE(screen, nullptr);
    int showings = 0;
    std::size_t mostIcons = 0;
    bool wasShown = false;
    for (int i = 0; i < 3000; ++i) {
        Frame();
        const bool shown = screen->CurrentPhase() != Rewards::RewardScreenPopup::Phase::Hidden;
        if (shown && !wasShown) ++showings;
        wasShown = shown;
        std::vector<Rewards::RewardWidget*> icons;
        game->FindComponents(icons, false);
        mostIcons = std::max(mostIcons, icons.size());
        if (!shown && !track->IsClaiming() && !track->IsAnimatingCurrencyGain() && i > 120) break;
    }
    const int crossed = service.CalculateTierIndex(service.WeeklyPoints()) + 1;
    ASSERT_GE(crossed, 2) << "the claims crossed fewer than two tiers";
    for (int tier = 0; tier < crossed; ++tier) EXPECT_TRUE(service.IsMilestoneClaimed(tier)) << "tier " << tier;
    EXPECT_EQ(showings, 1) << "the crossed tiers were shown on more than one reward screen";
    EXPECT_GE(mostIcons, 2u) << "the one reward screen did not show both tiers' rewards";
}

// The run HUD holds the plain air-time counter on an event level and the animated one elsewhere;
// the one it holds counts the flight's coins.
TEST_F(UiParts, AnEventLevelsHudCountsTheFlightOnThePlainCounter) {
    using Runtime::Features::Levels::ITimeLimitedEventLevelsManager;
    auto& flow = container->Resolve<UI::IGameFlow>();
    auto* plain = game->FindComponent<UI::AirTimeCounterUI>(true);
    ASSERT_NE(plain, nullptr);
    auto* animated = game->FindComponent<UI::AirTimeCounterUI_B>(true);
    ASSERT_NE(animated, nullptr);
    const auto play = [&] {
        flow.SetState(GameState::Play, false);
        Frames(20);
    };
    play();
    EXPECT_TRUE(animated->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(plain->GetGameObject().ActiveInHierarchy());
    flow.SetState(GameState::Menu, false);
    Frames(20);

    int loads = 0;
    Engine::Connection loaded = EventBus<LevelLoadingEndEvent>::Register(&loads,
                                                                         [&loads](const LevelLoadingEndEvent&) { ++loads; });
    auto& events = container->Resolve<ITimeLimitedEventLevelsManager>();
    events.LoadEventLevel("test_1", {}, "event_farmfest", "");
    ASSERT_TRUE(FramesUntil([&] { return loads > 0; }, 900)) << "the event level never loaded";
    ASSERT_TRUE(events.IsEventActive());
    play();
    EXPECT_TRUE(plain->GetGameObject().ActiveInHierarchy()) << "the event level's HUD has no plain counter";
    EXPECT_FALSE(animated->GetGameObject().ActiveInHierarchy());
    const int punches = plain->Punches();
    EventBus<AirTimeUpdatedEvent>::Raise(AirTimeUpdatedEvent(10, 1, 30));
    Frames(2);
    EXPECT_TRUE(plain->Shown());
    EXPECT_EQ(plain->Punches(), punches + 1);
    auto* label = plain->GetGameObject().GetComponentInChildren<Engine::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "+30");
    EventBus<AirTimeEndedEvent>::Raise(AirTimeEndedEvent());
    Frames(120);
    EXPECT_FALSE(plain->Shown());
    flow.SetState(GameState::Menu, false);
    Frames(20);
    events.BackToNormalGame();
    ASSERT_TRUE(FramesUntil([&] { return !events.IsEventActive() && loads > 1; }, 900));
    play();
    EXPECT_TRUE(animated->GetGameObject().ActiveInHierarchy()) << "the normal game's HUD lost its animated counter";
    EXPECT_FALSE(plain->GetGameObject().ActiveInHierarchy());
}

} // namespace
