// Pieces of the interface where a player meets them, in the whole game as the executable builds it:
// the store's free-video tiles pay through the purchase button; the menu's best-score bar follows
// the runs' best.
#include "WholeGameFixture.h"

#include "engine/core/GameObject.h"
#include "engine/services/OverlayAdvertService.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "game/run/RunInterfaces.h"
#include "game/shell/events/RunEvents.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/WindowManager.h"
#include "game/ui/MenuBestScoreBar.h"
#include "game/ui/PrefsIntLabel.h"
#include "game/shell/currencies/Currencies.h"
#include "game/store/StoreScreen.h"
#include "game/store/UniversalPurchaseButton.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"

namespace {

using namespace Frostmere;
using Store::UniversalPurchaseButton;

class PlacedParts : public CompositionTest::WholeGame {};

TEST_F(PlacedParts, TheStoresVideoTilePaysThroughItsPurchaseButton) {
    auto& store = container->Resolve<Store::IAPStoreUI>();
    auto& diamonds = container->Resolve<Currencies>().Diamonds();
    Store::IAPStoreUI::VideoTile* tile = nullptr;
    for (auto& t : store.Tiles())
        if (t.currency == &diamonds) tile = &t;
    ASSERT_NE(tile, nullptr) << "the store has no free diamonds";
    ASSERT_NE(tile->purchase, nullptr) << "the tile has no purchase button";
    EXPECT_EQ(&tile->purchase->GetGameObject(), &tile->button->GetGameObject());
    std::vector<UniversalPurchaseButton::PurchaseType> succeeded, failed;
    tile->purchase->OnPurchaseSucceed.AddPersistentListener(
        [&](UniversalPurchaseButton::PurchaseType t) { succeeded.push_back(t); });
    tile->purchase->OnPurchaseFailed.AddPersistentListener([&](UniversalPurchaseButton::PurchaseType t) { failed.push_back(t); });

    container->Resolve<UI::UIManager>().OpenIAPStore(0, "shop");
    Frames(60);
    ASSERT_TRUE(tile->button->GetGameObject().ActiveInHierarchy());
    const int before = diamonds.Value();
    // Watched to its end: the button reports the video paid, and the tile grants once.
    tile->button->Press();
    ASSERT_NE(store.Overlay(), nullptr);
    ASSERT_TRUE(store.Overlay()->IsPlaying()) << "the tap played no video";
    EXPECT_EQ(tile->purchase->CurrentType(), UniversalPurchaseButton::PurchaseType::Rv);
    Frames(6 * 60);
    store.Overlay()->Finish();
    Frames(2);
    EXPECT_EQ(succeeded, std::vector{UniversalPurchaseButton::PurchaseType::Rv});
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(diamonds.Value(), before + tile->count);

    // Skipped before its end: reported failed, nothing granted.
    ASSERT_TRUE(FramesUntil([&] { return tile->button->IsInteractable(); }));
    tile->button->Press();
    ASSERT_TRUE(store.Overlay()->IsPlaying());
    store.Overlay()->Finish();
    Frames(2);
    EXPECT_EQ(succeeded.size(), 1u);
    EXPECT_EQ(failed, std::vector{UniversalPurchaseButton::PurchaseType::Rv});
    EXPECT_EQ(diamonds.Value(), before + tile->count);
}

TEST_F(PlacedParts, TheMenusBestScoreBarFollowsTheRunsBest) {
    std::vector<UI::MenuBestScoreBar*> bars;
    game->FindComponents(bars, true);
    ASSERT_EQ(bars.size(), 1u) << "the menu has no best-score bar";
    UI::BestScoreProgressBar& bar = *bars[0]->Bar();
    auto& flow = container->Resolve<UI::IGameFlow>();
    auto& manager = container->Resolve<GameManager>();
    auto& progress = container->Resolve<IRunProgress>();
    Engine::GameObject& menu = container->Resolve<UI::WindowManager>().Get<UI::MenuMainUI>()->GetGameObject();
    // The level's length, as the game measures shares of it.
    const float length = 100.0f / manager.GetProgress01ForWorldZ(100.0f);
    std::vector<float> raised;
    Engine::Connection heard = EventBus<BestScoreChangedEvent>::Register(
        &raised, [&raised](const BestScoreChangedEvent& e) { raised.push_back(e.score01); });
    // A run as the game ends one: launched, the rider stopped at a share of the level, reset to the menu.
    auto ride = [&](float share) {
        flow.SetState(GameState::Play, false);
        ASSERT_TRUE(FramesUntil([&] { return !menu.ActiveInHierarchy(); }, 600)) << "the menu never went";
        auto& rider = manager.GetPlayerController()->GetGameObject().GetTransform();
        for (int i = 0; i < 3; ++i) {
            const auto at = rider.Position();
            rider.SetPosition({at.x, at.y, share * length});
            Frame();
        }
        progress.GameOver(share * length);
        manager.Restart();
        Frames(30);
        ASSERT_TRUE(FramesUntil([&] { return menu.ActiveInHierarchy(); }, 600)) << "the menu never came back";
    };
    // The player looks at something else and comes back.
    auto away = [&] {
        flow.SetState(GameState::Shop, false);
        ASSERT_TRUE(FramesUntil([&] { return !menu.ActiveInHierarchy(); }, 600)) << "the menu never went";
        flow.SetState(GameState::Menu, false);
        ASSERT_TRUE(FramesUntil([&] { return menu.ActiveInHierarchy(); }, 600)) << "the menu never came back";
    };
    ride(0.4f);
    ASSERT_FALSE(raised.empty()) << "the run raised no best score";
    const float first = raised.back();
    ASSERT_GT(first, 0.2f);
    EXPECT_FLOAT_EQ(bar.Value(), first);
    EXPECT_TRUE(bar.GetGameObject().ActiveInHierarchy()) << "the bar is not on the menu after a run";
    EXPECT_FALSE(bar.MarkerShown()) << "a first best has no earlier best to mark";
    away();
    EXPECT_TRUE(bar.MarkerShown()) << "the best the player left the menu with is marked";

    ride(0.25f); // short of the best: the bar and its marker stay
    EXPECT_FLOAT_EQ(bar.Value(), first);
    EXPECT_TRUE(bar.MarkerShown());
    away();

    ride(0.7f);
    EXPECT_GT(bar.Value(), first);
    EXPECT_FLOAT_EQ(bar.Value(), raised.back());
    EXPECT_FALSE(bar.MarkerShown()) << "a new best passes the old marker";
}

} // namespace
