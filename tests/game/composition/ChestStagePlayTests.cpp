// The menu's chest as a player meets it, by mouse and Escape: the stage opens clear of the currency
// bar and shows the coins' counter from the result on; the first and the fourth chest ask for
// notifications in a popup of the popup manager over the stage, answered by a click or by Escape,
// and that popup is the one the game brings to the coming menu by itself. The menu's gear opens
// the settings through its popup button.
#include "KeyboardGame.h"

#include "game/economy/chests/ChestOpeningService.h"
#include "game/run/AutoplayDriver.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/PopupButton.h"

namespace {

using namespace Frostmere;
namespace Chests = Runtime::Features::Chests;

class ChestStagePlay : public KeyboardGame::ScreensByKeyboard {
protected:
    static constexpr const char* Stage = "UI/Safe/Screens/RegularChestScreen";
    bool Shown(const std::string& path) {
        auto* o = FindByPath(path);
        return o && o->ActiveInHierarchy();
    }
    // The menu's chest button once its countdown has run out, the chest tapped open and its
    // result collected; what shows after the coins have flown.
    void OpenAndCollectTheMenusChest(AutoplayClock& clock) {
        clock.Wait(15 * 60);
        Seconds(1);
        auto* button = FindByPath("UI/Safe/Screens/Menu/Chest");
        ASSERT_NE(button, nullptr);
        Click(*button);
        Seconds(1);
        ASSERT_EQ(flow->CurrentState(), GameState::ChestOpening) << "the chest button opened nothing: " << Showing();
        EXPECT_FALSE(Shown("UI/Safe/Currencies/Coins")) << "the stage opens clear of the currency bar";
        Click(*FindByPath(std::string(Stage) + "/TapToOpen/OpenArea"));
        ASSERT_TRUE(FramesUntilShown(std::string(Stage) + "/Result/Panel")) << "the chest never showed its result";
        EXPECT_TRUE(Shown("UI/Safe/Currencies/Coins")) << "no counter for the chest's coins to fly to";
        const std::string panel = std::string(Stage) + "/Result/Panel/";
        auto* collect = FindByPath(panel + (Shown(panel + "Continue") ? "Continue" : "NoThanks"));
        ASSERT_NE(collect, nullptr);
        Click(*collect);
        Seconds(3);
    }
    bool FramesUntilShown(const std::string& path) {
        for (int i = 0; i < 20 && !Shown(path); ++i) Seconds(0.5);
        return Shown(path);
    }
};

TEST_F(ChestStagePlay, TheFirstAndFourthChestAskForNotificationsInAPopupOverTheStage) {
    Launch({"1280x720", {1280, 720}, {0, 0, 1280, 720}});
    DismissSessionPopups();
    AutoplayClock clock;
    const std::string prompt = std::string("UI/Safe/Popups/") + UI::EnableNotificationsPopup::Id;
    for (int chest = 1; chest <= 4; ++chest) {
        SCOPED_TRACE("chest " + std::to_string(chest));
        ASSERT_TRUE(AtMenu()) << Showing();
        OpenAndCollectTheMenusChest(clock);
        ASSERT_FALSE(HasFatalFailure());
        if (chest == 2 || chest == 3) {
            EXPECT_TRUE(AtMenu()) << "only the first and the fourth chest ask: " << Showing();
            EXPECT_TRUE(Shown("UI/Safe/Screens/Menu/Chest")) << "the menu did not come back";
            continue;
        }
        // Over the stage, dimmed, the coins' counter still in view.
        EXPECT_EQ(Showing(), std::string("ChestOpening + ") + UI::EnableNotificationsPopup::Id);
        EXPECT_TRUE(Shown("UI/Safe/Popups/Dim"));
        EXPECT_TRUE(Shown("UI/Safe/Currencies/Coins"));
        if (chest == 1) {
            Click(*FindByPath(prompt + "/Prompt/Later"));
        } else {
            Tap(SDL_SCANCODE_ESCAPE); // a close is the player's "later" too
        }
        Seconds(1.5);
        ASSERT_TRUE(AtMenu()) << "the answer does not lead back: " << Showing();
        EXPECT_FALSE(Shown(prompt));
        // The prompt was this return's popup: what the game opens by itself waits for the next visit.
        popups->Enqueue(UI::PopupId("OutOfTickets"), "main_menu");
        Seconds(0.5);
        EXPECT_EQ(popups->CurrentPopup(), nullptr) << Showing();
        EXPECT_EQ(popups->HeldLength(), 1u);
        if (auto* held = popups->GetPopup<UI::PopupBase>(UI::PopupId("OutOfTickets"))) popups->Close(*held);
    }
    // The next stage opens clear of the bar again, as the first did.
    clock.Wait(15 * 60);
    Seconds(1);
    Click(*FindByPath("UI/Safe/Screens/Menu/Chest"));
    Seconds(1);
    ASSERT_EQ(flow->CurrentState(), GameState::ChestOpening);
    EXPECT_FALSE(Shown("UI/Safe/Currencies/Coins"));
}

TEST_F(ChestStagePlay, TheMenusGearOpensTheSettingsThroughItsPopupButton) {
    Launch({"1280x720", {1280, 720}, {0, 0, 1280, 720}});
    DismissSessionPopups();
    auto* gear = FindByPath("UI/Safe/Screens/Menu/SettingsArea/Settings");
    ASSERT_NE(gear, nullptr);
    auto* opens = gear->GetComponent<UI::PopupButton>();
    ASSERT_NE(opens, nullptr) << "the gear opens its popup by hand";
    EXPECT_EQ(opens->_popupId.ToString(), "Settings");
    Click(*gear);
    Seconds(1);
    EXPECT_EQ(Showing(), "Menu + Settings");
    Tap(SDL_SCANCODE_ESCAPE);
    Seconds(1.5);
    EXPECT_TRUE(AtMenu()) << Showing();
}

} // namespace
