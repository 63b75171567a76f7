// The core loop on screen, driven by clicks as a player would, and headless screenshots of each
// screen with checks of what shows where.
#include "ScreenFixture.h"
#include "game/shell/utility/MetricSystemUtility.h"

#include "game/shell/events/ShellEvents.h"
#include "game/shell/events/CurrencyEvents.h"
#include "game/ui/OutOfTicketsPopup.h"
#include "game/ui/TripleItProvider.h"

#include <string>

namespace ScreenTest {
namespace {

// Paths run from the canvas root through the object names, so renaming a part of the built screens
// breaks them here.
constexpr const char* Play = "UI/Safe/Screens/Menu/Play";
constexpr const char* Back = "UI/Safe/Screens/Launch/Back";
constexpr const char* Continue = "UI/Safe/Screens/GameOver/Score/Continue";
constexpr const char* Triple = "UI/Safe/Screens/GameOver/Score/Triple";

float Distance(const Engine::Color& a, const Engine::Color& b) {
    // The sum of the channel differences, from 0 for equal colours to 3 for black against white;
    // alpha is left out.
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels of a region (y down) far from a colour: ink on a face.
int Ink(const Engine::UiSoftwareRasterizer& image, Engine::Rect r, const Engine::Color& background) {
    // A pixel counts when it differs by more than 0.6 in all. White on the sky that Screenshot
    // draws gives 0.45 + 0.22 + 0.04 = 0.71 and is ink. The rectangle's edges are cut to whole
    // pixels, and the right and bottom ones are left out.
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            n += Distance(image.PixelAt(x, y), background) > 0.6f ? 1 : 0;
    return n;
}

// The screen rectangle of an object, y down as images are stored.
Engine::Rect ScreenRect(Engine::UiSystem& ui, Engine::GameObject* object) {
    // Layout is refreshed first so that a change made just before, such as an object switched on,
    // is in the rectangle.
    ui.Refresh();
    const Engine::Rect r = Engine::RectTransform::Of(*object)->WorldRect();
    // World y runs up and image y runs down. On a screen 720 high, a button at y 20 with height
    // 110 starts 720 - 20 - 110 = 590 rows from the top.
    return {r.x, ui.ScreenSize().y - r.y - r.height, r.width, r.height};
}

class Screens : public ScreenFixture {
protected:
    std::string Text(const char* path) { return Find(path)->GetComponent<Engine::Text>()->GetText(); }
    // Every label shown under the path fits its box on one line.
    void ExpectTextsFit(const char* path) {
        ui.Refresh();
        std::vector<Engine::Text*> texts;
        Find(path)->GetComponentsInChildren<Engine::Text>(texts);
        for (auto* text : texts) {
            if (text->GetText().empty()) continue;
            const auto& layout = text->LastLayout();
            const auto size = Engine::RectTransform::Of(text->GetGameObject())->Size();
            EXPECT_EQ(layout.lineCount, 1) << text->GetGameObject().Name() << ": " << text->GetText();
            EXPECT_LE(layout.size.x, size.x + 1) << text->GetGameObject().Name() << ": " << text->GetText();
            EXPECT_GE(text->AppliedFontSize(), 18) << "legible: " << text->GetText();
        }
    }
    // Pairs of interactive or labelled parts that must not overlap on a screen.
    void ExpectApart(std::initializer_list<const char*> paths) {
        std::vector<std::pair<const char*, Engine::Rect>> rects;
        for (const char* p : paths) {
            // An ASSERT here returns from this helper only, so after a hidden part the test goes
            // on without the overlap checks.
            ASSERT_TRUE(Shown(p)) << p;
            rects.push_back({p, ScreenRect(ui, Find(p))});
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].second.Overlaps(rects[j].second)) << rects[i].first << " overlaps " << rects[j].first;
    }
    void ShowFeatureButtons() {
        for (const char* p : {"UI/Safe/Screens/Menu/Store", "UI/Safe/Screens/Menu/Skins", "UI/Safe/Screens/Menu/Chest"})
            if (auto* o = Find(p)) o->SetActive(true);
    }
};

// The two rounds differ: the first has air time and tickets left, the second has neither and so
// ends in the out-of-tickets popup. The balances carry over, so the second round is checked
// against what the first one left.
TEST_F(Screens, ThePlayerPlaysTheLoopTwiceWithClicksAndTheBarShowsTheNewBalances) {
    std::vector<std::string> popupsShown;
    auto heard = EventBus<PopupShownEvent>::Register(this, [&](const PopupShownEvent& e) { popupsShown.push_back(e.Name); });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Shown("UI/Safe/Screens/Menu"));
        ASSERT_TRUE(driver.Click(Play));
        EXPECT_EQ(game.state, GameState::Slingshot);
        Step(0.3);
        EXPECT_FALSE(Shown("UI/Safe/Screens/Menu"));
        // attempts is still 0 when the launch screen first opens and 1 when it opens again.
        EXPECT_EQ(Shown("UI/Safe/Screens/Launch/Tickets"), round > 0) << "the tickets block, after the first attempt";

        // The number is the length of the pull as a percentage: 0.3 and 0.4 give sqrt(0.09 + 0.16)
        // = 0.5, shown as 50.
        EventBus<SlingshotLaunchForceChangedEvent>::Raise(SlingshotLaunchForceChangedEvent({0.3f, -0.4f}));
        EXPECT_EQ(Text("UI/Safe/Screens/Launch/Speedometer/Value"), "50");
        game.Launch();
        Step(0.3);
        EXPECT_TRUE(Shown("UI/Safe/Screens/Hud"));
        game.Ride(57.6f, 21);
        EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Available));
        Step(0.3);
        EXPECT_EQ(Text("UI/Safe/Screens/Hud/Distance/Value"), "58m");
        ASSERT_TRUE(driver.Click("UI/Safe/Screens/Hud/Boost"));
        EXPECT_EQ(game.boosts, round + 1);

        if (round == 1) tickets.SetValue(0, false, false); // the last ticket went on this launch
        // Read before Stop, which credits the balance at once although the bar keeps the old
        // number.
        const int coinsBefore = coins.Value();
        const int gemsBefore = gems.Value();
        game.Stop(coins, gems, 120, 3, round == 0 ? 15.0f : 0.0f);
        Step(0.4);
        ASSERT_TRUE(Shown("UI/Safe/Screens/GameOver/Score"));
        EXPECT_EQ(Shown("UI/Safe/Screens/GameOver/Score/Lines/AirBonus"), round == 0) << "the air line only with air time";
        Step(3.0); // the count-ups
        // The coins line leaves the air reward out: the first round credits 135 coins, of which
        // this line shows 120 and the air line has the other 15.
        EXPECT_EQ(Text("UI/Safe/Screens/GameOver/Score/Lines/Coins/Value"), "120");
        EXPECT_EQ(Text("UI/Safe/Screens/GameOver/Score/Lines/Gems/Value"), "+3");
        EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), std::to_string(coinsBefore)) << "silent until collected";

        ASSERT_TRUE(driver.Click(Continue));
        Step(1.5);
        EXPECT_EQ(game.state, GameState::Menu);
        EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), std::to_string(coins.Value()));
        EXPECT_EQ(Text("UI/Safe/Currencies/Gems/Value"), std::to_string(gemsBefore + 3));
        if (round == 1) {
            ASSERT_NE(screens.popupManager->CurrentPopup(), nullptr) << "out of tickets, back in the menu";
            EXPECT_EQ(screens.popupManager->CurrentPopup()->GetPopupId().ToString(), "OutOfTickets");
            // A click goes to what lies on top, so with the popup up the driver cannot reach Play
            // and returns false.
            EXPECT_FALSE(driver.Click(Play)) << "the backdrop covers the menu";
            ASSERT_TRUE(driver.Click("UI/Safe/Popups/OutOfTickets/Ok"));
            Step(0.5);
            EXPECT_EQ(screens.popupManager->CurrentPopup(), nullptr);
        }
    }
    EXPECT_EQ(game.states, (std::vector<GameState>{GameState::Slingshot, GameState::Play, GameState::GameOver, GameState::Menu,
                                                   GameState::Slingshot, GameState::Play, GameState::GameOver, GameState::Menu}));
    EXPECT_EQ(game.restarts, (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}}));
    EXPECT_EQ(coins.Value(), 250 + 135 + 120);
    EXPECT_EQ(gems.Value(), 12 + 6);
    EXPECT_EQ(popupsShown, (std::vector<std::string>{"out_of_tickets_offer"}));
}

// The unit system starts before the screens are built, waiting for the publisher's country code.
struct FreshUnits {
    // The unit choice is static and would carry over from one test to the next, so it is cleared
    // on both sides.
    FreshUnits() { Utility::MetricSystemUtility::Reset(); }
    ~FreshUnits() { Utility::MetricSystemUtility::Reset(); }
};
// Bases are built left to right and destroyed in reverse. FreshUnits stands first so that the
// reset happens before the screens are built and again after they are gone; swapped, the HUD could
// be built on the country of an earlier test.
class HudUnits : public FreshUnits, public ScreenFixture {};

// The HUD starts in the device's guess and follows the country code once it arrives.
TEST_F(HudUnits, TheUnitLabelFollowsALateCountryCodeOnce) {
    Find("UI/Safe/Screens/Hud")->SetActive(true); // the HUD wakes with its first run
    auto* unit = Find("UI/Safe/Screens/Hud/Speed/Unit");
    ASSERT_NE(unit, nullptr);
    auto& text = *unit->GetComponent<Engine::Text>();
    EXPECT_EQ(text.GetText(), "km/h");
    // No Step follows, so the label has to change within this call.
    Utility::MetricSystemUtility::SetCountryCode("us");
    EXPECT_EQ(text.GetText(), "mph");
    Utility::MetricSystemUtility::SetCountryCode("DE"); // the HUD listened once
    EXPECT_EQ(text.GetText(), "mph");
}

TEST_F(Screens, ARefusedLaunchQueuesTheOutOfTicketsPopupASecondLater) {
    std::vector<std::string> reasons;
    auto heard = EventBus<PopupShownEvent>::Register(this, [&](const PopupShownEvent& e) { reasons.push_back(e.Reason); });
    ASSERT_TRUE(driver.Click(Play));
    // Raised directly and not through FakeGame::Launch(), so no attempt is counted and the state
    // stays Slingshot. The false marks the launch as refused.
    EventBus<SlingshotLaunchedEvent>::Raise(SlingshotLaunchedEvent(false, {0.2f, -0.2f}));
    Step(0.5);
    EXPECT_EQ(screens.popupManager->CurrentPopup(), nullptr);
    // That makes 0.5 + 0.7 = 1.2 seconds since the refusal, past the one-second wait that the
    // first check falls short of.
    Step(0.7);
    EXPECT_EQ(screens.popupManager->CurrentPopup(), screens.outOfTickets);
    EXPECT_EQ(reasons, (std::vector<std::string>{"inside_level"}));
    EXPECT_FALSE(screens.outOfTickets->GetGameObject().GetComponent<OutOfTicketsUI>()->IsHappy());
    tickets.SetValue(6, false, false);
    EXPECT_TRUE(screens.outOfTickets->GetGameObject().GetComponent<OutOfTicketsUI>()->IsHappy());
}

TEST_F(Screens, EachScreenDrawsLegiblyWithNothingOverlapping) {
    game.attempts = 1; // a returning player: level label and tickets show
    // The screens were first opened with no attempts. Going out to the launch screen and back
    // opens the menu again, so it can take in the new count.
    game.SetState(GameState::Slingshot, false);
    Step(0.5);
    game.SetState(GameState::Menu, false);
    Step(0.5);
    {
        EXPECT_FALSE(Shown("UI/Safe/Screens/Menu/Store")) << "no store in this build yet";
        EXPECT_FALSE(Shown("UI/Safe/Screens/Menu/Skins"));
        EXPECT_FALSE(Shown("UI/Safe/Screens/Menu/Chest"));
        ShowFeatureButtons(); // laid out as they will be once their features are in
        auto image = Screenshot("screen-main-menu.png");
        ExpectApart({"UI/Safe/Screens/Menu/Title", "UI/Safe/Screens/Menu/LevelPill", Play, "UI/Safe/Screens/Menu/Store",
                     "UI/Safe/Screens/Menu/Skins", "UI/Safe/Screens/Menu/Chest", "UI/Safe/Currencies/Coins",
                     "UI/Safe/Currencies/Gems", "UI/Safe/Currencies/Tickets"});
        ExpectTextsFit("UI/Safe/Screens/Menu");
        ExpectTextsFit("UI/Safe/Currencies");
        EXPECT_EQ(Text("UI/Safe/Screens/Menu/LevelPill/Level"), "LEVEL 3");
        const auto play = ScreenRect(ui, Find(Play));
        EXPECT_LT(Distance(image.PixelAt(static_cast<int>(play.x + 30), static_cast<int>(play.y + 30)), Palette::Green), 0.15f);
        // The region leaves out 60 pixels at each side, 20 at the top and 30 at the bottom, so the
        // edges of the button are not counted as lettering.
        EXPECT_GT(Ink(image, {play.x + 60, play.y + 20, play.width - 120, play.height - 50}, Palette::Green), 400)
            << "the PLAY caption";
        const auto title = ScreenRect(ui, Find("UI/Safe/Screens/Menu/Title"));
        // The background passed here must be the sky colour that Screenshot draws on, or the sky
        // itself would count as letters.
        EXPECT_GT(Ink(image, title, Engine::Color(0.55f, 0.78f, 0.96f, 1)), 3000) << "the title's letters";
        EXPECT_GE(play.height, 100) << "a thumb-sized target";
    }
    ASSERT_TRUE(driver.Click(Play));
    Step(0.4);
    ASSERT_TRUE(driver.Click("UI/Safe/Screens/Launch/Tickets/Multiplier/Plus"));
    EXPECT_EQ(Text("UI/Safe/Screens/Launch/Tickets/Cost/Count"), "2");
    EXPECT_EQ(Text("UI/Safe/Screens/Launch/Tickets/Multiplier/Value"), "x1") << "until the second ticket lands";
    // The ticket count changes with the click, but the multiplier waits for the second ticket to
    // land. This picture falls in between, and after 0.15 + 0.35 = 0.5 seconds the value is x2.
    Step(0.15);
    Screenshot("screen-launch-stack.png"); // the second ticket on its way down
    Step(0.35);
    EXPECT_EQ(Text("UI/Safe/Screens/Launch/Tickets/Multiplier/Value"), "x2");
    {
        auto image = Screenshot("screen-launch.png");
        ExpectApart({"UI/Safe/Screens/Launch/Tickets/Multiplier/Minus", "UI/Safe/Screens/Launch/Tickets/Multiplier/Value",
                     "UI/Safe/Screens/Launch/Tickets/Multiplier/Plus", "UI/Safe/Screens/Launch/Tickets/Cost"});
    }
    // The opacity is checked as soon as the event returns, with no Step, so a gradual fade would
    // fail. The pull of 0.6 also gives the 60 read from the speedometer below.
    EventBus<SlingshotLaunchForceChangedEvent>::Raise(SlingshotLaunchForceChangedEvent({0.0f, -0.6f}));
    EXPECT_FLOAT_EQ(screens.ticketMultiplier->Opacity(), 0.0f) << "a pull hides the multiplier at once";
    {
        auto image = Screenshot("screen-launch-pull.png");
        // Gems are not in this list because ExpectApart first asserts that a part is shown.
        ExpectApart({"UI/Safe/Screens/Launch/Hint", Back, "UI/Safe/Screens/Launch/Speedometer", "UI/Safe/Screens/Launch/Tickets",
                     "UI/Safe/Currencies/Coins", "UI/Safe/Currencies/Tickets"});
        ExpectTextsFit("UI/Safe/Screens/Launch");
        EXPECT_FALSE(Shown("UI/Safe/Currencies/Gems")) << "the launch screen shows coins and tickets";
        EXPECT_EQ(Text("UI/Safe/Screens/Launch/Speedometer/Value"), "60");
        const auto gauge = ScreenRect(ui, Find("UI/Safe/Screens/Launch/Speedometer/Value"));
        EXPECT_GT(Ink(image, gauge, Engine::Color(0.12f, 0.18f, 0.30f, 1)), 300) << "the power number";
    }
    game.Launch();
    game.Ride(342.4f, 30);
    EventBus<BoosterStateChangedEvent>::Raise(BoosterStateChangedEvent(BoosterState::Available));
    Step(0.5);
    // A thumb on the stick, dragged twice its reach to the right.
    const auto area = ScreenRect(ui, Find("UI/Safe/Screens/Hud/StickArea"));
    // area is y down like the image, while the driver takes y up, so the height is turned round
    // again. With a screen 720 high and an area 400 high at y 200, the touch is at 720 - (200 +
    // 240) = 280.
    const Engine::Vector2 touch{area.x + area.width * 0.4f, ui.ScreenSize().y - (area.y + area.height * 0.6f)};
    std::vector<Engine::Vector2> sent;
    auto onUpdated = screens.stick->events.OnUpdated.Add([&](Engine::Vector2 v) { sent.push_back(v); });
    driver.Down(touch);
    driver.Move(touch + Engine::Vector2(2 * screens.stick->_range, 0));
    ASSERT_FALSE(sent.empty());
    // The thumb went to twice the range, yet the value sent has to stop at 1.
    EXPECT_NEAR(sent.back().x, 1.0f, 1e-3f);
    EXPECT_NEAR(sent.back().y, 0.0f, 1e-3f);
    {
        auto image = Screenshot("screen-hud.png");
        // By its path the caption is a child of Boost, yet it has to lie outside the button's own
        // rectangle for this to pass.
        ExpectApart({"UI/Safe/Screens/Hud/Distance", "UI/Safe/Screens/Hud/Speed", "UI/Safe/Screens/Hud/Boost",
                     "UI/Safe/Screens/Hud/Boost/Caption", "UI/Safe/Screens/Hud/Restart", "UI/Safe/Currencies/Coins"});
        ExpectTextsFit("UI/Safe/Screens/Hud");
        EXPECT_EQ(Text("UI/Safe/Screens/Hud/Distance/Value"), "342m");
        EXPECT_EQ(Text("UI/Safe/Screens/Hud/Speed/Value"), "108"); // 30 m/s in km/h
        // Two points are sampled, at a quarter and three quarters of the gauge. The first has to
        // be green and the second not, which places the end of the fill between them.
        const auto fill = ScreenRect(ui, Find("UI/Safe/Screens/Hud/Speed/Fill"));
        EXPECT_LT(
            Distance(image.PixelAt(static_cast<int>(fill.x + fill.width * 0.25f), static_cast<int>(fill.y + fill.height / 2)),
                     Palette::Green),
            0.2f)
            << "the gauge is half full";
        EXPECT_GT(
            Distance(image.PixelAt(static_cast<int>(fill.x + fill.width * 0.75f), static_cast<int>(fill.y + fill.height / 2)),
                     Palette::Green),
            0.4f);
    }
    driver.Up(touch + Engine::Vector2(2 * screens.stick->_range, 0));
    EXPECT_EQ(sent.back(), Engine::Vector2(0, 0)) << "released, the stick sends zero";
    game.Stop(coins, gems, 342, 3, 20);
    Step(3.5);
    {
        auto image = Screenshot("screen-score.png");
        ExpectApart({"UI/Safe/Screens/GameOver/Score/Header", "UI/Safe/Screens/GameOver/Score/Lines/Coins",
                     "UI/Safe/Screens/GameOver/Score/Lines/AirBonus", "UI/Safe/Screens/GameOver/Score/Lines/Gems", Continue,
                     "UI/Safe/Currencies/Coins", "UI/Safe/Currencies/Gems"});
        ExpectTextsFit("UI/Safe/Screens/GameOver/Score");
        EXPECT_EQ(Text("UI/Safe/Screens/GameOver/Score/Lines/AirBonus/Value"), "Air bonus: +20");
        const auto line = ScreenRect(ui, Find("UI/Safe/Screens/GameOver/Score/Lines/Coins/Value"));
        EXPECT_GT(Ink(image, line, Palette::Paper), 300) << "the coins number on the panel";
        const auto panel = ScreenRect(ui, Find("UI/Safe/Screens/GameOver/Score"));
        EXPECT_LT(
            Distance(image.PixelAt(static_cast<int>(panel.x + 20), static_cast<int>(panel.y + panel.height / 2)), Palette::Paper),
            0.1f);
    }
}

// A video that ends when the test says so. Show keeps the callback without calling it, and the
// test then calls pending with true for a watched video. pending is empty before the first Show.
class Videos final : public Runtime::UI::GameOver::IRewardedVideos {
public:
    bool HasVideo() const override { return ready; }
    bool Show(const std::string& location, std::function<void(bool)> onResult) override {
        locations.push_back(location);
        pending = std::move(onResult);
        return true;
    }
    bool ready = true;
    std::vector<std::string> locations;
    std::function<void(bool)> pending;
};

TEST_F(Screens, AWatchedVideoTriplesTheCoinsAndTheContinueCollectsThem) {
    Videos videos;
    Runtime::UI::GameOver::TripleItProvider triple(nullptr, &videos, Runtime::UI::GameOver::TripleItConfig(), &coins, &gems);
    // Constructs the window a second time, now with the offer that the fixture left out. This
    // comes before the run ends, so the window opens with the offer in place.
    screens.scoreWindow->Construct(nullptr, &triple, &animation, &lookup);
    std::vector<std::pair<std::string, int>> earned;
    auto heard = EventBus<CurrencyTransactionEvent>::Register(
        this, [&](const CurrencyTransactionEvent& e) { earned.push_back({e.transactionReason, e.transactionAmount}); });
    ASSERT_TRUE(driver.Click(Play));
    game.Launch();
    game.Stop(coins, gems, 100, 2, 0);
    Step(0.5);
    // While the offer is open, the way on is NoThanks; Continue can be clicked once the video is
    // done.
    EXPECT_FALSE(Shown(Continue));
    EXPECT_TRUE(Shown("UI/Safe/Screens/GameOver/Score/NoThanks"));
    ASSERT_TRUE(driver.Click(Triple));
    EXPECT_EQ(videos.locations, (std::vector<std::string>{"RV_TripleCoins"}));
    videos.pending(true);
    Step(2.5);
    // Three times the base of 100. Stop has already credited 100, so the video adds 200 and the
    // balance is 250 + 300 = 550.
    EXPECT_EQ(Text("UI/Safe/Screens/GameOver/Score/Lines/Coins/Value"), "300");
    EXPECT_EQ(coins.Value(), 250 + 300) << "the base and the extra, both silent until collected";
    EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), "250");
    ASSERT_TRUE(driver.Click(Continue));
    Step(1.5);
    EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), "550");
    // The coins are reported as one transaction of 300 under the video's reason, not as 100 and
    // 200, while the gems keep the ordinary reason.
    EXPECT_EQ(earned, (std::vector<std::pair<std::string, int>>{{"game_over_rewarded_video", 300}, {"game_over", 2}}));
    EXPECT_EQ(game.state, GameState::Menu);
}

TEST_F(Screens, AFinishedLevelEmptiesTheCoinsGrantsGemsAndLeavesThroughTheSledPanel) {
    ASSERT_TRUE(driver.Click(Play));
    game.Launch();
    game.SetState(GameState::GameOver, false);
    // Stop() would credit a run's pay and pass false here. The true stands for a finished level,
    // and no rewards object follows it.
    game.stopped(true, {0, 0, 900}, {0, 0, 1});
    Step(0.3);
    EXPECT_TRUE(Shown("UI/Safe/Screens/GameOver/LevelComplete"));
    EXPECT_EQ(Text("UI/Safe/Screens/GameOver/LevelComplete/Title"), "LEVEL 3 COMPLETE!");
    // The balances change at once, coins from 250 to 0 and gems from 12 to 17. The bar follows
    // later: the coins by 1.8 seconds, the gems by the time they have been collected.
    EXPECT_EQ(coins.Value(), 0);
    EXPECT_EQ(gems.Value(), 12 + 5);
    EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), "250") << "announced a moment later";
    Step(1.5);
    EXPECT_EQ(Text("UI/Safe/Currencies/Coins/Value"), "0");
    ASSERT_TRUE(Shown("UI/Safe/Screens/GameOver/LevelComplete/GemsPanel"));
    EXPECT_EQ(Text("UI/Safe/Screens/GameOver/LevelComplete/GemsPanel/Value"), "+5");
    Screenshot("screen-level-complete.png");
    ASSERT_TRUE(driver.Click("UI/Safe/Screens/GameOver/LevelComplete/GemsPanel/Collect"));
    Step(1.5);
    EXPECT_EQ(Text("UI/Safe/Currencies/Gems/Value"), "17");
    // This panel comes after Collect, and its Continue is what asks the game for the restart.
    ASSERT_TRUE(driver.Click("UI/Safe/Screens/GameOver/LevelComplete/SledPanel/Continue"));
    Step(0.5);
    EXPECT_EQ(game.restarts, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(game.state, GameState::Menu);
}

TEST_F(Screens, APortraitPhoneWithANotchKeepsEveryScreenWholeAndTouchable) {
    ui.SetScreen({1080, 2340}, {0, 0, 1080, 2240}); // the top 100 pixels are the notch
    game.attempts = 1;
    game.SetState(GameState::Slingshot, false);
    Step(0.5);
    game.SetState(GameState::Menu, false);
    Step(0.5);
    ShowFeatureButtons();
    Screenshot("screen-main-menu-phone.png");
    ExpectTextsFit("UI/Safe/Screens/Menu");
    ExpectApart({"UI/Safe/Screens/Menu/Title", "UI/Safe/Screens/Menu/LevelPill", Play, "UI/Safe/Screens/Menu/Store",
                 "UI/Safe/Screens/Menu/Skins", "UI/Safe/Screens/Menu/Chest", "UI/Safe/Currencies/Coins",
                 "UI/Safe/Currencies/Tickets"});
    const auto bar = ScreenRect(ui, Find("UI/Safe/Currencies/Coins"));
    // Image rows run down, so a safe area that ends at 2240 of 2340 begins at row 100 here.
    EXPECT_GE(bar.y, 100) << "below the notch";
    const auto play = ScreenRect(ui, Find(Play));
    EXPECT_GE(play.height, 110) << "at least about 7 mm on a phone";
    EXPECT_LE(play.x + play.width, 1080);

    ASSERT_TRUE(driver.Click(Play));
    game.Launch();
    game.Stop(coins, gems, 90, 1, 0);
    Step(3.0);
    Screenshot("screen-score-phone.png");
    ExpectTextsFit("UI/Safe/Screens/GameOver/Score");
    const auto panel = ScreenRect(ui, Find("UI/Safe/Screens/GameOver/Score"));
    EXPECT_GE(panel.x, 0);
    EXPECT_LE(panel.x + panel.width, 1080);
    ASSERT_TRUE(driver.Click(Continue));
}

TEST_F(Screens, EscapeBacksOutOfEveryScreenAndPopupToTheMenu) {
    // Launch screen: its back arrow.
    ASSERT_TRUE(driver.Click(Play));
    Step(0.3);
    // Called directly in place of the key, so the test covers where a screen sends the player and
    // not the input.
    screens.uiManager->Back();
    Step(0.3);
    EXPECT_EQ(game.state, GameState::Menu);
    EXPECT_TRUE(Shown("UI/Safe/Screens/Menu"));

    // Screens of features not in this build lead straight back.
    for (GameState missing : {GameState::Shop, GameState::IAPStore, GameState::ChestOpening}) {
        // The state is entered first, and the interface then has to leave it for Menu within 0.2
        // seconds. Without that the player would be left in a state that has no screen.
        game.SetState(missing, false);
        Step(0.2);
        EXPECT_EQ(game.state, GameState::Menu) << ToString(missing);
    }

    // The end screen: Escape collects what the run earned, as its button would.
    ASSERT_TRUE(driver.Click(Play));
    game.Launch();
    const int coinsBefore = coins.Value();
    game.Stop(coins, gems, 120, 3, 0.0f);
    Step(3.5);
    ASSERT_TRUE(Shown("UI/Safe/Screens/GameOver/Score"));
    screens.uiManager->Back();
    Step(1.5);
    EXPECT_EQ(game.state, GameState::Menu);
    // Stop has already credited the 120, so this also shows that leaving does not pay them a
    // second time.
    EXPECT_EQ(coins.Value(), coinsBefore + 120);

    // Level complete: Escape collects the gems, then leaves through the sled panel.
    ASSERT_TRUE(driver.Click(Play));
    game.Launch();
    game.SetState(GameState::GameOver, false);
    game.stopped(true, {0, 0, 900}, {0, 0, 1});
    // The same time as the 0.3 + 1.5 seconds in the level-complete test, by which the gems panel
    // is up.
    Step(1.8);
    ASSERT_TRUE(Shown("UI/Safe/Screens/GameOver/LevelComplete/GemsPanel"));
    const int gemsBefore = gems.Value();
    // Back is called twice because the gems panel comes first and the sled panel after it.
    screens.uiManager->Back();
    Step(1.5);
    EXPECT_GE(gems.Value(), gemsBefore) << "nothing is lost on the way out";
    screens.uiManager->Back();
    Step(0.5);
    EXPECT_EQ(game.state, GameState::Menu);

    // A popup closes first; the menu itself has nowhere to go back to.
    screens.popupManager->Enqueue(PopupId("OutOfTickets"), "main_menu");
    Step(0.5);
    ASSERT_NE(screens.popupManager->CurrentPopup(), nullptr);
    screens.uiManager->Back();
    Step(0.5);
    EXPECT_EQ(screens.popupManager->CurrentPopup(), nullptr);
    screens.uiManager->Back();
    Step(0.2);
    EXPECT_EQ(game.state, GameState::Menu);
}

} // namespace
} // namespace ScreenTest
