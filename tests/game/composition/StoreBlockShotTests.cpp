// The store in the whole game on a day inside the coin rush's and the Christmas offer's windows:
// each offer's own block in the store, filled from its offer, drawn headless, and bought through it.
#include "WholeGameShots.h"

#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "game/liveops/ScheduledOfferShopBlocks.h"
#include "game/liveops/christmas/ChristmasOfferController.h"
#include "game/liveops/coinrush/CoinRushController.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/currencies/Currencies.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"

namespace {

using namespace Frostmere::Runtime::Features;

class StoreBlockShots : public CompositionTest::WholeGameShots {
protected:
    void SetUp() override {
        // Wednesday 23 December 2026: a coin rush week's first day, and inside the Christmas season.
        Frostmere::DeviceClock::SetSource([] { return *Frostmere::DateTime::ParseRoundTrip("2026-12-23T10:00:00Z"); });
        CompositionTest::WholeGameShots::SetUp();
    }
    void TearDown() override {
        CompositionTest::WholeGameShots::TearDown();
        Frostmere::DeviceClock::SetSource({});
    }
    bool Click(const std::string& path) {
        Engine::UiTestDriver driver(*runtime.GetSystem<Engine::UiSystem>());
        const bool clicked = driver.Click(path);
        Frames(2);
        return clicked;
    }
    bool Shown(const std::string& path) {
        auto* o = game->Find(path);
        return o && o->ActiveInHierarchy();
    }
    static std::string Text(Engine::GameObject& root, const char* child) {
        auto* o = root.FindChild(child);
        auto* t = o ? o->GetComponentInChildren<Engine::Text>(true) : nullptr;
        return t ? t->GetText() : "";
    }
    // Takes the confirmation and lets the reward screen grant and close by itself.
    void Confirm() {
        ASSERT_TRUE(Click("Store/Confirm/Dialog/Yes"));
        auto& popups = container->Resolve<Frostmere::UI::PopupManager>();
        Frames(10);
        for (int i = 0; i < 60 && popups.CurrentPopup(); ++i) Frames(10);
        EXPECT_EQ(popups.CurrentPopup(), nullptr) << "the reward screen never closed";
    }
};

TEST_F(StoreBlockShots, EachScheduledOfferSellsThroughItsOwnBlock) {
    auto& christmas = container->Resolve<ChristmasOffer::ChristmasOfferController>();
    auto& coinRush = container->Resolve<CoinRush::CoinRushController>();
    ASSERT_TRUE(christmas.IsAvailable());
    ASSERT_TRUE(coinRush.IsAvailable());
    for (auto* popup = container->Resolve<Frostmere::UI::PopupManager>().CurrentPopup(); popup;
         popup = container->Resolve<Frostmere::UI::PopupManager>().CurrentPopup()) {
        popup->Close();
        Frames(30);
    }
    container->Resolve<Frostmere::UI::UIManager>().OpenIAPStore(0, "shop");
    Frames(40);

    const std::string content = "Store/Window/Scroll/Content/";
    auto* christmasBlock = container->Resolve<LiveOps::ChristmasOfferShopOfferController>().Block();
    auto* coinRushBlock = container->Resolve<LiveOps::CoinRushShopOfferController>().Block();
    ASSERT_NE(christmasBlock, nullptr);
    ASSERT_NE(coinRushBlock, nullptr);
    EXPECT_TRUE(Shown(content + "Block_christmas_offer"));
    EXPECT_TRUE(Shown(content + "Block_coin_rush"));
    auto& xmas = christmasBlock->GetGameObject();
    EXPECT_EQ(Text(xmas, "Buy"), "€4.99");
    EXPECT_EQ(Text(xmas, "OriginalPrice"), "€14.99") << "the reference price, crossed out";
    EXPECT_NE(Text(xmas, "Countdown").find("ENDS IN"), std::string::npos);
    auto* xmasSlots = xmas.GetComponentInChildren<ScheduledOffers::UI::ScheduledOfferRewardSlots>(true);
    ASSERT_NE(xmasSlots, nullptr);
    ASSERT_EQ(xmasSlots->ShownEntries().size(), 3u) << "coins, gems and tickets";
    EXPECT_EQ(xmasSlots->ShownEntries()[1].amount, "250");
    auto* rushSlots = coinRushBlock->GetGameObject().GetComponentInChildren<ScheduledOffers::UI::ScheduledOfferRewardSlots>(true);
    ASSERT_NE(rushSlots, nullptr);
    EXPECT_EQ(rushSlots->ShownEntries().size(), 2u);
    EXPECT_FALSE(Shown(content + "Block_coin_rush/OriginalPrice")) << "no reference price for the coin rush";
    const auto shot = Shot("store-scheduled-offer-blocks.png");
    EXPECT_TRUE(std::filesystem::exists(shot));

    // The coin rush sells once a window: bought through its block, the block goes.
    auto& gems = container->Resolve<Frostmere::Currencies>().Gems();
    const int before = gems.Value();
    ASSERT_TRUE(Click(content + "Block_coin_rush/Buy"));
    Confirm();
    EXPECT_EQ(gems.Value(), before + 40);
    EXPECT_FALSE(coinRush.IsAvailable());
    EXPECT_FALSE(Shown(content + "Block_coin_rush"));

    // The Christmas offer stays with its cooldown in place of the price; a tap on the wait opens the offer.
    if (!Shown("Store/Window")) container->Resolve<Frostmere::UI::UIManager>().OpenIAPStore(0, "shop");
    Frames(10);
    ASSERT_TRUE(Click(content + "Block_christmas_offer/Buy"));
    Confirm();
    // The tickets of a player who has not reached them yet come as the gems the block showed.
    EXPECT_EQ(gems.Value(), before + 40 + 250 + 20);
    if (!Shown("Store/Window")) container->Resolve<Frostmere::UI::UIManager>().OpenIAPStore(0, "shop");
    Frames(10);
    EXPECT_TRUE(Shown(content + "Block_christmas_offer"));
    EXPECT_TRUE(Shown(content + "Block_christmas_offer/Cooldown"));
    EXPECT_FALSE(Shown(content + "Block_christmas_offer/Buy"));
    EXPECT_NE(Text(xmas, "Cooldown").find("AGAIN IN"), std::string::npos);
    Shot("store-christmas-cooldown.png");
    ASSERT_TRUE(Click(content + "Block_christmas_offer/Cooldown"));
    Frames(30);
    auto* popup = container->Resolve<Frostmere::UI::PopupManager>().CurrentPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetPopupId(), Frostmere::UI::PopupId(ChristmasOffer::ChristmasOfferController::PopupId));
}

} // namespace
