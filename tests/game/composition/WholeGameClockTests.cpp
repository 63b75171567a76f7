// The whole game restarted after each move of the device clock: back a day, forward a day, back
// again. No reward clock may reopen a claim, a cycle or a cap on a move back; a move forward
// opens at most what a day's waiting would have opened, and the move back after it nothing more.
#include "app/GameFeatures.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioInstall.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputInstall.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/TerrainRegistration.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/perks/PerkManager.h"
#include "game/levels/LevelsManager.h"
#include "game/liveops/daily/DailyLoginReward.h"
#include "game/liveops/offers/OfferClock.h"
#include "game/liveops/winter/WinterGiftTrailController.h"
#include "game/shell/clocks/DeviceClock.h"
#include "game/shell/currencies/Currencies.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/ShellEvents.h"
#include "game/shell/storage/LocalStorage.h"
#include "game/shell/timers/ITimerService.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/WeeklyTasksService.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Frostmere;
using namespace Frostmere::Runtime::Features;

// The whole game on one data folder, started and stopped as a player would.
class Game {
public:
    // Builds a headless runtime on the given folder, launches the game in it and runs frames until
    // start-up has finished and settled. Nothing is handed from one Game to the next in memory by
    // the tests, so what a later launch remembers comes from the values saved in the folder.
    explicit Game(const std::filesystem::path& folder) {
        Engine::InstallPhysics(_runtime);
        Engine::AudioSettings audio;
        // Null audio output and headless input let the whole game run without a sound card or a
        // window.
        audio.output = Engine::AudioOutput::Null;
        Engine::InstallAudio(_runtime, audio);
        Engine::InputSettings input;
        input.headless = true;
        Engine::InstallInput(_runtime, input);
        Engine::RegisterTerrainComponents(_runtime.Components());
        _runtime.AddSystem<Engine::TaskScheduler>(_runtime);
        _runtime.AddSystem<Engine::TweenManager>(_runtime);
        _runtime.AddSystem<Engine::HttpClient>();
        _runtime.AddSystem<Engine::UiSystem>(_runtime).SetScreen({1280, 720});
        // Saved data goes to the caller's folder, while the content is read from the source tree,
        // so each launch sees the same content whatever an earlier one saved.
        _context.paths = Engine::ApplicationPaths::Resolve(folder, std::filesystem::path(BRINDLE_SOURCE_DIR) / "content");
        EXPECT_TRUE(_context.paths.CreateFolders());
        _context.headless = true;
        bool complete = false;
        // Registered before the launch, so a completion raised while Start is still running is
        // caught too.
        Engine::Connection done = EventBus<PreloadingCompleteEvent>::Register(&complete, [&complete] { complete = true; });
        App::AddGameFeatures(_context, {});
        GameLauncher::Start(_runtime, _context);
        // Allows at most 900 frames, fifteen simulated seconds, and stops at the first frame that
        // finds the flag set.
        for (int i = 0; i < 900 && !complete; ++i) _runtime.Frame(1.0 / 60.0);
        EXPECT_TRUE(complete) << "start-up never completed";
        // Four more simulated seconds let work that begins after preloading run before a test
        // reads the services.
        for (int i = 0; i < 240; ++i) _runtime.Frame(1.0 / 60.0);
        _container =
            _runtime.Scenes().GetSceneByName(GameLauncher::GameSceneName)->FindComponent<SceneLifetimeScope>()->GetContainer();
    }
    // The scenes go while the runtime and the context are both still alive. The container pointer
    // belongs to the game scene's scope, so nothing resolved from it may be used past this point.
    ~Game() { _runtime.DestroyScenes(); }
    Engine::Container& Container() { return *_container; }

private:
    // Declared before the runtime so that it is destroyed after it, since the launch receives
    // both.
    LaunchContext _context;
    Engine::Runtime _runtime;
    Engine::Container* _container = nullptr;
};

TEST(WholeGameClock, AMovedClockOpensNothingThatWaitingWouldNot) {
    TestSupport::TempDir dir;
    // The game opens its own saved values in the folder, not a store an earlier test left.
    LocalStorage::SetStore(nullptr);
    DateTime device = DateTime::FromParts(2026, 12, 10, 10, 0, 0, 0, DateTimeKind::Utc); // a Thursday
    // The source reads the variable by reference at each call, so assigning to device is enough to
    // move the clock.
    DeviceClock::SetSource([&device] { return device; });
    {
        // A player past the winter calendar's level gate.
        Game first(dir.Path());
        // Written only after the launch, when the game has opened its own store in the folder. The
        // four launches below then start from this level.
        LocalStorage::SetInt(Levels::LevelsManager::LEVEL_KEY, 4);
    }

    // What each reward clock lets open at one moment; claims are taken where they are open.
    using Probe = std::function<std::string(Engine::Container&)>;
    // The names are also the keys of the expected table below, so both must spell them alike.
    // Probes run in this order at every step, and some of them change saved state by claiming,
    // granting or starting something.
    const std::vector<std::pair<const char*, Probe>> features = {
        {"daily tasks day",
         [](Engine::Container& c) {
             auto& tasks = c.Resolve<Quests::TasksManager>();
             // The first ten characters of the round-trip text are the date, as in 2026-12-10.
             return fmt::format("{} from {}", tasks.DayIndex(), tasks.CurrentCycleStartDate().ToRoundTrip().substr(0, 10));
         }},
        {"daily login claim",
         [](Engine::Container& c) {
             auto& login = c.Resolve<DailyLoginReward::IDailyLoginRewardService>();
             if (!login.IsInitialized()) login.Initialize();
             // The claim is attempted only when today's is not taken yet. A refused claim and one
             // already made both read "none", and the day index is read after the attempt.
             const bool claimed = !login.HasClaimedToday() && login.ClaimDailyReward();
             return fmt::format("{} day {}", claimed ? "claimed" : "none", login.CurrentDayIndex());
         }},
        {"weekly board day",
         [](Engine::Container& c) {
             // The index counts from Monday as 0, so the Thursday start gives 3 and the Friday
             // gives 4.
             return std::to_string(c.Resolve<LiveOps::WeeklyTasks::WeeklyTasksService>().CurrentDayIndex());
         }},
        {"winter calendar day",
         [](Engine::Container& c) { return std::to_string(c.Resolve<WinterGiftTrail::WinterGiftTrailController>().Today()); }},
        {"offers' clock day",
         [](Engine::Container& c) { return c.Resolve<ScheduledOffers::IOfferClock>().UtcNow().ToRoundTrip().substr(0, 10); }},
        {"festival and timers' day", [](Engine::Container&) { return GameTime::Now().ToRoundTrip().substr(0, 10); }},
        {"perk of an hour",
         [](Engine::Container& c) {
             auto& perks = c.Resolve<Perks::Base::PerkManager>();
             // The saved flag makes this a single grant across all four launches. Later launches
             // only ask whether that hour is still running, otherwise each restart would renew it
             // and hide its end.
             if (!LocalStorage::GetBool("ClockTable_PerkGranted", false)) {
                 perks.Grant(Perks::PerkId::AutoTripleCoins, Perks::Base::Seconds(3600));
                 perks.Flush();
                 LocalStorage::SetBool("ClockTable_PerkGranted", true);
             }
             return std::string(perks.HasTimeLeft(Perks::PerkId::AutoTripleCoins) ? "running" : "ended");
         }},
        {"ten-minute timer",
         [](Engine::Container& c) {
             auto& timers = c.Resolve<ITimerService>();
             float left = 0;
             if (!LocalStorage::GetBool("ClockTable_TimerStarted", false)) {
                 timers.Start("clock_table_probe", 600);
                 timers.Save();
                 LocalStorage::SetBool("ClockTable_TimerStarted", true);
             }
             // A timer that is gone reads as ended. One still running must not have grown: taking
             // a day's move back at face value would leave about 600 + 86400 = 87000 seconds,
             // which the next line would print instead of the expected text.
             if (!timers.TryGetSecondsRemaining("clock_table_probe", left)) return std::string("ended");
             return std::string(left <= 600 ? "within its length" : fmt::format("{} s left", left));
         }},
    };
    struct Step {
        const char* name;
        // Relative to the step before, not to the start.
        double move; // seconds
    };
    // From 10 December the device goes to the 9th, then two days on to the 11th, then back to the
    // 10th. The forward step therefore ends one day past the start.
    const Step steps[] = {{"start", 0}, {"back a day", -86400}, {"forward a day", 2 * 86400.0}, {"back again", -86400}};
    std::map<std::string, std::vector<std::string>> seen;
    for (const auto& step : steps) {
        // The clock moves while no game is running, so each launch meets the change at start-up,
        // and the game is closed again before the next move.
        device = device.AddSeconds(step.move);
        Game game(dir.Path());
        for (const auto& [name, probe] : features) seen[name].push_back(probe(game.Container()));
    }
    // Cleared ahead of the assertions, because a failed ASSERT leaves the test at once and the
    // source refers to a local variable.
    DeviceClock::SetSource({});
    LocalStorage::SetStore(nullptr);

    // Per feature, what the four moments show: a move back shows the moment before it.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"daily tasks day", {"0 from 2026-12-10", "0 from 2026-12-10", "1 from 2026-12-11", "1 from 2026-12-11"}},
        {"daily login claim", {"none day 0", "none day 0", "claimed day 1", "none day 1"}}, // the first day is the install day
        {"weekly board day", {"3", "3", "4", "4"}},
        {"winter calendar day", {"10", "10", "11", "11"}},
        {"offers' clock day", {"2026-12-10", "2026-12-10", "2026-12-11", "2026-12-11"}},
        {"festival and timers' day", {"2026-12-10", "2026-12-10", "2026-12-11", "2026-12-11"}},
        {"perk of an hour", {"running", "running", "ended", "ended"}},
        {"ten-minute timer", {"within its length", "within its length", "ended", "ended"}},
    };
    for (const auto& [name, moments] : expected) {
        const auto& got = seen[name];
        // A name that no probe used yields an empty list here, so the size check reports it before
        // the loop indexes anything.
        ASSERT_EQ(got.size(), moments.size()) << name;
        for (std::size_t i = 0; i < moments.size(); ++i) EXPECT_EQ(got[i], moments[i]) << name << ", " << steps[i].name;
    }
}

// Diamonds are only spent on the winter calendar's missed doors: the daily "spend diamonds" goals
// show while those are for sale, and buying them counts for the goal.
TEST(WholeGameClock, TheSpendDiamondsGoalsShowWhileTheMissedDoorsSellAndBuyingThemCounts) {
    struct Case {
        const char* what;
        DateTime when;
        // Expected both of the calendar's own answer and of each goal's condition, which must
        // agree.
        bool sells;
    };
    const Case cases[] = {
        {"in March", DateTime::FromParts(2026, 3, 10, 10, 0, 0, 0, DateTimeKind::Utc), false},
        {"before the gift's day", DateTime::FromParts(2026, 12, 10, 10, 0, 0, 0, DateTimeKind::Utc), false},
        {"on the gift's day, every door missed", DateTime::FromParts(2026, 12, 25, 10, 0, 0, 0, DateTimeKind::Utc), true},
    };
    // Each case gets its own folder and clock, so doors bought in one cannot count as bought in
    // another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir dir;
        LocalStorage::SetStore(nullptr);
        DateTime device = c.when;
        DeviceClock::SetSource([&device] { return device; });
        {
            Game first(dir.Path());
            // As in the test above, a first launch only saves the level, and the second one starts
            // with it.
            LocalStorage::SetInt(Levels::LevelsManager::LEVEL_KEY, 6);
        }
        {
            Game game(dir.Path());
            auto& winter = game.Container().Resolve<WinterGiftTrail::WinterGiftTrailController>();
            EXPECT_EQ(winter.CanSpendDiamonds(), c.sells);
            auto& daily = game.Container().Resolve<Quests::TasksManager>();
            for (const char* id : {"d9r2_spend_diamonds", "d20r1_spend_diamonds"}) {
                const auto found = daily.Definitions().find(id);
                ASSERT_NE(found, daily.Definitions().end()) << id;
                // The condition must be present before it can be called, and a goal without one
                // could not follow the sale.
                ASSERT_TRUE(found->second.conditionPredicate) << id;
                EXPECT_EQ(found->second.conditionPredicate(), c.sells) << id;
            }
            if (c.sells) {
                // The goal listening, then the missed doors bought with diamonds.
                const auto& definition = daily.Definitions().at("d9r2_spend_diamonds");
                // Declared before the task, which is given its address, so the record outlives the
                // task.
                Quests::TaskProgress record("spend_check", 1e9f);
                std::unique_ptr<Quests::Task> task;
                ASSERT_TRUE(game.Container().Resolve<Quests::TaskFactory>().Create(definition, &record, task));
                task->Start();
                auto& diamonds = game.Container().Resolve<Currencies>().Diamonds();
                // Read before the purchase, because the same figure pays for the doors and is the
                // progress expected afterwards.
                const int price = winter.MissedDaysPrice();
                ASSERT_GT(price, 0);
                // Adding the full price covers the purchase whatever the balance was.
                diamonds.AddValue(price, false);
                winter.OnOpenMissedDaysPressed();
                EXPECT_FALSE(winter.CanSpendDiamonds()) << "the doors are bought";
                // Progress counts the diamonds spent, not the number of purchases, so one purchase
                // moves it by the whole price.
                EXPECT_EQ(task->progress.Value(), static_cast<float>(price)) << "the spend was not counted";
                task->Dispose();
            }
        }
        // Cleared in every round, since the variable the source reads ends with the loop body.
        DeviceClock::SetSource({});
        LocalStorage::SetStore(nullptr);
    }
}

} // namespace
