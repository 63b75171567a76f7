// The store and the free chest where they meet the rest of the game, in the whole game as the
// executable builds it: the chest-refresh offer's remote switch, the free chest's developer page,
// the video tiles' pay-out, and the boosters' section of the store.
#include "WholeGameFixture.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiEventSystem.h"
#include "game/config/DataCSV.h"
#include "game/config/DatabaseController.h"
#include "game/economy/freechests/FreeChestOffer.h"
#include "game/economy/freechests/FreeChestService.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/store/StoreScreen.h"
#include "game/store/offers/ConsumableBooster.h"
#include "game/ui/PopupBase.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UIManager.h"
#if BRINDLE_DEV_TOOLS
#include "game/devtools/ICheatCategory.h"
#include "game/economy/freechests/FreeChestCheats.h"
#endif

#include <nlohmann/json.hpp>

namespace {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;

class StoreJoins : public CompositionTest::WholeGame {
protected:
    Store::IAPStoreUI& StoreUi() { return container->Resolve<Store::IAPStoreUI>(); }
    void OpenStore() {
        container->Resolve<UI::UIManager>().OpenIAPStore(0, "shop");
        Frames(20);
    }
    bool Shown(const char* path) {
        auto* o = StoreUi().GetGameObject().FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->ActiveInHierarchy();
    }
    // Plays the advert that is on the overlay to its end.
    void WatchToTheEnd() {
        Frames(6 * 60);
        StoreUi().Overlay()->Finish();
        Frames(2);
    }
};

// The "+" on the free chest's card: the popup while the data's switch is on, the refusal otherwise.
TEST_F(StoreJoins, TheChestRefreshOfferFollowsItsRemoteSwitch) {
    auto* offer = game->FindComponent<FreeChests::UI::FreeChestOfferController>();
    ASSERT_NE(offer, nullptr) << "the free chest's card carries the offer";
    auto* data = const_cast<Runtime::Database::DataCSV*>(
        Runtime::Database::DatabaseController::TryGetData<Runtime::Database::DataCSV>("RegularChest"));
    ASSERT_NE(data, nullptr);
    auto& popups = container->Resolve<UI::PopupManager>();
    const auto opens = [&](const char* cell) {
        if (cell) data->OverrideField("refreshOfferEnabled", "value", cell);
        popups.ClearQueue();
        if (auto* current = popups.CurrentPopup()) popups.Close(*current);
        Frames(30);
        {
            // The player's tap on the card's "+".
            Engine::UiEventSystem::PlayerInputScope player(runtime.GetSystem<Engine::UiSystem>()->Events());
            offer->TryShow(nullptr);
        }
        Frames(30);
        auto* current = popups.CurrentPopup();

        return current && current->GetPopupId().ToString() == FreeChests::UI::FreeChestOfferController::PopupName;
    };
    EXPECT_TRUE(opens(nullptr)) << "the shipped data has the offer on";
    EXPECT_FALSE(opens("false"));
    EXPECT_FALSE(opens("")) << "a missing value is off";
    EXPECT_TRUE(opens("true"));
}

#if BRINDLE_DEV_TOOLS
TEST_F(StoreJoins, TheChestsPageMakesTheFreeChestReadyASecondLater) {
    Runtime::Cheats::FreeChestCheats* page = nullptr;
    for (auto* category : container->ResolveAll<Runtime::Cheats::ICheatCategory>())
        if (category->Name() == "Chests") page = dynamic_cast<Runtime::Cheats::FreeChestCheats*>(category);
    ASSERT_NE(page, nullptr) << "the developer panel has the free chest's page";
    auto& freeChest = container->Resolve<FreeChests::FreeChestService>();
    ASSERT_FALSE(freeChest.IsReady()) << "a new player waits one cooldown";
    page->MakeReady();
    EXPECT_FALSE(freeChest.IsReady());
    // A second of the game's clock, and the timers' next pass.
    GameTime::SetOffset(TimeSpan::FromSeconds(2));
    Frames(70);
    GameTime::SetOffset(TimeSpan{});
    EXPECT_TRUE(freeChest.IsReady());
    EXPECT_EQ(page->Status(), "Free chest: ready");
}
#endif

// A watched video pays the tile's currency, its icons fly from the tile to the bar, and the tile
// says it was rewarded, once.
TEST_F(StoreJoins, AVideoTilePaysWithIconsFromTheTileAndSaysSo) {
    OpenStore();
    auto& gems = container->Resolve<Currencies>().Gems();
    Store::IAPStoreUI::VideoTile* tile = nullptr;
    for (auto& t : StoreUi().Tiles())
        if (t.currency == &gems) tile = &t;
    ASSERT_NE(tile, nullptr);
    int rewarded = 0, landed = 0;
    auto heard = tile->OnRewarded->Add([&] { ++rewarded; });
    auto lands = gems.IconLanded.Add([&](int amount) { landed += amount; });
    const int before = gems.Value();
    StoreUi().WatchVideo(*tile);
    WatchToTheEnd();
    EXPECT_EQ(gems.Value(), before + tile->count);
    EXPECT_EQ(rewarded, 1);
    Frames(3 * 60);
    EXPECT_GT(landed, 0) << "no icons flew to the bar";
    EXPECT_EQ(gems.ShownValue(), gems.Value());
}

// The consumable boosters' section shows while one of its blocks does; a block outside it does
// not keep it up.
TEST_F(StoreJoins, TheBoostersSectionHidesWithItsLastBlock) {
    OpenStore();
    EXPECT_TRUE(Shown("Window/Scroll/Content/Block_double_booster_consumable")) << "the shipped data runs the consumable booster";
    EXPECT_TRUE(Shown("Window/Scroll/Content/Section_Boosters"));
    using DoubleRocketBoosterConsumable::ConsumableBoosterConfig;
    nlohmann::json off = {{"IsEnabled", false}};
    container->Resolve<ConsumableBoosterConfig>()._lookUp = [&off](const std::string&) { return &off; };
    StoreUi().Close();
    Frames(20);
    OpenStore();
    EXPECT_FALSE(Shown("Window/Scroll/Content/Block_double_booster_consumable"));
    EXPECT_FALSE(Shown("Window/Scroll/Content/Block_double_booster_bundle"));
    EXPECT_TRUE(Shown("Window/Scroll/Content/Block_double_booster")) << "the permanent booster sells elsewhere in the store";
    EXPECT_FALSE(Shown("Window/Scroll/Content/Section_Boosters"));
}

} // namespace
