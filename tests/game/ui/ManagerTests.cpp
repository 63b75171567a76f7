// The UI manager's switching and the currency bar's list, and the menu's right panel.
#include "ScreenFixture.h"

#include "game/ui/IRightPanelButton.h"
#include "game/ui/OutOfTicketsPopup.h"

namespace ScreenTest {
namespace {

class Managers : public ScreenFixture {
protected:
    // Asks for a currency's entry by the name of its object in the bar, so the names must match
    // the scene's.
    bool BarShows(const char* name) { return Shown((std::string("UI/Safe/Currencies/") + name).c_str()); }
};

TEST_F(Managers, EachStateShowsItsWindowAndItsCurrencies) {
    EXPECT_TRUE(BarShows("Coins") && BarShows("Gems") && BarShows("Tickets"));
    game.SetState(GameState::Play, false);
    // Gives the windows time to finish switching before their visibility is read.
    Step(0.5);
    EXPECT_TRUE(Shown("UI/Safe/Screens/Hud"));
    EXPECT_FALSE(Shown("UI/Safe/Screens/Menu"));
    EXPECT_TRUE(BarShows("Coins"));
    EXPECT_FALSE(BarShows("Gems"));
    // The state changes within the call, so it is checked without a further step.
    screens.uiManager->GoToPreviousState();
    EXPECT_EQ(game.state, GameState::Menu);
}

TEST_F(Managers, GoingBackBeforeAnyChangeGoesToNone) {
    screens.uiManager->GoToPreviousState();
    EXPECT_EQ(game.state, GameState::None);
}

TEST_F(Managers, TheTicketsHideWhileTheFeatureIsOff) {
    // The bar gets the address of this local, so it has to stay alive for as long as the bar reads
    // it in this test.
    TicketsFeatureConfig off{[] { return 0; }, [] { return 1; }};
    screens.currencies->Construct(&off, &levels, &attempts);
    // The menu state is set again, though the game is already in it, so that its currency list is
    // applied under the new configuration.
    game.SetState(GameState::Menu, false);
    EXPECT_FALSE(BarShows("Tickets"));
    EXPECT_TRUE(BarShows("Coins"));
}

TEST_F(Managers, APopupsCurrenciesStayThroughStateChangesUntilItHasHidden) {
    screens.outOfTickets->SetCurrencyOverride({&tickets});
    screens.popupManager->Enqueue("OutOfTickets");
    Step(0.3);
    EXPECT_TRUE(BarShows("Tickets"));
    EXPECT_FALSE(BarShows("Coins"));
    // The new state has a list of its own with coins in it. It is held back while the popup is up,
    // and after the close it is this list that appears, not the menu's, which would have shown the
    // gems as well.
    game.SetState(GameState::Slingshot, false);
    EXPECT_FALSE(BarShows("Coins")) << "the popup's list wins while it is current";
    screens.outOfTickets->Close();
    Step(0.5);
    EXPECT_TRUE(BarShows("Coins")) << "the launch screen's list comes back";
    EXPECT_FALSE(BarShows("Gems"));
}

// A button that records what the panel does to it: Show and Hide merely set the visible flag, so
// visibility in the test below reflects the panel's decisions alone.
class PanelButton final : public Engine::Component, public IRightPanelButton {
public:
    explicit PanelButton(int prio) : _prio(prio) {}
    int Prio() const override { return _prio; }
    bool IsVisible() const override { return _visible; }
    bool RequestShow() const override { return _show; }
    void SetRequestShow(bool value) override { Request(_show, value); }
    bool RequestHide() const override { return _hide; }
    void SetRequestHide(bool value) override { Request(_hide, value); }
    CallbackList<>& ArrangeRequested() override { return _arrange; }
    void Show() override { _visible = true; }
    void Hide() override { _visible = false; }

private:
    // Raises the event only when a flag goes from false to true, so repeating a request asks for
    // nothing new, and clearing one while arranging doesn't start another round. The flag is
    // stored first, so a listener already reads the new value.
    void Request(bool& flag, bool value) {
        const bool raise = value && !flag;
        flag = value;
        if (raise) _arrange();
    }
    int _prio;
    bool _visible = false, _show = false, _hide = false;
    CallbackList<> _arrange;
};

TEST_F(Managers, TheRightPanelArrangesOnceAFrameHidesBeforeShowsAndScrollsPastTwo) {
    auto* offers = Find("UI/Safe/Screens/Menu/Offers/Viewport/Content");
    std::vector<PanelButton*> buttons;
    // Created out of order, with priorities 1, 5 and 3, so that finding the second one first
    // proves sorting by priority and not by position.
    for (int prio : {1, 5, 3}) buttons.push_back(&offers->CreateChild("Offer").AddComponent<PanelButton>(prio));
    EXPECT_EQ(screens.menu->GetRightPanelElement<PanelButton>(), buttons[1]) << "highest priority first";

    buttons[0]->SetRequestShow(true);
    buttons[1]->SetRequestShow(true);
    EXPECT_FALSE(buttons[0]->IsVisible()) << "arranged at the end of the frame";
    Step(1.0 / 60);
    EXPECT_EQ(screens.menu->VisibleRightPanelButtons(), 2);

    // The last button asks for both, in the order show then hide, while the one with priority 5
    // asks to hide. Of the two that were visible, only the first remains, hence the count of one.
    buttons[2]->SetRequestShow(true);
    buttons[2]->SetRequestHide(true);
    buttons[1]->SetRequestHide(true);
    Step(1.0 / 60);
    EXPECT_FALSE(buttons[2]->IsVisible()) << "a hide and a show in one frame end hidden";
    // The hide also uses up the show request; left standing, it could bring the button back at a
    // later arrangement.
    EXPECT_FALSE(buttons[2]->RequestShow());
    EXPECT_FALSE(buttons[1]->IsVisible());
    EXPECT_EQ(screens.menu->VisibleRightPanelButtons(), 1);
}

} // namespace
} // namespace ScreenTest
