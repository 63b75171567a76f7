// The menu three levels in and the winter gift calendar after Christmas as a player meets them:
// the offers column's buttons apart; the calendar opened from its button,
// a missed door recovered by a click and a watched video, the day-25 tile answering with the
// missed doors' offer; the doors and the tile reached by Tab as well.
#include "KeyboardGame.h"

#include "game/levels/ILevelsManager.h"
#include "game/shell/clocks/DeviceClock.h"

namespace {

using namespace Frostmere;

class WinterCalendarPlay : public KeyboardGame::ScreensByKeyboard {
protected:
    void SetUp() override {
        DeviceClock::SetSource([] { return DateTime::FromParts(2026, 12, 28, 10, 0, 0, 0, DateTimeKind::Utc); });
    }
    void TearDown() override {
        ScreensByKeyboard::TearDown();
        DeviceClock::SetSource({});
    }
    bool Reachable(const std::string& path) {
        ui->Refresh();
        for (const auto& c : ui->Navigation().Candidates())
            if (KeyboardGame::PathOf(c.control->GetGameObject()) == path) return true;
        return false;
    }
};

TEST_F(WinterCalendarPlay, AfterChristmasAMissedDoorOpensByAClickAndAVideoAndTheGiftOffersTheRest) {
    Launch({"1280x720", {1280, 720}, {0, 0, 1280, 720}});
    // Past the calendar's level gate.
    auto& levels = container->Resolve<Frostmere::Runtime::Features::Levels::ILevelsManager>();
    levels.SetNextLevel();
    levels.SetNextLevel();
    Seconds(3);
    DismissSessionPopups();
    // Two runs in, the festival counts the runs to its gate.
    dynamic_cast<AttemptTracker&>(container->Resolve<IAttemptTracker>()).OnRunStarted();
    AfterTheFirstRun();
    auto* skip = FindByPath("UI/Safe/Screens/Menu/Offers/Viewport/Content/FarmFestButton/Event/Skip");
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->ActiveInHierarchy()) << "the festival shows no skip button while it counts";
    // The festival counts runs with its skip button under it, the calendar and the chain offer below.
    ExpectColumnButtonsApart("UI/Safe/Screens/Menu/Offers/Viewport/Content");
    auto* button = FindByPath("UI/Safe/Screens/Menu/Offers/Viewport/Content/WinterGiftTrailButton/Container/Button");
    ASSERT_NE(button, nullptr) << "no calendar button on the menu three days after Christmas";
    ASSERT_TRUE(FocusByTab(*button)) << tabbed;
    Tap(SDL_SCANCODE_RETURN);
    Seconds(1.5);
    ASSERT_EQ(Showing(), "Menu + WinterGiftTrailCalendar");

    const std::string grid = "UI/Safe/Popups/WinterGiftTrailCalendar/Grid/";
    ui->Refresh();
    ExpectEveryShownControlReachable(ui->Navigation().Candidates());
    for (int day : {1, 12, 24}) EXPECT_TRUE(Reachable(grid + "Day" + std::to_string(day))) << "Tab never reaches day " << day;
    EXPECT_TRUE(Reachable("UI/Safe/Popups/WinterGiftTrailCalendar/Side/Day25")) << "Tab never reaches the gift of day 25";

    // A missed door: a click starts the video, and the door opens once it has been watched.
    auto* door = FindByPath(grid + "Day1");
    ASSERT_NE(door, nullptr);
    Click(*door);
    Seconds(6);
    auto* close = FindByPath("Store/Advert/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(FocusByTab(*close)) << "the video shows no CLOSE: " << tabbed;
    Tap(SDL_SCANCODE_RETURN);
    Seconds(3);
    EXPECT_TRUE(log.Contains("[WinterGiftTrail] Door 1 opened")) << "the door did not open after the video";
    EscapeToMenu();

    // The gift of day 25 with doors still missed offers to open them all.
    ASSERT_TRUE(FocusByTab(*button)) << tabbed;
    Tap(SDL_SCANCODE_RETURN);
    Seconds(1.5);
    auto* gift = FindByPath("UI/Safe/Popups/WinterGiftTrailCalendar/Side/Day25");
    ASSERT_NE(gift, nullptr);
    Click(*gift);
    Seconds(1);
    auto* missed = FindByPath("UI/Safe/Popups/WinterGiftTrailMissedDays");
    ASSERT_NE(missed, nullptr);
    EXPECT_TRUE(missed->ActiveInHierarchy()) << "the day-25 tile did not offer the missed doors; showing " << Showing();
}

} // namespace
