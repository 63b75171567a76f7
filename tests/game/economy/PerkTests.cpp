// Perks: grants stack on the timer service, across a restart with the clock moved on.
#include "game/economy/perks/PerkManager.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/events/EventBus.h"

#include "game/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

using namespace Frostmere;
using namespace Frostmere::Runtime::Features::Perks;
using namespace Frostmere::Runtime::Features::Perks::Base;
using namespace std::chrono_literals;

namespace {

// Records the id from every PerkChangedEvent in changes, so tests can check how often and in what
// order perks report. Storage and clock are declared before the timers, so they exist first and
// are destroyed last.
class Perks : public ::testing::Test {
protected:
    Perks() : clock(DateTime::FromParts(2024, 3, 10, 12, 0, 0)) {
        GameTime::Reload();
        subscription = EventBus<PerkChangedEvent>::Register(this,
                                                            [this](const PerkChangedEvent& e) { changes.push_back(e.PerkId); });
    }
    ~Perks() override {
        // The bus is shared by the whole process and the handler writes into this fixture, so it
        // is taken off before the timers are dropped and the members go away.
        EventBus<PerkChangedEvent>::Deregister(this);
        timers.Drop();
        GameTime::Reload();
    }
    // The game closes (the timers file was written by the grants), the clock runs, it opens again.
    void Restart(double closedSeconds) {
        // The timers are dropped before the clock moves, so no running timer sees the gap and the
        // lost time has to be worked out afterwards from what was stored.
        timers.Drop();
        clock.Advance(closedSeconds);
    }
    // The count is in seconds. The tolerance of 1e-3 hours used with it is 3.6 s.
    double HoursLeft(PerkManager& perks, const char* id) { return perks.GetTimeLeft(id).count() / 3600.0; }

    ShellTest::TempStorage storage;
    ShellTest::FakeClock clock;
    ShellTest::TestTimers timers;
    std::vector<std::string> changes;
    Engine::Connection subscription;
};

} // namespace

// The hours add up as 2 + 2 = 4, less one closed hour is 3, plus 30 minutes is 3.5. Five more
// closed hours use all of that up, and the next grant gives a full hour: the 1.5 hours of overrun
// are not taken from it.
TEST_F(Perks, GrantsStackAcrossARestartAndRestartFromNowOnceRunOut) {
    {
        // The block ends this manager before the restart, so the one made afterwards can know of
        // the grants only through what the timers kept.
        PerkManager perks(timers.Service());
        perks.Grant(PerkId::AutoTripleCoins, 2h);
        perks.Grant(PerkId::AutoTripleCoins, 2h);
        EXPECT_NEAR(HoursLeft(perks, PerkId::AutoTripleCoins), 4.0, 1e-3);
    }
    Restart(3600); // one hour closed
    PerkManager perks(timers.Service());
    perks.Initialize();
    EXPECT_NEAR(HoursLeft(perks, PerkId::AutoTripleCoins), 3.0, 1e-3);
    // This grant comes in over the event bus instead of a direct call, and it must stack on the
    // time left in the same way.
    EventBus<PerkGrantedEvent>::Raise(PerkGrantedEvent(PerkId::AutoTripleCoins, 30min));
    EXPECT_NEAR(HoursLeft(perks, PerkId::AutoTripleCoins), 3.5, 1e-3);

    Restart(5 * 3600.0); // run out while closed
    EXPECT_FALSE(perks.HasTimeLeft(PerkId::AutoTripleCoins));
    EXPECT_EQ(perks.GetTimeLeft(PerkId::AutoTripleCoins), Seconds(0));
    perks.Grant(PerkId::AutoTripleCoins, 1h);
    EXPECT_NEAR(HoursLeft(perks, PerkId::AutoTripleCoins), 1.0, 1e-3);
    // Two direct grants, one by event and one after the perk ran out make four. Neither the
    // restarts nor the running out adds a change.
    EXPECT_EQ(changes.size(), 4u); // one per grant, extending or not
    perks.Dispose();
}

TEST_F(Perks, BadDurationsNeverShortenAndAreHeld) {
    PerkManager perks(timers.Service());
    perks.Grant(PerkId::DoubleRocketBoosterConsumable, 0s);
    EXPECT_FALSE(perks.HasTimeLeft(PerkId::DoubleRocketBoosterConsumable));
    perks.Grant(PerkId::DoubleRocketBoosterConsumable, 1h);
    // Adding minus two hours to the one hour left would end the perk, and a NaN would spoil the
    // sum. Each bad value has to leave the hour as it was.
    for (Seconds bad : {Seconds(-7200), Seconds(std::nan("")), Seconds(0)}) {
        perks.Grant(PerkId::DoubleRocketBoosterConsumable, bad);
        EXPECT_NEAR(HoursLeft(perks, PerkId::DoubleRocketBoosterConsumable), 1.0, 1e-3);
    }
    perks.Grant(PerkId::AutoTripleCoins, Seconds(1e30));
    EXPECT_NEAR(HoursLeft(perks, PerkId::AutoTripleCoins), PerkManager::MaxGrantHours, 1.0);
    // The limit holds for the total and not just for one grant: a second huge grant on top of a
    // full timer must not go beyond MaxGrantHours.
    perks.Grant(PerkId::AutoTripleCoins, Seconds(1e30));
    EXPECT_NEAR(HoursLeft(perks, PerkId::AutoTripleCoins), PerkManager::MaxGrantHours, 1.0);

    struct Case {
        double in, out;
    };
    // Values are in hours. Negative ones become 0, those in range pass unchanged, and large or
    // infinite ones stop at the limit.
    for (const Case& c : std::vector<Case>{{-3, 0},
                                           {0, 0},
                                           {2.5, 2.5},
                                           {1e9, PerkManager::MaxGrantHours},
                                           {std::numeric_limits<double>::infinity(), PerkManager::MaxGrantHours}})
        EXPECT_EQ(PerkManager::ClampDurationHours(c.in), c.out) << c.in;
    // Comparisons with NaN are false, so a plain range check would let it through; it has to come
    // out as 0.
    EXPECT_EQ(PerkManager::ClampDurationHours(std::nan("")), 0);
}

TEST_F(Perks, PermanentSourcesAndClearing) {
    PerkManager perks(timers.Service());
    // An empty function is refused at registration, not later when the perk is asked for.
    EXPECT_THROW(perks.RegisterPermanentSource(PerkId::AutoTripleCoins, {}), std::invalid_argument);
    bool owned = true;
    // The lambda refers to the local flag, and the manager asks it again at each query, so
    // flipping owned changes IsActive at once with no event.
    perks.RegisterPermanentSource(PerkId::AutoTripleCoins, [&] { return owned; });
    EXPECT_TRUE(perks.IsActive(PerkId::AutoTripleCoins));
    // A permanent perk is active with no time left, so a zero from GetTimeLeft does not by itself
    // mean that the perk is off.
    EXPECT_EQ(perks.GetTimeLeft(PerkId::AutoTripleCoins), Seconds(0));
    owned = false;
    EXPECT_FALSE(perks.IsActive(PerkId::AutoTripleCoins));
    perks.Grant("some_other_perk", 1h);
    EXPECT_TRUE(perks.IsActive("some_other_perk"));
    // The grant above recorded a change of its own, which would otherwise stand at the front of
    // the list compared below.
    changes.clear();
    // A change is reported for both built-in perks, in this order, though neither was granted
    // here. The perk with its own id is not reported, and the test clears it by name.
    perks.ClearAll();
    EXPECT_EQ(changes, (std::vector<std::string>{PerkId::AutoTripleCoins, PerkId::DoubleRocketBoosterConsumable}));
    perks.Clear("some_other_perk");
    EXPECT_FALSE(perks.HasTimeLeft("some_other_perk"));
}
