/*
 * Checks how airborne distance becomes a reward and how tricks are chosen, timed, played and
 * cleared. The air time tests feed position and time samples to a meter and listen on the global
 * event bus; the trick tests call the selection functions and the processor directly with seeded
 * random generators, so their draws repeat. The last test goes through the player module of a
 * whole run world, where a predicted flight time starts a trick and a landing ends it.
 */
#include "engine/core/Connection.h"
#include "engine/core/Random.h"
#include "game/run/player/modules/PlayerAirTimeModule.h"
#include "game/run/player/modules/PlayerAirborneTricksModule.h"
#include "game/run/player/tricks/Ease.h"
#include "game/run/player/tricks/TrickExtensions.h"
#include "game/run/player/tricks/TrickInstance.h"
#include "game/run/player/tricks/TrickSO.h"
#include "game/run/player/tricks/TricksExtensions.h"
#include "game/run/player/tricks/TricksProcessor.h"
#include "game/run/player/tricks/TricksSequenceSO.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RiderEvents.h"
#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "tests/game/run/RunWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace Frostmere;
using namespace Frostmere::Player::Modules;
using namespace Frostmere::Player::Tricks;

namespace {

// Registers member functions with its own address, so an instance must stay where it was built.
// The connections are held for its whole life, and being declared last they are destroyed before
// the vectors the handlers write to.
struct AirTimeEvents {
    std::vector<AirTimeUpdatedEvent> updates;
    std::vector<AirTimeEndedEvent> ends;
    AirTimeEvents() {
        heard.push_back(EventBus<AirTimeUpdatedEvent>::Register(this, &AirTimeEvents::OnUpdated));
        heard.push_back(EventBus<AirTimeEndedEvent>::Register(this, &AirTimeEvents::OnEnded));
    }
    void OnUpdated(const AirTimeUpdatedEvent& e) { updates.push_back(e); }
    void OnEnded(const AirTimeEndedEvent& e) { ends.push_back(e); }
    std::vector<Engine::Connection> heard;
};

// A straight flight from startZ to endZ in steps of 0.02 s, then a grounded step.
void Fly(AirTimeMeter& meter, float startZ, float endZ, int steps) {
    // Both ends are sampled, so 50 steps give 51 airborne samples from 0 to 1.00 s. The landing
    // follows at 1.02 s, yet the tests expect a duration of 1.0: a flight is timed up to its last
    // airborne sample.
    for (int i = 0; i <= steps; ++i)
        meter.Step(false, startZ + (endZ - startZ) * static_cast<float>(i) / static_cast<float>(steps), 0.02 * i);
    meter.Step(true, endZ, 0.02 * (steps + 1));
}

// The caller owns the trick. Sequences and candidate lists hold plain pointers to it, so the
// returned pointer has to outlive them.
std::unique_ptr<TrickSO> Trick(const char* name, float duration, Engine::Vector3 degrees = {0, 360, 0}) {
    auto trick = std::make_unique<TrickSO>(name);
    trick->_duration = duration;
    trick->_velocity = degrees;
    return trick;
}

} // namespace

TEST(AirTime, RewardTiersOverATableOfFlights) {
    // The distance is what remains of endZ minus startZ after the threshold, never below zero, and
    // the reward is that times perMeter, rounded. From 0 to 150 with a threshold of 50, 100 m
    // remain, and at 2 a metre they earn 200.
    struct Case {
        float startZ, endZ, threshold, perMeter;
        float distance;
        int reward;
    } cases[] = {
        {100, 180, 50, 1, 30, 30},     // beyond the 50 m that earn nothing
        {100, 140, 50, 1, 0, 0},       // a short hop earns nothing
        {0, 62.5f, 50, 1, 12.5f, 12},  // halves round to even
        {0, 63.5f, 50, 1, 13.5f, 14}, {0, 150, 50, 2, 100, 200},     // coins per metre
        {200, 150, 50, 1, 0, 0},       // ending behind the start
        {10, 30, 0, 1, 20, 20},
    };
    for (const Case& c : cases) {
        // Created anew for each case and before the flight, so it hears the first update and keeps
        // nothing from the case before.
        AirTimeEvents events;
        AirTimeMeter meter;
        meter._meterThreshold = c.threshold;
        meter._rewardPerMeter = c.perMeter;
        Fly(meter, c.startZ, c.endZ, 50);
        ASSERT_EQ(events.ends.size(), 1u) << c.endZ;
        EXPECT_NEAR(events.ends[0].distance, c.distance, 1e-3f) << c.endZ;
        EXPECT_EQ(events.ends[0].reward, c.reward) << c.endZ;
        EXPECT_NEAR(events.ends[0].duration, 1.0f, 1e-4f);
        // Updates carry nothing until the threshold is passed, and never more than the end.
        EXPECT_FLOAT_EQ(events.updates.front().duration, 0.0f);
        EXPECT_EQ(events.updates.front().reward, 0);
        for (const auto& u : events.updates) EXPECT_LE(u.reward, c.reward);
        EXPECT_EQ(meter.IsMeasuring(), false);
    }
}

TEST(AirTime, ARestartInMidAirEndsTheFlightWithoutAReward) {
    AirTimeEvents events;
    AirTimeMeter meter;
    for (int i = 0; i < 10; ++i) meter.Step(false, 10.0f * static_cast<float>(i), 0.02 * i);
    // Forgets the flight after 90 m in the air. The grounded step that follows then has no flight
    // to end, so no ended event is raised.
    meter.Reset();
    meter.Step(true, 0, 1);
    EXPECT_TRUE(events.ends.empty());
    // A duration of zero at time 3 shows that the start time was taken afresh and not kept from
    // the flight that was reset.
    meter.Step(false, 500, 3);
    EXPECT_FLOAT_EQ(events.updates.back().duration, 0.0f); // the next flight starts again
}

TEST(Tricks, ChoiceFitsThePredictedFlight) {
    auto one = Trick("one", 1), two = Trick("two", 2), four = Trick("four", 4), six = Trick("six", 6);
    const std::vector<const TrickDataSO*> all{one.get(), two.get(), four.get(), six.get()};
    // A trick fits when its duration is at most the air time plus the 1 s tolerance, limit
    // included: 3 s admits the 4 s trick but not the 6 s one, 5 s admits all four, and -0.5 s
    // leaves 0.5 s, too little for any.
    struct Case {
        float airTime;
        std::vector<const TrickDataSO*> fitting;
    } cases[] = {
        {3.0f, {one.get(), two.get(), four.get()}}, // up to a second longer than the flight
        {0.5f, {one.get()}},
        {5.0f, {one.get(), two.get(), four.get(), six.get()}},
        {-0.5f, {}},
    };
    for (const Case& c : cases) {
        std::vector<const TrickDataSO*> suitable;
        EXPECT_EQ(TrickExtensions::TryGetSuitableTricks(all, c.airTime, 1.0f, suitable), !c.fitting.empty());
        EXPECT_EQ(suitable, c.fitting) << c.airTime;
    }
    // A chosen 4 s trick plays in the 3 s flight.
    EXPECT_FLOAT_EQ(four->CalculateDurationMultiplier(3.0f, 0.0f), 0.75f);
    // The second argument keeps back a share of the flight: 3 s less a fifth is 2.4 s, and 2.4 / 4
    // gives 0.6.
    EXPECT_FLOAT_EQ(four->CalculateDurationMultiplier(3.0f, 0.2f), 0.6f);

    // Longer tricks are preferred: duration squared, so 2 s beats 1 s four to one.
    Engine::Random random(7);
    // The weights are 1 and 4, so two should be drawn 4 times in 5. Over 4000 draws the standard
    // deviation is about 0.006, which leaves the tolerance of 0.03 ample room.
    int twos = 0;
    const std::vector<const TrickDataSO*> pair{one.get(), two.get()};
    for (int i = 0; i < 4000; ++i) twos += TricksExtensions::GetRandom(pair, 3.0f, random) == two.get();
    EXPECT_NEAR(twos / 4000.0, 0.8, 0.03);
    // A zero chance never plays a trick; a chance of one always does when something fits.
    const TrickDataSO* picked = nullptr;
    EXPECT_FALSE(TrickExtensions::TryGetRandomTrick(all, 3.0f, 1.0f, picked, 0.0f, random));
    EXPECT_TRUE(TrickExtensions::TryGetRandomTrick(all, 3.0f, 1.0f, picked, 1.0f, random));
    // Even at full chance the choice is made among the fitting tricks only, and 6 s exceeds the 4
    // s limit.
    EXPECT_NE(picked, six.get());
}

TEST(Tricks, UniformChoiceAvoidsThePreviousIndexAndRefusesAnEmptyArray) {
    Engine::Random random(3);
    const std::array<int, 3> values{10, 20, 30};
    int index = -1;
    for (int i = 0; i < 50; ++i) {
        // The third argument is the index to leave out, and the chosen one is written to index.
        // Without the exclusion about a third of the 50 draws would land on 1.
        TricksExtensions::GetRandom(std::span<const int>(values), index, 1, random);
        EXPECT_NE(index, 1);
    }
    // An empty span has no valid index to return, so it throws. The -1 matches no index and
    // therefore excludes nothing.
    EXPECT_THROW(TricksExtensions::GetRandomElementExcept(std::span<const int>(), -1, index, random), std::invalid_argument);
}

TEST(Tricks, ASequenceCompletesTrickByTrickAndALandingClearsTheRest) {
    auto a = Trick("a", 1), b = Trick("b", 1), c = Trick("c", 1);
    TricksSequenceSO sequence("abc");
    sequence._tricks = {a.get(), b.get(), c.get()};
    EXPECT_FLOAT_EQ(sequence.Duration(), 3.0f);
    Engine::Random random(1);
    int started = 0, completed = 0, cleared = 0;
    // Each run resets the counters and builds a new processor, so the second starts from nothing.
    // The connections are named locals that last through the loop and are released before the
    // processor.
    auto run = [&](bool landAfterFirst) {
        started = completed = cleared = 0;
        TricksProcessor processor(nullptr, random);
        auto onTricksStarted = processor.OnTricksStarted.Add([&] { ++started; });
        auto onTrickCompleted = processor.OnTrickCompleted.Add([&](const TrickInstance&) { ++completed; });
        auto onTricksCleared = processor.OnTricksCleared.Add([&] { ++cleared; });
        processor.Add(sequence, 0.5f, 10.0); // each trick lasts 0.5 s
        // Three tricks of 0.5 s from 10.0 end around 11.5, so the limit of 12.0 only stops a
        // processor that never finishes.
        for (double t = 10.0; t < 12.0 && processor.IsBusy(); t += 0.02) {
            processor.Update(t);
            // Clearing after the first trick makes the processor idle, which ends the loop before
            // the second can complete.
            if (landAfterFirst && completed == 1) processor.Clear();
        }
    };
    run(false);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 3);
    // Running out of tricks raises the cleared event once as well, not only an explicit Clear.
    EXPECT_EQ(cleared, 1);
    run(true);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(cleared, 1);
}

TEST(Tricks, EasesStartAndEndInPlace) {
    // Covers the ease numbers 0 to 33. Whatever happens in between, a trick has to begin at 0 and
    // finish at 1, or its rotation would jump.
    for (int ease = 0; ease < 34; ++ease) {
        EXPECT_NEAR(Ease::Evaluate(static_cast<std::uint8_t>(ease), 0.0f), 0.0f, 1e-4f) << ease;
        EXPECT_NEAR(Ease::Evaluate(static_cast<std::uint8_t>(ease), 1.0f), 1.0f, 1e-4f) << ease;
    }
    // Halfway, out-sine is the sine of a quarter of pi, about 0.707, where a linear ease would
    // give 0.5. This pins number 3 to its curve, which the end points alone cannot do.
    EXPECT_NEAR(Ease::Evaluate(3, 0.5f), std::sin(0.25f * 3.14159265f), 1e-5f); // out-sine
}

TEST(Tricks, TheRiderPlaysATrickOnlyForALongEnoughFlight) {
    RunTesting::RunWorld world;
    PlayerAirborneTricksModule* tricks = nullptr;
    ASSERT_TRUE(world.run.player->TryGetModule(tricks));
    // A chance of one takes luck out of it, so only the flight time decides whether a trick
    // starts.
    tricks->_trickChance = 1.0f;
    // The refused flights come first, because all calls share one processor and a trick already
    // playing would hide the result. The shortest flight allowed lies above 1.9 s and no higher
    // than 3 s.
    tricks->DecideTrick(1.9f);
    EXPECT_FALSE(tricks->Processor()->IsBusy());
    tricks->DecideTrick(-1.0f);
    EXPECT_FALSE(tricks->Processor()->IsBusy());
    tricks->DecideTrick(3.0f);
    EXPECT_TRUE(tricks->Processor()->IsBusy());
    EXPECT_TRUE(tricks->IsTrickMode());
    tricks->OnGroundEnter(0, nullptr, false); // a landing clears it
    EXPECT_FALSE(tricks->Processor()->IsBusy());
    EXPECT_FALSE(tricks->IsTrickMode());
}
