// Every screen of the whole game, reached from the main menu by keyboard alone, at three window
// sizes: each menu button is focused with Tab and pressed with Enter; on the screen it opens the
// controls a tap can reach do not overlap, lie in the safe area and are clear of the currency
// bar, and the labels fit their boxes; Escape then leads back to the menu. A run is started,
// ridden and closed with the keyboard too.
#include "KeyboardGame.h"

#include "game/economy/perks/ui/PerkOffers.h"
#include "game/ui/CoreLoopPopups.h"

namespace {

using namespace KeyboardGame;

class EveryScreen : public ScreensByKeyboard, public ::testing::WithParamInterface<Size> {};

TEST_P(EveryScreen, EachMenuButtonIsPressedByKeyboardItsScreenIsLaidOutAndEscapeLeadsBack) {
    Launch(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    AfterTheFirstRun();
    ASSERT_TRUE(AtMenu()) << Showing() << " after " << escapes;
    ExpectLaidOut("the menu");
    std::set<std::string> pressed;
    std::set<std::string> screens;
    PressEveryMenuButton(pressed, screens, true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(pressed.size(), 6u);
    for (const char* screen : {"Slingshot", "Shop", "IAPStore", "ChestOpening", "Menu + Settings"})
        EXPECT_TRUE(screens.count(screen)) << screen << " was never reached from the menu";
    // The menu's last word: Escape asks to quit, and a second Escape stays.
    Tap(SDL_SCANCODE_ESCAPE);
    Seconds(0.6);
    ASSERT_NE(popups->CurrentPopup(), nullptr);
    EXPECT_EQ(popups->CurrentPopup()->GetPopupId().ToString(), "QuitGame");
    ExpectLaidOut("the quit prompt");
    Tap(SDL_SCANCODE_ESCAPE);
    Seconds(0.6);
    EXPECT_TRUE(AtMenu());
    EXPECT_FALSE(runtime.IsQuitRequested());
}

INSTANTIATE_TEST_SUITE_P(WholeGame, EveryScreen,
                         ::testing::Values(Size{"Landscape1280x720", {1280, 720}, {}}, Size{"Window800x600", {800, 600}, {}},
                                           Size{"PhoneWithNotch", {1080, 2340}, {0, 0, 1080, 2240}}),
                         [](const ::testing::TestParamInfo<Size>& p) { return std::string(p.param.name); });

// Enter on PLAY, the Down arrow held and let go, the ride to its end and Enter through the end
// screens: the run is the keyboard's from the menu back to the menu.
TEST_F(ScreensByKeyboard, ARunIsStartedRiddenAndClosedByKeyboardAlone) {
    Launch({"Landscape", {1280, 720}, {}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(AtMenu()) << Showing();
    Tap(SDL_SCANCODE_TAB);
    ASSERT_NE(ui->Navigation().VisibleFocus(), nullptr);
    EXPECT_EQ(ui->Navigation().VisibleFocus()->Name(), "Play") << "the focus starts on the main button";
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(flow->CurrentState(), GameState::Slingshot);
    Seconds(0.5);
    Key(SDL_SCANCODE_DOWN, true);
    Seconds(1.0);
    Key(SDL_SCANCODE_DOWN, false);
    Seconds(0.5);
    EXPECT_EQ(flow->CurrentState(), GameState::Play) << "the arrow pulled and released the slingshot";
    for (int i = 0; i < 120 && flow->CurrentState() == GameState::Play; ++i) Seconds(0.5);
    EXPECT_NE(flow->CurrentState(), GameState::Play) << "the run never ended";
    for (int i = 0; i < 20 && flow->CurrentState() != GameState::Menu; ++i) {
        Tap(SDL_SCANCODE_RETURN);
        Seconds(1.5);
    }
    EXPECT_EQ(flow->CurrentState(), GameState::Menu) << Showing();
    DismissSessionPopups();
    EXPECT_TRUE(AtMenu()) << Showing();
    if (!refused.empty()) std::printf("popups that refused Escape: %s\n", refused.begin()->c_str());
}

// The perk's offer in the whole game: the triple coin offer under the popup manager, opened by
// the game itself on a visit of the menu that has had its popup waits for the next one, then
// shows its price and leaves by Escape.
TEST_F(ScreensByKeyboard, TheTripleCoinOfferIsAPacedPopupOfTheMenu) {
    Launch({"Landscape", {1280, 720}, {}});
    ASSERT_FALSE(HasFatalFailure());
    AfterTheFirstRun();
    ASSERT_TRUE(AtMenu()) << Showing();
    auto* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
    auto* offer = game->FindComponent<Runtime::Features::Perks::Base::UI::PerkPopupController>();
    ASSERT_NE(offer, nullptr);
    popups->TakeAutomaticTurn(); // as an advert on the way back would
    offer->TestShowPopup();
    Seconds(1);
    EXPECT_EQ(popups->CurrentPopup(), nullptr) << "the visit had its automatic place: " << Showing();
    EXPECT_EQ(popups->HeldLength(), 1u);
    flow->SetState(GameState::Slingshot, false);
    Seconds(0.3);
    flow->SetState(GameState::Menu, false);
    Seconds(1.5);
    auto* popup = dynamic_cast<UI::TripleCoinOfferPopup*>(popups->CurrentPopup());
    ASSERT_NE(popup, nullptr) << Showing();
    EXPECT_EQ(popup->AnalyticsName(), "auto_triple_coins_offer");
    auto* price = offer->View()->priceLabel.Get();
    ASSERT_NE(price, nullptr);
    EXPECT_FALSE(price->GetText().empty());
    EXPECT_TRUE(EscapeToMenu()) << escapes;
}

} // namespace
