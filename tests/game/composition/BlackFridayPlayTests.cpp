// Black Friday as a player meets it in the store: three levels in, during the sale, the store
// opened from the menu shows the offer's block, and a click on it opens the offer's cards.
#include "KeyboardGame.h"

#include "game/levels/ILevelsManager.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/liveops/blackfriday/BlackFridayController.h"
#include "game/shell/clocks/DeviceClock.h"

namespace {

using namespace Frostmere;

class BlackFridayPlay : public KeyboardGame::ScreensByKeyboard {
protected:
    void SetUp() override {
        LocalStorage::SetStore(nullptr); // not the saved values of a game run before in this process
        DeviceClock::SetSource([] { return DateTime::FromParts(2026, 11, 28, 10, 0, 0, 0, DateTimeKind::Utc); });
    }
    void TearDown() override {
        ScreensByKeyboard::TearDown();
        DeviceClock::SetSource({});
    }
};

TEST_F(BlackFridayPlay, TheStoresBlockOpensTheOffersCards) {
    Launch({"1280x720", {1280, 720}, {0, 0, 1280, 720}});
    auto& offer = container->Resolve<Runtime::Features::BlackFriday::BlackFridayController>();
    Seconds(2);
    EXPECT_FALSE(offer.IsAvailable()) << "a new player is below the offer's level: level "
                                      << container->Resolve<ILevelsProgressionTracker>().OverallLevelNumber() << ", popup "
                                      << Showing();
    // Two levels on, past the offer's level gate.
    auto& levels = container->Resolve<Runtime::Features::Levels::ILevelsManager>();
    levels.SetNextLevel();
    levels.SetNextLevel();
    Seconds(3);
    ASSERT_TRUE(offer.IsAvailable()) << "the sale runs on 28 November for a player three levels in";
    DismissSessionPopups();
    AfterTheFirstRun();
    ASSERT_TRUE(AtMenu()) << Showing();

    auto* store = FindByPath("UI/Safe/Screens/Menu/Store");
    ASSERT_NE(store, nullptr);
    Click(*store);
    Seconds(1);
    auto* block = FindByPath("Store/Window/Scroll/Content/Block_black_friday");
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->ActiveInHierarchy()) << "the store shows no Black Friday block during the sale";
    auto* deals = block->FindChild("Buy");
    ASSERT_NE(deals, nullptr);
    ASSERT_EQ(popups->CurrentPopup(), nullptr) << Showing();
    Click(*deals);
    Seconds(1.5);
    ASSERT_NE(popups->CurrentPopup(), nullptr) << "the block's click opened nothing; showing " << Showing();
    EXPECT_EQ(popups->CurrentPopup()->GetPopupId().ToString(), "BlackFriday");
    auto& popup = popups->CurrentPopup()->GetGameObject();
    EXPECT_TRUE(popup.ActiveInHierarchy());
    for (const char* card : {"Offer0", "Offer1", "Offer2", "BuyAll"}) {
        auto* shown = popup.FindChild(card);
        EXPECT_TRUE(shown && shown->ActiveInHierarchy()) << card;
    }
}

} // namespace
