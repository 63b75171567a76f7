// A new save's first ten runs as a player plays them, by keyboard alone: PLAY pressed on the menu,
// the slingshot pulled and let go, the ride to its end, Enter through the end screens and Escape
// through the popups back to the menu, a wait for the refill when the tickets run out. The rider
// is on its sled at every change of state (the level switches and the new sleds among them) and
// the game opens at most one popup by itself each time the menu shows, an advert counting as
// one. After the ten runs every button of the menu is pressed by keyboard and left by Escape.
#include "KeyboardGame.h"
#include "RiderCheck.h"

#include "game/run/AutoplayDriver.h"
#include "game/shell/events/RunEvents.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

using namespace KeyboardGame;

class FirstTenRuns : public ScreensByKeyboard {
protected:
    // The automatic popups of each visit of the menu, in the order they showed.
    std::vector<std::vector<std::string>> visits;
    bool watchingPopups = false;
    const UI::PopupBase* lastSeen = nullptr;
    std::vector<std::string> riderProblems;
    std::string why; // what kept PLAY from starting a run

    bool advertSeen = false;
    void WatchPopups() {
        // An advert on the way back counts as the visit's automatic thing, as a popup would.
        if (AdvertPlaying() != advertSeen) {
            advertSeen = !advertSeen;
            if (advertSeen && watchingPopups) visits.back().push_back("advert");
        }
        const UI::PopupBase* current = popups->CurrentPopup();
        if (current == lastSeen) return;
        lastSeen = current;
        if (!current || !watchingPopups || flow->CurrentState() != GameState::Menu || !current->PacedWhenAutomatic()) return;
        visits.back().push_back(current->GetPopupId().ToString());
    }
    // The menu as a returning player meets it: whatever the game opens is read and sent away.
    void MeetTheMenu() {
        visits.emplace_back();
        watchingPopups = true;
        lastSeen = nullptr;
        advertSeen = false;
        Seconds(2.5);
        DismissSessionPopups();
        Seconds(2);
        DismissSessionPopups();
        watchingPopups = false;
    }
    // What the keyboard can reach now, the focused one marked.
    std::string Controls() {
        ui->Refresh();
        std::string names = "; controls:";
        for (const auto& c : ui->Navigation().Candidates())
            names += " " + PathOf(c.control->GetGameObject()) +
                     (ui->Navigation().VisibleFocus() == &c.control->GetGameObject() ? "*" : "");
        return names;
    }
    const Engine::GameObject* MenuControl(const std::string& name) {
        ui->Refresh();
        for (const auto& c : ui->Navigation().Candidates())
            if (c.control->GetGameObject().Name() == name) return &c.control->GetGameObject();
        return nullptr;
    }
    // PLAY by keyboard; out of tickets, the popup is sent away and the refill waited for.
    bool PressPlay(Frostmere::AutoplayClock& clock) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const auto* play = MenuControl("Play");
            if (!play) {
                // An advert between runs holds the keyboard: its focused SKIP or CLOSE ends it.
                why = "no PLAY among the keyboard's controls" + Controls();
                Tap(SDL_SCANCODE_RETURN);
                Seconds(1.5);
                continue;
            }
            if (!FocusByTab(*play)) {
                why = "Tab never reaches PLAY" + Controls();
                return false;
            }
            Tap(SDL_SCANCODE_RETURN);
            Seconds(0.5);
            if (flow->CurrentState() == GameState::Slingshot) return true;
            Seconds(1.5);
            const double refill = container->Resolve<IAutoplayOutOfTickets>().SecondsToRefill();
            EscapeToMenu();
            clock.Wait(refill + 1.0);
            Seconds(2.5);
        }
        why += "; Enter on PLAY, refills waited for, and still " + Showing() + Controls();
        return false;
    }
};

TEST_F(FirstTenRuns, ANewSavesFirstTenRunsArePlayedThroughTheMenuByKeyboard) {
    Launch({"Landscape", {1280, 720}, {}});
    ASSERT_FALSE(HasFatalFailure());
    Frostmere::AutoplayClock clock; // the player's own waiting, as a device clock that moves on
    auto* game = runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName);
    ASSERT_NE(game, nullptr);
    // The rider is looked at on the frame after each change of state, once every listener of the
    // change has done its part.
    std::optional<GameState> changed;
    Engine::Connection states = EventBus<GameStateChangedEvent>::Register(
        this, [&](const GameStateChangedEvent& e) { changed = e.state; });
    everyFrame = [&] {
        WatchPopups();
        if (!changed) return;
        if (auto problem = CompositionTest::RiderProblem(runtime, *game, *container); !problem.empty())
            riderProblems.push_back(std::string(ToString(*changed)) + " in run " + std::to_string(visits.size()) + ": " +
                                    problem);
        changed.reset();
    };
    MeetTheMenu();
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(AtMenu()) << Showing() << " after " << escapes;
        ASSERT_TRUE(PressPlay(clock)) << "PLAY did not start a run: " << why;
        for (int pull = 0; pull < 4 && flow->CurrentState() != GameState::Play; ++pull) {
            if (flow->CurrentState() == GameState::Menu) {
                ASSERT_TRUE(PressPlay(clock)) << "PLAY did not start a run: " << why;
            }
            Seconds(0.5);
            Key(SDL_SCANCODE_DOWN, true);
            Seconds(1.0);
            Key(SDL_SCANCODE_DOWN, false);
            Seconds(0.5);
            if (flow->CurrentState() == GameState::Play) break;
            // The last ticket gone: the launch is refused, the popup sent away, the refill waited for.
            const double refill = container->Resolve<IAutoplayOutOfTickets>().SecondsToRefill();
            DismissSessionPopups();
            clock.Wait(refill + 1.0);
            Seconds(2.5);
        }
        ASSERT_EQ(flow->CurrentState(), GameState::Play) << "the slingshot did not launch: " << Showing() << Controls();
        for (int i = 0; i < 180 && flow->CurrentState() == GameState::Play; ++i) Seconds(0.5);
        ASSERT_NE(flow->CurrentState(), GameState::Play) << "the run never ended";
        for (int i = 0; i < 30 && flow->CurrentState() != GameState::Menu; ++i) {
            // A popup over the end screens (a level's new sled, a reward) takes the key first.
            Tap(SDL_SCANCODE_RETURN);
            Seconds(1.5);
        }
        ASSERT_EQ(flow->CurrentState(), GameState::Menu) << "the end screens do not lead back: " << Showing() << Controls();
        MeetTheMenu();
    }
    for (const auto& problem : riderProblems) ADD_FAILURE() << problem;
    // Which popup the game opened by itself on which visit: one at most, the chain offer once a
    // run was launched, each offer once in the ten runs, an advert on its own.
    std::string sequence;
    std::map<std::string, int> shown;
    int advertsShown = 0;
    for (std::size_t v = 0; v < visits.size(); ++v) {
        std::string names;
        for (const auto& n : visits[v]) names += n + " ";
        sequence += std::to_string(v) + ": " + names + "\n";
        EXPECT_LE(visits[v].size(), 1u) << "the menu's visit " << v << " opened by itself: " << names;
        for (const auto& n : visits[v]) {
            ++shown[n];
            advertsShown += n == "advert";
        }
    }
    SCOPED_TRACE("the visits:\n" + sequence);
    EXPECT_TRUE(visits[0].empty()) << "a new save's first menu opens nothing by itself";
    EXPECT_EQ(visits[1], std::vector<std::string>{"ChainOffer"}) << "the chain offer waits for the first run, then comes first";
    for (const char* offer : {"ChainOffer", "LimitedOffer"}) EXPECT_EQ(shown[offer], 1) << offer;
    for (const auto& [name, count] : shown) {
        const bool repeats = name == "advert" || name == "OutOfTickets";
        EXPECT_TRUE(repeats || count == 1) << name << " opened by itself " << count << " times";
    }
    EXPECT_GE(advertsShown, 1) << "ten runs and no advert between them";
    EXPECT_EQ(visits.size(), 11u);
    // After the ten runs, with the upgrades, the chest and the offers on the menu, every one of
    // its buttons is still the keyboard's.
    ASSERT_TRUE(EscapeToMenu()) << escapes;
    std::set<std::string> pressed, screens;
    PressEveryMenuButton(pressed, screens, false);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* button : {"Play", "Settings", "Store", "More"})
        EXPECT_TRUE(std::any_of(pressed.begin(), pressed.end(),
                                [&](const std::string& p) { return p.ends_with(std::string("/") + button); }))
            << button << " was never pressed; pressed: " << ::testing::PrintToString(pressed);
}

} // namespace
